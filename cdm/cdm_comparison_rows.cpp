/*
 * Turns conceptual model objects into table rows that can be compared, whether the object comes
 * from the dictionary or from memory. A constant table per class lists its columns, and a macro
 * wraps each table in three functions: one describes the columns, the other two fill a row from
 * either source. Both fillers read the same table, which keeps a given cell meaning the same thing
 * on both sides. The model has no table here and goes through the shared model header functions
 * instead.
 */
#include "cdm/cdm_comparison_rows.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "cdm/cdm_class_descriptions.h"
#include "cdm/cdm_records.h"
#include "foundation/memory_block.h"
#include "foundation/string_resources.h"
#include "repository/class_engine/class_compare_columns.h"
#include "repository/class_engine/class_rows.h"
#include "repository/class_engine/model_header.h"
#include "repository/class_table_cells.h"
#include "repository/id_maps.h"
#include "resources/cdm_ids.h"
#include "resources/repository_ids.h"

using namespace tq;
using namespace tq::compare;

namespace {

// The fourteen columns shared by domains and data items, whose records both hold a member called
// domain. The record type R is passed in so that each cell is located within the right structure.
// The list has no trailing comma, so it must come last or be followed by one.
#define DOMAIN_TAIL(R)                                                      \
    TextCol(IDS_CDM_LABEL_DATATYPE, 30, TQ_TEXT(R, domain.DTTP)),           \
        NumberCol(IDS_CDM_LABEL_LENGTH, TQ_LONG(R, domain.MLEN)),           \
        NumberCol(IDS_CDM_LABEL_PRECISION, TQ_SHORT(R, domain.PREC)),       \
        TextCol(IDS_CDM_LABEL_UNIT, 8, TQ_TEXT(R, domain.UNIT)),            \
        TextCol(IDS_CDM_LABEL_FORMAT, 20, TQ_TEXT(R, domain.FRMT)),         \
        TextCol(IDS_CDM_LABEL_MINIMUM, 20, TQ_TEXT(R, domain.LVAL)),        \
        TextCol(IDS_CDM_LABEL_MAXIMUM, 20, TQ_TEXT(R, domain.HVAL)),        \
        TextCol(IDS_CDM_LABEL_DEFAULT, 30, TQ_TEXT(R, domain.DVAL)),        \
        FlagCol(IDS_CDM_LABEL_UPPERCASE, TQ_SHORT(R, domain.UPPR)),         \
        FlagCol(IDS_CDM_LABEL_LOWERCASE, TQ_SHORT(R, domain.LOWR)),         \
        FlagCol(IDS_CDM_LABEL_NON_UPDATABLE, TQ_SHORT(R, domain.NMDF)),     \
        LongTextCol(IDS_CDM_LABEL_VALUES, TQ_HANDLE(R, domain.VALS)),       \
        LongTextCol(IDS_CDM_LABEL_CLIENT_VALID, TQ_HANDLE(R, domain.CRUL)), \
        LongTextCol(IDS_CDM_LABEL_SERVER_VALID, TQ_HANDLE(R, domain.SRUL))

// Sixteen columns: name and code, then the fourteen shared ones.
const CompareColumn kDomainColumns[] = {kName, kCode, DOMAIN_TAIL(CdmDomainRecord)};
// Six columns of its own plus the fourteen shared ones make twenty. The domain is shown as parent
// 1 although the class is registered with a parent count of 0.
const CompareColumn kDataItemColumns[] = {kName,
                                          kCode,
                                          TextCol(IDS_COLUMN_LABEL, 80, TQ_TEXT(CdmDataItemRecord, LABL)),
                                          kDesc,
                                          kNote,
                                          ParentCol(IDS_CDM_LABEL_DOMAIN, 1, kCdmDomainClass),
                                          DOMAIN_TAIL(CdmDataItemRecord)};
#undef DOMAIN_TAIL

const CompareColumn kEntityColumns[] = {kName,
                                        kCode,
                                        TextCol(IDS_COLUMN_LABEL, 80, TQ_TEXT(CdmEntityRecord, LABL)),
                                        kDesc,
                                        kNote,
                                        NumberCol(IDS_CDM_LABEL_NUMBER, TQ_LONG(CdmEntityRecord, NBRC)),
                                        FlagCol(IDS_CDM_LABEL_GENERATED, TQ_SHORT(CdmEntityRecord, GENE))};
const CompareColumn kAssociationColumns[] = {
    kName, kCode, TextCol(IDS_COLUMN_LABEL, 80, TQ_TEXT(CdmAssociationRecord, LABL)),
    kDesc, kNote, NumberCol(IDS_CDM_LABEL_NUMBER, TQ_LONG(CdmAssociationRecord, NBRC))};
// The number in a parent column picks the parent: 1 is the entity and 2 the association. A link
// has no code column.
const CompareColumn kLinkColumns[] = {kName,
                                      ParentCol(IDS_CDM_LABEL_ENTITY, 1, kCdmEntityClass),
                                      ParentCol(IDS_CDM_LABEL_ASSOCIATION, 2, kCdmAssociationClass),
                                      TextCol(IDS_CDM_LABEL_MIN_CARD, 2, TQ_TEXT(CdmLinkRecord, CMIN)),
                                      TextCol(IDS_CDM_LABEL_MAX_CARD, 2, TQ_TEXT(CdmLinkRecord, CMAX)),
                                      FlagCol(IDS_CDM_LABEL_IDENTIFYING, TQ_SHORT(CdmLinkRecord, RELT))};
// Both parents are entities, so only the numbers 1 and 2 tell the ends apart. The fields ending in
// 1 belong with parent 1 and those ending in 2 with parent 2; crossing them would describe the
// wrong end.
const CompareColumn kRelationshipColumns[] = {
    kName,
    kCode,
    kDesc,
    kNote,
    ParentCol(IDS_CDM_LABEL_ENTITY_1, 1, kCdmEntityClass),
    TextCol(IDS_CDM_LABEL_LABEL_1, 30, TQ_TEXT(CdmRelationshipRecord, NAM1)),
    FlagCol(IDS_CDM_LABEL_MULTIPLE_1, TQ_SHORT(CdmRelationshipRecord, MNY1)),
    FlagCol(IDS_CDM_LABEL_MANDATORY_1, TQ_SHORT(CdmRelationshipRecord, MND1)),
    ParentCol(IDS_CDM_LABEL_ENTITY_2, 2, kCdmEntityClass),
    TextCol(IDS_CDM_LABEL_LABEL_2, 30, TQ_TEXT(CdmRelationshipRecord, NAM2)),
    FlagCol(IDS_CDM_LABEL_MULTIPLE_2, TQ_SHORT(CdmRelationshipRecord, MNY2)),
    FlagCol(IDS_CDM_LABEL_MANDATORY_2, TQ_SHORT(CdmRelationshipRecord, MND2)),
    FlagCol(IDS_CDM_LABEL_RELATIVE, TQ_SHORT(CdmRelationshipRecord, RELT))};
// A property shows no name or code of its own; its two parents identify the row. The record type
// is shared with association properties, whose table leaves out the identifying flag.
const CompareColumn kEntityPropertyColumns[] = {
    ParentCol(IDS_CDM_LABEL_PENT_ENTITY, 1, kCdmEntityClass),
    ParentCol(IDS_CDM_LABEL_PENT_DATA_ITEM, 2, kCdmDataItemClass),
    FlagCol(IDS_CDM_LABEL_PENT_IDENTIFYING, TQ_SHORT(CdmPropertyRecord, IDTF)),
    FlagCol(IDS_CDM_LABEL_PENT_MANDATORY, TQ_SHORT(CdmPropertyRecord, MAND)),
    FlagCol(IDS_CDM_LABEL_PENT_DISPLAYED, TQ_SHORT(CdmPropertyRecord, DISP)),
    NumberCol(IDS_COLUMN_NUMBER, kHeaderNumr)};
const CompareColumn kAssociationPropertyColumns[] = {
    ParentCol(IDS_CDM_LABEL_PASS_ASSOCIATION, 1, kCdmAssociationClass),
    ParentCol(IDS_CDM_LABEL_PASS_DATA_ITEM, 2, kCdmDataItemClass),
    FlagCol(IDS_CDM_LABEL_PASS_MANDATORY, TQ_SHORT(CdmPropertyRecord, MAND)),
    FlagCol(IDS_CDM_LABEL_PASS_DISPLAYED, TQ_SHORT(CdmPropertyRecord, DISP)),
    NumberCol(IDS_COLUMN_NUMBER, kHeaderNumr)};
// The generic entity comes first, and there is no code column, which is why ParentText shows an
// inheritance by its name.
const CompareColumn kInheritanceColumns[] = {
    ParentCol(IDS_CDM_LABEL_GENERIC, 1, kCdmEntityClass),
    kName,
    TextCol(IDS_COLUMN_LABEL, 80, TQ_TEXT(CdmInheritanceRecord, LABL)),
    kDesc,
    kNote,
    FlagCol(IDS_CDM_LABEL_EXCLUSIVE, TQ_SHORT(CdmInheritanceRecord, EXCL)),
    FlagCol(IDS_CDM_LABEL_INHERIT_ALL, TQ_SHORT(CdmInheritanceRecord, INHA)),
    TextCol(IDS_CDM_LABEL_SPECIFYING_NAME, 30, TQ_TEXT(CdmInheritanceRecord, SATN)),
    TextCol(IDS_CDM_LABEL_SPECIFYING_CODE, 30, TQ_TEXT(CdmInheritanceRecord, SATC)),
    TextCol(IDS_CDM_LABEL_INHR_DATATYPE, 30, TQ_TEXT(CdmInheritanceRecord, DTTP)),
    NumberCol(IDS_CDM_LABEL_INHR_LENGTH, TQ_LONG(CdmInheritanceRecord, MLEN))};
// The class is registered with the size of a bare ObjectHeader, so it has no fields of its own to
// compare and the two parents make up the whole row.
const CompareColumn kInheritanceLinkColumns[] = {
    ParentCol(IDS_CDM_LABEL_INHERITANCE, 1, kCdmInheritanceClass),
    ParentCol(IDS_CDM_LABEL_CHILD_ENTITY, 2, kCdmEntityClass)};
// The rule type is stored as a number but shown as a word, so its column carries
// SetCdmRuleTypeCell to do the conversion.
const CompareColumn kRuleColumns[] = {
    kName,
    kCode,
    TextCol(IDS_COLUMN_LABEL, 80, TQ_TEXT(CdmRuleRecord, LABL)),
    kDesc,
    kNote,
    WordCol(IDS_CDM_LABEL_RULE_TYPE, TQ_SHORT(CdmRuleRecord, TRUL), SetCdmRuleTypeCell),
    LongTextCol(IDS_CDM_LABEL_CLIENT, TQ_HANDLE(CdmRuleRecord, CEXP)),
    LongTextCol(IDS_CDM_LABEL_SERVER, TQ_HANDLE(CdmRuleRecord, SEXP))};

// An inheritance is named by its name, every other parent by its code.
const char* ParentText(std::uint32_t classId, const char* name, const char* code) {
    // For an inheritance link, parent 1 is an inheritance and shows its name, while parent 2 is an
    // entity and shows its code.
    return classId == kCdmInheritanceClass ? name : code;
}

// Handed to both row fillers of each class, so parents are looked up and worded alike on the two
// sides of a comparison.
const CompareFamily kFamily{FindCdmClassDescription, ParentText};

}  // namespace

