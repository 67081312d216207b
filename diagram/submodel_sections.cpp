/*
 * Rebuilds a root model's sub-models and their member lists from two tables of a model file.
 * QELSUBM gives one sub-model per row, made by the caller's creator, filled from the cells and
 * added to the root; each QELSUBO row then pairs a sub-model id with an object id. So the
 * sub-models must exist, and the objects must be in load id map 2, before the member table is
 * read. A successful search leaves the position behind the tables it passed, so the tables are
 * read in file order.
 */
#include "diagram/submodel_sections.h"

#include <cstring>
#include <memory>
#include <string>

#include "foundation/hash_table.h"
#include "foundation/memory_block.h"
#include "foundation/string_utils.h"
#include "foundation/tabular_file.h"
#include "repository/model_file_sections.h"
#include "repository/section_layouts.h"
#include "repository/submodel_sections.h"

namespace {

// A row points to its table, so a RowPtr is declared after its TablePtr and is destroyed before
// it.
struct TableDeleter {
    void operator()(RecordTable* table) const { DestroyRecordTable(table); }
};
using TablePtr = std::unique_ptr<RecordTable, TableDeleter>;

struct RowDeleter {
    void operator()(TableRecord* row) const {
        FreeTableRowBlocks(row);
        FreeTableRecord(row);
    }
};
using RowPtr = std::unique_ptr<TableRecord, RowDeleter>;

LONG CellLong(const TableRecord* row, int column) {
    // Stays 0 when the row has no such cell; callers cannot tell that from a stored 0.
    LONG value = 0;
    if (const BYTE* cell = tq::RecordCell(row, column))
        std::memcpy(&value, cell, sizeof value);
    return value;
}

INT CellInt(const TableRecord* row, int column) {
    INT value = 0;
    if (const BYTE* cell = tq::RecordCell(row, column))
        std::memcpy(&value, cell, sizeof value);
    return value;
}

template <std::size_t N>
void CellText(const TableRecord* row, int column, char (&out)[N]) {
    out[0] = '\0';
    const BYTE* cell = tq::RecordCell(row, column);
    const LONG size = GetColumnByteSize(row->table, column);
    if (cell == nullptr || size <= 0)
        return;
    // The cell need not end in a zero: the column's size bounds the search. A text of 50
    // characters in an 80-byte column, read into char[32], gives length 50 and kept 31, with the
    // zero at out[31].
    const std::size_t length = strnlen(reinterpret_cast<const char*>(cell), static_cast<std::size_t>(size));
    const std::size_t kept = length < N - 1 ? length : N - 1;
    std::memcpy(out, cell, kept);
    out[kept] = '\0';
}

// The block of a long-text cell, taken out of the row so that the row no longer frees it.
HGLOBAL TakeCellText(TableRecord* row, int column) {
    HGLOBAL text = tq::GetRecordCellHandle(row, column);
    tq::SetRecordCellHandle(row, column, nullptr);
    return text;
}

// From the reading position up to the table's "/BEGIN_TABLE" line; when the file has none,
// the position goes back to where it was.
bool FindTable(FileStream* file, const char* name) {
    const long start = GetStreamPosition(file);
    char found[TABLE_NAME_CHARS + 1];
    while (NextTableName(file, found)) {
        if (std::strcmp(found, name) == 0)
            return true;
    }
    SetStreamPosition(file, start);
    return false;
}

// The status is replaced as a whole: 0x1D in the file leaves 0x05, and bits set by the creator are
// dropped. A 0 for the object id or a date leaves the sub-model's own value.
void FillSubModel(DiagramModel* model, DiagramModel* sub, TableRecord* row) {
    // Only the file's state bits: the others are this program's own.
    sub->status = static_cast<DWORD>(CellInt(row, kSubmStatus)) & 0x07u;
    if (const LONG oid = CellLong(row, kSubmOid); oid != 0) {
        AssignLoadedObjectId(model, &sub->fileNumber, oid);
        SetDiagramModelId(sub, oid);
    }
    sub->id = CellLong(row, kSubmSubm);
    CellText(row, kSubmName, sub->name);
    CellText(row, kSubmCode, sub->code);
    CellText(row, kSubmLabel, sub->label);
    for (auto [field, column] :
         {std::pair{&sub->description, kSubmDescription}, std::pair{&sub->annotation, kSubmNote}}) {
        // The sub-model owns its text blocks: the old one is freed before the handle is
        // overwritten, and the new one leaves the row, which would otherwise free it with its
        // other blocks.
        if (*field != nullptr)
            FreeGlobalHandle(*field);
        *field = TakeCellText(row, column);
    }
    sub->projectId = static_cast<DWORD>(CellLong(row, kSubmProjectId));
    CellText(row, kSubmProjectName, sub->projectName);
    CellText(row, kSubmProjectCode, sub->projectCode);
    CellText(row, kSubmUser, sub->author);
    CellText(row, kSubmVersion, sub->version);
    if (const LONG created = CellLong(row, kSubmCreated); created != 0)
        sub->created = static_cast<TimeValue>(created);
    if (const LONG modified = CellLong(row, kSubmModified); modified != 0)
        sub->modified = static_cast<TimeValue>(modified);
    sub->access = static_cast<DWORD>(CellInt(row, kSubmAccess));
    sub->subModelNumber = static_cast<DWORD>(CellLong(row, kSubmSmid));
    sub->numr = CellLong(row, kSubmNumr);
}

bool MayEnterSubModels(const GraphicObject* object) {
    const ObjectClassRecord* cls = GetObjectClassOfObject(object);
    return cls != nullptr && cls->startsWithVowel && cls->subModelMember;
}

}  // namespace

