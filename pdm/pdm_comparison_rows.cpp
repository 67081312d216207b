/*
 * Turns the physical model's classes into comparison tables: a constant array of columns per class
 * says which attributes are shown, in what order and how each is drawn from the record. The
 * describe function and both row loaders of a class work from that one array, so a dictionary row
 * and an object row line up cell by cell with the headings. The shared family object supplies what
 * the generic loaders cannot know: how to find a class description, what to show for a parent, and
 * where a reference couple's columns come from. The model stands apart, with its cells filled by
 * position. Attributes stored as small numbers go through public cell setters that turn them into
 * words.
 */
#include "pdm/pdm_comparison_rows.h"

#include <cstdint>

#include "foundation/memory_block.h"
#include "foundation/string_resources.h"
#include "pdm/pdm_class_descriptions.h"
#include "pdm/pdm_cursors.h"
#include "pdm/pdm_records.h"
#include "repository/class_engine/class_compare_columns.h"
#include "repository/class_registry.h"
#include "repository/section_cells.h"
#include "resources/pdm_ids.h"
#include "resources/repository_ids.h"

using namespace tq;
using namespace tq::compare;

namespace {

// The text of a string resource in the cell; an empty cell when it cannot be loaded.
void SetWordCell(TableRecord* row, int column, UINT stringId) {
    // The loaded word belongs to this function. It is freed only after the cell has been set,
    // because the setter still reads from it.
    LPSTR word = LoadStringCopy(stringId);
    SetRecordCellFromText(row, column, word ? word : "");
    if (word != nullptr) {
        FreeBlock(word);
    }
}

// Chooses what a parent cell shows from the name and the code the generic layer offers. The class
// id plays no part, so a table, a domain and an index are all shown the same way, on both sides of
// the comparison.
const char* CodeOf(std::uint32_t /*classId*/, const char* /*name*/, const char* code) {
    return code;
}

// A reference couple's fetch hands back its reference and its own id; the columns it
// shows are those of its column couple, read from the same row.
void CoupleColumns(HWND hwnd, LONG modelId, const ObjectHeader* object, LONG* parents) {
    // For every other class the parents stay as the fetch delivered them; the extra read is made
    // for reference couples alone.
    if (object->classId != kPdmReferenceCoupleClass) {
        return;
    }
    // Both buffers start at zero and the result of the read is not looked at, so a read that fills
    // nothing gives two zero column ids and not leftover stack values.
    ObjectHeader couple{};
    LONG columns[kMaxParents] = {};
    ReadOneObject(kPdmColumnCoupleDescription, hwnd, modelId, object->id, &couple, columns);
    // Slot 0 keeps the reference and the two columns go behind it. With reference 7 and a column
    // couple of 21 and 34, the slots become 7, 21, 34, which the couple's columns address as
    // parents 1, 2 and 3.
    parents[1] = columns[0];
    parents[2] = columns[1];
}

// Handed to the generic loaders by each function the macro below generates. The model's loaders do
// without it, having no parents to show.
const CompareFamily kFamily{FindPdmClassDescription, CodeOf, CoupleColumns};

// The number comes from the common object header and not from a class record, so one constant
// serves columns, reference couples, index columns and key columns alike.
constexpr CompareColumn kNumber = NumberCol(IDS_COLUMN_NUMBER, kHeaderNumr);
// The label sits in each class's own record, so the field has to be passed in, while heading and
// size stay the same for all classes that have one.
constexpr CompareColumn Label(RecordField f) {
    return TextCol(IDS_COLUMN_LABEL, 80, f);
}

// The order of entries is the order of cells in the row. The access macro names both record and
// member, so an entry copied to another class's array must have its record name changed too.
const CompareColumn kDomainColumns[] = {
    kName,
    kCode,
    TextCol(IDS_PDM_LABEL_TYPE, 30, TQ_TEXT(PdmDomainRecord, DTTP)),
    NumberCol(IDS_PDM_LABEL_LENGTH, TQ_LONG(PdmDomainRecord, MLEN)),
    NumberCol(IDS_PDM_LABEL_PRECISION, TQ_SHORT(PdmDomainRecord, PREC)),
    TextCol(IDS_PDM_LABEL_UNIT, 8, TQ_TEXT(PdmDomainRecord, UNIT)),
    TextCol(IDS_PDM_LABEL_FORMAT, 20, TQ_TEXT(PdmDomainRecord, FRMT)),
    TextCol(IDS_PDM_LABEL_MINIMUM, 20, TQ_TEXT(PdmDomainRecord, LVAL)),
    TextCol(IDS_PDM_LABEL_MAXIMUM, 20, TQ_TEXT(PdmDomainRecord, HVAL)),
    TextCol(IDS_PDM_LABEL_DEFAULT, 30, TQ_TEXT(PdmDomainRecord, DVAL)),
    FlagCol(IDS_PDM_LABEL_UPPERCASE, TQ_SHORT(PdmDomainRecord, UPPR)),
    FlagCol(IDS_PDM_LABEL_LOWERCASE, TQ_SHORT(PdmDomainRecord, LOWR)),
    FlagCol(IDS_PDM_LABEL_NON_UPDATABLE, TQ_SHORT(PdmDomainRecord, NMDF)),
    LongTextCol(IDS_PDM_LABEL_VALUES, TQ_HANDLE(PdmDomainRecord, VALS)),
    LongTextCol(IDS_PDM_LABEL_CLIENT_VALID, TQ_HANDLE(PdmDomainRecord, CRUL)),
    LongTextCol(IDS_PDM_LABEL_SERVER_VALID, TQ_HANDLE(PdmDomainRecord, SRUL)),
};

// A table has no parent columns. The class it was generated from is stored as a class id and shown
// by that class's name, while the code beside it is plain text.
const CompareColumn kTableColumns[] = {
    kName,
    kCode,
    Label(TQ_TEXT(PdmTableRecord, LABL)),
    kDesc,
    kNote,
    NumberCol(IDS_PDM_LABEL_OCCURENCES, TQ_LONG(PdmTableRecord, NBRC)),
    LongTextCol(IDS_PDM_LABEL_TABLE_OPTIONS, TQ_HANDLE(PdmTableRecord, OPTS)),
    LongTextCol(IDS_PDM_LABEL_PRIMARY_KEY_OPTIONS, TQ_HANDLE(PdmTableRecord, PKOP)),
    WordCol(IDS_PDM_LABEL_TABLE_CDM_TYPE, TQ_SHORT(PdmTableRecord, TOBJ), SetClassNameCell),
    TextCol(IDS_PDM_LABEL_TABLE_CDM_CODE, 30, TQ_TEXT(PdmTableRecord, COBJ)),
};

// Parent 1 is the table and parent 2 the domain, the same order in which ConsolidatePdmColumn
// passes their ids. Swapping the numbers would look a table id up as a domain.
const CompareColumn kColumnColumns[] = {
    kName,
    kCode,
    Label(TQ_TEXT(PdmColumnRecord, LABL)),
    kDesc,
    kNote,
    ParentCol(IDS_PDM_LABEL_COLUMN_TABLE, 1, kPdmTableClass),
    ParentCol(IDS_PDM_LABEL_COLUMN_DOMAIN, 2, kPdmDomainClass),
    TextCol(IDS_PDM_LABEL_TYPE, 30, TQ_TEXT(PdmColumnRecord, DTTP)),
    NumberCol(IDS_PDM_LABEL_LENGTH, TQ_LONG(PdmColumnRecord, MLEN)),
    NumberCol(IDS_PDM_LABEL_PRECISION, TQ_SHORT(PdmColumnRecord, PREC)),
    TextCol(IDS_PDM_LABEL_UNIT, 8, TQ_TEXT(PdmColumnRecord, UNIT)),
    TextCol(IDS_PDM_LABEL_FORMAT, 20, TQ_TEXT(PdmColumnRecord, FRMT)),
    TextCol(IDS_PDM_LABEL_MINIMUM, 20, TQ_TEXT(PdmColumnRecord, LVAL)),
    TextCol(IDS_PDM_LABEL_MAXIMUM, 20, TQ_TEXT(PdmColumnRecord, HVAL)),
    TextCol(IDS_PDM_LABEL_DEFAULT, 30, TQ_TEXT(PdmColumnRecord, DVAL)),
    FlagCol(IDS_PDM_LABEL_UPPERCASE, TQ_SHORT(PdmColumnRecord, UPPR)),
    FlagCol(IDS_PDM_LABEL_LOWERCASE, TQ_SHORT(PdmColumnRecord, LOWR)),
    FlagCol(IDS_PDM_LABEL_COLUMN_NON_UPDATABLE, TQ_SHORT(PdmColumnRecord, NMDF)),
    LongTextCol(IDS_PDM_LABEL_VALUES, TQ_HANDLE(PdmColumnRecord, VALS)),
    FlagCol(IDS_PDM_LABEL_COLUMN_PRIMARY, TQ_SHORT(PdmColumnRecord, PRIM)),
    FlagCol(IDS_PDM_LABEL_COLUMN_FOREIGN, TQ_SHORT(PdmColumnRecord, FORN)),
    FlagCol(IDS_PDM_LABEL_COLUMN_MANDATORY, TQ_SHORT(PdmColumnRecord, MAND)),
    FlagCol(IDS_PDM_LABEL_COLUMN_DISPLAYED, TQ_SHORT(PdmColumnRecord, DISP)),
    kNumber,
    WordCol(IDS_PDM_LABEL_COLUMN_CDM_TYPE, TQ_SHORT(PdmColumnRecord, TOBJ), SetClassNameCell),
    TextCol(IDS_PDM_LABEL_COLUMN_CDM_CODE, 30, TQ_TEXT(PdmColumnRecord, COBJ)),
    LongTextCol(IDS_PDM_LABEL_CLIENT_VALID, TQ_HANDLE(PdmColumnRecord, CRUL)),
    LongTextCol(IDS_PDM_LABEL_SERVER_VALID, TQ_HANDLE(PdmColumnRecord, SRUL)),
};

// Both parents are tables, so only their position tells them apart: 1 is the parent table and 2
// the child table. Exchanging them would still give valid codes, but the reference would read
// backwards.
const CompareColumn kReferenceColumns[] = {
    kName,
    kCode,
    kDesc,
    kNote,
    ParentCol(IDS_PDM_LABEL_PARENT_TABLE, 1, kPdmTableClass),
    ParentCol(IDS_PDM_LABEL_CHILD_TABLE, 2, kPdmTableClass),
    WordCol(IDS_PDM_LABEL_ON_UPDATE, TQ_SHORT(PdmReferenceRecord, URUL), SetReferenceRuleCell),
    WordCol(IDS_PDM_LABEL_ON_DELETE, TQ_SHORT(PdmReferenceRecord, DRUL), SetReferenceRuleCell),
    FlagCol(IDS_PDM_LABEL_MANDATORY_PARENT, TQ_SHORT(PdmReferenceRecord, MAND)),
    FlagCol(IDS_PDM_LABEL_CHANGE_PARENT, TQ_SHORT(PdmReferenceRecord, CPRT)),
};

// A couple has no name or code to show; its reference, its two columns and its number describe it.
// Parents 2 and 3 rely on CoupleColumns having filled their slots when the row comes from the
// dictionary.
const CompareColumn kReferenceCoupleColumns[] = {
    ParentCol(IDS_PDM_LABEL_COUPLE_REFERENCE, 1, kPdmReferenceClass),
    ParentCol(IDS_PDM_LABEL_PARENT_COLUMN, 2, kPdmColumnClass),
    ParentCol(IDS_PDM_LABEL_CHILD_COLUMN, 3, kPdmColumnClass),
    kNumber,
};

// An index is shown by its code alone, without a name column.
const CompareColumn kIndexColumns[] = {
    kCode,
    ParentCol(IDS_PDM_LABEL_INDEX_TABLE, 1, kPdmTableClass),
    FlagCol(IDS_PDM_LABEL_INDEX_PRIMARY, TQ_SHORT(PdmIndexRecord, PRIM)),
    FlagCol(IDS_PDM_LABEL_INDEX_FOREIGN, TQ_SHORT(PdmIndexRecord, FORN)),
    FlagCol(IDS_PDM_LABEL_INDEX_UNIQUE, TQ_SHORT(PdmIndexRecord, UNIQ)),
    FlagCol(IDS_PDM_LABEL_INDEX_CLUSTER, TQ_SHORT(PdmIndexRecord, CLUS)),
    LongTextCol(IDS_PDM_LABEL_INDEX_OPTIONS, TQ_HANDLE(PdmIndexRecord, OPTS)),
};

// The index is parent 1 and the column parent 2. The sort direction belongs to this link and not
// to the column, since one column may be in several indexes.
const CompareColumn kIndexColumnColumns[] = {
    ParentCol(IDS_PDM_LABEL_INDEX_COLUMN_INDEX, 1, kPdmIndexClass),
    ParentCol(IDS_PDM_LABEL_INDEX_COLUMN_COLUMN, 2, kPdmColumnClass),
    FlagCol(IDS_PDM_LABEL_ASCENDANT, TQ_SHORT(PdmIndexColumnRecord, ASCD)),
    kNumber,
};

const CompareColumn kAlternateKeyColumns[] = {
    kName,
    kCode,
    ParentCol(IDS_PDM_LABEL_KEY_TABLE, 1, kPdmTableClass),
    LongTextCol(IDS_PDM_LABEL_KEY_OPTIONS, TQ_HANDLE(PdmAlternateKeyRecord, OPTS)),
};

// Parent 1 is an alternate key, not a table; the table shows only in the key's own row.
const CompareColumn kKeyColumnColumns[] = {
    ParentCol(IDS_PDM_LABEL_KEY_COLUMN_KEY, 1, kPdmAlternateKeyClass),
    ParentCol(IDS_PDM_LABEL_KEY_COLUMN_COLUMN, 2, kPdmColumnClass),
    kNumber,
};

// The trigger's type is kept in the header's name field, so that field appears under the type
// heading, and the name given by the user comes from the record.
const CompareColumn kTriggerColumns[] = {
    TextCol(IDS_PDM_LABEL_TRIGGER_TYPE, 30, kHeaderName),
    LongTextCol(IDS_PDM_LABEL_TRIGGER_TEXT, TQ_HANDLE(PdmTriggerRecord, TEXT)),
    TextCol(IDS_PDM_LABEL_TRIGGER_USER_NAME, 30, TQ_TEXT(PdmTriggerRecord, UNAM)),
    ParentCol(IDS_PDM_LABEL_TRIGGER_TABLE, 1, kPdmTableClass),
    FlagCol(IDS_PDM_LABEL_ALWAYS_GENERATED, TQ_SHORT(PdmTriggerRecord, ALWS)),
};

const CompareColumn kProcedureColumns[] = {
    kName,
    kCode,
    Label(TQ_TEXT(PdmProcedureRecord, LABL)),
    kDesc,
    kNote,
    LongTextCol(IDS_PDM_LABEL_PROCEDURE_TEXT, TQ_HANDLE(PdmProcedureRecord, TEXT)),
    FlagCol(IDS_PDM_LABEL_FUNCTION, TQ_SHORT(PdmProcedureRecord, FUNC)),
};

const CompareColumn kViewColumns[] = {
    kName,
    kCode,
    Label(TQ_TEXT(PdmViewRecord, LABL)),
    kDesc,
    kNote,
    LongTextCol(IDS_PDM_LABEL_QUERY, TQ_HANDLE(PdmViewRecord, QURY)),
    FlagCol(IDS_PDM_LABEL_FOR_UPDATE, TQ_SHORT(PdmViewRecord, UPDT)),
    FlagCol(IDS_PDM_LABEL_GENERATED, TQ_SHORT(PdmViewRecord, GENE)),
    FlagCol(IDS_PDM_LABEL_CHECK_OPTION, TQ_SHORT(PdmViewRecord, CHCK)),
};

// The rule type is a number from 1 to 4, shown as a word through SetPdmRuleTypeCell.
const CompareColumn kRuleColumns[] = {
    kName,
    kCode,
    Label(TQ_TEXT(PdmRuleRecord, LABL)),
    kDesc,
    kNote,
    WordCol(IDS_PDM_LABEL_RULE_TYPE, TQ_SHORT(PdmRuleRecord, TRUL), SetPdmRuleTypeCell),
    LongTextCol(IDS_PDM_LABEL_RULE_CLIENT, TQ_HANDLE(PdmRuleRecord, CEXP)),
    LongTextCol(IDS_PDM_LABEL_RULE_SERVER, TQ_HANDLE(PdmRuleRecord, SEXP)),
    TextCol(IDS_PDM_LABEL_CDM_RULE, 30, TQ_TEXT(PdmRuleRecord, COBJ)),
};

const CompareColumn kTablespaceColumns[] = {
    kName, kCode, Label(TQ_TEXT(PdmTablespaceRecord, LABL)),
    kDesc, kNote, LongTextCol(IDS_PDM_LABEL_TABLESPACE_OPTIONS, TQ_HANDLE(PdmTablespaceRecord, OPTS)),
};

// Storages use the tablespace record, so the fields are the same as above and only the heading of
// the options differs.
const CompareColumn kStorageColumns[] = {
    kName, kCode, Label(TQ_TEXT(PdmTablespaceRecord, LABL)),
    kDesc, kNote, LongTextCol(IDS_PDM_LABEL_STORAGE_OPTIONS, TQ_HANDLE(PdmTablespaceRecord, OPTS)),
};

// The model: the file header with the physical texts against the model's rows. Its
// record is not a plain layout, so its cells are set in order.
const CompareColumn kModelColumns[] = {
    kName,
    kCode,
    {IDS_COLUMN_LABEL, Show::Text, 80},
    kDesc,
    kNote,
    {IDS_COLUMN_USER, Show::Text, 30},
    {IDS_COLUMN_VERSION, Show::Text, 8},
    {IDS_PDM_LABEL_MODEL_OPTIONS, Show::LongText, 0},
    {IDS_PDM_LABEL_DBMS, Show::Text, 30},
    {IDS_PDM_LABEL_DEFINITION_FILE, Show::Text, 30},
    {IDS_PDM_LABEL_BEGIN_SCRIPT, Show::LongText, 0},
    {IDS_PDM_LABEL_END_SCRIPT, Show::LongText, 0},
};

// The cell numbers are positions in kModelColumns: name is 0, the options are 7 and the end script
// is 11. A column inserted in the middle of that array means renumbering every cell after it here.
void FillModel(TableRecord* row, const PdmModelRecord& m) {
    SetRecordCellFromText(row, 0, m.name);
    SetRecordCellFromText(row, 1, m.code);
    SetRecordCellFromText(row, 2, m.label);
    // Long texts enter the row as the handles the model holds, not as duplicates made here. Row
    // and record then refer to the same memory, which must be freed through one of them only.
    SetRecordCellHandle(row, 3, m.description);
    SetRecordCellHandle(row, 4, m.annotation);
    SetRecordCellFromText(row, 5, m.author);
    SetRecordCellFromText(row, 6, m.version);
    SetRecordCellHandle(row, 7, m.OPTS);
    SetRecordCellFromText(row, 8, m.DBMS);
    SetRecordCellFromText(row, 9, m.FILE);
    SetRecordCellHandle(row, 10, m.HEAD);
    SetRecordCellHandle(row, 11, m.FOOT);
}

}  // namespace

