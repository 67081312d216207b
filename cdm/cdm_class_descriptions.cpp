/*
 * Describes eleven object classes, from domain to business rule, as constant data. For each class,
 * one list gives the columns of its model-file section, one the parameters of its dictionary
 * statements and one the columns its cursor returns; all refer to the same record fields, which is
 * how a value finds its way between file, record and row. A ClassDescription then joins these
 * lists to the class id, the statement ids and the rules for parents and deletion.
 * FindCdmClassDescription picks a description by class id. The lists are positional, so their
 * order matters as much as their content.
 */
#include "cdm/cdm_class_descriptions.h"

#include "cdm/cdm_records.h"
#include "cdm/cdm_rows.h"
#include "foundation/records/record_table.h"
#include "repository/class_engine/class_column_sets.h"
#include "resources/cdm_ids.h"

namespace tq {
namespace {

using namespace describe;

// ---- Domain and data item: the same fourteen fields, in two records.

TQ_DOMAIN_FIELDS(CdmDomainRecord, kDomn);
// The second argument is the prefix of the constants made: kDomn gives names such as kDomnVals and
// kInfo gives kInfoVals, so both sets can stand in one namespace while each refers to its own
// record.
TQ_DOMAIN_FIELDS(CdmDataItemRecord, kInfo);

// An entry gives the column name, cell type, width and the record field behind it. The long texts
// have width 0. A domain has no label, description or parent column, unlike the data item below.
constexpr SectionColumn kDomainSection[] = {
    kStatus,
    kOid,
    Key("DOMN"),
    kName,
    kCode,
    TextColumn("DTTP", 30, kDomnDttp),
    {"MLEN", CELL_LONG, 8, kDomnMlen},
    {"PREC", CELL_INT, 2, kDomnPrec},
    TextColumn("UNIT", 8, kDomnUnit),
    TextColumn("FRMT", 20, kDomnFrmt),
    TextColumn("LVAL", 20, kDomnLval),
    TextColumn("HVAL", 20, kDomnHval),
    TextColumn("DVAL", 30, kDomnDval),
    FlagColumn("UPPR", kDomnUppr),
    FlagColumn("LOWR", kDomnLowr),
    FlagColumn("NMDF", kDomnNmdf),
    {"CRUL", CELL_LONGTEXT, 0, kDomnCrul},
    {"SRUL", CELL_LONGTEXT, 0, kDomnSrul},
    {"VALS", CELL_LONGTEXT, 0, kDomnVals},
};
// This order differs from the section's, where VALS comes last. TextId(0), TextId(1) and TextId(2)
// in the parameters number the texts as listed here: VALS, CRUL, SRUL. Moving an entry means
// moving its parameter too.
constexpr RecordField kDomainTexts[] = {kDomnVals, kDomnCrul, kDomnSrul};
// Parameters are matched by position, so the order has to be that of the statement's placeholders.
// Name and code are absent, although the section and the cursor both carry them. MLEN, PREC and
// the three flags all go out as longs, whatever their cell type in the file.
constexpr RowParam kDomainParams[] = {
    kKeyParam,           Text(kDomnDttp, 30), Long(kDomnMlen),     Long(kDomnPrec),     Text(kDomnUnit, 8),
    Text(kDomnFrmt, 20), Text(kDomnLval, 20), Text(kDomnHval, 20), Text(kDomnDval, 30), Long(kDomnUppr),
    Long(kDomnLowr),     Long(kDomnNmdf),     TextId(0),           TextId(1),           TextId(2),
};
// Follows the select list of the cursor statement: object id, class, name and code first, then the
// domain fields from the macro. A column added to the statement needs its entry at the same place.
constexpr CursorColumn kDomainCursor[] = {
    kObjtColumn, kClssColumn, kNameColumn, kCodeColumn, TQ_DOMAIN_CURSOR(kDomn),
};

// Declared by hand because the label is not among the fields the data item shares with the domain;
// for the same reason it is handed to the parameter macro as a separate argument.
constexpr RecordField kInfoLabl = TQ_TEXT(CdmDataItemRecord, LABL);
// Wraps the shared domain columns in those a domain lacks: MODL, LABL, description, note, the DOMN
// parent and NUMR. The number in ParentColumn is the parent's slot, and the same number is used by
// Parent and ParentOut in the other lists.
constexpr SectionColumn kDataItemSection[] = {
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
    kNumr,
};
// Same order as kDomainTexts, so a text number means the same text in both classes: 0 is VALS in
// either.
constexpr RecordField kDataItemTexts[] = {kInfoVals, kInfoCrul, kInfoSrul};
constexpr RowParam kDataItemParams[] = {TQ_DOMAIN_ITEM_PARAMS(kInfo, kInfoLabl)};
// The label comes straight after the code, then description and annotation, then the domain in
// parent slot 1, and the shared fields last.
constexpr CursorColumn kDataItemCursor[] = {
    kObjtColumn, kClssColumn,     kNameColumn,
    kCodeColumn, Into(kInfoLabl), kDscrColumn,
    kAnntColumn, ParentOut(1),    TQ_DOMAIN_CURSOR(kInfo),
};
// A step pairs the statement that finds dependent rows with the function that deletes one such
// row. Entity and association properties both name a data item as their second parent, so both
// kinds must go with it.
constexpr CascadeStep kDataItemCascade[] = {
    {IDS_SQL_CDM_DATA_ITEM_ENTITY_PROPERTIES, DeleteCdmEntityPropertyRow},
    {IDS_SQL_CDM_DATA_ITEM_ASSOCIATION_PROPERTIES, DeleteCdmAssociationPropertyRow},
};

// ---- Entity and association.

constexpr RecordField kEnttLabl = TQ_TEXT(CdmEntityRecord, LABL), kEnttNbrc = TQ_LONG(CdmEntityRecord, NBRC),
                      kEnttGene = TQ_SHORT(CdmEntityRecord, GENE);

// The file order here is LABL, NBRC, GENE; the parameters below run GENE, NBRC, LABL. Each list
// follows its own counterpart, so neither can be copied from the other.
constexpr SectionColumn kEntitySection[] = {
    kStatus,
    kOid,
    Key("ENTT"),
    kModl,
    kName,
    kCode,
    TextColumn("LABL", 80, kEnttLabl),
    kDesc,
    kNote,
    {"NBRC", CELL_LONG, 8, kEnttNbrc},
    FlagColumn("GENE", kEnttGene),
    kNumr,
};
// Extraction writes an association's GENE as 1; readers do not take it.
constexpr SectionColumn kAssociationSection[] = {
    kStatus,
    kOid,
    Key("ASSC"),
    kModl,
    kName,
    kCode,
    TextColumn("LABL", 80, kEnttLabl),
    kDesc,
    kNote,
    {"NBRC", CELL_LONG, 8, kEnttNbrc},
    FlagColumn("GENE", {}),
    kNumr,
};
// Used for associations too. The fields are taken from CdmEntityRecord but applied to a
// CdmAssociationRecord there, so the two records must keep LABL, NBRC and GENE at the same place
// and of the same type.
constexpr RowParam kEntityParams[] = {kKeyParam, Long(kEnttGene), Long(kEnttNbrc), Text(kEnttLabl, 80)};
// Also shared with associations: both cursor statements must return these nine columns in this
// order. GENE is read from the dictionary for both classes, even though an association's GENE is
// not taken from the file.
constexpr CursorColumn kEntityCursor[] = {
    kObjtColumn, kClssColumn, kNameColumn,     kCodeColumn,     Into(kEnttLabl),
    kDscrColumn, kAnntColumn, Into(kEnttNbrc), Into(kEnttGene),
};
// Nothing that names a deleted entity or association stays: its properties, its inheritances
// (with their links), and the relationships, links and inheritance links that join it.
constexpr CascadeStep kEntityCascade[] = {
    {IDS_SQL_CDM_ENTITY_PROPERTIES, DeleteCdmEntityPropertyRow},
    {IDS_SQL_CDM_ENTITY_INHERITANCES, DeleteCdmInheritanceRow},
    {IDS_SQL_CDM_ENTITY_RELATIONSHIPS_FROM, DeleteCdmRelationshipRow},
    {IDS_SQL_CDM_ENTITY_RELATIONSHIPS_TO, DeleteCdmRelationshipRow},
    {IDS_SQL_CDM_ENTITY_LINKS, DeleteCdmLinkRow},
    {IDS_SQL_CDM_ENTITY_INHERITANCE_LINKS, DeleteCdmInheritanceLinkRow},
};
// Shorter than the entity's list because inheritances and relationships have only entities as
// parents; an association is named by its properties and by links alone.
constexpr CascadeStep kAssociationCascade[] = {
    {IDS_SQL_CDM_ASSOCIATION_PROPERTIES, DeleteCdmAssociationPropertyRow},
    {IDS_SQL_CDM_ASSOCIATION_LINKS, DeleteCdmLinkRow},
};

// ---- Link: a name and no code.

constexpr RecordField kLinkCmin = TQ_TEXT(CdmLinkRecord, CMIN), kLinkCmax = TQ_TEXT(CdmLinkRecord, CMAX),
                      kLinkRelt = TQ_SHORT(CdmLinkRecord, RELT);
// Slot 1 is the entity and slot 2 the association. There is no code column, which is why the
// link's description lets the name stand in for an empty code. NUMR appears in this list but not
// in the link's parameters or cursor.
constexpr SectionColumn kLinkSection[] = {
    kStatus,
    kOid,
    Key("LINK"),
    kName,
    ParentColumn("ENTT", 1),
    ParentColumn("ASSC", 2),
    TextColumn("CMIN", 2, kLinkCmin),
    TextColumn("CMAX", 2, kLinkCmax),
    FlagColumn("RELT", kLinkRelt),
    kNumr,
};
// Both parents come directly after the key, then the two short texts, cut to two characters as in
// the section, and the flag.
constexpr RowParam kLinkParams[] = {
    kKeyParam, Parent(1), Parent(2), Text(kLinkCmin, 2), Text(kLinkCmax, 2), Flag(kLinkRelt),
};
// Has no code column, so the parents follow the name at once; leaving a gap for a code would shift
// each later value by one.
constexpr CursorColumn kLinkCursor[] = {
    kObjtColumn,  kClssColumn,     kNameColumn,     ParentOut(1),
    ParentOut(2), Into(kLinkCmin), Into(kLinkCmax), Into(kLinkRelt),
};

// ---- Relationship: the file's side columns carry other names than the fields.

using Rlsh = CdmRelationshipRecord;
// The digit tells the two sides apart. Side 1 of the file, NAME1, MANY1 and MAND1, lands in NAM1,
// MNY1 and MND1, and side 2 likewise.
constexpr RecordField kRlshLabl = TQ_TEXT(Rlsh, LABL), kRlshNam1 = TQ_TEXT(Rlsh, NAM1),
                      kRlshMny1 = TQ_SHORT(Rlsh, MNY1), kRlshMnd1 = TQ_SHORT(Rlsh, MND1),
                      kRlshNam2 = TQ_TEXT(Rlsh, NAM2), kRlshMny2 = TQ_SHORT(Rlsh, MNY2),
                      kRlshMnd2 = TQ_SHORT(Rlsh, MND2), kRlshRelt = TQ_SHORT(Rlsh, RELT);
// Both parents are entities, so the column names need a digit: ENTT1 fills slot 1 and ENTT2 slot
// 2. The empty field of NBRC and GENE keeps these columns in the section's layout with no place in
// the record behind them.
constexpr SectionColumn kRelationshipSection[] = {
    kStatus,
    kOid,
    Key("RLSH"),
    kName,
    kCode,
    TextColumn("LABL", 80, kRlshLabl),
    kDesc,
    kNote,
    kNumr,
    ParentColumn("ENTT1", 1),
    ParentColumn("ENTT2", 2),
    TextColumn("NAME1", 30, kRlshNam1),
    FlagColumn("MANY1", kRlshMny1),
    FlagColumn("MAND1", kRlshMnd1),
    TextColumn("NAME2", 30, kRlshNam2),
    FlagColumn("MANY2", kRlshMny2),
    FlagColumn("MAND2", kRlshMnd2),
    FlagColumn("RELT", kRlshRelt),
    {"NBRC", CELL_LONG, 8, {}},
    FlagColumn("GENE", {}),
};
// The record carries neither GENE nor NBRC: a relationship is always stored generated,
// without a number of occurrences.
constexpr RowParam kRelationshipParams[] = {
    kKeyParam,       Parent(1),           Parent(2),           Flag(kRlshRelt),     Constant(1),
    Constant(0),     Long(kRlshMnd1),     Long(kRlshMny1),     Text(kRlshNam1, 30), Long(kRlshMnd2),
    Long(kRlshMny2), Text(kRlshNam2, 30), Text(kRlshLabl, 80),
};
// For each side the cursor gives the parent, then name, MNY and MND, while the parameters above
// run MND, MNY, name. MNY and MND are both short fields, so swapping them would still compile and
// would quietly exchange their values.
constexpr CursorColumn kRelationshipCursor[] = {
    kObjtColumn,     kClssColumn,     kNameColumn,     kCodeColumn,     Into(kRlshLabl), kDscrColumn,
    kAnntColumn,     ParentOut(1),    Into(kRlshNam1), Into(kRlshMny1), Into(kRlshMnd1), ParentOut(2),
    Into(kRlshNam2), Into(kRlshMny2), Into(kRlshMnd2), Into(kRlshRelt),
};

// ---- Properties: no name or code; NUMR is the place in the owner.

constexpr RecordField kPropIdtf = TQ_SHORT(CdmPropertyRecord, IDTF),
                      kPropMand = TQ_SHORT(CdmPropertyRecord, MAND),
                      kPropDisp = TQ_SHORT(CdmPropertyRecord, DISP);
// The owner is slot 1 and the data item slot 2, for both kinds of property. Deleting either one
// removes the property, through the cascades above.
constexpr SectionColumn kEntityPropertySection[] = {
    kStatus,
    kOid,
    Key("PENT"),
    ParentColumn("ENTT", 1),
    ParentColumn("INFO", 2),
    FlagColumn("IDTF", kPropIdtf),
    FlagColumn("MAND", kPropMand),
    FlagColumn("DISP", kPropDisp),
    kNumr,
};
// Has no IDTF column. Associations share CdmPropertyRecord with entities, so the field exists in
// the record, but none of the three association lists moves it.
constexpr SectionColumn kAssociationPropertySection[] = {
    kStatus,
    kOid,
    Key("PASS"),
    ParentColumn("ASSC", 1),
    ParentColumn("INFO", 2),
    FlagColumn("MAND", kPropMand),
    FlagColumn("DISP", kPropDisp),
    kNumr,
};
// The three flags go out as shorts here, while the association list sends its two as longs. The
// lists are therefore not interchangeable, even where they name the same fields.
constexpr RowParam kEntityPropertyParams[] = {
    kKeyParam, Parent(1), Parent(2), Short(kPropIdtf), Short(kPropMand), Short(kPropDisp),
};
// Five parameters against the entity property's six, since IDTF is left out; the statement behind
// it must have one placeholder fewer.
constexpr RowParam kAssociationPropertyParams[] = {
    kKeyParam, Parent(1), Parent(2), Long(kPropMand), Long(kPropDisp),
};
// Ends with NUMR, so a property read from the dictionary brings its place in the owner with it.
// NUMR is not among the parameters above.
constexpr CursorColumn kEntityPropertyCursor[] = {
    kObjtColumn,     kClssColumn,     ParentOut(1),    ParentOut(2),
    Into(kPropIdtf), Into(kPropMand), Into(kPropDisp), kNumrColumn,
};
// Seven columns, against eight for entity properties: without IDTF, MAND follows the parents
// directly.
constexpr CursorColumn kAssociationPropertyCursor[] = {
    kObjtColumn, kClssColumn, ParentOut(1), ParentOut(2), Into(kPropMand), Into(kPropDisp), kNumrColumn,
};

// ---- Inheritance (a name and no code) and inheritance link (the header alone).

using Inhr = CdmInheritanceRecord;
// DTTP and MLEN have the same column names and widths as in a domain, 30 and 8, but here they are
// fields of the inheritance's own record.
constexpr RecordField kInhrLabl = TQ_TEXT(Inhr, LABL), kInhrExcl = TQ_SHORT(Inhr, EXCL),
                      kInhrInha = TQ_SHORT(Inhr, INHA), kInhrSatn = TQ_TEXT(Inhr, SATN),
                      kInhrSatc = TQ_TEXT(Inhr, SATC), kInhrDttp = TQ_TEXT(Inhr, DTTP),
                      kInhrMlen = TQ_LONG(Inhr, MLEN);
// The parent entity stands before the name, unlike in the link's section. There is a name but no
// code, and no NUMR column.
constexpr SectionColumn kInheritanceSection[] = {
    kStatus,
    kOid,
    Key("INHR"),
    ParentColumn("ENTT", 1),
    kName,
    TextColumn("LABL", 80, kInhrLabl),
    kDesc,
    kNote,
    FlagColumn("EXCL", kInhrExcl),
    FlagColumn("INHA", kInhrInha),
    TextColumn("SATN", 30, kInhrSatn),
    TextColumn("SATC", 30, kInhrSatc),
    TextColumn("DTTP", 30, kInhrDttp),
    {"MLEN", CELL_LONG, 8, kInhrMlen},
};
// EXCL and INHA come before the label here, though the section and the cursor both put the label
// first.
constexpr RowParam kInheritanceParams[] = {
    kKeyParam,           Parent(1),           Long(kInhrExcl),     Long(kInhrInha), Text(kInhrLabl, 80),
    Text(kInhrSatn, 30), Text(kInhrSatc, 30), Text(kInhrDttp, 30), Long(kInhrMlen),
};
// Description and annotation close the list, whereas the entity and data item cursors return them
// soon after the label. Copying the order of another class would put texts into the wrong fields.
constexpr CursorColumn kInheritanceCursor[] = {
    kObjtColumn,     kClssColumn,     ParentOut(1),    kNameColumn,     Into(kInhrLabl),
    Into(kInhrExcl), Into(kInhrInha), Into(kInhrSatn), Into(kInhrSatc), Into(kInhrDttp),
    Into(kInhrMlen), kDscrColumn,     kAnntColumn,
};
// Inheritance links name the inheritance as their first parent, so they go with it. A link can
// also go by the other route, from the cascade of the entity in its second slot.
constexpr CascadeStep kInheritanceCascade[] = {
    {IDS_SQL_CDM_INHERITANCE_LINKS, DeleteCdmInheritanceLinkRow},
};

// Only status, id, key and the two parents: slot 1 is the inheritance and slot 2 the entity. The
// class has no fields of its own, so its lists need no RecordField constants.
constexpr SectionColumn kInheritanceLinkSection[] = {
    kStatus, kOid, Key("LINH"), ParentColumn("INHR", 1), ParentColumn("ENTT", 2),
};
// The row names the entity first, though the reader hands the inheritance first.
constexpr RowParam kInheritanceLinkParams[] = {kKeyParam, Parent(2), Parent(1)};
// Returns the parents in slot order, the reverse of the parameters. A link between inheritance 7
// and entity 3 is sent as key, 3, 7 and comes back with 7 in slot 1 and 3 in slot 2.
constexpr CursorColumn kInheritanceLinkCursor[] = {kObjtColumn, kClssColumn, ParentOut(1), ParentOut(2)};

// ---- Business rule.

TQ_RULE_FIELDS(CdmRuleRecord);
// The macros hold the rule's columns, so only NUMR is added here, after them. A change to a rule
// column has to be made in the section, parameter and cursor macros together.
constexpr SectionColumn kRuleSection[] = {TQ_RULE_SECTION, kNumr};
// As with the domain, the position in this list is the number of the text: CEXP is 0, SEXP 1 and
// LOBJ 2.
constexpr RecordField kRuleTexts[] = {kRuleCexp, kRuleSexp, kRuleLobj};
constexpr RowParam kRuleParams[] = {TQ_RULE_PARAMS};
constexpr CursorColumn kRuleCursor[] = {TQ_RULE_CURSOR};

// Bit masks of required parents, with bit 0 for slot 1 and bit 1 for slot 2: 1 is binary 01, the
// first parent alone, and 3 is binary 11, both.
constexpr unsigned kFirst = 1u, kBoth = 3u;

}  // namespace

// Fields: class, record size, section tag and columns; parents, required parents, long
// texts, insert parameters, insert, update, text-id and delete statements, detach and
// cascade; whether the name stands in for an empty code; cursor statement, filter,
// columns and required parent pointers.
const ClassDescription kCdmDomainDescription{kCdmDomainClass,
                                             sizeof(CdmDomainRecord),
                                             "QELDOMN",
                                             kDomainSection,
                                             0,
                                             0,
                                             kDomainTexts,
                                             kDomainParams,
                                             IDS_SQL_CDM_DOMAIN_INSERT,
                                             IDS_SQL_CDM_DOMAIN_UPDATE,
                                             IDS_SQL_CDM_DOMAIN_TEXTS_UPDATE,
                                             IDS_SQL_CDM_DOMAIN_TEXTS_DELETE,
                                             IDS_SQL_CDM_DOMAIN_DELETE,
                                             IDS_SQL_CDM_DOMAIN_DETACH,
                                             {},
                                             false,
                                             IDS_SQL_CDM_CURSOR_DOMAINS,
                                             "DOMN=%ld",
                                             kDomainCursor,
                                             0};

// One parent and a required mask of 0: a data item may stand without a domain. That fits the
// domain's description above, which has a detach statement and an empty cascade, so deleting a
// domain leaves its data items in place. Here it is the other way round: the detach id is 0,
// meaning none, and the cascade removes the properties.
const ClassDescription kCdmDataItemDescription{kCdmDataItemClass,
                                               sizeof(CdmDataItemRecord),
                                               "QELINFO",
                                               kDataItemSection,
                                               1,
                                               0,
                                               kDataItemTexts,
                                               kDataItemParams,
                                               IDS_SQL_CDM_DATA_ITEM_INSERT,
                                               IDS_SQL_CDM_DATA_ITEM_UPDATE,
                                               IDS_SQL_CDM_DATA_ITEM_TEXTS_UPDATE,
                                               IDS_SQL_CDM_DATA_ITEM_TEXTS_DELETE,
                                               IDS_SQL_CDM_DATA_ITEM_DELETE,
                                               0,
                                               kDataItemCascade,
                                               false,
                                               IDS_SQL_CDM_CURSOR_DATA_ITEMS,
                                               "INFO=%ld",
                                               kDataItemCursor,
                                               0};

// An entity has no long texts of this kind, so the empty list and the two zeros for the text
// statements belong together; giving the class such a text means filling in all three. It has no
// parents either, so both masks are 0.
const ClassDescription kCdmEntityDescription{kCdmEntityClass,
                                             sizeof(CdmEntityRecord),
                                             "QELENTT",
                                             kEntitySection,
                                             0,
                                             0,
                                             {},
                                             kEntityParams,
                                             IDS_SQL_CDM_ENTITY_INSERT,
                                             IDS_SQL_CDM_ENTITY_UPDATE,
                                             0,
                                             0,
                                             IDS_SQL_CDM_ENTITY_DELETE,
                                             0,
                                             kEntityCascade,
                                             false,
                                             IDS_SQL_CDM_CURSOR_ENTITIES,
                                             "ENTT=%ld",
                                             kEntityCursor,
                                             0};

// Borrows the entity's parameters and cursor columns, but has its own section, statements and
// cascade. A change to either borrowed list therefore alters the statements of both classes.
const ClassDescription kCdmAssociationDescription{kCdmAssociationClass,
                                                  sizeof(CdmAssociationRecord),
                                                  "QELASSC",
                                                  kAssociationSection,
                                                  0,
                                                  0,
                                                  {},
                                                  kEntityParams,
                                                  IDS_SQL_CDM_ASSOCIATION_INSERT,
                                                  IDS_SQL_CDM_ASSOCIATION_UPDATE,
                                                  0,
                                                  0,
                                                  IDS_SQL_CDM_ASSOCIATION_DELETE,
                                                  0,
                                                  kAssociationCascade,
                                                  false,
                                                  IDS_SQL_CDM_CURSOR_ASSOCIATIONS,
                                                  "ASSC=%ld",
                                                  kEntityCursor,
                                                  0};

// Both parents are required, from the file as well as from the cursor. The filter names the column
// LNKN, while the key column in the file is LINK, so the one cannot be derived from the other. The
// true lets the name serve where the code is empty.
const ClassDescription kCdmLinkDescription{kCdmLinkClass,
                                           sizeof(CdmLinkRecord),
                                           "QELLINK",
                                           kLinkSection,
                                           2,
                                           kBoth,
                                           {},
                                           kLinkParams,
                                           IDS_SQL_CDM_LINK_INSERT,
                                           IDS_SQL_CDM_LINK_UPDATE,
                                           0,
                                           0,
                                           IDS_SQL_CDM_LINK_DELETE,
                                           0,
                                           {},
                                           true,
                                           IDS_SQL_CDM_CURSOR_LINKS,
                                           "LNKN=%ld",
                                           kLinkCursor,
                                           kBoth};

// Unlike the link it has a code column of its own, so the name does not stand in for it. Nothing
// depends on a relationship: the cascade is empty and there is no detach statement.
const ClassDescription kCdmRelationshipDescription{kCdmRelationshipClass,
                                                   sizeof(CdmRelationshipRecord),
                                                   "QELRLSH",
                                                   kRelationshipSection,
                                                   2,
                                                   kBoth,
                                                   {},
                                                   kRelationshipParams,
                                                   IDS_SQL_CDM_RELATIONSHIP_INSERT,
                                                   IDS_SQL_CDM_RELATIONSHIP_UPDATE,
                                                   0,
                                                   0,
                                                   IDS_SQL_CDM_RELATIONSHIP_DELETE,
                                                   0,
                                                   {},
                                                   false,
                                                   IDS_SQL_CDM_CURSOR_RELATIONSHIPS,
                                                   "RLSH=%ld",
                                                   kRelationshipCursor,
                                                   kBoth};

// Shares its record type with association properties; the class id, section tag and lists are what
// set the two apart. The name is not used for an empty code, as a property has neither.
const ClassDescription kCdmEntityPropertyDescription{kCdmEntityPropertyClass,
                                                     sizeof(CdmPropertyRecord),
                                                     "QELPENT",
                                                     kEntityPropertySection,
                                                     2,
                                                     kBoth,
                                                     {},
                                                     kEntityPropertyParams,
                                                     IDS_SQL_CDM_ENTITY_PROPERTY_INSERT,
                                                     IDS_SQL_CDM_ENTITY_PROPERTY_UPDATE,
                                                     0,
                                                     0,
                                                     IDS_SQL_CDM_ENTITY_PROPERTY_DELETE,
                                                     0,
                                                     {},
                                                     false,
                                                     IDS_SQL_CDM_CURSOR_ENTITY_PROPERTIES,
                                                     "PENT=%ld",
                                                     kEntityPropertyCursor,
                                                     kBoth};

// Built like the entity property, with both parents required, but each list and statement must be
// the association's own, because the columns differ by IDTF.
const ClassDescription kCdmAssociationPropertyDescription{kCdmAssociationPropertyClass,
                                                          sizeof(CdmPropertyRecord),
                                                          "QELPASS",
                                                          kAssociationPropertySection,
                                                          2,
                                                          kBoth,
                                                          {},
                                                          kAssociationPropertyParams,
                                                          IDS_SQL_CDM_ASSOCIATION_PROPERTY_INSERT,
                                                          IDS_SQL_CDM_ASSOCIATION_PROPERTY_UPDATE,
                                                          0,
                                                          0,
                                                          IDS_SQL_CDM_ASSOCIATION_PROPERTY_DELETE,
                                                          0,
                                                          {},
                                                          false,
                                                          IDS_SQL_CDM_CURSOR_ASSOCIATION_PROPERTIES,
                                                          "PASS=%ld",
                                                          kAssociationPropertyCursor,
                                                          kBoth};

// One parent, so the mask is kFirst in both places; kBoth would ask for a second slot that this
// class does not fill. It has no code column, hence the true.
const ClassDescription kCdmInheritanceDescription{kCdmInheritanceClass,
                                                  sizeof(CdmInheritanceRecord),
                                                  "QELINHR",
                                                  kInheritanceSection,
                                                  1,
                                                  kFirst,
                                                  {},
                                                  kInheritanceParams,
                                                  IDS_SQL_CDM_INHERITANCE_INSERT,
                                                  IDS_SQL_CDM_INHERITANCE_UPDATE,
                                                  0,
                                                  0,
                                                  IDS_SQL_CDM_INHERITANCE_DELETE,
                                                  0,
                                                  kInheritanceCascade,
                                                  true,
                                                  IDS_SQL_CDM_CURSOR_INHERITANCES,
                                                  "INHR=%ld",
                                                  kInheritanceCursor,
                                                  kFirst};

// The record is the bare ObjectHeader, which also holds the two parent slots. Adding a field to
// this class would need a record type of its own and a new size here.
const ClassDescription kCdmInheritanceLinkDescription{kCdmInheritanceLinkClass,
                                                      sizeof(ObjectHeader),
                                                      "QELLINH",
                                                      kInheritanceLinkSection,
                                                      2,
                                                      kBoth,
                                                      {},
                                                      kInheritanceLinkParams,
                                                      IDS_SQL_CDM_INHERITANCE_LINK_INSERT,
                                                      IDS_SQL_CDM_INHERITANCE_LINK_UPDATE,
                                                      0,
                                                      0,
                                                      IDS_SQL_CDM_INHERITANCE_LINK_DELETE,
                                                      0,
                                                      {},
                                                      false,
                                                      IDS_SQL_CDM_CURSOR_INHERITANCE_LINKS,
                                                      "LINH=%ld",
                                                      kInheritanceLinkCursor,
                                                      kBoth};

// Has long texts, so the text-id update and delete statements are both given. It has no parents,
// no detach statement and no cascade. The filter's column is RULS, although the section tag ends
// in RULE.
const ClassDescription kCdmRuleDescription{kCdmRuleClass,
                                           sizeof(CdmRuleRecord),
                                           "QELRULE",
                                           kRuleSection,
                                           0,
                                           0,
                                           kRuleTexts,
                                           kRuleParams,
                                           IDS_SQL_CDM_RULE_INSERT,
                                           IDS_SQL_CDM_RULE_UPDATE,
                                           IDS_SQL_CDM_RULE_TEXTS_UPDATE,
                                           IDS_SQL_CDM_RULE_TEXTS_DELETE,
                                           IDS_SQL_CDM_RULE_DELETE,
                                           0,
                                           {},
                                           false,
                                           IDS_SQL_CDM_CURSOR_RULES,
                                           "RULS=%ld",
                                           kRuleCursor,
                                           0};

// Looks a description up by class id and returns null for an id that is not in the list, so a
// caller with an arbitrary id must test the result. The pointer refers to a constant with static
// storage: it stays valid and must not be freed.
const ClassDescription* FindCdmClassDescription(std::uint32_t classId) {
    // A new description is found only once its address is added here. The order does not affect
    // the result as long as the class ids differ.
    static const ClassDescription* const kAll[] = {
        &kCdmDomainDescription,         &kCdmDataItemDescription,
        &kCdmEntityDescription,         &kCdmAssociationDescription,
        &kCdmLinkDescription,           &kCdmRelationshipDescription,
        &kCdmEntityPropertyDescription, &kCdmAssociationPropertyDescription,
        &kCdmInheritanceDescription,    &kCdmInheritanceLinkDescription,
        &kCdmRuleDescription,
    };
    // With eleven entries a plain scan is enough; if two entries had the same class id, the
    // earlier one would win.
    for (const ClassDescription* d : kAll) {
        if (d->classId == classId) {
            return d;
        }
    }
    return nullptr;
}

}  // namespace tq
