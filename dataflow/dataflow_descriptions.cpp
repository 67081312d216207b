/*
 * Describes each data-flow class to the generic class layer as constant data. For each class, one
 * array lists its columns in the model file, one the parameters of its row statements and one the
 * columns of its cursor, all pointing at the same record fields. A ClassDescription gathers these
 * arrays with the statement ids, and FindDfdClassDescription finds it by class id. References have
 * no field in the record: they travel separately, by slot number, and a slot must mean the same
 * object in all arrays of a class.
 */
#include "dataflow/dataflow_descriptions.h"

#include "dataflow/dataflow_records.h"
#include "foundation/records/record_table.h"
#include "repository/class_engine/class_column_sets.h"
#include "resources/dataflow_ids.h"

namespace tq {
namespace {

using namespace describe;

// ---- Process, entity, store: a label each.

constexpr RecordField kPrcsLabl = TQ_TEXT(DfdPrcsRecord, LABL), kPrcsLlvl = TQ_SHORT(DfdPrcsRecord, LLVL);
// Columns are tied to the file by their names. The label's width of 80 is the same as in the row
// parameters below, so a text accepted from the file also fits the statement.
constexpr SectionColumn kPrcsSection[] = {
    kStatus,
    kOid,
    Key("PRCS"),
    kModl,
    kName,
    kCode,
    TextColumn("LABL", 80, kPrcsLabl),
    kDesc,
    kNote,
    kNumr,
    FlagColumn("LLVL", kPrcsLlvl),
};
// Only what the class's own table holds is listed. Name, code, number, description and annotation
// belong to the OBJT row, which the generic layer writes.
constexpr RowParam kPrcsParams[] = {kKeyParam, Text(kPrcsLabl, 80), Short(kPrcsLlvl)};
// Entries carry no column names, so their order has to be that of the statement's select list.
// LLVL therefore comes last here, although it is declared next to the label.
constexpr CursorColumn kPrcsCursor[] = {
    kObjtColumn,     kClssColumn, kNumrColumn, kNameColumn,     kCodeColumn,
    Into(kPrcsLabl), kDscrColumn, kAnntColumn, Into(kPrcsLlvl),
};

// Also used by kObjectCursor further down, which reads objects of any class into an entity record.
constexpr RecordField kEnttLabl = TQ_TEXT(DfdEnttRecord, LABL);
// Unlike processes and stores, entities have no NUMR column, neither here nor in their cursor.
constexpr SectionColumn kEnttSection[] = {
    kStatus, kOid, Key("ENTT"), kModl, kName, kCode, TextColumn("LABL", 80, kEnttLabl), kDesc, kNote,
};
constexpr RowParam kEnttParams[] = {kKeyParam, Text(kEnttLabl, 80)};
constexpr CursorColumn kEnttCursor[] = {
    kObjtColumn, kClssColumn, kNameColumn, kCodeColumn, Into(kEnttLabl), kDscrColumn, kAnntColumn,
};

constexpr RecordField kStorLabl = TQ_TEXT(DfdStorRecord, LABL);
constexpr SectionColumn kStorSection[] = {
    kStatus, kOid, Key("STOR"), kModl, kName, kCode, TextColumn("LABL", 80, kStorLabl), kDesc, kNote, kNumr,
};
// NUMR is read from the file but is no parameter here, being kept with the common object data.
constexpr RowParam kStorParams[] = {kKeyParam, Text(kStorLabl, 80)};
constexpr CursorColumn kStorCursor[] = {
    kObjtColumn, kClssColumn,     kNumrColumn, kNameColumn,
    kCodeColumn, Into(kStorLabl), kDscrColumn, kAnntColumn,
};

// ---- SPMG object: a code and nothing else.

constexpr SectionColumn kSpmgSection[] = {kStatus, kOid, Key("SPMG"), kModl, kCode};
// The row consists of its key, which is all an insert can write.
constexpr RowParam kSpmgParams[] = {kKeyParam};
constexpr CursorColumn kSpmgCursor[] = {kObjtColumn, kClssColumn, kCodeColumn};

// ---- Domain and information object: the same fourteen fields, in two records.

TQ_DOMAIN_FIELDS(DfdDomnRecord, kDomn);
// The second argument is the prefix of the generated constants, giving kInfoVals here and
// kDomnVals above. Each record needs its own set because the fields are located within that
// record.
TQ_DOMAIN_FIELDS(DfdInfoRecord, kInfo);

constexpr SectionColumn kDomnSection[] = {kStatus, kOid, Key("DOMN"), kName, kCode, TQ_DOMAIN_SECTION(kDomn)};
// The position in this array is the number used by TextId in the parameters: 0 is VALS, 1 is CRUL
// and 2 is SRUL. Reordering one without the other would store a text under the wrong attribute.
constexpr RecordField kDomnTexts[] = {kDomnVals, kDomnCrul, kDomnSrul};
// PREC is stored from a 32-bit value; the flags go as 16-bit values.
constexpr RowParam kDomnParams[] = {
    kKeyParam,           Text(kDomnDttp, 30), Long(kDomnMlen),     Long(kDomnPrec),     Text(kDomnUnit, 8),
    Text(kDomnFrmt, 20), Text(kDomnLval, 20), Text(kDomnHval, 20), Text(kDomnDval, 30), Short(kDomnUppr),
    Short(kDomnLowr),    Short(kDomnNmdf),    TextId(0),           TextId(1),           TextId(2),
};
// The domain columns come from a macro shared with the information object's cursor, so both select
// lists must end with the same run of columns.
constexpr CursorColumn kDomnCursor[] = {
    kObjtColumn, kClssColumn, kNameColumn, kCodeColumn, TQ_DOMAIN_CURSOR(kDomn),
};

constexpr RecordField kInfoLabl = TQ_TEXT(DfdInfoRecord, LABL);
// The domain is named by reference slot 1, which ParentOut(1) hands back when the row is read from
// the dictionary. The domain attributes follow as the object's own values.
constexpr SectionColumn kInfoSection[] = {
    kStatus,
    kOid,
    Key("INFO"),
    kModl,
    kName,
    kCode,
    TextColumn("LABL", 80, kInfoLabl),
    kDesc,
    kNote,
    ParentColumn("DOMN", 1),
    TQ_DOMAIN_SECTION(kInfo),
};
#undef DOMAIN_SECTION
// Kept in the same order as kDomnTexts: values, client rule, server rule.
constexpr RecordField kInfoTexts[] = {kInfoVals, kInfoCrul, kInfoSrul};
// The macro receives the field prefix and the label, the one field here that a domain does not
// have.
constexpr RowParam kInfoParams[] = {TQ_DOMAIN_ITEM_PARAMS(kInfo, kInfoLabl)};
// The reference sits between the annotation and the domain columns, and its position has to agree
// with the select list.
constexpr CursorColumn kInfoCursor[] = {
    kObjtColumn, kClssColumn,     kNameColumn,
    kCodeColumn, Into(kInfoLabl), kDscrColumn,
    kAnntColumn, ParentOut(1),    TQ_DOMAIN_CURSOR(kInfo),
};

// ---- Flow: two ends of any class.

constexpr RecordField kFlowLabl = TQ_TEXT(DfdFlowRecord, LABL), kFlowEnb1 = TQ_SHORT(DfdFlowRecord, ENB1),
                      kFlowEnb2 = TQ_SHORT(DfdFlowRecord, ENB2), kFlowType = TQ_SHORT(DfdFlowRecord, TYPE);
// TYPE is read as a plain number and not as a flag, because it tells apart more than two kinds of
// flow. The ends are columns of the file but not fields of DfdFlowRecord, hence the slot numbers.
constexpr SectionColumn kFlowSection[] = {
    kStatus,
    kOid,
    Key("FLOW"),
    kName,
    kCode,
    TextColumn("LABL", 80, kFlowLabl),
    kDesc,
    kNote,
    ParentColumn("OBJ1", 1),
    ParentColumn("OBJ2", 2),
    FlagColumn("ENB1", kFlowEnb1),
    FlagColumn("ENB2", kFlowEnb2),
    {"TYPE", CELL_INT, 5, kFlowType},
};
// The order differs from the file's: type, both ends, then both ENB flags. It follows the
// statements, so it must not be brought into line with kFlowSection.
constexpr RowParam kFlowParams[] = {
    kKeyParam, Text(kFlowLabl, 80), Short(kFlowType), Parent(1),
    Parent(2), Short(kFlowEnb1),    Short(kFlowEnb2),
};
// After the common columns this keeps the order of kFlowParams: type, ends, flags.
constexpr CursorColumn kFlowCursor[] = {
    kObjtColumn, kClssColumn,     kNameColumn,  kCodeColumn,  Into(kFlowLabl), kDscrColumn,
    kAnntColumn, Into(kFlowType), ParentOut(1), ParentOut(2), Into(kFlowEnb1), Into(kFlowEnb2),
};

// ---- OFFP object: a code, three references and a flag.

constexpr RecordField kOffpRevr = TQ_SHORT(DfdOffpRecord, REVR);
// The three references come before the code here, whereas the cursor returns them after it. REVR
// is read as a number, although the comparison shows it as a flag.
constexpr SectionColumn kOffpSection[] = {
    kStatus,
    kOid,
    Key("OFFP"),
    ParentColumn("IMMP", 1),
    ParentColumn("LINK", 2),
    ParentColumn("TOPP", 3),
    kCode,
    {"REVR", CELL_INT, 5, kOffpRevr},
};
// Slots 1, 2 and 3 are IMMP, LINK and TOPP, as in the section columns above.
constexpr RowParam kOffpParams[] = {kKeyParam, Parent(1), Parent(2), Parent(3), Short(kOffpRevr)};
constexpr CursorColumn kOffpCursor[] = {
    kObjtColumn, kClssColumn, kCodeColumn, ParentOut(1), ParentOut(2), ParentOut(3), Into(kOffpRevr),
};

// ---- Pairs: two references each.

constexpr SectionColumn kDfdiSection[] = {kStatus, kOid, Key("DFDI"), ParentColumn("FLOW", 1),
                                          ParentColumn("INFO", 2)};
// Differs from the flow pair in its key and its first column. Slot 2 is the information object in
// both.
constexpr SectionColumn kDsdiSection[] = {kStatus, kOid, Key("DSDI"), ParentColumn("STOR", 1),
                                          ParentColumn("INFO", 2)};
// Both pair classes share these two arrays, which name only the key, common columns and slots and
// so depend on neither record type.
constexpr RowParam kPairParams[] = {kKeyParam, Parent(1), Parent(2)};
constexpr CursorColumn kPairCursor[] = {kObjtColumn, kClssColumn, ParentOut(1), ParentOut(2)};

// ---- Any object.

constexpr CursorColumn kObjectCursor[] = {
    kObjtColumn, kClssColumn,     kNumrColumn, kNameColumn,
    kCodeColumn, Into(kEnttLabl), kDscrColumn, kAnntColumn,
};

// Masks of required references, in which bit n-1 stands for slot n. 3 is binary 11 and requires
// slots 1 and 2; 7 is binary 111 and requires slots 1 to 3.
constexpr unsigned kTwo = 3u, kThree = 7u;
// Narrows a cursor to one object, whose id takes the place of %ld. The id must therefore be passed
// as a long.
constexpr const char* kFilter = "OBJT=%ld";

}  // namespace

// Fields: class, record size, section tag and columns; references, required references,
// long texts, insert parameters, insert, update, text-id and delete statements, detach and
// cascade; whether the name stands in for an empty code; cursor statement, filter,
// columns and required reference pointers.
const ClassDescription kDfdPrcsDescription{kDfdProcessClass,
                                           sizeof(DfdPrcsRecord),
                                           "DFDPRCS",
                                           kPrcsSection,
                                           0,
                                           0,
                                           {},
                                           kPrcsParams,
                                           IDS_SQL_DFD_PROCESS_INSERT,
                                           IDS_SQL_DFD_PROCESS_UPDATE,
                                           0,
                                           0,
                                           IDS_SQL_DFD_PROCESS_DELETE,
                                           0,
                                           {},
                                           false,
                                           IDS_SQL_DFD_CURSOR_PROCESSES,
                                           kFilter,
                                           kPrcsCursor,
                                           0};

// The initializers are matched by position alone, so each unused slot needs its 0 or empty braces;
// leaving one out would shift all that follow. An entity has no references and no long texts of
// its own, which is why those slots and the text statements are empty.
const ClassDescription kDfdEnttDescription{kDfdEntityClass,
                                           sizeof(DfdEnttRecord),
                                           "DFDENTT",
                                           kEnttSection,
                                           0,
                                           0,
                                           {},
                                           kEnttParams,
                                           IDS_SQL_DFD_ENTITY_INSERT,
                                           IDS_SQL_DFD_ENTITY_UPDATE,
                                           0,
                                           0,
                                           IDS_SQL_DFD_ENTITY_DELETE,
                                           0,
                                           {},
                                           false,
                                           IDS_SQL_DFD_CURSOR_ENTITIES,
                                           kFilter,
                                           kEnttCursor,
                                           0};

// Filled like the process: no references, no long texts, and a label kept in the store's own
// table.
const ClassDescription kDfdStorDescription{kDfdStoreClass,
                                           sizeof(DfdStorRecord),
                                           "DFDSTOR",
                                           kStorSection,
                                           0,
                                           0,
                                           {},
                                           kStorParams,
                                           IDS_SQL_DFD_STORE_INSERT,
                                           IDS_SQL_DFD_STORE_UPDATE,
                                           0,
                                           0,
                                           IDS_SQL_DFD_STORE_DELETE,
                                           0,
                                           {},
                                           false,
                                           IDS_SQL_DFD_CURSOR_STORES,
                                           kFilter,
                                           kStorCursor,
                                           0};

// The update slot is never run: an SPMG object has no column to change.
const ClassDescription kDfdSpmgDescription{kDfdSpmgClass,
                                           sizeof(DfdSpmgRecord),
                                           "DFDSPMG",
                                           kSpmgSection,
                                           0,
                                           0,
                                           {},
                                           kSpmgParams,
                                           IDS_SQL_DFD_SPMG_INSERT,
                                           0,
                                           0,
                                           0,
                                           IDS_SQL_DFD_SPMG_DELETE,
                                           0,
                                           {},
                                           false,
                                           IDS_SQL_DFD_CURSOR_SPMGS,
                                           kFilter,
                                           kSpmgCursor,
                                           0};

// The three long texts bring two more statements, one to update the text ids and one to delete the
// texts. This is the only description here with a detach statement: information objects refer to
// domains, and they can exist without one.
const ClassDescription kDfdDomnDescription{kDfdDomainClass,
                                           sizeof(DfdDomnRecord),
                                           "DFDDOMN",
                                           kDomnSection,
                                           0,
                                           0,
                                           kDomnTexts,
                                           kDomnParams,
                                           IDS_SQL_DFD_DOMAIN_INSERT,
                                           IDS_SQL_DFD_DOMAIN_UPDATE,
                                           IDS_SQL_DFD_DOMAIN_TEXTS_UPDATE,
                                           IDS_SQL_DFD_DOMAIN_TEXTS_DELETE,
                                           IDS_SQL_DFD_DOMAIN_DELETE,
                                           IDS_SQL_DFD_DOMAIN_DETACH,
                                           {},
                                           false,
                                           IDS_SQL_DFD_CURSOR_DOMAINS,
                                           kFilter,
                                           kDomnCursor,
                                           0};

// One reference but a required mask of 0, so an information object with no domain is accepted. Its
// text statements work on kInfoTexts, as the domain's do on kDomnTexts.
const ClassDescription kDfdInfoDescription{kDfdInfoClass,
                                           sizeof(DfdInfoRecord),
                                           "DFDINFO",
                                           kInfoSection,
                                           1,
                                           0,
                                           kInfoTexts,
                                           kInfoParams,
                                           IDS_SQL_DFD_INFO_INSERT,
                                           IDS_SQL_DFD_INFO_UPDATE,
                                           IDS_SQL_DFD_INFO_TEXTS_UPDATE,
                                           IDS_SQL_DFD_INFO_TEXTS_DELETE,
                                           IDS_SQL_DFD_INFO_DELETE,
                                           0,
                                           {},
                                           false,
                                           IDS_SQL_DFD_CURSOR_INFOS,
                                           kFilter,
                                           kInfoCursor,
                                           0};

// Both ends are required, so a flow with one end missing does not count as complete. The final 0
// asks for no reference pointers, which lets a caller of the fetch pass null for an end it does
// not need.
const ClassDescription kDfdFlowDescription{kDfdFlowClass,
                                           sizeof(DfdFlowRecord),
                                           "DFDFLOW",
                                           kFlowSection,
                                           2,
                                           kTwo,
                                           {},
                                           kFlowParams,
                                           IDS_SQL_DFD_FLOW_INSERT,
                                           IDS_SQL_DFD_FLOW_UPDATE,
                                           0,
                                           0,
                                           IDS_SQL_DFD_FLOW_DELETE,
                                           0,
                                           {},
                                           false,
                                           IDS_SQL_DFD_CURSOR_FLOWS,
                                           kFilter,
                                           kFlowCursor,
                                           0};

// All three references are required, hence the mask kThree. The count before it and the mask have
// to change together if a slot is added.
const ClassDescription kDfdOffpDescription{kDfdOffpClass,
                                           sizeof(DfdOffpRecord),
                                           "DFDOFFP",
                                           kOffpSection,
                                           3,
                                           kThree,
                                           {},
                                           kOffpParams,
                                           IDS_SQL_DFD_OFFP_INSERT,
                                           IDS_SQL_DFD_OFFP_UPDATE,
                                           0,
                                           0,
                                           IDS_SQL_DFD_OFFP_DELETE,
                                           0,
                                           {},
                                           false,
                                           IDS_SQL_DFD_CURSOR_OFFPS,
                                           kFilter,
                                           kOffpCursor,
                                           0};

// The parameters and cursor columns are shared with the store pair, but the statements are its own
// because the rows lie in another table. A pair means nothing without both sides, so both are
// required.
const ClassDescription kDfdDfdiDescription{kDfdFlowInfoClass,
                                           sizeof(DfdDfdiRecord),
                                           "DFDDFDI",
                                           kDfdiSection,
                                           2,
                                           kTwo,
                                           {},
                                           kPairParams,
                                           IDS_SQL_DFD_DFDI_INSERT,
                                           IDS_SQL_DFD_DFDI_UPDATE,
                                           0,
                                           0,
                                           IDS_SQL_DFD_DFDI_DELETE,
                                           0,
                                           {},
                                           false,
                                           IDS_SQL_DFD_CURSOR_DFDIS,
                                           kFilter,
                                           kPairCursor,
                                           0};

// The same shape as the flow pair, with the store in slot 1.
const ClassDescription kDfdDsdiDescription{kDfdStoreInfoClass,
                                           sizeof(DfdDsdiRecord),
                                           "DFDDSDI",
                                           kDsdiSection,
                                           2,
                                           kTwo,
                                           {},
                                           kPairParams,
                                           IDS_SQL_DFD_DSDI_INSERT,
                                           IDS_SQL_DFD_DSDI_UPDATE,
                                           0,
                                           0,
                                           IDS_SQL_DFD_DSDI_DELETE,
                                           0,
                                           {},
                                           false,
                                           IDS_SQL_DFD_CURSOR_DSDIS,
                                           kFilter,
                                           kPairCursor,
                                           0};

// Good for reading only: it has no section, no parameters and no row statements, just a cursor.
// Its size is that of an entity record because kObjectCursor writes the label into DfdEnttRecord.
// Class id 0 stands for any class.
const ClassDescription kDfdObjectDescription{0,
                                             sizeof(DfdEnttRecord),
                                             "",
                                             {},
                                             0,
                                             0,
                                             {},
                                             {},
                                             0,
                                             0,
                                             0,
                                             0,
                                             0,
                                             0,
                                             {},
                                             false,
                                             IDS_SQL_DFD_CURSOR_OBJECTS,
                                             kFilter,
                                             kObjectCursor,
                                             0};

// Returns null for an id not in the list, so callers have to test the result. That includes 0 and
// the model class, neither of which has an entry.
const ClassDescription* FindDfdClassDescription(std::uint32_t classId) {
    // A new class has to be added here as well as described above, or it will not be found by id.
    // The any-object description is left out on purpose of the lookup: it is no class of its own,
    // and callers that want it name it directly.
    static const ClassDescription* const kAll[] = {
        &kDfdPrcsDescription, &kDfdEnttDescription, &kDfdStorDescription, &kDfdSpmgDescription,
        &kDfdDomnDescription, &kDfdInfoDescription, &kDfdFlowDescription, &kDfdOffpDescription,
        &kDfdDfdiDescription, &kDfdDsdiDescription,
    };
    for (const ClassDescription* d : kAll) {
        if (d->classId == classId) {
            return d;
        }
    }
    return nullptr;
}

}  // namespace tq