int SetClassNameCell(TableRecord* row, int column, int classId) {
    if (row == nullptr) {
        return 0;
    }
    // The cell is emptied first, so each exit below leaves an empty text and not what an earlier
    // fill put there.
    SetRecordCellFromText(row, column, "");
    // The sign is tested before the cast: -1 would otherwise be looked up as class 4294967295.
    // Zero, for an object generated from no class, skips the lookup as well.
    const ClassRecord* cls = classId > 0 ? FindClassRecord(static_cast<std::uint32_t>(classId)) : nullptr;
    if (cls == nullptr) {
        return 0;
    }
    SetWordCell(row, column, cls->nameStringId);
    return 1;
}

int SetReferenceRuleCell(TableRecord* row, int column, int rule) {
    if (row == nullptr) {
        return 0;
    }
    static const UINT kWords[] = {IDS_PDM_RULE_RESTRICT, IDS_PDM_RULE_CASCADE, IDS_PDM_RULE_SET_NULL};
    // Checked before the array is indexed, since the number comes straight from a record and may
    // be anything.
    if (rule < 1 || rule > 3) {
        SetRecordCellFromText(row, column, "");
        return 0;
    }
    // Rules count from 1 and the array from 0: rule 2 takes entry 1, "Cascade".
    SetWordCell(row, column, kWords[rule - 1]);
    return 1;
}

