/*
 * Describes the classes of a physical model as constant data: how a row lies in the model file,
 * which values its SQL statements take, and which columns its cursor returns. RecordField
 * constants tie a member of a record to these lists, so one constant can serve the file section,
 * the parameters and the cursor alike. Describe packs the section, parents, texts, statements and
 * cascade into a ClassDescription, WithCursor adds the cursor part, and FindPdmClassDescription
 * hands the result out by class id. The lists work by position and each has its own order, so
 * moving an entry changes where data goes without any compile error.
 */
#include "pdm/pdm_class_descriptions.h"

#include "pdm/pdm_records.h"
#include "pdm/pdm_rows.h"
#include "repository/class_engine/class_column_sets.h"
#include "resources/pdm_ids.h"

namespace tq {
namespace {

using namespace describe;

// Parent masks with one bit per parent number: parent 1 is bit 0, parent 2 bit 1, parent 3 bit 2.
// So 1 | 2 = 3 stands for the first two and 1 | 2 | 4 = 7 for three. The masks are used both for
// the parents a row requires and for the parent pointers a fetch needs.
constexpr unsigned kBoth = 3u, kAllThree = 7u;

// The statements of a class's rows; 0 where the class has none.
struct RowStatements {
    // The descriptions below fill these members by position, and they share one type, so two
    // swapped ids would compile and run the wrong statement.
    UINT insert = 0;
    UINT update = 0;
    // Goes together with textsBeforeDelete: the classes that list text fields give both, and those
    // that list none give 0 for both.
    UINT textsBeforeUpdate = 0;
    UINT textsBeforeDelete = 0;
    // Stands fifth, so a class without texts has to write 0, 0 in the two places before it to
    // reach it.
    UINT remove = 0;
    // Set by the domain alone; the other classes leave it at 0.
    UINT detach = 0;
};

// The defaults let a class stop where its data ends: the model gives only its section and so gets
// no parents, texts, parameters, statements or cascade. The spans do not copy, they point at the
// arrays passed in, so those arrays must have static storage, as the ones here do. The record size
// is narrowed to 16 bits, so a record must stay below 65536 bytes.
constexpr ClassDescription Describe(std::uint32_t classId, std::size_t recordSize, const char* tag,
                                    std::span<const SectionColumn> section, int parentCount = 0,
                                    unsigned requiredParents = 0, std::span<const RecordField> texts = {},
                                    std::span<const RowParam> params = {}, RowStatements sql = {},
                                    std::span<const CascadeStep> cascade = {}) {
    // The values follow the member order of ClassDescription, so a member added there in the
    // middle shifts those after it. What comes after the cascade is the same for each class at
    // this point; WithCursor then overwrites the four cursor members.
    return ClassDescription{classId,
                            static_cast<std::uint16_t>(recordSize),
                            tag,
                            section,
                            parentCount,
                            requiredParents,
                            texts,
                            params,
                            sql.insert,
                            sql.update,
                            sql.textsBeforeUpdate,
                            sql.textsBeforeDelete,
                            sql.remove,
                            sql.detach,
                            cascade,
                            false,
                            0,
                            nullptr,
                            {},
                            0};
}

// Columns of the source conceptual object.
constexpr SectionColumn Soid(RecordField f) {
    // Shared by the domain, table, column, reference and rule sections, so a change here alters
    // five file layouts.
    return LongColumn("SOID", f);
}
// Written as a braced value to state its own cell type and width, an integer of 5. The table,
// column and reference sections use it.
constexpr SectionColumn Tobj(RecordField f) {
    return {"TOBJ", CELL_INT, 5, f};
}
// The length 30 appears again in the Text(..., 30) entries of the parameter lists; the two must be
// changed together.
constexpr SectionColumn Cobj(RecordField f) {
    return TextColumn("COBJ", 30, f);
}

// ---- Model: the header's columns with the physical model's texts between NOTE and POID.
// Only the header's own fields are read here; the model's reader takes the rest.

constexpr SectionColumn kModelSection[] = {
    kStatus,
    kOid,
    Key("MODL"),
    kName,
    kCode,
    Unread("LABL", CELL_TEXT, 80),
    kDesc,
    kNote,
    Unread("OPTS", CELL_LONGTEXT, 0),
    Unread("DBMS", CELL_TEXT, 30),
    Unread("FILE", CELL_TEXT, 30),
    Unread("HEAD", CELL_LONGTEXT, 0),
    Unread("FOOT", CELL_LONGTEXT, 0),
    Unread("POID", CELL_LONG, 8),
    Unread("PNAM", CELL_TEXT, 30),
    Unread("PCOD", CELL_TEXT, 30),
    Unread("USER", CELL_TEXT, 30),
    Unread("VERS", CELL_TEXT, 8),
    Unread("CDAT", CELL_LONG, 12),
    Unread("MDAT", CELL_LONG, 12),
    Unread("EDAT", CELL_LONG, 12),
    Unread("ACCS", CELL_INT, 5),
    kNumr,
};

// ---- Domain: unlike the conceptual domain, VALS stands before SOID, CRUL and SRUL.

using Dom = PdmDomainRecord;
// VALS, CRUL and SRUL are handles to long texts, not characters inside the record, which is why
// they are listed again in kDomainTexts and go to the dictionary as text ids.
constexpr RecordField kDomnDttp = TQ_TEXT(Dom, DTTP), kDomnMlen = TQ_LONG(Dom, MLEN),
                      kDomnPrec = TQ_SHORT(Dom, PREC), kDomnUnit = TQ_TEXT(Dom, UNIT),
                      kDomnFrmt = TQ_TEXT(Dom, FRMT), kDomnLval = TQ_TEXT(Dom, LVAL),
                      kDomnHval = TQ_TEXT(Dom, HVAL), kDomnDval = TQ_TEXT(Dom, DVAL),
                      kDomnUppr = TQ_SHORT(Dom, UPPR), kDomnLowr = TQ_SHORT(Dom, LOWR),
                      kDomnNmdf = TQ_SHORT(Dom, NMDF), kDomnVals = TQ_HANDLE(Dom, VALS),
                      kDomnSoid = TQ_LONG(Dom, SOID), kDomnCrul = TQ_HANDLE(Dom, CRUL),
                      kDomnSrul = TQ_HANDLE(Dom, SRUL);

// The order is that of the columns in the file. There is no label, description, note or number
// column here, unlike in the table section.
constexpr SectionColumn kDomainSection[] = {
    kStatus,
    kOid,
    Key("DOMN"),
    kName,
    kCode,
    TextColumn("DTTP", 30, kDomnDttp),
    LongColumn("MLEN", kDomnMlen),
    {"PREC", CELL_INT, 2, kDomnPrec},
    TextColumn("UNIT", 8, kDomnUnit),
    TextColumn("FRMT", 20, kDomnFrmt),
    TextColumn("LVAL", 20, kDomnLval),
    TextColumn("HVAL", 20, kDomnHval),
    TextColumn("DVAL", 30, kDomnDval),
    FlagColumn("UPPR", kDomnUppr),
    FlagColumn("LOWR", kDomnLowr),
    FlagColumn("NMDF", kDomnNmdf),
    LongTextColumn("VALS", kDomnVals),
    Soid(kDomnSoid),
    LongTextColumn("CRUL", kDomnCrul),
    LongTextColumn("SRUL", kDomnSrul),
};
// The position in this list is the number TextId takes below: 0 is VALS, 1 is CRUL, 2 is SRUL.
// Reordering it without the parameters would store the texts under one another's columns.
constexpr RecordField kDomainTexts[] = {kDomnVals, kDomnCrul, kDomnSrul};
// SOID comes last here, as value 16 after the three text ids (13 to 15), though the section has it
// between VALS and CRUL. The order must match the statements, not the file. PREC and the flags are
// 16-bit members but are bound with Long.
constexpr RowParam kDomainParams[] = {
    kKeyParam,           Text(kDomnDttp, 30), Long(kDomnMlen),     Long(kDomnPrec),
    Text(kDomnUnit, 8),  Text(kDomnFrmt, 20), Text(kDomnLval, 20), Text(kDomnHval, 20),
    Text(kDomnDval, 30), Long(kDomnUppr),     Long(kDomnLowr),     Long(kDomnNmdf),
    TextId(0),           TextId(1),           TextId(2),           Long(kDomnSoid),
};
// A third order: the four header columns come first, so DTTP is result column 5, VALS is 16, SOID
// 17, and CRUL and SRUL 18 and 19. It has to agree with the select list of the domain cursor, or
// values land in the wrong members.
constexpr CursorColumn kDomainCursor[] = {
    kObjtColumn,       kClssColumn,     kNameColumn,       kCodeColumn,       Into(kDomnDttp),
    Into(kDomnMlen),   Into(kDomnPrec), Into(kDomnUnit),   Into(kDomnFrmt),   Into(kDomnLval),
    Into(kDomnHval),   Into(kDomnDval), Into(kDomnUppr),   Into(kDomnLowr),   Into(kDomnNmdf),
    TextOf(kDomnVals), Into(kDomnSoid), TextOf(kDomnCrul), TextOf(kDomnSrul),
};

// ---- Table.

using Tab = PdmTableRecord;
// LABL and COBJ are texts held in the record itself; OPTS and PKOP are handles and take the
// long-text path.
constexpr RecordField kTablLabl = TQ_TEXT(Tab, LABL), kTablNbrc = TQ_LONG(Tab, NBRC),
                      kTablSoid = TQ_LONG(Tab, SOID), kTablTobj = TQ_SHORT(Tab, TOBJ),
                      kTablCobj = TQ_TEXT(Tab, COBJ), kTablOpts = TQ_HANDLE(Tab, OPTS),
                      kTablPkop = TQ_HANDLE(Tab, PKOP);

// The only section here with the model's own column, kModl. The model is still not a parent in the
// description, where the table's parent count is 0.
constexpr SectionColumn kTableSection[] = {
    kStatus,
    kOid,
    Key("TABL"),
    kModl,
    kName,
    kCode,
    TextColumn("LABL", 80, kTablLabl),
    kDesc,
    kNote,
    LongColumn("NBRC", kTablNbrc),
    Soid(kTablSoid),
    Tobj(kTablTobj),
    Cobj(kTablCobj),
    LongTextColumn("OPTS", kTablOpts),
    LongTextColumn("PKOP", kTablPkop),
    kNumr,
};
// OPTS is TextId(0) and PKOP TextId(1) in the parameters.
constexpr RecordField kTableTexts[] = {kTablOpts, kTablPkop};
// LABL is bound last, after the text ids, although it comes early in the section and the cursor.
// Name, code, description and note are not bound by this list.
constexpr RowParam kTableParams[] = {
    kKeyParam,       Long(kTablNbrc), Long(kTablTobj), Text(kTablCobj, 30),
    Long(kTablSoid), TextId(0),       TextId(1),       Text(kTablLabl, 80),
};
// Starts with the header columns and returns SOID before TOBJ and COBJ, where the parameters bind
// it after them. No number column is fetched, though the section has one.
constexpr CursorColumn kTableCursor[] = {
    kObjtColumn,     kClssColumn,       kNameColumn,       kCodeColumn,     Into(kTablLabl),
    kDscrColumn,     kAnntColumn,       Into(kTablNbrc),   Into(kTablSoid), Into(kTablTobj),
    Into(kTablCobj), TextOf(kTablOpts), TextOf(kTablPkop),
};
// References both ways, indexes, alternate keys, columns, triggers: each dependant takes
// its own dependants with it.
constexpr CascadeStep kTableCascade[] = {
    {IDS_SQL_PDM_TABLE_SOURCE_REFERENCES, DeletePdmReferenceRow},
    {IDS_SQL_PDM_TABLE_TARGET_REFERENCES, DeletePdmReferenceRow},
    {IDS_SQL_PDM_TABLE_INDEXES, DeletePdmIndexRow},
    {IDS_SQL_PDM_TABLE_ALTERNATE_KEYS, DeletePdmAlternateKeyRow},
    {IDS_SQL_PDM_TABLE_COLUMNS, DeletePdmColumnRow},
    {IDS_SQL_PDM_TABLE_TRIGGERS, DeletePdmTriggerRow},
};

// ---- Column: parents table (1) and domain (2, 0 for none).

using Col = PdmColumnRecord;
// The members from DTTP to VALS and the two rules, CRUL and SRUL, repeat the domain's, but they
// need constants of their own because the offsets belong to another record type.
constexpr RecordField kColnLabl = TQ_TEXT(Col, LABL), kColnDttp = TQ_TEXT(Col, DTTP),
                      kColnMlen = TQ_LONG(Col, MLEN), kColnPrec = TQ_SHORT(Col, PREC),
                      kColnUnit = TQ_TEXT(Col, UNIT), kColnFrmt = TQ_TEXT(Col, FRMT),
                      kColnLval = TQ_TEXT(Col, LVAL), kColnHval = TQ_TEXT(Col, HVAL),
                      kColnDval = TQ_TEXT(Col, DVAL), kColnUppr = TQ_SHORT(Col, UPPR),
                      kColnLowr = TQ_SHORT(Col, LOWR), kColnNmdf = TQ_SHORT(Col, NMDF),
                      kColnVals = TQ_HANDLE(Col, VALS), kColnPrim = TQ_SHORT(Col, PRIM),
                      kColnForn = TQ_SHORT(Col, FORN), kColnMand = TQ_SHORT(Col, MAND),
                      kColnDisp = TQ_SHORT(Col, DISP), kColnSoid = TQ_LONG(Col, SOID),
                      kColnTobj = TQ_SHORT(Col, TOBJ), kColnCobj = TQ_TEXT(Col, COBJ),
                      kColnCrul = TQ_HANDLE(Col, CRUL), kColnSrul = TQ_HANDLE(Col, SRUL);

// The file names the parents by number: TABL fills parent 1 and DOMN parent 2. Those numbers, not
// the column names, are what the parameters and the cursor refer to.
constexpr SectionColumn kColumnSection[] = {
    kStatus,
    kOid,
    Key("COLN"),
    kName,
    kCode,
    TextColumn("LABL", 80, kColnLabl),
    kDesc,
    kNote,
    ParentColumn("TABL", 1),
    ParentColumn("DOMN", 2),
    TextColumn("DTTP", 30, kColnDttp),
    LongColumn("MLEN", kColnMlen),
    {"PREC", CELL_INT, 2, kColnPrec},
    TextColumn("UNIT", 8, kColnUnit),
    TextColumn("FRMT", 20, kColnFrmt),
    TextColumn("LVAL", 20, kColnLval),
    TextColumn("HVAL", 20, kColnHval),
    TextColumn("DVAL", 30, kColnDval),
    FlagColumn("UPPR", kColnUppr),
    FlagColumn("LOWR", kColnLowr),
    FlagColumn("NMDF", kColnNmdf),
    LongTextColumn("VALS", kColnVals),
    FlagColumn("PRIM", kColnPrim),
    FlagColumn("FORN", kColnForn),
    FlagColumn("MAND", kColnMand),
    FlagColumn("DISP", kColnDisp),
    Soid(kColnSoid),
    Tobj(kColnTobj),
    Cobj(kColnCobj),
    LongTextColumn("CRUL", kColnCrul),
    LongTextColumn("SRUL", kColnSrul),
    kNumr,
};
// The same three texts in the same order as the domain's, so TextId(0) to TextId(2) mean VALS,
// CRUL and SRUL here too.
constexpr RecordField kColumnTexts[] = {kColnVals, kColnCrul, kColnSrul};
// Nothing that names a deleted column stays: the index columns, key columns and reference
// couples made of it.
constexpr CascadeStep kColumnCascade[] = {
    {IDS_SQL_PDM_COLUMN_INDEX_COLUMNS, DeletePdmIndexColumnRow},
    {IDS_SQL_PDM_COLUMN_KEY_COLUMNS, DeletePdmKeyColumnRow},
    {IDS_SQL_PDM_COLUMN_PARENT_COUPLES, DeletePdmReferenceCoupleRow},
    {IDS_SQL_PDM_COLUMN_CHILD_COUPLES, DeletePdmReferenceCoupleRow},
};
// The domain, parent 2, is bound before the table, parent 1. Both are plain ids, so putting them
// in numeric order would store the table's id as the domain and the domain's as the table without
// any type error. The text ids close the list as values 23 to 25.
constexpr RowParam kColumnParams[] = {
    kKeyParam,           Parent(2),           Parent(1),          Text(kColnLabl, 80), Text(kColnDttp, 30),
    Long(kColnMlen),     Long(kColnPrec),     Text(kColnUnit, 8), Text(kColnFrmt, 20), Text(kColnLval, 20),
    Text(kColnHval, 20), Text(kColnDval, 30), Long(kColnUppr),    Long(kColnLowr),     Long(kColnNmdf),
    Long(kColnPrim),     Long(kColnForn),     Long(kColnMand),    Long(kColnDisp),     Long(kColnTobj),
    Text(kColnCobj, 30), Long(kColnSoid),     TextId(0),          TextId(1),           TextId(2),
};
// Here the parents come back in numeric order, table then domain, the reverse of the parameters.
// The number is result column 29, between COBJ and the last two texts, so VALS at 21 is far from
// CRUL at 30 and SRUL at 31.
constexpr CursorColumn kColumnCursor[] = {
    kObjtColumn,       kClssColumn,     kNameColumn,     kCodeColumn,     Into(kColnLabl),
    kDscrColumn,       kAnntColumn,     ParentOut(1),    ParentOut(2),    Into(kColnDttp),
    Into(kColnMlen),   Into(kColnPrec), Into(kColnUnit), Into(kColnFrmt), Into(kColnLval),
    Into(kColnHval),   Into(kColnDval), Into(kColnUppr), Into(kColnLowr), Into(kColnNmdf),
    TextOf(kColnVals), Into(kColnPrim), Into(kColnForn), Into(kColnMand), Into(kColnDisp),
    Into(kColnSoid),   Into(kColnTobj), Into(kColnCobj), kNumrColumn,     TextOf(kColnCrul),
    TextOf(kColnSrul),
};

// ---- Reference: parents parent table (1, SRCE) and child table (2, TRGT). No label.

using Ref = PdmReferenceRecord;
// No handle among these members: a reference has no long text of its own, so its description
// passes an empty text list and 0 for both text statements.
constexpr RecordField kRefrUrul = TQ_SHORT(Ref, URUL), kRefrDrul = TQ_SHORT(Ref, DRUL),
                      kRefrMand = TQ_SHORT(Ref, MAND), kRefrCprt = TQ_SHORT(Ref, CPRT),
                      kRefrSoid = TQ_LONG(Ref, SOID), kRefrTobj = TQ_SHORT(Ref, TOBJ),
                      kRefrCobj = TQ_TEXT(Ref, COBJ);

// Both parents are tables, so the file tells them apart as TABL1 and TABL2. Exchanging the numbers
// 1 and 2 would turn the reference around.
constexpr SectionColumn kReferenceSection[] = {
    kStatus,
    kOid,
    Key("REFR"),
    kName,
    kCode,
    kDesc,
    kNote,
    ParentColumn("TABL1", 1),
    ParentColumn("TABL2", 2),
    FlagColumn("URUL", kRefrUrul),
    FlagColumn("DRUL", kRefrDrul),
    FlagColumn("MAND", kRefrMand),
    FlagColumn("CPRT", kRefrCprt),
    Soid(kRefrSoid),
    Tobj(kRefrTobj),
    Cobj(kRefrCobj),
    kNumr,
};
// The parents are bound right after the key in numeric order, and SOID closes the list after TOBJ
// and COBJ.
constexpr RowParam kReferenceParams[] = {
    kKeyParam,       Parent(1),       Parent(2),       Long(kRefrUrul),     Long(kRefrDrul),
    Long(kRefrMand), Long(kRefrCprt), Long(kRefrTobj), Text(kRefrCobj, 30), Long(kRefrSoid),
};
// SOID is read before TOBJ and COBJ, unlike in the parameters, and no number column is fetched.
constexpr CursorColumn kReferenceCursor[] = {
    kObjtColumn,     kClssColumn,     kNameColumn,     kCodeColumn,     kDscrColumn,
    kAnntColumn,     ParentOut(1),    ParentOut(2),    Into(kRefrUrul), Into(kRefrDrul),
    Into(kRefrMand), Into(kRefrCprt), Into(kRefrSoid), Into(kRefrTobj), Into(kRefrCobj),
};
// Only the couples go with a reference; the columns they pair stay. The same delete function
// serves the column cascade, so a couple is removed in one way whichever side is deleted.
constexpr CascadeStep kReferenceCascade[] = {
    {IDS_SQL_PDM_REFERENCE_COUPLES, DeletePdmReferenceCoupleRow},
};

// ---- Column couple: lives only in the run's id map, named by its two columns.

constexpr SectionColumn kColumnCoupleSection[] = {
    kStatus, kOid, Key("CCOL"), ParentColumn("COLN1", 1), ParentColumn("COLN2", 2),
};
// Read from the reference couple's row, under its id and class.
constexpr CursorColumn kColumnCoupleCursor[] = {kObjtColumn, kClssColumn, ParentOut(1), ParentOut(2)};

// ---- Reference couple: in the file a reference and a column couple; in the dictionary
// the reference and the couple's two columns.

constexpr SectionColumn kReferenceCoupleSection[] = {
    kStatus, kOid, Key("CREF"), ParentColumn("REFR", 1), ParentColumn("CCOL", 2), kNumr,
};
// Parent 2 changes meaning between file and dictionary: the section reads the column couple into
// it, while here parents 2 and 3 must already be the two columns. For reference 7 and a couple of
// columns 40 and 41, the values after the key are 7, 40, 41.
constexpr RowParam kReferenceCoupleParams[] = {kKeyParam, Parent(1), Parent(2), Parent(3)};
// Its second parent, its own column couple, is its own id: the fetch hands it back.
constexpr CursorColumn kReferenceCoupleCursor[] = {kObjtColumn, kClssColumn, ParentOut(1), kNumrColumn};

// ---- Index: a code and no name.

using Idx = PdmIndexRecord;
// COBJ is the only source column of an index; it has neither SOID nor TOBJ.
constexpr RecordField kIndxPrim = TQ_SHORT(Idx, PRIM), kIndxForn = TQ_SHORT(Idx, FORN),
                      kIndxUniq = TQ_SHORT(Idx, UNIQ), kIndxClus = TQ_SHORT(Idx, CLUS),
                      kIndxOpts = TQ_HANDLE(Idx, OPTS), kIndxCobj = TQ_TEXT(Idx, COBJ);

// The code is the only identifying text in the file, so a name cannot be filled from this section.
constexpr SectionColumn kIndexSection[] = {
    kStatus,
    kOid,
    Key("INDX"),
    kCode,
    ParentColumn("TABL", 1),
    FlagColumn("PRIM", kIndxPrim),
    FlagColumn("FORN", kIndxForn),
    FlagColumn("UNIQ", kIndxUniq),
    FlagColumn("CLUS", kIndxClus),
    LongTextColumn("OPTS", kIndxOpts),
    Cobj(kIndxCobj),
    kNumr,
};
// One text, so TextId(0) is the only valid text number for an index.
constexpr RecordField kIndexTexts[] = {kIndxOpts};
// The text id comes last, after COBJ, while section and cursor have OPTS before COBJ.
constexpr RowParam kIndexParams[] = {
    kKeyParam,       Parent(1),       Long(kIndxPrim),     Long(kIndxForn),
    Long(kIndxUniq), Long(kIndxClus), Text(kIndxCobj, 30), TextId(0),
};
// The name too, which the file does not hold: the class read then answers the look-ups of the
// model's indexes by key and by name, instead of a statement of their own.
constexpr CursorColumn kIndexCursor[] = {
    kObjtColumn,     kClssColumn,     kNameColumn,     kCodeColumn,       ParentOut(1),    Into(kIndxPrim),
    Into(kIndxForn), Into(kIndxUniq), Into(kIndxClus), TextOf(kIndxOpts), Into(kIndxCobj),
};
// Removes the entries of the index, not the table columns they name.
constexpr CascadeStep kIndexCascade[] = {
    {IDS_SQL_PDM_INDEX_COLUMNS, DeletePdmIndexColumnRow},
};

// ---- Index column.

constexpr RecordField kCidxAscd = TQ_SHORT(PdmIndexColumnRecord, ASCD);
// An entry joins an index (parent 1) to a column (parent 2) and has no name or code, so only its
// ids and its number identify it.
constexpr SectionColumn kIndexColumnSection[] = {
    kStatus,
    kOid,
    Key("CIDX"),
    ParentColumn("INDX", 1),
    ParentColumn("COLN", 2),
    FlagColumn("ASCD", kCidxAscd),
    kNumr,
};
// The number is not bound here, though the section holds it and the cursor returns it.
constexpr RowParam kIndexColumnParams[] = {kKeyParam, Parent(1), Parent(2), Long(kCidxAscd)};
// Both parents are result columns, which is why the description asks a fetch for both parent
// pointers.
constexpr CursorColumn kIndexColumnCursor[] = {
    kObjtColumn, kClssColumn, ParentOut(1), ParentOut(2), Into(kCidxAscd), kNumrColumn,
};

// ---- Alternate key and its columns.

constexpr RecordField kAkeyOpts = TQ_HANDLE(PdmAlternateKeyRecord, OPTS);
// OPTS stands after the table, just before the number; the cursor keeps that order.
constexpr SectionColumn kAlternateKeySection[] = {
    kStatus, kOid, Key("AKEY"), kName, kCode, ParentColumn("TABL", 1), LongTextColumn("OPTS", kAkeyOpts),
    kNumr,
};
// Also the reason the alternate key has the two text statements, which its columns do without.
constexpr RecordField kAlternateKeyTexts[] = {kAkeyOpts};
// Name and code are in the section and the cursor but not among these values.
constexpr RowParam kAlternateKeyParams[] = {kKeyParam, Parent(1), TextId(0)};
// Returns the number as well, unlike the index cursor.
constexpr CursorColumn kAlternateKeyCursor[] = {
    kObjtColumn, kClssColumn, kNameColumn, kCodeColumn, ParentOut(1), TextOf(kAkeyOpts), kNumrColumn,
};
// Keys and their columns go through their own delete function, apart from the index columns,
// although both kinds of row name a column.
constexpr CascadeStep kAlternateKeyCascade[] = {
    {IDS_SQL_PDM_ALTERNATE_KEY_COLUMNS, DeletePdmKeyColumnRow},
};

// Same shape as an index column without the ASCD flag: parent 1 is the key, parent 2 the column.
constexpr SectionColumn kKeyColumnSection[] = {
    kStatus, kOid, Key("CKEY"), ParentColumn("AKEY", 1), ParentColumn("COLN", 2), kNumr,
};
// The key and two parents are all there is to store, so no text or scalar values follow.
constexpr RowParam kKeyColumnParams[] = {kKeyParam, Parent(1), Parent(2)};
// The number comes last, after both parents.
constexpr CursorColumn kKeyColumnCursor[] = {
    kObjtColumn, kClssColumn, ParentOut(1), ParentOut(2), kNumrColumn,
};

// ---- Trigger: no number of its own in the file; its type is the header's name and the
// name the user gave it is UNAM.

using Trg = PdmTriggerRecord;
// UNAM is separate from the header's name because a trigger carries two names, and mixing them up
// would overwrite its type.
constexpr RecordField kTrgrText = TQ_HANDLE(Trg, TEXT), kTrgrUnam = TQ_TEXT(Trg, UNAM),
                      kTrgrAlws = TQ_SHORT(Trg, ALWS);
// The column names mislead: the file's TEMP goes to the header's name and its NAME goes to UNAM.
// With no id or key column, nothing in this section gives the trigger's id.
constexpr SectionColumn kTriggerSection[] = {
    kStatus,
    TextColumn("TEMP", 30, kHeaderName),
    LongTextColumn("TEXT", kTrgrText),
    TextColumn("NAME", 30, kTrgrUnam),
    ParentColumn("TABL", 1),
    FlagColumn("ALWS", kTrgrAlws),
};
// TEXT is the trigger's only handle, reached as TextId(0).
constexpr RecordField kTriggerTexts[] = {kTrgrText};
// The key is still the first value, so the trigger must have its id by the time it is stored even
// though the file gives none. The header's name is not bound here, only UNAM.
constexpr RowParam kTriggerParams[] = {kKeyParam, TextId(0), Text(kTrgrUnam, 30), Parent(1),
                                       Short(kTrgrAlws)};
// The header's name column brings back what the file calls TEMP, and UNAM what it calls NAME. No
// code, description or number is fetched.
constexpr CursorColumn kTriggerCursor[] = {
    kObjtColumn, kClssColumn, kNameColumn, TextOf(kTrgrText), Into(kTrgrUnam), ParentOut(1), Into(kTrgrAlws),
};

// ---- Procedure.

using Prc = PdmProcedureRecord;
// LABL is kept in the record, TEXT behind a handle.
constexpr RecordField kProcLabl = TQ_TEXT(Prc, LABL), kProcText = TQ_HANDLE(Prc, TEXT),
                      kProcFunc = TQ_SHORT(Prc, FUNC);
// Has no parent column: a procedure hangs on no table, and its description gives a parent count of
// 0.
constexpr SectionColumn kProcedureSection[] = {
    kStatus,
    kOid,
    Key("PROC"),
    kName,
    kCode,
    TextColumn("LABL", 80, kProcLabl),
    kDesc,
    kNote,
    LongTextColumn("TEXT", kProcText),
    FlagColumn("FUNC", kProcFunc),
    kNumr,
};
// The single text of a procedure, TextId(0) in the list below.
constexpr RecordField kProcedureTexts[] = {kProcText};
// FUNC is bound with Short, whereas the flags of tables, columns and indexes use Long.
constexpr RowParam kProcedureParams[] = {kKeyParam, Text(kProcLabl, 80), TextId(0), Short(kProcFunc)};
// FUNC is the ninth and last result column; the number in the section has no counterpart here.
constexpr CursorColumn kProcedureCursor[] = {
    kObjtColumn, kClssColumn, kNameColumn,       kCodeColumn,     Into(kProcLabl),
    kDscrColumn, kAnntColumn, TextOf(kProcText), Into(kProcFunc),
};

// ---- View.

using Vw = PdmViewRecord;
// Three flags and two handles; only the label is text inside the record.
constexpr RecordField kViewLabl = TQ_TEXT(Vw, LABL), kViewUpdt = TQ_SHORT(Vw, UPDT),
                      kViewGene = TQ_SHORT(Vw, GENE), kViewChck = TQ_SHORT(Vw, CHCK),
                      kViewLobj = TQ_HANDLE(Vw, LOBJ), kViewQury = TQ_HANDLE(Vw, QURY);
// The two texts come before the flags, an order the parameters and the cursor follow too.
constexpr SectionColumn kViewSection[] = {
    kStatus,
    kOid,
    Key("VIEW"),
    kName,
    kCode,
    TextColumn("LABL", 80, kViewLabl),
    kDesc,
    kNote,
    LongTextColumn("LOBJ", kViewLobj),
    LongTextColumn("QURY", kViewQury),
    FlagColumn("UPDT", kViewUpdt),
    FlagColumn("GENE", kViewGene),
    FlagColumn("CHCK", kViewChck),
    kNumr,
};
// LOBJ is text 0 and QURY text 1, so exchanging them here would swap the two texts in the
// dictionary.
constexpr RecordField kViewTexts[] = {kViewLobj, kViewQury};
// The flags are bound with Short, as for triggers and procedures.
constexpr RowParam kViewParams[] = {
    kKeyParam,        Text(kViewLabl, 80), TextId(0),        TextId(1),
    Short(kViewUpdt), Short(kViewGene),    Short(kViewChck),
};
// Twelve result columns, the flags UPDT, GENE and CHCK being the last three. Whoever edits the
// view cursor statement has to keep that order.
constexpr CursorColumn kViewCursor[] = {
    kObjtColumn, kClssColumn,       kNameColumn,       kCodeColumn,     Into(kViewLabl), kDscrColumn,
    kAnntColumn, TextOf(kViewLobj), TextOf(kViewQury), Into(kViewUpdt), Into(kViewGene), Into(kViewChck),
};

// ---- Business rule.

using Rul = PdmRuleRecord;
// Declares the field constants the rule lists share, among them kRuleCexp, kRuleSexp and kRuleLobj
// used below. It must stand before them.
TQ_RULE_FIELDS(Rul);
// The two members added to the common rule columns, which is why they are declared apart from the
// macro.
constexpr RecordField kRuleSoid = TQ_LONG(Rul, SOID), kRuleCobj = TQ_TEXT(Rul, COBJ);
// SOID stands before COBJ here, but after it in both the parameters and the cursor.
constexpr SectionColumn kRuleSection[] = {TQ_RULE_SECTION, Soid(kRuleSoid), Cobj(kRuleCobj), kNumr};
// The three handles come from TQ_RULE_FIELDS, so a change to that macro reaches this list.
constexpr RecordField kRuleTexts[] = {kRuleCexp, kRuleSexp, kRuleLobj};
// The additions follow the common parameters, so the statements must take COBJ and then SOID as
// their last two values.
constexpr RowParam kRuleParams[] = {TQ_RULE_PARAMS, Text(kRuleCobj, 30), Long(kRuleSoid)};
// Extends the common result columns at the end, in the same order as the parameters.
constexpr CursorColumn kRuleCursor[] = {TQ_RULE_CURSOR, Into(kRuleCobj), Into(kRuleSoid)};

// ---- Tablespace and storage: one record, two sections.

using Tsp = PdmTablespaceRecord;
// Used by the sections of both classes, since a storage is held in a PdmTablespaceRecord as well.
constexpr RecordField kTspcLabl = TQ_TEXT(Tsp, LABL), kTspcOpts = TQ_HANDLE(Tsp, OPTS);
// Differs from the storage section only in its key column, TSPC instead of STOR. A column added to
// one must be weighed for the other, because texts, parameters and cursor are common to both.
constexpr SectionColumn kTablespaceSection[] = {
    kStatus, kOid,  Key("TSPC"),
    kName,   kCode, TextColumn("LABL", 80, kTspcLabl),
    kDesc,   kNote, LongTextColumn("OPTS", kTspcOpts),
    kNumr,
};
// Repeated in full because the key column sits in the middle of the list.
constexpr SectionColumn kStorageSection[] = {
    kStatus, kOid,  Key("STOR"),
    kName,   kCode, TextColumn("LABL", 80, kTspcLabl),
    kDesc,   kNote, LongTextColumn("OPTS", kTspcOpts),
    kNumr,
};
// OPTS is text 0 for tablespaces and storages alike.
constexpr RecordField kTablespaceTexts[] = {kTspcOpts};
// Shared by both classes, so the tablespace and storage statements must take the same values in
// the same order.
constexpr RowParam kTablespaceParams[] = {kKeyParam, Text(kTspcLabl, 80), TextId(0)};
// Also shared: the two cursor statements may read different tables but have to return these eight
// columns alike.
constexpr CursorColumn kTablespaceCursor[] = {
    kObjtColumn,     kClssColumn, kNameColumn, kCodeColumn,
    Into(kTspcLabl), kDscrColumn, kAnntColumn, TextOf(kTspcOpts),
};

// The class's cursor: statement, one-object filter, result columns, and the parent
// pointers its fetch needs.
struct CursorSpec {
    // A statement id of its own, apart from those in RowStatements, which write or delete.
    UINT sql;
    // A printf-style condition with one %ld for the object's id: "TABL=%ld" with id 42 becomes
    // TABL=42. It names the dictionary column, which can differ from the key column in the file.
    const char* filter;
    std::span<const CursorColumn> columns;
    // A parent mask like kBoth. Left at 0, no parent pointer is demanded, even where the column
    // list contains ParentOut entries.
    unsigned requiredOuts = 0;
};

// Works on its own copy and returns it, so the result of Describe can be passed straight in. Being
// constexpr, it keeps the constinit definitions below evaluated at compile time.
constexpr ClassDescription WithCursor(ClassDescription d, CursorSpec c) {
    d.cursorSql = c.sql;
    d.cursorFilter = c.filter;
    d.cursorColumns = c.columns;
    d.requiredParentOuts = c.requiredOuts;
    return d;
}

}  // namespace

// Has a section but no statements and no cursor, so its statement ids stay 0. Like the other
// descriptions it is constinit: it is ready before any dynamic initialisation runs, and static
// objects elsewhere can use it.
constinit const ClassDescription kPdmModelDescription =
    Describe(kPdmModelClass, sizeof(PdmModelRecord), "QELMODL", kModelSection);

// The only class with a sixth statement, the detach, needed because columns can name a domain as
// their parent 2 and a domain has no cascade to deal with them.
constinit const ClassDescription kPdmDomainDescription = WithCursor(
    Describe(kPdmDomainClass, sizeof(PdmDomainRecord), "QELDOMN", kDomainSection, 0, 0, kDomainTexts,
             kDomainParams,
             {IDS_SQL_PDM_DOMAIN_INSERT, IDS_SQL_PDM_DOMAIN_UPDATE, IDS_SQL_PDM_DOMAIN_TEXTS_UPDATE,
              IDS_SQL_PDM_DOMAIN_TEXTS_DELETE, IDS_SQL_PDM_DOMAIN_DELETE, IDS_SQL_PDM_DOMAIN_DETACH}),
    {IDS_SQL_PDM_CURSOR_DOMAINS, "DOMN=%ld", kDomainCursor});

// The statement list ends at the delete, so detach is 0; what depends on a table is handled by its
// cascade instead.
constinit const ClassDescription kPdmTableDescription =
    WithCursor(Describe(kPdmTableClass, sizeof(PdmTableRecord), "QELTABL", kTableSection, 0, 0, kTableTexts,
                        kTableParams,
                        {IDS_SQL_PDM_TABLE_INSERT, IDS_SQL_PDM_TABLE_UPDATE, IDS_SQL_PDM_TABLE_TEXTS_UPDATE,
                         IDS_SQL_PDM_TABLE_TEXTS_DELETE, IDS_SQL_PDM_TABLE_DELETE},
                        kTableCascade),
               {IDS_SQL_PDM_CURSOR_TABLES, "TABL=%ld", kTableCursor});

// Two parents but a required mask of 0, since a column may have no domain.
constinit const ClassDescription kPdmColumnDescription = WithCursor(
    Describe(kPdmColumnClass, sizeof(PdmColumnRecord), "QELCOLN", kColumnSection, 2, 0, kColumnTexts,
             kColumnParams,
             {IDS_SQL_PDM_COLUMN_INSERT, IDS_SQL_PDM_COLUMN_UPDATE, IDS_SQL_PDM_COLUMN_TEXTS_UPDATE,
              IDS_SQL_PDM_COLUMN_TEXTS_DELETE, IDS_SQL_PDM_COLUMN_DELETE},
             kColumnCascade),
    {IDS_SQL_PDM_CURSOR_COLUMNS, "COLN=%ld", kColumnCursor});

// Both tables are required to store a reference. The two zeros fill the text statements, as it has
// no texts.
constinit const ClassDescription kPdmReferenceDescription = WithCursor(
    Describe(kPdmReferenceClass, sizeof(PdmReferenceRecord), "QELREFR", kReferenceSection, 2, kBoth, {},
             kReferenceParams,
             {IDS_SQL_PDM_REFERENCE_INSERT, IDS_SQL_PDM_REFERENCE_UPDATE, 0, 0, IDS_SQL_PDM_REFERENCE_DELETE},
             kReferenceCascade),
    {IDS_SQL_PDM_CURSOR_REFERENCES, "REFR=%ld", kReferenceCursor});

// No statements or parameters, as a column couple is not stored as a row of its own. Its filter
// uses CREF, the reference couple's id, because that is the row it is read from.
constinit const ClassDescription kPdmColumnCoupleDescription = WithCursor(
    Describe(kPdmColumnCoupleClass, sizeof(PdmColumnCoupleRecord), "QELCCOL", kColumnCoupleSection),
    {IDS_SQL_PDM_CURSOR_COLUMN_COUPLES, "CREF=%ld", kColumnCoupleCursor});

// Storing needs three parents, the reference and two columns, but a fetch needs only two pointers:
// the reference, and the column couple, which gets the row's own id.
constinit const ClassDescription kPdmReferenceCoupleDescription =
    WithCursor(Describe(kPdmReferenceCoupleClass, sizeof(PdmReferenceCoupleRecord), "QELCREF",
                        kReferenceCoupleSection, 3, kAllThree, {}, kReferenceCoupleParams,
                        {IDS_SQL_PDM_REFERENCE_COUPLE_INSERT, IDS_SQL_PDM_REFERENCE_COUPLE_UPDATE, 0, 0,
                         IDS_SQL_PDM_REFERENCE_COUPLE_DELETE}),
               {IDS_SQL_PDM_CURSOR_REFERENCE_COUPLES, "CREF=%ld", kReferenceCoupleCursor, kBoth});

// The table is parent 1, yet neither storing nor fetching is marked as requiring it.
constinit const ClassDescription kPdmIndexDescription =
    WithCursor(Describe(kPdmIndexClass, sizeof(PdmIndexRecord), "QELINDX", kIndexSection, 1, 0, kIndexTexts,
                        kIndexParams,
                        {IDS_SQL_PDM_INDEX_INSERT, IDS_SQL_PDM_INDEX_UPDATE, IDS_SQL_PDM_INDEX_TEXTS_UPDATE,
                         IDS_SQL_PDM_INDEX_TEXTS_DELETE, IDS_SQL_PDM_INDEX_DELETE},
                        kIndexCascade),
               {IDS_SQL_PDM_CURSOR_INDEXES, "INDX=%ld", kIndexCursor});

// Both masks are kBoth: an entry without its index or its column has no meaning, and a fetch must
// have room for both ids.
constinit const ClassDescription kPdmIndexColumnDescription =
    WithCursor(Describe(kPdmIndexColumnClass, sizeof(PdmIndexColumnRecord), "QELCIDX", kIndexColumnSection, 2,
                        kBoth, {}, kIndexColumnParams,
                        {IDS_SQL_PDM_INDEX_COLUMN_INSERT, IDS_SQL_PDM_INDEX_COLUMN_UPDATE, 0, 0,
                         IDS_SQL_PDM_INDEX_COLUMN_DELETE}),
               {IDS_SQL_PDM_CURSOR_INDEX_COLUMNS, "CIDX=%ld", kIndexColumnCursor, kBoth});

// Follows the index in its parents and masks, with its own text statements and cascade.
constinit const ClassDescription kPdmAlternateKeyDescription =
    WithCursor(Describe(kPdmAlternateKeyClass, sizeof(PdmAlternateKeyRecord), "QELAKEY", kAlternateKeySection,
                        1, 0, kAlternateKeyTexts, kAlternateKeyParams,
                        {IDS_SQL_PDM_ALTERNATE_KEY_INSERT, IDS_SQL_PDM_ALTERNATE_KEY_UPDATE,
                         IDS_SQL_PDM_ALTERNATE_KEY_TEXTS_UPDATE, IDS_SQL_PDM_ALTERNATE_KEY_TEXTS_DELETE,
                         IDS_SQL_PDM_ALTERNATE_KEY_DELETE},
                        kAlternateKeyCascade),
               {IDS_SQL_PDM_CURSOR_ALTERNATE_KEYS, "AKEY=%ld", kAlternateKeyCursor});

// Set up like the index column: no texts, both parents required, both pointers needed at fetch.
constinit const ClassDescription kPdmKeyColumnDescription = WithCursor(
    Describe(
        kPdmKeyColumnClass, sizeof(PdmKeyColumnRecord), "QELCKEY", kKeyColumnSection, 2, kBoth, {},
        kKeyColumnParams,
        {IDS_SQL_PDM_KEY_COLUMN_INSERT, IDS_SQL_PDM_KEY_COLUMN_UPDATE, 0, 0, IDS_SQL_PDM_KEY_COLUMN_DELETE}),
    {IDS_SQL_PDM_CURSOR_KEY_COLUMNS, "CKEY=%ld", kKeyColumnCursor, kBoth});

// The mask 1u is bit 0 alone: a fetch needs a pointer for the table, while storing does not mark
// the table as required.
constinit const ClassDescription kPdmTriggerDescription = WithCursor(
    Describe(kPdmTriggerClass, sizeof(PdmTriggerRecord), "QELTRGR", kTriggerSection, 1, 0, kTriggerTexts,
             kTriggerParams,
             {IDS_SQL_PDM_TRIGGER_INSERT, IDS_SQL_PDM_TRIGGER_UPDATE, IDS_SQL_PDM_TRIGGER_TEXTS_UPDATE,
              IDS_SQL_PDM_TRIGGER_TEXTS_DELETE, IDS_SQL_PDM_TRIGGER_DELETE}),
    {IDS_SQL_PDM_CURSOR_TRIGGERS, "TRGR=%ld", kTriggerCursor, 1u});

// The filter column is PRCD while the file's key column is PROC; using the file's name in the
// condition would name another column.
constinit const ClassDescription kPdmProcedureDescription = WithCursor(
    Describe(kPdmProcedureClass, sizeof(PdmProcedureRecord), "QELPROC", kProcedureSection, 0, 0,
             kProcedureTexts, kProcedureParams,
             {IDS_SQL_PDM_PROCEDURE_INSERT, IDS_SQL_PDM_PROCEDURE_UPDATE, IDS_SQL_PDM_PROCEDURE_TEXTS_UPDATE,
              IDS_SQL_PDM_PROCEDURE_TEXTS_DELETE, IDS_SQL_PDM_PROCEDURE_DELETE}),
    {IDS_SQL_PDM_CURSOR_PROCEDURES, "PRCD=%ld", kProcedureCursor});

// Here too the names differ: VIWS in the filter, VIEW in the file. No parents and no cascade.
constinit const ClassDescription kPdmViewDescription = WithCursor(
    Describe(kPdmViewClass, sizeof(PdmViewRecord), "QELVIEW", kViewSection, 0, 0, kViewTexts, kViewParams,
             {IDS_SQL_PDM_VIEW_INSERT, IDS_SQL_PDM_VIEW_UPDATE, IDS_SQL_PDM_VIEW_TEXTS_UPDATE,
              IDS_SQL_PDM_VIEW_TEXTS_DELETE, IDS_SQL_PDM_VIEW_DELETE}),
    {IDS_SQL_PDM_CURSOR_VIEWS, "VIWS=%ld", kViewCursor});

// The filter column is RULS, against the singular RULE in the section tag.
constinit const ClassDescription kPdmRuleDescription = WithCursor(
    Describe(kPdmRuleClass, sizeof(PdmRuleRecord), "QELRULE", kRuleSection, 0, 0, kRuleTexts, kRuleParams,
             {IDS_SQL_PDM_RULE_INSERT, IDS_SQL_PDM_RULE_UPDATE, IDS_SQL_PDM_RULE_TEXTS_UPDATE,
              IDS_SQL_PDM_RULE_TEXTS_DELETE, IDS_SQL_PDM_RULE_DELETE}),
    {IDS_SQL_PDM_CURSOR_RULES, "RULS=%ld", kRuleCursor});

// Shares its record, texts, parameters and cursor columns with the storage; the class id, tag,
// section, statements and filter are its own.
constinit const ClassDescription kPdmTablespaceDescription =
    WithCursor(Describe(kPdmTablespaceClass, sizeof(PdmTablespaceRecord), "QELTSPC", kTablespaceSection, 0, 0,
                        kTablespaceTexts, kTablespaceParams,
                        {IDS_SQL_PDM_TABLESPACE_INSERT, IDS_SQL_PDM_TABLESPACE_UPDATE,
                         IDS_SQL_PDM_TABLESPACE_TEXTS_UPDATE, IDS_SQL_PDM_TABLESPACE_TEXTS_DELETE,
                         IDS_SQL_PDM_TABLESPACE_DELETE}),
               {IDS_SQL_PDM_CURSOR_TABLESPACES, "TSPC=%ld", kTablespaceCursor});

// The size is that of PdmTablespaceRecord, so members added for one class enlarge the record of
// both.
constinit const ClassDescription kPdmStorageDescription = WithCursor(
    Describe(kPdmStorageClass, sizeof(PdmTablespaceRecord), "QELSTOR", kStorageSection, 0, 0,
             kTablespaceTexts, kTablespaceParams,
             {IDS_SQL_PDM_STORAGE_INSERT, IDS_SQL_PDM_STORAGE_UPDATE, IDS_SQL_PDM_STORAGE_TEXTS_UPDATE,
              IDS_SQL_PDM_STORAGE_TEXTS_DELETE, IDS_SQL_PDM_STORAGE_DELETE}),
    {IDS_SQL_PDM_CURSOR_STORAGES, "STOR=%ld", kTablespaceCursor});

// Gives a pointer to a static constant, which the caller must not free and may keep for the whole
// run.
const ClassDescription* FindPdmClassDescription(std::uint32_t classId) {
    // Holds the 17 descriptions defined above. A new class has to be entered here too, or the
    // look-up does not find it although its description exists.
    static const ClassDescription* const kAll[] = {
        &kPdmModelDescription,           &kPdmDomainDescription,    &kPdmTableDescription,
        &kPdmColumnDescription,          &kPdmReferenceDescription, &kPdmColumnCoupleDescription,
        &kPdmReferenceCoupleDescription, &kPdmIndexDescription,     &kPdmIndexColumnDescription,
        &kPdmAlternateKeyDescription,    &kPdmKeyColumnDescription, &kPdmTriggerDescription,
        &kPdmProcedureDescription,       &kPdmViewDescription,      &kPdmRuleDescription,
        &kPdmTablespaceDescription,      &kPdmStorageDescription,
    };
    // A linear search in list order; with two entries of one class id the first would hide the
    // second, so the ids must be distinct.
    for (const ClassDescription* d : kAll) {
        if (d->classId == classId) {
            return d;
        }
    }
    // An id that belongs to no class listed above ends here, so callers have to test the result
    // before using it.
    return nullptr;
}

}  // namespace tq
