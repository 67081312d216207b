// The symbols of a model file: QELSYMB (the model's diagram), QELSUBG (the sub-model
// diagrams) and QELSUBS (their symbols, all sub-models in one section).
//
// Each diagram passes through a "VOV" file of the temporary folder on its way to or from
// the dictionary, where it is stored as that file's text: one table of its symbols. The
// file is private and nameless, reached only through the stream that made it, so it goes
// with the stream on every way out, a killed run's included.

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/memory_block.h"
#include "foundation/tabular_file.h"
#include "platform/kernel/file.h"
#include "platform/kernel/memory.h"
#include "repository/diagrams.h"
#include "repository/graphic_sections.h"
#include "repository/id_maps.h"
#include "repository/model_file_sections.h"
#include "repository/run_deletions.h"
#include "repository/run_progress.h"
#include "repository/section_cells.h"
#include "repository/submodels.h"
#include "resources/repository_ids.h"

namespace {

constexpr const char* kSymbols = "QELSYMB";
constexpr const char* kSubGraphs = "QELSUBG";
constexpr const char* kSubSymbols = "QELSUBS";

// One sub-model diagram met in QELSUBG, for the QELSUBS rows that carry its SUBG.
struct SubDiagramEntry {
    std::int32_t status;
    std::int32_t submodelId;  // in the dictionary
    std::int32_t subg;
    std::int32_t sgid;
};

// The sub-model diagrams of the consolidation in progress.
struct SymbolSectionState {
    std::vector<SubDiagramEntry> subDiagrams;
    // The diagrams the run stored from its file.
    bool modelDiagramStored = false;
    std::set<std::int32_t> submodelDiagramsStored;
};
SymbolSectionState& State() {
    static SymbolSectionState state;
    return state;
}

// A "VOV" file for one diagram, gone with this object.
class ScratchDiagram {
public:
    ScratchDiagram() : stream_(tq::CreateTempFileStream("VOV")) {}
    ~ScratchDiagram() { tq::AbandonFileStream(stream_); }
    ScratchDiagram(const ScratchDiagram&) = delete;
    ScratchDiagram& operator=(const ScratchDiagram&) = delete;
    FileStream* stream() const { return stream_; }

private:
    FileStream* stream_;
};

struct GlobalDeleter {
    void operator()(void* handle) const { FreeGlobalHandle(static_cast<HGLOBAL>(handle)); }
};
using GlobalPtr = std::unique_ptr<void, GlobalDeleter>;

bool Cancelled() {
    PumpRunMessages();
    return IsOperationCancelled() != 0;
}

// Copies the rows of a model-file section into the diagram being made, as `keep` decides
// after each row is translated; true once the section's end was read.
template <typename Keep>
bool CopyFileSymbols(HWND hwnd, tq::SectionReader& in, tq::SectionWriter& out, Keep keep) {
    tq::RowRead read;
    while ((read = in.Next()) == tq::RowRead::kRow) {
        if (Cancelled()) {
            FreeTableRowBlocks(in.row.get());
            return false;
        }
        if (!tq::SectionRowFits(in.row.get(), {kSymbStatus})) {
            tq::WarnSectionRow(hwnd, IDS_SECTION_ROW_DOES_NOT_FIT, in.name,
                               tq::SectionRowNumber(in.row.get(), kSymbSid));
            FreeTableRowBlocks(in.row.get());
            continue;
        }
        SymbolRowRecord s;
        ReadSymbolRow(hwnd, in.stream, in.row.get(), &s, 1);
        const bool ok = !keep(&s) || WriteSymbolRow(hwnd, out.stream, out.row.get(), &s, 0);
        FreeTableRowBlocks(in.row.get());
        if (!ok) {
            return false;
        }
    }
    return read == tq::RowRead::kEndOfTable;
}

// The diagram's whole text once its table is ended; null when it cannot be had.
GlobalPtr FinishDiagram(tq::SectionWriter& out, DWORD* size) {
    if (!out.End()) {
        return nullptr;
    }
    return GlobalPtr(tq::ReadStreamContents(out.stream, size));
}

bool KeepEverySymbol(const SymbolRowRecord&) {
    return true;
}

// Puts a stored diagram's symbols into the section being written: the value goes to a
// "VOV" file, whose one table must be the section's own, and each of its rows that `keep`
// takes is written on, renumbered or not. Every symbol number it keeps counts for the ones
// after it.
template <typename Keep>
bool CopyStoredSymbols(HWND hwnd, HGLOBAL value, LONG length, tq::SectionWriter& out, int renumber,
                       Keep keep) {
    ScratchDiagram scratch;
    FileStream* file = scratch.stream();
    const void* bytes = GlobalLock(value);
    const bool copied = file != nullptr && bytes != nullptr && length >= 0 &&
                        tq::WriteStreamBytes(file, bytes, static_cast<DWORD>(length)) &&
                        SetStreamPosition(file, 0);
    GlobalUnlock(value);
    char table[TABLE_NAME_CHARS + 1];
    if (!copied || !NextTableName(file, table) || std::strcmp(table, out.name) != 0) {
        return false;
    }
    tq::SectionReader in(file, out.name, BuildSymbolRecordLayout());
    if (!in) {
        return false;
    }
    tq::RowRead read;
    while ((read = in.Next()) == tq::RowRead::kRow) {
        SymbolRowRecord s;
        ReadSymbolRow(hwnd, file, in.row.get(), &s, 0);
        if (!keep(s)) {
            FreeTableRowBlocks(in.row.get());
            continue;
        }
        if (!renumber) {
            tq::NoteSymbolNumber(s.sid);
        }
        const bool ok = WriteSymbolRow(hwnd, out.stream, out.row.get(), &s, renumber);
        FreeTableRowBlocks(in.row.get());
        if (!ok) {
            return false;
        }
    }
    return read == tq::RowRead::kEndOfTable;
}

// Where a row of QELSUBS stands in the file, and how its reader stood there.
struct SubSymbolRow {
    long position;
    int rows;
    int state;
};

// The QELSUBS rows of one sub-model diagram, read again where they stand, into its stored value.
bool StoreSubDiagram(HWND hwnd, RunContext* run, ModelFileHeader* model, tq::SectionReader& in,
                     const SubDiagramEntry& entry, const std::vector<SubSymbolRow>& rows) {
    ScratchDiagram scratch;
    tq::SectionWriter out(scratch.stream(), kSubSymbols, BuildSymbolRecordLayout());
    if (scratch.stream() == nullptr || !out) {
        return false;
    }
    for (const SubSymbolRow& at : rows) {
        tq::StreamNote* note = tq::GetStreamNote(in.stream);
        if (Cancelled() || note == nullptr || !SetStreamPosition(in.stream, at.position)) {
            return false;
        }
        note->position = at.position;
        note->rows = at.rows;
        note->state = at.state;
        if (in.Next() != tq::RowRead::kRow) {
            return false;
        }
        SymbolRowRecord s;
        ReadSymbolRow(hwnd, in.stream, in.row.get(), &s, 1);
        s.grph = entry.submodelId;
        const bool ok = s.status == kSymbolSkipped || WriteSymbolRow(hwnd, out.stream, out.row.get(), &s, 0);
        FreeTableRowBlocks(in.row.get());
        if (!ok) {
            return false;
        }
    }
    DWORD size = 0;
    GlobalPtr text = FinishDiagram(out, &size);
    if (!text) {
        return false;
    }
    if (!StoreSubmodelDiagram(hwnd, run, model, entry.submodelId, entry.sgid,
                              static_cast<HGLOBAL>(text.get()), static_cast<LONG>(size))) {
        // A failure of the database is said where it happens; a sub-model row gone is said here.
        if (!ReadSubmodelById(hwnd, model->id, entry.submodelId, nullptr, nullptr, nullptr, nullptr)) {
            tq::WarnSectionRow(hwnd, IDS_DIAGRAM_OWNER_MISSING, kSubGraphs, std::to_string(entry.subg));
        }
        return false;
    }
    State().submodelDiagramsStored.insert(entry.submodelId);
    return true;
}

}  // namespace

int ReadSymbolSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model) {
    if (run == nullptr || stream == nullptr || model == nullptr) {
        return 0;
    }
    if (!IsSubmodelSelected(hwnd, run, kMainModelNumber)) {
        return 1;
    }
    tq::SectionReader in(stream, kSymbols, BuildSymbolRecordLayout());
    if (!in) {
        return 0;
    }
    ScratchDiagram scratch;
    tq::SectionWriter out(scratch.stream(), kSymbols, BuildSymbolRecordLayout());
    if (scratch.stream() == nullptr || !out) {
        return 0;
    }
    const bool read =
        CopyFileSymbols(hwnd, in, out, [](const SymbolRowRecord* s) { return s->status != kSymbolSkipped; });
    DWORD size = 0;
    GlobalPtr text = read ? FinishDiagram(out, &size) : nullptr;
    if (!text ||
        !StoreModelDiagram(hwnd, run, model, static_cast<HGLOBAL>(text.get()), static_cast<LONG>(size))) {
        return 0;
    }
    State().modelDiagramStored = true;
    return 1;
}

int ReadSubGraphSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model) {
    if (run == nullptr || stream == nullptr || model == nullptr) {
        return 0;
    }
    tq::SectionReader in(stream, kSubGraphs, BuildSubGraphRecordLayout());
    if (!in) {
        return 0;
    }
    tq::RowRead read;
    while ((read = in.Next()) == tq::RowRead::kRow) {
        const TableRecord* row = in.row.get();
        if (!tq::SectionRowFits(row, {kSubgStatus})) {
            tq::WarnSectionRow(hwnd, IDS_SECTION_ROW_DOES_NOT_FIT, kSubGraphs,
                               tq::SectionRowNumber(row, kSubgSubg));
            continue;
        }
        const std::int32_t status = tq::SectionCellLong(row, kSubgStatus);
        if (status & OBJECT_STATUS_DELETED) {
            continue;
        }
        const IdMapEntry* submodel = FindIdMappingByFileNumber(
            std::int64_t{tq::SectionCellLong(row, kSubgSubm)} + kSubmodelIdOffset, model->classId);
        // Rows of a sub-model the run skipped or has just deleted are passed over.
        if (submodel == nullptr || submodel->status == kSymbolSkipped ||
            submodel->status == static_cast<std::int32_t>(OBJECT_STATUS_DELETED)) {
            continue;
        }
        State().subDiagrams.push_back(
            {status, static_cast<std::int32_t>(submodel->dictId - kSubmodelIdOffset),
             tq::SectionCellLong(row, kSubgSubg), tq::SectionCellLong(row, kSubgSgid)});
    }
    return read == tq::RowRead::kEndOfTable ? 1 : 0;
}

int ReadSubSymbolSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model) {
    if (run == nullptr || stream == nullptr || model == nullptr) {
        return 0;
    }
    if (State().subDiagrams.empty()) {
        return 1;
    }
    tq::SectionReader in(stream, kSubSymbols, BuildSymbolRecordLayout());
    if (!in) {
        return 0;
    }
    // The rows of every sub-model share the section. It is read once for where each diagram's
    // rows stand, then each diagram's own rows again: a file of many sub-models is read in time
    // that grows with its size, not with its size times its diagrams.
    std::map<std::int32_t, std::vector<SubSymbolRow>> rowsOf;
    for (const SubDiagramEntry& entry : State().subDiagrams) {
        rowsOf.emplace(entry.subg, std::vector<SubSymbolRow>{});
    }
    tq::RowRead read;
    for (;;) {
        const tq::StreamNote* note = tq::GetStreamNote(stream);
        const SubSymbolRow at{GetStreamPosition(stream), note != nullptr ? note->rows : 0,
                              note != nullptr ? note->state : 0};
        if ((read = in.Next()) != tq::RowRead::kRow) {
            break;
        }
        const bool fits = tq::SectionRowFits(in.row.get(), {kSymbStatus});
        if (!fits) {
            tq::WarnSectionRow(hwnd, IDS_SECTION_ROW_DOES_NOT_FIT, in.name,
                               tq::SectionRowNumber(in.row.get(), kSymbSid));
        }
        const auto diagram = rowsOf.find(tq::SectionCellLong(in.row.get(), kSymbGrph));
        FreeTableRowBlocks(in.row.get());
        if (Cancelled()) {
            return 0;
        }
        if (fits && diagram != rowsOf.end()) {
            diagram->second.push_back(at);
        }
    }
    if (read != tq::RowRead::kEndOfTable) {
        return 0;
    }
    const long end = GetStreamPosition(stream);
    const tq::StreamNote after = *tq::GetStreamNote(stream);
    for (const SubDiagramEntry& entry : State().subDiagrams) {
        if (entry.status != kSymbolSkipped &&
            !StoreSubDiagram(hwnd, run, model, in, entry, rowsOf[entry.subg])) {
            return 0;
        }
    }
    *tq::GetStreamNote(stream) = after;
    return SetStreamPosition(stream, end) ? 1 : 0;
}

int WriteSymbolSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model) {
    if (run == nullptr || stream == nullptr || model == nullptr) {
        return 0;
    }
    HGLOBAL value = nullptr;
    LONG length = 0;
    if (!ReadModelDiagram(hwnd, model->id, &value, &length)) {
        return 0;
    }
    GlobalPtr owned(value);
    tq::SectionWriter out(stream, kSymbols, BuildSymbolRecordLayout());
    if (!out || (value != nullptr && !CopyStoredSymbols(hwnd, value, length, out, 0, KeepEverySymbol))) {
        return 0;
    }
    return out.End();
}

int WriteSubGraphSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model) {
    if (run == nullptr || stream == nullptr || model == nullptr) {
        return 0;
    }
    tq::SectionWriter out(stream, kSubGraphs, BuildSubGraphRecordLayout());
    SubmodelDiagramCursor* c = out ? OpenSubmodelDiagramIdsCursor(hwnd, model->id) : nullptr;
    if (c == nullptr) {
        return 0;
    }
    LONG submodel = 0, number = 0;
    while (FetchSubmodelDiagramId(hwnd, c, &submodel, &number)) {
        TableRecord* row = out.row.get();
        ResetRecordCells(row);
        SetRecordCellLong(row, kSubgStatus, 0);
        SetRecordCellLong(row, kSubgSubg, submodel);
        SetRecordCellLong(row, kSubgSubm, submodel);
        SetRecordCellLong(row, kSubgSgid, number);
        if (!WriteTableRow(stream, row)) {
            CloseSubmodelDiagramCursor(c);
            return 0;
        }
    }
    return out.End();
}

int WriteSubSymbolSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model) {
    if (run == nullptr || stream == nullptr || model == nullptr) {
        return 0;
    }
    tq::SectionWriter out(stream, kSubSymbols, BuildSymbolRecordLayout());
    SubmodelDiagramCursor* c = out ? OpenSubmodelDiagramsCursor(hwnd, model->id) : nullptr;
    if (c == nullptr) {
        return 0;
    }
    HGLOBAL value = nullptr;
    LONG length = 0;
    while (FetchSubmodelDiagram(hwnd, c, &value, &length)) {
        if (value == nullptr) {
            continue;
        }
        GlobalPtr owned(value);
        const bool ok =
            tq::BeginSymbolRenumbering() && CopyStoredSymbols(hwnd, value, length, out, 1, KeepEverySymbol);
        tq::EndSymbolRenumbering();
        if (!ok) {
            CloseSubmodelDiagramCursor(c);
            return 0;
        }
    }
    return tq::SubmodelDiagramFetchFailed() ? 0 : out.End();
}

namespace {

// A stored diagram without the symbols of the objects the run deleted; null (with *dropped
// false) when it shows none of them, or on an error (*failed).
GlobalPtr WithoutDeletedObjects(HWND hwnd, HGLOBAL value, LONG length, const char* table, DWORD* size,
                                bool* failed) {
    bool dropped = false;
    ScratchDiagram scratch;
    tq::SectionWriter out(scratch.stream(), table, BuildSymbolRecordLayout());
    *failed = scratch.stream() == nullptr || !out ||
              !CopyStoredSymbols(hwnd, value, length, out, 0, [&dropped](const SymbolRowRecord& s) {
                  const bool gone = s.oid != 0 && tq::WasObjectDeletedByRun(s.oid);
                  dropped = dropped || gone;
                  return !gone;
              });
    if (*failed || !dropped) {
        return nullptr;
    }
    GlobalPtr text = FinishDiagram(out, size);
    *failed = !text;
    return text;
}

}  // namespace

namespace tq {

int DropDeletedObjectSymbols(HWND hwnd, RunContext* run, ModelFileHeader* model) {
    if (run == nullptr || model == nullptr || !DidRunDeleteObjects()) {
        return 1;
    }
    HGLOBAL value = nullptr;
    LONG length = 0;
    DWORD size = 0;
    bool failed = false;
    if (!State().modelDiagramStored) {
        if (!ReadModelDiagram(hwnd, model->id, &value, &length)) {
            return 0;
        }
        GlobalPtr owned(value);
        GlobalPtr text =
            value != nullptr ? WithoutDeletedObjects(hwnd, value, length, kSymbols, &size, &failed) : nullptr;
        if (failed || (text && !StoreModelDiagram(hwnd, run, model, static_cast<HGLOBAL>(text.get()),
                                                  static_cast<LONG>(size)))) {
            return 0;
        }
    }
    std::vector<std::pair<LONG, LONG>> submodels;
    SubmodelDiagramCursor* c = OpenSubmodelDiagramIdsCursor(hwnd, model->id);
    if (c == nullptr) {
        return 0;
    }
    for (LONG submodel = 0, number = 0; FetchSubmodelDiagramId(hwnd, c, &submodel, &number);) {
        if (State().submodelDiagramsStored.count(submodel) == 0) {
            submodels.emplace_back(submodel, number);
        }
    }
    for (const auto& [submodel, number] : submodels) {
        if (!ReadSubmodelDiagram(hwnd, submodel, &value, &length)) {
            return 0;
        }
        GlobalPtr owned(value);
        GlobalPtr text = value != nullptr
                             ? WithoutDeletedObjects(hwnd, value, length, kSubSymbols, &size, &failed)
                             : nullptr;
        if (failed ||
            (text && !StoreSubmodelDiagram(hwnd, run, model, submodel, number,
                                           static_cast<HGLOBAL>(text.get()), static_cast<LONG>(size)))) {
            return 0;
        }
    }
    return 1;
}

void ClearSubDiagrams() {
    State().subDiagrams.clear();
    State().subDiagrams.reserve(20);
    State().modelDiagramStored = false;
    State().submodelDiagramsStored.clear();
}

void ResetSymbolSectionState() {
    State() = SymbolSectionState{};
}

}  // namespace tq