// Returns 0 only when there is no row. An unknown type or a word that cannot be loaded still
// returns 1 and leaves an empty cell.
int SetCdmRuleTypeCell(TableRecord* row, int column, int ruleType) {
    if (row == nullptr) {
        return 0;
    }
    // The position is the rule type minus one, so the order here must follow the stored numbers.
    static const UINT kWords[] = {IDS_CDM_RULE_TYPE_DEFINITION, IDS_CDM_RULE_TYPE_FACT,
                                  IDS_CDM_RULE_TYPE_VALIDATION, IDS_CDM_RULE_TYPE_FORMULA};
    // Must come before the lookup: type 0 would index position -1 and type 5 position 4, both
    // outside the four words.
    if (ruleType < 1 || ruleType > 4) {
        SetRecordCellFromText(row, column, "");
        return 1;
    }
    // Type 3 takes position 2, the validation word. The loaded copy belongs to this function and
    // is released below, after the cell has been set from it; a null result becomes empty text.
    LPSTR word = LoadStringCopy(kWords[ruleType - 1]);
    SetRecordCellFromText(row, column, word ? word : "");
    if (word != nullptr) {
        FreeBlock(word);
    }
    return 1;
}

// The model is left out of the class descriptions, so its three functions are written by hand and
// pass their arguments on unchanged. Their names follow the same pattern as the generated ones
// because the registration table pastes them together.
RecordTable* DescribeCdmModelCompareColumns() {
    return DescribeModelHeaderCompareColumns();
}
BOOL LoadCdmModelCompareRowFromDictionary(HWND hwnd, TableRecord* row, LONG modelId, LONG objectId) {
    return ModelHeaderCompareRowFromDictionary(hwnd, row, modelId, objectId);
}
BOOL LoadCdmModelCompareRowFromObject(HWND hwnd, TableRecord* row, ObjectHeader* object, LONG p1, LONG p2,
                                      LONG p3) {
    return ModelHeaderCompareRowFromObject(hwnd, row, object, p1, p2, p3);
}

