// One symbol row between a section and its record, and the numbering of the symbols that an
// extraction writes.

#include <algorithm>

#include "foundation/messages/messages_window.h"
#include "foundation/tabular_file.h"
#include "foundation/template_variables.h"
#include "repository/graphic_sections.h"
#include "repository/id_maps.h"
#include "repository/id_tree.h"
#include "repository/resource_id_map.h"
#include "repository/section_cells.h"
#include "resources/repository_ids.h"

namespace {

constexpr int kTreeChunk = 256;

// The running number of an extraction and, while a sub-model diagram is written, its map
// of old numbers to new ones.
struct SymbolNumberingState {
    // Counter holds the last number given out, so the next symbol gets counter + 1. It is never
    // below 0, which leaves 0 free to mean "no symbol".
    LONG counter = 0;
    IdTree map{};
    bool mapped = false;
};
// One state serves the whole process, so only one extraction can number symbols at a time.
SymbolNumberingState& State() {
    static SymbolNumberingState state;
    return state;
}

// The flag guards the free: a second call in a row does nothing, so every entry point below can
// call this first.
void DropMap() {
    if (State().mapped) {
        FreeIntIdTree(&State().map);
        State().mapped = false;
    }
}

// A resource number of the file as its dictionary id; one the file never defined is none.
std::int32_t ResourceId(HWND hwnd, LONG kind, std::int32_t fileNumber) {
    if (fileNumber == 0) {
        return 0;
    }
    const LONG id = FindResourceIdMapping(hwnd, kind, fileNumber);
    return id == -1 ? 0 : id;
}

// The references of a sub-model symbol in the numbers of the file being written; false when
// one of them has none yet.
bool RenumberReferences(SymbolRowRecord* s) {
    // A symbol must be written before those that refer to it, since only written ones are in the
    // map. A symbol that refers to one left out is therefore left out too. On false, earlier
    // references may already hold new numbers, so the record must not be written.
    for (std::int32_t* reference : {&s->csid, &s->sid1, &s->sid2, &s->clnd}) {
        if (*reference == 0) {
            continue;
        }
        const LONG renumbered = FindRenumberedSymbol(*reference);
        if (renumbered == 0) {
            return false;
        }
        *reference = renumbered;
    }
    return true;
}

void LeaveOut(HWND hwnd, const SymbolRowRecord& s) {
    // The variable is read as a LONG through a pointer, hence the local copy. The number is still
    // the old one, because the symbol never got a new one.
    const LONG number = s.sid;
    SetVariable("@SYMBNUMR", VAR_LONG, &number);
    AppendMessageIdToMessagesWindow(hwnd, IDS_LOG_SYMBOL_LEFT_OUT);
}

}  // namespace

// Returns 0 only for a null row or record. Without translate, ids and status stay as the file has
// them.
int ReadSymbolRow(HWND hwnd, FileStream*, TableRecord* row, SymbolRowRecord* symbol, int translate) {
    if (row == nullptr || symbol == nullptr) {
        return 0;
    }
    SymbolRowRecord& s = *symbol;
    s = SymbolRowRecord{};
    auto cell = [row](int column) { return static_cast<std::int32_t>(tq::SectionCellLong(row, column)); };
    s.status = cell(kSymbStatus);
    s.sid = cell(kSymbSid);
    s.tsym = cell(kSymbTsym);
    s.ssym = cell(kSymbSsym);
    s.numr = cell(kSymbNumr);
    s.csid = cell(kSymbCsid);
    s.sid1 = cell(kSymbSid1);
    s.sid2 = cell(kSymbSid2);
    s.clnd = cell(kSymbClnd);
    s.clnn = cell(kSymbClnn);
    s.rcx1 = cell(kSymbRcx1);
    s.rcy1 = cell(kSymbRcy1);
    s.rcx2 = cell(kSymbRcx2);
    s.rcy2 = cell(kSymbRcy2);
    s.pens = cell(kSymbPens);
    s.brsh = cell(kSymbBrsh);
    s.ctxt = cell(kSymbCtxt);
    s.font = cell(kSymbFont);
    s.just = cell(kSymbJust);
    s.sarr = cell(kSymbSarr);
    s.carr = cell(kSymbCarr);
    s.tarr = cell(kSymbTarr);
    s.nbpt = cell(kSymbNbpt);
    s.lspt = tq::GetRecordCellHandle(row, kSymbLspt);
    s.lsty = cell(kSymbLsty);
    s.text = tq::GetRecordCellHandle(row, kSymbText);
    s.pict = tq::GetRecordCellHandle(row, kSymbPict);
    s.btmp = tq::GetRecordCellHandle(row, kSymbBtmp);
    s.grph = cell(kSymbGrph);
    s.oid = cell(kSymbOid);
    if (!translate) {
        return 1;
    }
    if (s.oid != 0) {
        // The symbol of an object the run skips or deletes goes with it.
        const IdMapEntry* object = nullptr;
        std::int64_t id = 0;
        const RunObjectState state = FindRunObject(s.oid, 0, &object, &id);
        if (state == RunObjectState::Skipped || state == RunObjectState::Deleted) {
            // The early return leaves the object and resource numbers untranslated; a caller must
            // test the status before using them.
            s.status = kSymbolSkipped;
            return 1;
        }
        s.oid = static_cast<std::int32_t>(id);
    }
    s.pens = ResourceId(hwnd, kResourcePen, s.pens);
    s.brsh = ResourceId(hwnd, kResourceBrush, s.brsh);
    s.font = ResourceId(hwnd, kResourceFont, s.font);
    // The deleted bit or exactly kSymbolSkipped gives kSymbolSkipped; any other status from the
    // file becomes 0.
    s.status = (s.status & OBJECT_STATUS_DELETED) || s.status == kSymbolSkipped ? kSymbolSkipped : 0;
    return 1;
}

