/*
 * Describes the data-flow classes in one constant table and copies it, entry by entry, into the
 * class registry. Compile-time checks guard the table, so a wrong entry stops the build instead of
 * showing up in a run. The one choice left to run time is which pair of grammar flags applies,
 * which depends on the edition. Two free hooks release the long texts of domains and information
 * objects and are reached through the table's free slot.
 */
#include "dataflow/dataflow_classes.h"

#include <cstdint>

#include "dataflow/dataflow_comparison_rows.h"
#include "dataflow/dataflow_cursors.h"
#include "dataflow/dataflow_descriptions.h"
#include "dataflow/dataflow_records.h"
#include "dataflow/dataflow_rows.h"
#include "foundation/build_switches.h"
#include "repository/class_engine/class_rows.h"
#include "repository/class_registry.h"
#include "repository/class_table_checks.h"
#include "resources/dataflow_ids.h"

using namespace tq;

namespace {

// Grammar flags that the edition decides: the English one first.
struct Grammar {
    bool masculine;
    bool vowel;
};
struct EditionGrammar {
    Grammar english;
    Grammar other;
};

// Table rows are filled by position, so a new member belongs at the end or in all rows. The last
// six have null defaults, which lets a row stop early; the model's row writes three nulls for the
// cursor slots to reach the writing operations behind them.
struct DfdClassEntry {
    std::uint32_t classId;
    std::size_t objectSize;
    UINT name;
    UINT shortName;
    EditionGrammar grammar;
    bool submodelMember;
    bool byEdition;  // the edition is asked for this class
    // Registered as the class's parentCount.
    int linkKind;
    ClassObjectFn free;
    ClassDescribeColumnsFn describe;
    ClassRowFromDictionaryFn fromDictionary;
    ClassRowFromObjectFn fromObject;
    ClassDbOpenFn open = nullptr;
    ClassDbFetchFn fetch = nullptr;
    ClassDbCloseFn close = nullptr;
    // The model's row only: the other classes' rows are written by their consolidation.
    ClassDbObjectFn create = nullptr;
    ClassDbObjectFn update = nullptr;
    ClassDbDeleteFn remove = nullptr;
};

// The free slot gives nothing back.
template <int (*Hook)(ObjectHeader*)>
void FreeTexts(ObjectHeader* object) {
    // The hook is a template argument, so each use yields a plain function whose address fits the
    // constant table.
    Hook(object);
}

// For classes whose flags are the same in both editions; such a row can leave byEdition false and
// still pass the grammar check below.
constexpr EditionGrammar Same(bool masculine, bool vowel) {
    return {{masculine, vowel}, {masculine, vowel}};
}

// Expands to three initialisers in the member order describe, fromDictionary, fromObject:
// COMPARE_OPS(Prcs) gives DescribeDfdPrcsColumns, FillDfdPrcsRowFromDictionary and
// FillDfdPrcsRowFromObject. The word must be spelled as in the function names.
#define COMPARE_OPS(Word) \
    DescribeDfd##Word##Columns, FillDfd##Word##RowFromDictionary, FillDfd##Word##RowFromObject
#define CURSOR_OPS(Word) OpenDfd##Word##Cursor, FetchDfd##Word##Cursor, CloseDfd##Word##Cursor

// The order of the rows is the order of registration. Where a row has two pairs of flags, the
// first is the English one: the entity is {false, true} there and {true, true} otherwise. Domains
// and information objects alone fill the free slot.
constexpr DfdClassEntry kClasses[] = {
    {kDfdModelClass, sizeof(DfdModelRecord), IDS_DFD_MODEL_NAME, IDS_DFD_MODEL_SHORT, Same(true, false),
     false, false, 0, nullptr, COMPARE_OPS(Modl), nullptr, nullptr, nullptr, InsertDfdModel, UpdateDfdModel,
     PurgeDfdModel},
    {kDfdProcessClass, sizeof(DfdPrcsRecord), IDS_DFD_PROCESS_NAME, IDS_DFD_PROCESS_SHORT, Same(true, false),
     true, false, 0, nullptr, COMPARE_OPS(Prcs), CURSOR_OPS(Prcs)},
    {kDfdEntityClass,
     sizeof(DfdEnttRecord),
     IDS_DFD_ENTITY_NAME,
     IDS_DFD_ENTITY_SHORT,
     {{false, true}, {true, true}},
     true,
     true,
     0,
     nullptr,
     COMPARE_OPS(Entt),
     CURSOR_OPS(Entt)},
    {kDfdStoreClass, sizeof(DfdStorRecord), IDS_DFD_STORE_NAME, IDS_DFD_STORE_SHORT, Same(true, false), true,
     false, 0, nullptr, COMPARE_OPS(Stor), CURSOR_OPS(Stor)},
    {kDfdSpmgClass, sizeof(DfdSpmgRecord), IDS_DFD_SPMG_NAME, IDS_DFD_SPMG_SHORT, Same(true, false), true,
     false, 0, nullptr, COMPARE_OPS(Spmg), CURSOR_OPS(Spmg)},
    {kDfdDomainClass, sizeof(DfdDomnRecord), IDS_DFD_DOMAIN_NAME, IDS_DFD_DOMAIN_SHORT, Same(true, false),
     false, false, 0, FreeTexts<FreeDfdDomnTexts>, COMPARE_OPS(Domn), CURSOR_OPS(Domn)},
    {kDfdInfoClass,
     sizeof(DfdInfoRecord),
     IDS_DFD_INFO_NAME,
     IDS_DFD_INFO_SHORT,
     {{true, false}, {false, true}},
     false,
     true,
     0,
     FreeTexts<FreeDfdInfoTexts>,
     COMPARE_OPS(Info),
     CURSOR_OPS(Info)},
    {kDfdFlowClass, sizeof(DfdFlowRecord), IDS_DFD_FLOW_NAME, IDS_DFD_FLOW_SHORT, Same(true, false), true,
     false, 0, nullptr, COMPARE_OPS(Flow), CURSOR_OPS(Flow)},
    {kDfdOffpClass,
     sizeof(DfdOffpRecord),
     IDS_DFD_OFFP_NAME,
     IDS_DFD_OFFP_SHORT,
     {{true, true}, {true, false}},
     true,
     true,
     3,
     nullptr,
     COMPARE_OPS(Offp),
     CURSOR_OPS(Offp)},
    {kDfdFlowInfoClass, sizeof(DfdDfdiRecord), IDS_DFD_DFDI_NAME, IDS_DFD_DFDI_SHORT, Same(true, false),
     false, false, 2, nullptr, COMPARE_OPS(Dfdi), CURSOR_OPS(Dfdi)},
    {kDfdStoreInfoClass,
     sizeof(DfdDsdiRecord),
     IDS_DFD_DSDI_NAME,
     IDS_DFD_DSDI_SHORT,
     {{true, false}, {false, true}},
     false,
     true,
     2,
     nullptr,
     COMPARE_OPS(Dsdi),
     CURSOR_OPS(Dsdi)},
};

#undef COMPARE_OPS
#undef CURSOR_OPS

static_assert(ClassIdsUnique(kClasses));
// Spells out the ids in row order, so adding or moving a class means changing this list along with
// the table.
static_assert(ClassIdsInOrder(kClasses, {129, 131, 132, 130, 135, 137, 136, 133, 134, 138, 139}));
static_assert(ObjectSizesFit(kClasses));
static_assert(LinkKindsValid(kClasses));

// Only the edition-dependent classes may differ between editions.
constexpr bool GrammarDiffersOnlyByEdition() {
    // Registration reads the second pair only when byEdition is set, so a differing pair without
    // it would be ignored unnoticed. The entity's masculine flag differs, false against true, and
    // passes because its byEdition is true; with false the build would stop.
    for (const DfdClassEntry& e : kClasses) {
        const bool same = e.grammar.english.masculine == e.grammar.other.masculine &&
                          e.grammar.english.vowel == e.grammar.other.vowel;
        if (!same && !e.byEdition) {
            return false;
        }
    }
    return true;
}
static_assert(GrammarDiffersOnlyByEdition());

}  // namespace

