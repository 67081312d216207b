#include "repository/model_file_header.h"

#include <cstring>
#include <memory>

#include "foundation/directories.h"
#include "foundation/files/file_dialogs.h"
#include "foundation/memory_block.h"
#include "foundation/message_boxes.h"
#include "foundation/status_bar.h"
#include "foundation/string_resources.h"
#include "foundation/string_utils.h"
#include "foundation/tabular_file.h"
#include "platform/windows.h"
#include "repository/model_file_sections.h"
#include "repository/run_drivers.h"
#include "repository/section_cells.h"
#include "repository/section_layouts.h"
#include "resources/repository_ids.h"

namespace {

constexpr int kHeaderValueChars = 80;

struct TableDeleter {
    void operator()(RecordTable* table) const { DestroyRecordTable(table); }
};
using TablePtr = std::unique_ptr<RecordTable, TableDeleter>;

// The status-bar text shown while the file is read, cleared at every exit.
class BrowsingText {
public:
    BrowsingText() { SetStatusBarTextById(GetStatusBarWindow(), IDS_BROWSING_FILE, FALSE); }
    ~BrowsingText() { SetStatusBarText(GetStatusBarWindow(), "", FALSE); }
    BrowsingText(const BrowsingText&) = delete;
    BrowsingText& operator=(const BrowsingText&) = delete;
};

LONG CellLong(const TableRecord* row, int column) {
    LONG value = 0;
    if (const BYTE* cell = tq::RecordCell(row, column)) {
        std::memcpy(&value, cell, sizeof value);
    }
    return value;
}

INT CellInt(const TableRecord* row, int column) {
    INT value = 0;
    if (const BYTE* cell = tq::RecordCell(row, column)) {
        std::memcpy(&value, cell, sizeof value);
    }
    return value;
}

template <std::size_t N>
void CellText(const TableRecord* row, int column, char (&out)[N]) {
    const BYTE* cell = tq::RecordCell(row, column);
    CopyStringN(out, cell ? reinterpret_cast<const char*>(cell) : "", static_cast<int>(N - 1));
}

// Reads the table's column lines and one row; 0 when the file has no such row.
TableRecord* ReadFirstRow(FileStream* stream, const char* name, RecordTable* table) {
    if (table == nullptr || !ReadTableColumns(stream, name, table)) {
        return nullptr;
    }
    TableRecord* row = NewTableRecord(table);
    if (row != nullptr && ReadTableRow(stream, name, row)) {
        return row;
    }
    if (row != nullptr) {
        FreeTableRecord(row);
    }
    return nullptr;
}

// The product and type line of QELHEAD: 1 read, 0 the table is incomplete or its lines do
// not end in CR LF; -1 the file is of another kind.
int ReadHeadValue(FileStream* stream, char* value) {
    char name[TABLE_NAME_CHARS + 1];
    if (!NextTableName(stream, name) || std::strcmp(name, "QELHEAD") != 0) {
        return -1;
    }
    char line[kHeaderValueChars + 1];
    tq::LineEnd end{};
    for (;;) {
        if (tq::IsStreamAtEnd(stream) || !tq::ReadWholeLine(stream, line, sizeof line, 0, &end) ||
            line[0] == '\0' || end.strayEnd) {
            return 0;
        }
        if (std::strncmp(line, "/BEGIN_DATA", 11) == 0) {
            break;
        }
    }
    if (tq::IsStreamAtEnd(stream)) {
        return 0;
    }
    tq::ReadWholeLine(stream, line, sizeof line, 0, &end);
    if (end.strayEnd) {
        return 0;
    }
    if (end.cut) {
        return -1;  // longer than any product and type
    }
    std::strcpy(value, line);
    return 1;
}

void TakeModelRow(const TableRecord* row, ModelFileHeader* header) {
    header->fileNumber = CellLong(row, kModlOid);
    header->id = CellLong(row, kModlModl);
    CellText(row, kModlName, header->name);
    CellText(row, kModlCode, header->code);
    header->projectId = CellLong(row, kModlProjectId);
    CellText(row, kModlProjectName, header->projectName);
    CellText(row, kModlProjectCode, header->projectCode);
    CellText(row, kModlUser, header->author);
    CellText(row, kModlVersion, header->version);
    header->creationDate = static_cast<TimeValue>(CellLong(row, kModlCreated));
    header->modificationDate = static_cast<TimeValue>(CellLong(row, kModlModified));
}

SubmodelRecord* SubmodelFromRow(const TableRecord* row) {
    SubmodelRecord* entry = tq::NewSubmodelRecord();
    if (entry == nullptr) {
        return nullptr;
    }
    entry->status = static_cast<DWORD>(CellInt(row, kSubmStatus)) & 0x7u;
    entry->id = CellLong(row, kSubmSubm);
    entry->fileNumber = entry->id;
    CellText(row, kSubmName, entry->name);
    CellText(row, kSubmCode, entry->code);
    CellText(row, kSubmLabel, entry->label);
    CellText(row, kSubmVersion, entry->version);
    entry->creationDate = static_cast<TimeValue>(CellLong(row, kSubmCreated));
    entry->modificationDate = static_cast<TimeValue>(CellLong(row, kSubmModified));
    return entry;
}

// Up to QELSUBM; QELSYMB or the end of the file first means the model has no sub-models.
bool SkipToSubmodels(FileStream* stream) {
    char name[TABLE_NAME_CHARS + 1];
    while (NextTableName(stream, name)) {
        if (std::strcmp(name, "QELSUBM") == 0) {
            return true;
        }
        if (std::strcmp(name, "QELSYMB") == 0) {
            return false;
        }
    }
    return false;
}

// The sub-model list: the main model's entry, then one per row. 0 when the section was
// cut short by the end of the file.
int ReadSubmodels(FileStream* stream, ModelFileHeader* header) {
    if (!SkipToSubmodels(stream)) {
        return 1;
    }
    TablePtr layout(CreateObjectListTable());
    if (!layout || !ReadTableColumns(stream, "QELSUBM", layout.get())) {
        return 0;
    }
    TableRecord* row = NewTableRecord(layout.get());
    header->submodels = row ? CreatePointerList(10, 10) : nullptr;
    SubmodelRecord* main = header->submodels ? tq::NewSubmodelRecord() : nullptr;
    if (main == nullptr) {
        if (row != nullptr) {
            FreeTableRecord(row);
        }
        tq::FreeSubmodelList(header);
        return 0;
    }
    static_cast<ModelFileHeader&>(*main) = *header;
    main->submodels = nullptr;
    main->fileNumber = -1;
    bool ok = AppendPointer(header->submodels, main) != 0;
    if (!ok) {
        FreeBlock(main);
    }
    LONG rows = 0;
    tq::RowRead read = tq::RowRead::kEndOfTable;
    while (ok && (read = tq::ReadTableRowChecked(stream, "QELSUBM", row)) == tq::RowRead::kRow) {
        // The run leaves such a row aside, with its warning: it is no sub-model to choose.
        if (!tq::SectionRowFits(row, {kSubmStatus, kSubmAccess})) {
            FreeTableRowBlocks(row);
            continue;
        }
        SubmodelRecord* entry = SubmodelFromRow(row);
        FreeTableRowBlocks(row);
        ok = entry != nullptr && AppendPointer(header->submodels, entry);
        if (!ok && entry != nullptr) {
            tq::FreeSubmodelRecord(entry);
        }
        ++rows;
    }
    FreeTableRecord(row);
    if (!ok || read != tq::RowRead::kEndOfTable) {
        tq::FreeSubmodelList(header);
        return 0;
    }
    if (rows == 0) {
        // A section without rows: no sub-models, and no entry for the main model either.
        tq::FreeSubmodelRecord(main);
        ClearArray(header->submodels);
    }
    return 1;
}

// The header, and with the flag its sub-models: 1 read, 0 the file is damaged or is no model
// file (nothing said yet).
int ReadHeader(FileStream* stream, ModelFileHeader* header, char* type, int withSubmodels) {
    char value[kHeaderValueChars + 1] = {};
    int head = ReadHeadValue(stream, value);
    if (head == 0) {
        return 0;
    }
    if (head > 0 && value[0] == '\0') {
        // An empty product line is taken: no engine reads a type of nothing.
    } else {
        const char* slash = head > 0 ? std::strchr(value, '/') : nullptr;
        if (slash == nullptr || std::strlen(slash + 1) != 3) {
            return 0;
        }
        std::memcpy(type, slash + 1, 4);
    }

    // A type registered with its own header table has it read with the same layout.
    const char* modelTable = tq::ModelHeaderTableOf(type);
    if (!SkipToTable(stream, modelTable)) {
        return 0;
    }
    TablePtr layout(BuildModelSectionLayout());
    TableRecord* row = ReadFirstRow(stream, modelTable, layout.get());
    if (row == nullptr) {
        return 0;
    }
    // A model row with a value that does not fit cannot stand for the model.
    const bool fits = tq::IsTableRowRefused(row) == 0;
    if (fits) {
        *header = ModelFileHeader{};
        TakeModelRow(row, header);
    }
    FreeTableRowBlocks(row);
    FreeTableRecord(row);
    return fits && (!withSubmodels || ReadSubmodels(stream, header)) ? 1 : 0;
}

}  // namespace