int SetPdmRuleTypeCell(TableRecord* row, int column, int ruleType) {
    if (row == nullptr) {
        return 0;
    }
    static const UINT kWords[] = {IDS_PDM_RULE_TYPE_DEFINITION, IDS_PDM_RULE_TYPE_FACT,
                                  IDS_PDM_RULE_TYPE_VALIDATION, IDS_PDM_RULE_TYPE_FORMULA};
    // An unknown type is not a failure here, unlike an unknown rule in SetReferenceRuleCell: the
    // cell is emptied and the result is still 1.
    if (ruleType < 1 || ruleType > 4) {
        SetRecordCellFromText(row, column, "");
        return 1;
    }
    // Type 3 takes entry 2, "Validation".
    SetWordCell(row, column, kWords[ruleType - 1]);
    return 1;
}

RecordTable* DescribePdmModelCompareColumns() {
    return DescribeCompareColumns(kModelColumns);
}
// The row takes every text the read loaded.
BOOL LoadPdmModelCompareRowFromDictionary(HWND hwnd, TableRecord* row, LONG modelId, LONG /*objectId*/) {
    if (row == nullptr || modelId == 0) {
        return FALSE;
    }
    PdmModelRecord model{};
    // A failed read returns before any cell is set, so the row stays as the caller passed it.
    if (!ReadPdmModelRow(hwnd, modelId, &model)) {
        return FALSE;
    }
    // The local model goes out of scope without its texts being freed, because the row now holds
    // their handles. Freeing them here would leave the row pointing at released memory.
    FillModel(row, model);
    return TRUE;
}
// The object must really be a PdmModelRecord, as the cast below checks nothing. The remaining
// arguments are there to share the signature of the other classes' loaders.
BOOL LoadPdmModelCompareRowFromObject(HWND, TableRecord* row, ObjectHeader* object, LONG, LONG, LONG) {
    if (row == nullptr || object == nullptr) {
        return FALSE;
    }
    FillModel(row, *static_cast<const PdmModelRecord*>(object));
    return TRUE;
}