int RegisterDataFlowClasses() {
    for (const DfdClassEntry& e : kClasses) {
        // A fresh record for each class, initialised before the fields are set, so nothing carries
        // over from the class before.
        ClassRecord record;
        InitClassRecord(&record);
        record.classId = e.classId;
        // The registry field has 16 bits, so a record of more than 32767 bytes would not fit.
        record.objectSize = static_cast<std::int16_t>(e.objectSize);
        record.nameStringId = static_cast<std::uint16_t>(e.name);
        record.shortNameStringId = static_cast<std::uint16_t>(e.shortName);
        // The edition is asked only where byEdition is set; otherwise the first pair holds. For an
        // information object outside the English edition this picks {false, true}, so masculine
        // becomes 0 and vowelInitial 1.
        const Grammar g = e.byEdition && !IsEnglishEdition() ? e.grammar.other : e.grammar.english;
        record.masculine = g.masculine ? 1 : 0;
        record.vowelInitial = g.vowel ? 1 : 0;
        record.matchByName = 0;
        record.obeysSelection = e.submodelMember ? 1 : 0;
        record.parentCount = e.linkKind;
        record.free = e.free;
        record.dbCreate = e.create;
        record.dbUpdate = e.update;
        record.dbDelete = e.remove;
        record.describeColumns = e.describe;
        record.rowFromDictionary = e.fromDictionary;
        record.rowFromObject = e.fromObject;
        record.dbOpen = e.open;
        record.dbFetch = e.fetch;
        record.dbClose = e.close;
        RegisterClassRecord(&record);
    }
    return 1;
}

// The description lists the texts to release; the header's own description and annotation are left
// to the caller.
int FreeDfdDomnTexts(ObjectHeader* domain) {
    return FreeClassRecordTexts(kDfdDomnDescription, domain);
}

int FreeDfdInfoTexts(ObjectHeader* info) {
    return FreeClassRecordTexts(kDfdInfoDescription, info);
}
