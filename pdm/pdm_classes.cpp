/*
 * Builds the registry entries of the physical model's classes from three constant tables. kClasses
 * gives each class its id, size, names, flags and free hook, while kCursorOps and kCompareOps hold
 * function pointers under the same class id. RegisterPdmClasses walks kClasses once, fills a
 * record from the row, has the two Set functions look up the matching side rows, and registers the
 * result. The static_asserts tie the tables together at compile time, so a class added to one
 * table has to be weighed against the others.
 */
#include "pdm/pdm_classes.h"

#include <cstdint>
#include <iterator>

#include "pdm/pdm_comparison_rows.h"
#include "pdm/pdm_cursors.h"
#include "pdm/pdm_model.h"
#include "pdm/pdm_records.h"
#include "pdm/pdm_section_layouts.h"
#include "repository/class_registry.h"
#include "repository/class_table_checks.h"
#include "resources/pdm_ids.h"

namespace {

// One class's options and free hook; the cursors and the comparison rows are set from
// their own tables, and the model's rows join with the run that uses them.
struct PdmClassEntry {
    // Key that joins this row to its rows in kCursorOps and kCompareOps.
    std::uint32_t classId;
    // Narrowed to std::int16_t at registration, so a size above 32767 would not survive.
    std::size_t objectSize;
    UINT name;
    UINT shortName;
    bool masculine;
    bool vowel;
    bool matchByName;
    // Ends up in the record's obeysSelection; set for the table, the reference and the view.
    bool submodelMember;
    int linkKind;  // -1: one parent when the first is given, else none
    ClassObjectFn free;
};

// The free slot gives nothing back.
template <int (*Hook)(ObjectHeader*)>
void FreeTexts(ObjectHeader* object) {
    // The hook is a template argument, so each instantiation is a plain function whose address
    // fits the free slot; the hook's int result is dropped here.
    Hook(object);
}

// Row order is registration order: the model goes first and the domain comes before the table. A
// null last field leaves the class without a free hook, as for the reference and both couples. The
// storage row takes its size from PdmTablespaceRecord but has its own hook, so a change to that
// struct affects two classes.
constexpr PdmClassEntry kClasses[] = {
    {kPdmModelClass, sizeof(PdmModelRecord), IDS_PDM_MODEL_NAME, IDS_PDM_MODEL_SHORT, true, false, false,
     false, 0, nullptr},
    {kPdmDomainClass, sizeof(PdmDomainRecord), IDS_PDM_DOMAIN_NAME, IDS_PDM_DOMAIN_SHORT, true, false, false,
     false, 0, FreeTexts<FreePdmDomainTexts>},
    {kPdmTableClass, sizeof(PdmTableRecord), IDS_PDM_TABLE_NAME, IDS_PDM_TABLE_SHORT, false, false, true,
     true, 0, FreeTexts<FreePdmTableTexts>},
    {kPdmColumnClass, sizeof(PdmColumnRecord), IDS_PDM_COLUMN_NAME, IDS_PDM_COLUMN_SHORT, false, false, false,
     false, 1, FreeTexts<FreePdmColumnTexts>},
    {kPdmReferenceClass, sizeof(PdmReferenceRecord), IDS_PDM_REFERENCE_NAME, IDS_PDM_REFERENCE_SHORT, false,
     false, false, true, 2, nullptr},
    {kPdmColumnCoupleClass, sizeof(ObjectHeader), IDS_PDM_COLUMN_COUPLE_NAME, IDS_PDM_COLUMN_COUPLE_SHORT,
     true, false, false, false, 0, nullptr},
    {kPdmReferenceCoupleClass, sizeof(ObjectHeader), IDS_PDM_REFERENCE_COUPLE_NAME,
     IDS_PDM_REFERENCE_COUPLE_SHORT, true, false, false, false, 3, nullptr},
    {kPdmIndexClass, sizeof(PdmIndexRecord), IDS_PDM_INDEX_NAME, IDS_PDM_INDEX_SHORT, true, true, false,
     false, 1, FreeTexts<FreePdmIndexTexts>},
    {kPdmIndexColumnClass, sizeof(PdmIndexColumnRecord), IDS_PDM_INDEX_COLUMN_NAME,
     IDS_PDM_INDEX_COLUMN_SHORT, false, true, false, false, 2, nullptr},
    {kPdmAlternateKeyClass, sizeof(PdmAlternateKeyRecord), IDS_PDM_ALTERNATE_KEY_NAME,
     IDS_PDM_ALTERNATE_KEY_SHORT, false, true, false, false, 1, FreeTexts<FreePdmAlternateKeyTexts>},
    {kPdmKeyColumnClass, sizeof(ObjectHeader), IDS_PDM_KEY_COLUMN_NAME, IDS_PDM_KEY_COLUMN_SHORT, false, true,
     false, false, 2, nullptr},
    {kPdmTriggerClass, sizeof(PdmTriggerRecord), IDS_PDM_TRIGGER_NAME, IDS_PDM_TRIGGER_SHORT, true, false,
     false, false, -1, FreeTexts<FreePdmTriggerTexts>},
    {kPdmProcedureClass, sizeof(PdmProcedureRecord), IDS_PDM_PROCEDURE_NAME, IDS_PDM_PROCEDURE_SHORT, false,
     false, false, false, 0, FreeTexts<FreePdmProcedureTexts>},
    {kPdmViewClass, sizeof(PdmViewRecord), IDS_PDM_VIEW_NAME, IDS_PDM_VIEW_SHORT, false, false, false, true,
     0, FreeTexts<FreePdmViewTexts>},
    {kPdmRuleClass, sizeof(PdmRuleRecord), IDS_PDM_RULE_NAME, IDS_PDM_RULE_SHORT, false, false, false, false,
     0, FreeTexts<FreePdmRuleTexts>},
    {kPdmTablespaceClass, sizeof(PdmTablespaceRecord), IDS_PDM_TABLESPACE_NAME, IDS_PDM_TABLESPACE_SHORT,
     false, false, false, false, 0, FreeTexts<FreePdmTablespaceTexts>},
    {kPdmStorageClass, sizeof(PdmTablespaceRecord), IDS_PDM_STORAGE_NAME, IDS_PDM_STORAGE_SHORT, false, false,
     false, false, 0, FreeTexts<FreePdmStorageTexts>},
};

// The three database read functions of one class, matched to its kClasses row by id.
struct CursorOps {
    std::uint32_t classId;
    ClassDbOpenFn open;
    ClassDbFetchFn fetch;
    ClassDbCloseFn close;
};

// Pastes the stem into three function names: Domain gives OpenPdmDomainCursor, FetchPdmDomain and
// ClosePdmDomainCursor. A class whose functions break this naming needs a row written out by hand.
#define CURSOR_OPS(id, stem) \
    { id, OpenPdm##stem##Cursor, FetchPdm##stem, ClosePdm##stem##Cursor }

// The column couple has none in its record: its cursor is called directly.
constexpr CursorOps kCursorOps[] = {
    CURSOR_OPS(kPdmDomainClass, Domain),
    CURSOR_OPS(kPdmTableClass, Table),
    CURSOR_OPS(kPdmColumnClass, Column),
    CURSOR_OPS(kPdmReferenceClass, Reference),
    CURSOR_OPS(kPdmReferenceCoupleClass, ReferenceCouple),
    CURSOR_OPS(kPdmIndexClass, Index),
    CURSOR_OPS(kPdmIndexColumnClass, IndexColumn),
    CURSOR_OPS(kPdmAlternateKeyClass, AlternateKey),
    CURSOR_OPS(kPdmKeyColumnClass, KeyColumn),
    CURSOR_OPS(kPdmTriggerClass, Trigger),
    CURSOR_OPS(kPdmProcedureClass, Procedure),
    CURSOR_OPS(kPdmViewClass, View),
    CURSOR_OPS(kPdmRuleClass, Rule),
    CURSOR_OPS(kPdmTablespaceClass, Tablespace),
    CURSOR_OPS(kPdmStorageClass, Storage),
};

#undef CURSOR_OPS

// Copies the row with the record's id, which must therefore be set beforehand. Without a match, as
// for the model, the three fields keep what InitClassRecord left in them.
void SetCursorOps(ClassRecord* record) {
    for (const CursorOps& ops : kCursorOps) {
        if (ops.classId == record->classId) {
            record->dbOpen = ops.open;
            record->dbFetch = ops.fetch;
            record->dbClose = ops.close;
        }
    }
}

// The functions that describe a class's comparison columns and load a row from either side, the
// dictionary or the object.
struct CompareOps {
    std::uint32_t classId;
    ClassDescribeColumnsFn describe;
    ClassRowFromDictionaryFn fromDictionary;
    ClassRowFromObjectFn fromObject;
};

// Unlike the stem of CURSOR_OPS, Word carries the Pdm prefix itself: PdmTable gives
// DescribePdmTableCompareColumns, LoadPdmTableCompareRowFromDictionary and
// LoadPdmTableCompareRowFromObject.
#define COMPARE_OPS(id, Word)                                                     \
    {                                                                             \
        id, Describe##Word##CompareColumns, Load##Word##CompareRowFromDictionary, \
            Load##Word##CompareRowFromObject                                      \
    }

// The column couple has no dictionary row to compare.
constexpr CompareOps kCompareOps[] = {
    COMPARE_OPS(kPdmModelClass, PdmModel),
    COMPARE_OPS(kPdmDomainClass, PdmDomain),
    COMPARE_OPS(kPdmTableClass, PdmTable),
    COMPARE_OPS(kPdmColumnClass, PdmColumn),
    COMPARE_OPS(kPdmReferenceClass, PdmReference),
    COMPARE_OPS(kPdmReferenceCoupleClass, PdmReferenceCouple),
    COMPARE_OPS(kPdmIndexClass, PdmIndex),
    COMPARE_OPS(kPdmIndexColumnClass, PdmIndexColumn),
    COMPARE_OPS(kPdmAlternateKeyClass, PdmAlternateKey),
    COMPARE_OPS(kPdmKeyColumnClass, PdmKeyColumn),
    COMPARE_OPS(kPdmTriggerClass, PdmTrigger),
    COMPARE_OPS(kPdmProcedureClass, PdmProcedure),
    COMPARE_OPS(kPdmViewClass, PdmView),
    COMPARE_OPS(kPdmRuleClass, PdmRule),
    COMPARE_OPS(kPdmTablespaceClass, PdmTablespace),
    COMPARE_OPS(kPdmStorageClass, PdmStorage),
};

#undef COMPARE_OPS

static_assert(tq::ClassIdsUnique(kClasses));
// The ids are not in numeric order: 41, the domain, stands second, and 45, the trigger, comes
// before 44, the procedure. A new or moved row in kClasses needs the same change here.
static_assert(tq::ClassIdsInOrder(kClasses,
                                  {33, 41, 34, 35, 36, 37, 38, 39, 40, 42, 43, 45, 44, 46, 47, 48, 49}));
static_assert(tq::ObjectSizesFit(kClasses));
static_assert(tq::LinkKindsValid(kClasses));
// Only the column couple goes without: the model has no cursor, the couple neither.
static_assert(tq::SideTableNamesClasses(kClasses, kCursorOps) &&
              std::size(kCursorOps) == std::size(kClasses) - 2);
// 17 classes against 16 comparison rows; the cursor table above has 15.
static_assert(tq::SideTableNamesClasses(kClasses, kCompareOps) &&
              std::size(kCompareOps) == std::size(kClasses) - 1);

// Usable inside static_assert because it is constexpr; taking the table by reference keeps its
// array type, which the range loop needs.
constexpr bool HasRow(auto const& rows, std::uint32_t classId) {
    for (const auto& row : rows) {
        if (row.classId == classId) {
            return true;
        }
    }
    return false;
}
// The size checks only count the missing rows; this names the classes they belong to, so leaving
// out a different class cannot pass unnoticed.
static_assert(!HasRow(kCursorOps, kPdmModelClass) && !HasRow(kCursorOps, kPdmColumnCoupleClass) &&
              !HasRow(kCompareOps, kPdmColumnCoupleClass));

// Works like SetCursorOps and also relies on classId being set; the column couple finds no row and
// keeps its initial values.
void SetCompareOps(ClassRecord* record) {
    for (const CompareOps& ops : kCompareOps) {
        if (ops.classId == record->classId) {
            record->describeColumns = ops.describe;
            record->rowFromDictionary = ops.fromDictionary;
            record->rowFromObject = ops.fromObject;
        }
    }
}

}  // namespace

// Always returns 1, and the window handle is not used.
int RegisterPdmClasses(HWND /*hwnd*/) {
    for (const PdmClassEntry& e : kClasses) {
        ClassRecord record;
        // Has to come before the assignments, since the fields a class does not set, such as the
        // cursors of the column couple, rely on these initial values.
        InitClassRecord(&record);
        record.classId = e.classId;
        record.objectSize = static_cast<std::int16_t>(e.objectSize);
        record.nameStringId = static_cast<std::uint16_t>(e.name);
        record.shortNameStringId = static_cast<std::uint16_t>(e.shortName);
        record.masculine = e.masculine ? 1 : 0;
        record.vowelInitial = e.vowel ? 1 : 0;
        record.matchByName = e.matchByName ? 1 : 0;
        record.obeysSelection = e.submodelMember ? 1 : 0;
        // The link kind is stored unchanged, so parentCount can be -1, the trigger's case, and is
        // not always a plain count.
        record.parentCount = e.linkKind;
        record.free = e.free;
        // Both lookups read record.classId, so they must follow its assignment above.
        SetCursorOps(&record);
        SetCompareOps(&record);
        // The model has no cursor row; it is the one class given insert, update and delete
        // functions here.
        if (e.classId == kPdmModelClass) {
            record.dbCreate = InsertPdmModel;
            record.dbUpdate = UpdatePdmModel;
            record.dbDelete = DeletePdmModel;
        }
        // Comes last, once the side tables and the model's functions have been filled in.
        RegisterClassRecord(&record);
    }
    return 1;
}