// Generates the three functions of one class from its description and column array. Passing the
// same array to all three keeps headings and cells in step. Only the dictionary loader needs the
// window and the description; the object loader works on the object already in memory.
#define TQ_PDM_COMPARISON(Word, description, columns)                                                     \
    RecordTable* Describe##Word##CompareColumns() {                                                       \
        return DescribeCompareColumns(columns);                                                           \
    }                                                                                                     \
    BOOL Load##Word##CompareRowFromDictionary(HWND hwnd, TableRecord* row, LONG modelId, LONG objectId) { \
        return CompareRowFromDictionary(kFamily, description, columns, hwnd, row, modelId, objectId);     \
    }                                                                                                     \
    BOOL Load##Word##CompareRowFromObject(HWND, TableRecord* row, ObjectHeader* object, LONG p1, LONG p2, \
                                          LONG p3) {                                                      \
        return CompareRowFromObject(kFamily, columns, row, object, p1, p2, p3);                           \
    }

// The first argument becomes part of the function names and must match its line in the header's
// list, or callers will not link. The model is missing here because its functions are written out
// above.
TQ_PDM_COMPARISON(PdmDomain, kPdmDomainDescription, kDomainColumns)
TQ_PDM_COMPARISON(PdmTable, kPdmTableDescription, kTableColumns)
TQ_PDM_COMPARISON(PdmColumn, kPdmColumnDescription, kColumnColumns)
TQ_PDM_COMPARISON(PdmReference, kPdmReferenceDescription, kReferenceColumns)
TQ_PDM_COMPARISON(PdmReferenceCouple, kPdmReferenceCoupleDescription, kReferenceCoupleColumns)
TQ_PDM_COMPARISON(PdmIndex, kPdmIndexDescription, kIndexColumns)
TQ_PDM_COMPARISON(PdmIndexColumn, kPdmIndexColumnDescription, kIndexColumnColumns)
TQ_PDM_COMPARISON(PdmAlternateKey, kPdmAlternateKeyDescription, kAlternateKeyColumns)
TQ_PDM_COMPARISON(PdmKeyColumn, kPdmKeyColumnDescription, kKeyColumnColumns)
TQ_PDM_COMPARISON(PdmTrigger, kPdmTriggerDescription, kTriggerColumns)
TQ_PDM_COMPARISON(PdmProcedure, kPdmProcedureDescription, kProcedureColumns)
TQ_PDM_COMPARISON(PdmView, kPdmViewDescription, kViewColumns)
TQ_PDM_COMPARISON(PdmRule, kPdmRuleDescription, kRuleColumns)
TQ_PDM_COMPARISON(PdmTablespace, kPdmTablespaceDescription, kTablespaceColumns)
TQ_PDM_COMPARISON(PdmStorage, kPdmStorageDescription, kStorageColumns)

#undef TQ_PDM_COMPARISON