// True also covers a symbol left out with a message, so the caller goes on; false is a failure.
// With renumber, the caller's record itself is changed, and BeginSymbolRenumbering must have
// succeeded before.
bool WriteSymbolRow(HWND hwnd, FileStream* stream, TableRecord* row, SymbolRowRecord* symbol, int renumber) {
    if (stream == nullptr || row == nullptr || symbol == nullptr) {
        return false;
    }
    SymbolRowRecord& s = *symbol;
    if (renumber) {
        if (!RenumberReferences(&s)) {
            LeaveOut(hwnd, s);
            return true;
        }
        ++State().counter;
        // With the counter at 40, old symbol 12 is stored as 12 -> 41, and a later symbol whose
        // csid is 12 is written with csid 41.
        if (!State().mapped || !InsertIntIdTree(&State().map, s.sid, State().counter, true)) {
            return false;
        }
        // Only now may the old number go: it was the key for the map.
        s.sid = State().counter;
    }
    ResetRecordCells(row);
    // The kSymbWovl and kSymbHovl columns are written as 0; ReadSymbolRow does not read them
    // either.
    const std::pair<int, std::int32_t> numbers[] = {
        {kSymbSid, s.sid},   {kSymbGrph, s.grph}, {kSymbOid, s.oid},   {kSymbStatus, s.status},
        {kSymbTsym, s.tsym}, {kSymbSsym, s.ssym}, {kSymbNumr, s.numr}, {kSymbCsid, s.csid},
        {kSymbSid1, s.sid1}, {kSymbSid2, s.sid2}, {kSymbClnd, s.clnd}, {kSymbClnn, s.clnn},
        {kSymbRcx1, s.rcx1}, {kSymbRcy1, s.rcy1}, {kSymbRcx2, s.rcx2}, {kSymbRcy2, s.rcy2},
        {kSymbWovl, 0},      {kSymbHovl, 0},      {kSymbPens, s.pens}, {kSymbBrsh, s.brsh},
        {kSymbCtxt, s.ctxt}, {kSymbSarr, s.sarr}, {kSymbCarr, s.carr}, {kSymbTarr, s.tarr},
        {kSymbNbpt, s.nbpt}, {kSymbLsty, s.lsty}, {kSymbFont, s.font}, {kSymbJust, s.just},
    };
    for (const auto& [column, value] : numbers) {
        SetRecordCellLong(row, column, value);
    }
    tq::SetRecordCellHandle(row, kSymbLspt, s.lspt);
    tq::SetRecordCellHandle(row, kSymbText, s.text);
    tq::SetRecordCellHandle(row, kSymbPict, s.pict);
    tq::SetRecordCellHandle(row, kSymbBtmp, s.btmp);
    return WriteTableRow(stream, row) != 0;
}

// Gives 0 when no renumbering is active, the same answer RenumberReferences takes as "not written
// yet".
LONG FindRenumberedSymbol(LONG oldNumber) {
    return State().mapped ? FindIntIdTree(&State().map, oldNumber) : 0;
}

namespace tq {

void StartSymbolNumbering() {
    DropMap();
    State().counter = 0;
}

// Only raises the counter: after 7, 40 and 12 it stands at 40, so renumbered symbols start at 41
// and don't collide with noted ones.
void NoteSymbolNumber(LONG number) {
    State().counter = std::max(State().counter, number);
}

// Each diagram gets an empty map, but the counter runs on, so numbers stay distinct across the
// diagrams of one extraction. On false no map is active and WriteSymbolRow with renumber fails.
bool BeginSymbolRenumbering() {
    DropMap();
    State().mapped = InitIntIdTree(&State().map, kTreeChunk);
    return State().mapped;
}

void EndSymbolRenumbering() {
    DropMap();
}

void ResetSymbolNumberingState() {
    // The map must be freed before the assignment below overwrites the only handle to it.
    DropMap();
    State() = SymbolNumberingState{};
}

}  // namespace tq