// Defines the three comparison functions of one class; CdmLink gives
// DescribeCdmLinkCompareColumns, LoadCdmLinkCompareRowFromDictionary and
// LoadCdmLinkCompareRowFromObject. Only the dictionary side needs the class description and the
// window handle. The object side works from the object and the three values passed with it, so its
// handle stays unnamed.
#define TQ_CDM_COMPARISON(Word, description, columns)                                                     \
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

// Each line must pair a word with its own description and columns. The descriptions all share one
// type and so do the column entries, so a mismatched pair would compile and show up only as wrong
// rows.
TQ_CDM_COMPARISON(CdmDomain, kCdmDomainDescription, kDomainColumns)
TQ_CDM_COMPARISON(CdmDataItem, kCdmDataItemDescription, kDataItemColumns)
TQ_CDM_COMPARISON(CdmEntity, kCdmEntityDescription, kEntityColumns)
TQ_CDM_COMPARISON(CdmAssociation, kCdmAssociationDescription, kAssociationColumns)
TQ_CDM_COMPARISON(CdmLink, kCdmLinkDescription, kLinkColumns)
TQ_CDM_COMPARISON(CdmRelationship, kCdmRelationshipDescription, kRelationshipColumns)
TQ_CDM_COMPARISON(CdmEntityProperty, kCdmEntityPropertyDescription, kEntityPropertyColumns)
TQ_CDM_COMPARISON(CdmAssociationProperty, kCdmAssociationPropertyDescription, kAssociationPropertyColumns)
TQ_CDM_COMPARISON(CdmInheritance, kCdmInheritanceDescription, kInheritanceColumns)
TQ_CDM_COMPARISON(CdmInheritanceLink, kCdmInheritanceLinkDescription, kInheritanceLinkColumns)
TQ_CDM_COMPARISON(CdmRule, kCdmRuleDescription, kRuleColumns)

#undef TQ_CDM_COMPARISON