int ReadSubModelTableIntoModel(HWND window, FileStream* file, DiagramModel* model, SubModelCreator creator) {
    if (file == nullptr || model == nullptr || creator == nullptr)
        return 1;
    DiagramModel* root = GetRootDiagramModel(model);
    if (root == nullptr)
        return 0;
    if (!FindTable(file, "QELSUBM"))
        return 1;
    TablePtr layout(CreateObjectListTable());
    if (!layout || !ReadTableColumns(file, "QELSUBM", layout.get()))
        return 1;
    RowPtr row(NewTableRecord(layout.get()));
    if (!row)
        return 0;
    // Stops at the first read that gives no row, be it the end or damage; sub-models already added
    // stay.
    while (tq::ReadTableRowChecked(file, "QELSUBM", row.get()) == tq::RowRead::kRow) {
        tq::WarnCutSectionValues(window, "QELSUBM", std::to_string(CellLong(row.get(), kSubmSubm)),
                                 row.get());
        if (DiagramModel* sub = creator(0)) {
            FillSubModel(model, sub, row.get());
            AddSubModelToRoot(root, sub);
        }
        // One record serves all rows. What FillSubModel did not take out is freed here, before the
        // next row is read in.
        FreeTableRowBlocks(row.get());
    }
    return 1;
}

int ReadSubObjectTableIntoModel(HWND, FileStream* file, DiagramModel* model) {
    if (file == nullptr || model == nullptr)
        return 1;
    DiagramModel* root = GetRootDiagramModel(model);
    if (root == nullptr)
        return 0;
    if (!HasSubModels(root) || !FindTable(file, "QELSUBO"))
        return 1;
    TablePtr layout(CreateSubObjectListTable());
    if (!layout || !ReadTableColumns(file, "QELSUBO", layout.get()))
        return 1;
    RowPtr row(NewTableRecord(layout.get()));
    if (!row)
        return 0;
    while (tq::ReadTableRowChecked(file, "QELSUBO", row.get()) == tq::RowRead::kRow) {
        const LONG subm = CellLong(row.get(), kSuboSubm);
        auto* object = static_cast<GraphicObject*>(GetLoadIdObject2(CellLong(row.get(), kSuboSubo)));
        // Map 2 holds what the application read: anything else is passed over.
        if (!IsModelObjectHandleValid(object) || !MayEnterSubModels(object))
            continue;
        // No stop at the first match: each live sub-model with this id gets the object, and an id
        // that matches none adds nothing.
        for (LONG i = 0; i < root->subModels.count; ++i) {
            auto* sub = static_cast<DiagramModel*>(GetPointerAt(&root->subModels, i));
            if (!(sub->status & MODEL_OBJECT_DELETED) && sub->id == subm)
                AddObjectToSubModel(sub, object);
        }
    }
    return 1;
}

int SkipSubModelTables(HWND, FileStream* file) {
    if (file == nullptr)
        return 0;
    int skipped = 0;
    char name[TABLE_NAME_CHARS + 1];
    // The rows of a passed table are not read: the next search runs over them to the following
    // table name.
    while (NextTableName(file, name)) {
        if (std::strcmp(name, "QELSUBM") != 0 && std::strcmp(name, "QELSUBO") != 0) {
            // The name line was already consumed, and the next reader needs it to find its table.
            RewindToTable(file);
            return skipped;
        }
        skipped = 1;
    }
    return skipped;
}