int ReadModelFileHeader(HWND hwnd, FileStream* stream, ModelFileHeader* header, char* type,
                        int withSubmodels) {
    if (stream == nullptr || header == nullptr || type == nullptr) {
        return 0;
    }
    BrowsingText browsing;
    type[0] = '\0';
    // Whatever stops the reading, the user learns that the file cannot be taken: a file of
    // another kind, one cut short or with lines that are not the format's, or one whose
    // header tables are incomplete.
    // A file whose last line is cut is refused here, before any question of the run.
    if (!tq::IsLastLineEnded(stream)) {
        tq::NoteTableFileDamage(stream, tq::FileDamage::kLastLineCut);
    }
    const bool read = !tq::IsTableFileCut(stream) && ReadHeader(stream, header, type, withSubmodels) != 0;
    if (!read || tq::IsTableFileCut(stream)) {
        if (read) {
            tq::FreeSubmodelList(header);
        }
        if (tq::IsTableFileCut(stream)) {
            tq::ShowDamagedModelFileBox(hwnd, stream);
        } else {
            ShowErrorBox(hwnd, IDS_UNKNOWN_FILE_FORMAT);
        }
        return 0;
    }
    return 1;
}

int ChooseAndReadModelFile(HWND hwnd, char* path, ModelFileHeader* header, char* type, int withSubmodels,
                           int purpose) {
    if (path == nullptr || header == nullptr || type == nullptr) {
        return 0;
    }
    if (path[0] == '\0') {
        RestoreLastDirectory("ConsPath");
        UINT title = purpose == kModelFileToExtract   ? IDS_CHOOSE_MODEL_TO_EXTRACT
                     : purpose == kModelFileToCompare ? IDS_CHOOSE_MODEL_TO_COMPARE
                                                      : IDS_CHOOSE_MODEL_TO_CONSOLIDATE;
        char* filter = LoadStringCopy(IDS_MODEL_FILE_FILTER);
        int chosen = RunFileDialog(hwnd, title, filter ? filter : "*.*|*.*|", path);
        if (filter != nullptr) {
            FreeBlock(filter);
        }
        if (!chosen || path[0] == '\0') {
            return 0;
        }
    }
    FileStream* stream = OpenFileStream(hwnd, path, kFileRead);
    if (stream == nullptr) {
        return 0;
    }
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    int ok = ReadModelFileHeader(hwnd, stream, header, type, withSubmodels);
    CloseFileStream(stream);
    SaveLastDirectory(path, "ConsPath");
    SetCursor(previous);
    return ok;
}
