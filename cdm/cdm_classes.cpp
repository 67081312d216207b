/*
 * Builds one registry record for each conceptual model class and hands it to the class registry.
 * Two constant tables feed this: one holds the options, cursors and row operations, the other the
 * comparison operations, and the class id joins them. Compile-time checks tie the tables together
 * before anything runs. At run time a single loop walks the first table, looks up the comparison
 * operations in the second and registers the finished record, so the table order is also the
 * registration order.
 */
#include "cdm/cdm_classes.h"

#include <cstdint>
#include <iterator>

#include "cdm/cdm_comparison_rows.h"
#include "cdm/cdm_cursors.h"
#include "cdm/cdm_model.h"
#include "cdm/cdm_records.h"
#include "cdm/cdm_section_layouts.h"
#include "repository/class_registry.h"
#include "repository/class_table_checks.h"
#include "resources/cdm_ids.h"

namespace {

// One class's options and operations; the comparison operations are set from their own
// table.
struct CdmClassEntry {
    std::uint32_t classId;
    std::size_t objectSize;
    UINT name;
    UINT shortName;
    // Rows are filled by position and these four flags sit side by side, so a swapped pair still
    // compiles and merely gives the class wrong options.
    bool masculine;
    bool vowel;
    bool matchByName;
    bool submodelMember;
    // Becomes the record's parent count: 2 for classes that join two objects, 1 for an
    // inheritance, which has just its generic entity, and 0 for the rest.
    int linkKind;
    ClassObjectFn free;
    ClassDbOpenFn open;
    ClassDbFetchFn fetch;
    ClassDbCloseFn close;
    // The model's row only: the other classes' rows are written by their consolidation.
    ClassDbObjectFn create = nullptr;
    ClassDbObjectFn update = nullptr;
    ClassDbDeleteFn remove = nullptr;
};

// The free slot gives nothing back.
template <int (*Hook)(ObjectHeader*)>
void FreeTexts(ObjectHeader* object) {
    Hook(object);
}

// Expands to three initialisers in the order open, fetch, close, matching the fields it fills;
// CdmLink gives OpenCdmLinkCursor, FetchCdmLink, CloseCdmLinkCursor.
#define CURSOR_OPS(stem) Open##stem##Cursor, Fetch##stem, Close##stem##Cursor

// The model's row has null cursor operations and sets the three row operations. The other rows
// stop after their cursors, so create, update and remove fall back to the null defaults.
constexpr CdmClassEntry kClasses[] = {
    {kCdmModelClass, sizeof(CdmModelRecord), IDS_CDM_MODEL_NAME, IDS_CDM_MODEL_SHORT, true, false, false,
     false, 0, nullptr, nullptr, nullptr, nullptr, InsertCdmModel, UpdateCdmModel, DeleteCdmModel},
    {kCdmDomainClass, sizeof(CdmDomainRecord), IDS_CDM_DOMAIN_NAME, IDS_CDM_DOMAIN_SHORT, true, false, false,
     false, 0, FreeTexts<FreeCdmDomainTexts>, CURSOR_OPS(CdmDomain)},
    {kCdmDataItemClass, sizeof(CdmDataItemRecord), IDS_CDM_DATA_ITEM_NAME, IDS_CDM_DATA_ITEM_SHORT, true,
     false, false, false, 0, FreeTexts<FreeCdmDataItemTexts>, CURSOR_OPS(CdmDataItem)},
    {kCdmEntityClass, sizeof(CdmEntityRecord), IDS_CDM_ENTITY_NAME, IDS_CDM_ENTITY_SHORT, false, true, true,
     true, 0, nullptr, CURSOR_OPS(CdmEntity)},
    {kCdmRelationshipClass, sizeof(CdmRelationshipRecord), IDS_CDM_RELATIONSHIP_NAME,
     IDS_CDM_RELATIONSHIP_SHORT, false, false, false, true, 2, nullptr, CURSOR_OPS(CdmRelationship)},
    {kCdmAssociationClass, sizeof(CdmAssociationRecord), IDS_CDM_ASSOCIATION_NAME, IDS_CDM_ASSOCIATION_SHORT,
     false, true, false, true, 0, nullptr, CURSOR_OPS(CdmAssociation)},
    {kCdmLinkClass, sizeof(CdmLinkRecord), IDS_CDM_LINK_NAME, IDS_CDM_LINK_SHORT, true, false, false, true, 2,
     nullptr, CURSOR_OPS(CdmLink)},
    {kCdmEntityPropertyClass, sizeof(CdmPropertyRecord), IDS_CDM_ENTITY_PROPERTY_NAME,
     IDS_CDM_ENTITY_PROPERTY_SHORT, false, false, false, false, 2, nullptr, CURSOR_OPS(CdmEntityProperty)},
    {kCdmAssociationPropertyClass, sizeof(CdmPropertyRecord), IDS_CDM_ASSOCIATION_PROPERTY_NAME,
     IDS_CDM_ASSOCIATION_PROPERTY_SHORT, false, false, false, false, 2, nullptr,
     CURSOR_OPS(CdmAssociationProperty)},
    {kCdmInheritanceClass, sizeof(CdmInheritanceRecord), IDS_CDM_INHERITANCE_NAME, IDS_CDM_INHERITANCE_SHORT,
     true, true, false, true, 1, nullptr, CURSOR_OPS(CdmInheritance)},
    {kCdmInheritanceLinkClass, sizeof(ObjectHeader), IDS_CDM_INHERITANCE_LINK_NAME,
     IDS_CDM_INHERITANCE_LINK_SHORT, true, true, false, true, 2, nullptr, CURSOR_OPS(CdmInheritanceLink)},
    {kCdmRuleClass, sizeof(CdmRuleRecord), IDS_CDM_RULE_NAME, IDS_CDM_RULE_SHORT, false, false, false, false,
     0, FreeTexts<FreeCdmRuleTexts>, CURSOR_OPS(CdmRule)},
};

#undef CURSOR_OPS

struct CompareOps {
    std::uint32_t classId;
    ClassDescribeColumnsFn describe;
    ClassRowFromDictionaryFn fromDictionary;
    ClassRowFromObjectFn fromObject;
};

#define COMPARE_OPS(id, Word)                                                     \
    {                                                                             \
        id, Describe##Word##CompareColumns, Load##Word##CompareRowFromDictionary, \
            Load##Word##CompareRowFromObject                                      \
    }

// Order is free here because the lookup goes by class id. The word in each row must be the one
// used to define the three functions, since their names are pasted together from it.
constexpr CompareOps kCompareOps[] = {
    COMPARE_OPS(kCdmModelClass, CdmModel),
    COMPARE_OPS(kCdmDomainClass, CdmDomain),
    COMPARE_OPS(kCdmDataItemClass, CdmDataItem),
    COMPARE_OPS(kCdmEntityClass, CdmEntity),
    COMPARE_OPS(kCdmAssociationClass, CdmAssociation),
    COMPARE_OPS(kCdmLinkClass, CdmLink),
    COMPARE_OPS(kCdmRelationshipClass, CdmRelationship),
    COMPARE_OPS(kCdmEntityPropertyClass, CdmEntityProperty),
    COMPARE_OPS(kCdmAssociationPropertyClass, CdmAssociationProperty),
    COMPARE_OPS(kCdmInheritanceClass, CdmInheritance),
    COMPARE_OPS(kCdmInheritanceLinkClass, CdmInheritanceLink),
    COMPARE_OPS(kCdmRuleClass, CdmRule),
};

#undef COMPARE_OPS

static_assert(tq::ClassIdsUnique(kClasses));
// Moving a row of kClasses means changing this list too; note that 7 comes before 5 and 6.
static_assert(tq::ClassIdsInOrder(kClasses, {1, 2, 3, 4, 7, 5, 6, 8, 9, 10, 11, 13}));
static_assert(tq::ObjectSizesFit(kClasses));
static_assert(tq::LinkKindsValid(kClasses));
// Every class is compared, so every class needs its row builders.
static_assert(tq::SideTableNamesClasses(kClasses, kCompareOps) &&
              std::size(kCompareOps) == std::size(kClasses));

// Scans the whole table without stopping at a match. An id with no entry would leave the three
// pointers as InitClassRecord set them.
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

int RegisterCdmClasses(HWND /*hwnd*/) {
    for (const CdmClassEntry& e : kClasses) {
        ClassRecord record;
        // Each pass starts from a freshly initialised record, so nothing carries over from the
        // class before.
        InitClassRecord(&record);
        record.classId = e.classId;
        // The record keeps the size in sixteen signed bits, so a structure above 32767 bytes would
        // not keep its value through this cast.
        record.objectSize = static_cast<std::int16_t>(e.objectSize);
        record.nameStringId = static_cast<std::uint16_t>(e.name);
        record.shortNameStringId = static_cast<std::uint16_t>(e.shortName);
        record.masculine = e.masculine ? 1 : 0;
        record.vowelInitial = e.vowel ? 1 : 0;
        record.matchByName = e.matchByName ? 1 : 0;
        record.obeysSelection = e.submodelMember ? 1 : 0;
        record.parentCount = e.linkKind;
        record.free = e.free;
        record.dbCreate = e.create;
        record.dbUpdate = e.update;
        record.dbDelete = e.remove;
        record.dbOpen = e.open;
        record.dbFetch = e.fetch;
        record.dbClose = e.close;
        SetCompareOps(&record);
        // The record is a local of this pass, so its address is good only until the pass ends. No
        // result is looked at here, and the loop goes on to the next class whatever happens.
        RegisterClassRecord(&record);
    }
    return 1;
}
