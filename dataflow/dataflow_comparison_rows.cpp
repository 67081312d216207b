/*
 * Builds the comparison rows for each class from one constant column table, which serves three
 * generated functions: one describes the columns, one fills a row from the dictionary and one
 * fills a row from an object in memory. Since both fillers walk the same table, cell n on one side
 * always belongs with cell n on the other. The generic compare layer does the filling, and kFamily
 * tells it how to find and word a referenced object. The model class has no table here and passes
 * its calls on to the model header's functions.
 */
#include "dataflow/dataflow_comparison_rows.h"

#include <cstdint>

#include "dataflow/dataflow_descriptions.h"
#include "dataflow/dataflow_records.h"
#include "foundation/memory_block.h"
#include "foundation/string_resources.h"
#include "repository/class_engine/class_compare_columns.h"
#include "repository/class_engine/model_header.h"
#include "resources/dataflow_ids.h"
#include "resources/repository_ids.h"

using namespace tq;
using namespace tq::compare;

namespace {

// Domains and information objects both nest the same fourteen attributes under a member called
// domain, so one list serves both tables. R is the record type, because the nested member need not
// lie at the same place in the two records. The text widths (30, 8, 20, 20, 20, 30) equal those in
// kDomnParams, so a change to one belongs in the other too.
#define DOMAIN_TAIL(R)                                                      \
    TextCol(IDS_DFD_LABEL_DATATYPE, 30, TQ_TEXT(R, domain.DTTP)),           \
        NumberCol(IDS_DFD_LABEL_LENGTH, TQ_LONG(R, domain.MLEN)),           \
        NumberCol(IDS_DFD_LABEL_PRECISION, TQ_SHORT(R, domain.PREC)),       \
        TextCol(IDS_DFD_LABEL_UNIT, 8, TQ_TEXT(R, domain.UNIT)),            \
        TextCol(IDS_DFD_LABEL_FORMAT, 20, TQ_TEXT(R, domain.FRMT)),         \
        TextCol(IDS_DFD_LABEL_MINIMUM, 20, TQ_TEXT(R, domain.LVAL)),        \
        TextCol(IDS_DFD_LABEL_MAXIMUM, 20, TQ_TEXT(R, domain.HVAL)),        \
        TextCol(IDS_DFD_LABEL_DEFAULT, 30, TQ_TEXT(R, domain.DVAL)),        \
        FlagCol(IDS_DFD_LABEL_UPPERCASE, TQ_SHORT(R, domain.UPPR)),         \
        FlagCol(IDS_DFD_LABEL_LOWERCASE, TQ_SHORT(R, domain.LOWR)),         \
        FlagCol(IDS_DFD_LABEL_NON_UPDATABLE, TQ_SHORT(R, domain.NMDF)),     \
        LongTextCol(IDS_DFD_LABEL_VALUES, TQ_HANDLE(R, domain.VALS)),       \
        LongTextCol(IDS_DFD_LABEL_CLIENT_VALID, TQ_HANDLE(R, domain.CRUL)), \
        LongTextCol(IDS_DFD_LABEL_SERVER_VALID, TQ_HANDLE(R, domain.SRUL))

// The order of the entries is the order of the cells in the row. The label is spelled out for each
// class, unlike kName or kCode, because it lives in the class's own record and not in the common
// header.
const CompareColumn kPrcsColumns[] = {
    kName, kCode, TextCol(IDS_COLUMN_LABEL, 80, TQ_TEXT(DfdPrcsRecord, LABL)), kDesc,
    kNote, kNumr, FlagCol(IDS_DFD_LABEL_LLVL, TQ_SHORT(DfdPrcsRecord, LLVL))};
const CompareColumn kEnttColumns[] = {
    kName, kCode, TextCol(IDS_COLUMN_LABEL, 80, TQ_TEXT(DfdEnttRecord, LABL)), kDesc, kNote};
const CompareColumn kStorColumns[] = {
    kName, kCode, TextCol(IDS_COLUMN_LABEL, 80, TQ_TEXT(DfdStorRecord, LABL)), kDesc, kNote, kNumr};
// An SPMG object carries nothing but its code, so that is the one cell that can be shown.
const CompareColumn kSpmgColumns[] = {kCode};
const CompareColumn kDomnColumns[] = {kName, kCode, DOMAIN_TAIL(DfdDomnRecord)};
// The domain is read through reference slot 1 and is looked up as a domain, its class being fixed.
// The domain attributes after it are the information object's own values and are not fetched from
// that domain.
const CompareColumn kInfoColumns[] = {kName,
                                      kCode,
                                      TextCol(IDS_COLUMN_LABEL, 80, TQ_TEXT(DfdInfoRecord, LABL)),
                                      kDesc,
                                      kNote,
                                      ParentCol(IDS_DFD_LABEL_DOMAIN, 1, kDfdDomainClass),
                                      DOMAIN_TAIL(DfdInfoRecord)};
#undef DOMAIN_TAIL
// Class 0 in the two end columns lets an end be an object of any class, since FindReferenced turns
// 0 into the description that reads any object. Each ENB flag stands right after the end with its
// number. The type goes through SetDfdFlowTypeCell and so shows as a word.
const CompareColumn kFlowColumns[] = {
    kName,
    kCode,
    TextCol(IDS_COLUMN_LABEL, 80, TQ_TEXT(DfdFlowRecord, LABL)),
    kDesc,
    kNote,
    ParentCol(IDS_DFD_LABEL_END_1, 1, 0),
    FlagCol(IDS_DFD_LABEL_ENB1, TQ_SHORT(DfdFlowRecord, ENB1)),
    ParentCol(IDS_DFD_LABEL_END_2, 2, 0),
    FlagCol(IDS_DFD_LABEL_ENB2, TQ_SHORT(DfdFlowRecord, ENB2)),
    WordCol(IDS_DFD_LABEL_FLOW_TYPE, TQ_SHORT(DfdFlowRecord, TYPE), SetDfdFlowTypeCell)};
// Slots 1, 2 and 3 are IMMP, LINK and TOPP, the order in which the callers pass p1, p2 and p3.
// IMMP and TOPP are looked up as flows, while LINK may be of any class.
const CompareColumn kOffpColumns[] = {kCode, ParentCol(IDS_DFD_LABEL_IMMP, 1, kDfdFlowClass),
                                      ParentCol(IDS_DFD_LABEL_LINK, 2, 0),
                                      ParentCol(IDS_DFD_LABEL_TOPP, 3, kDfdFlowClass),
                                      FlagCol(IDS_DFD_LABEL_REVR, TQ_SHORT(DfdOffpRecord, REVR))};
// A pair has neither name nor code, so its two references are all there is to compare.
const CompareColumn kDfdiColumns[] = {ParentCol(IDS_DFD_LABEL_DFDI_FLOW, 1, kDfdFlowClass),
                                      ParentCol(IDS_DFD_LABEL_DFDI_INFO, 2, kDfdInfoClass)};
const CompareColumn kDsdiColumns[] = {ParentCol(IDS_DFD_LABEL_DSDI_STORE, 1, kDfdStoreClass),
                                      ParentCol(IDS_DFD_LABEL_DSDI_INFO, 2, kDfdInfoClass)};

// A reference shows the code of the object it names; class 0 reads any object.
const char* ReferenceText(std::uint32_t, const char*, const char* code) {
    // The class id and the other text are ignored, so a renamed object with an unchanged code does
    // not show as a changed reference.
    return code;
}
// Class 0 has to be caught before the lookup: the any-object description is not in the list that
// FindDfdClassDescription searches, which would return null for it.
const ClassDescription* FindReferenced(std::uint32_t classId) {
    return classId == 0 ? &kDfdObjectDescription : FindDfdClassDescription(classId);
}

// Shared by all the generated functions, so a reference is worded the same way whether the row
// comes from the file or from the dictionary.
const CompareFamily kFamily{FindReferenced, ReferenceText};

}  // namespace

int SetDfdFlowTypeCell(TableRecord* row, int column, int type) {
    static const UINT kWords[] = {IDS_DFD_FLOW_TYPE_0, IDS_DFD_FLOW_TYPE_1, IDS_DFD_FLOW_TYPE_2};
    // Both bounds are tested because type is signed: 2 picks the third word, while 3 and -1 both
    // fall to the OTHER word instead of indexing outside the array.
    const UINT id = type >= 0 && type <= 2 ? kWords[type] : IDS_DFD_FLOW_TYPE_OTHER;
    LPSTR word = LoadStringCopy(id);
    if (word != nullptr) {
        SetRecordCellFromText(row, column, word);
        // The loaded word is a block owned here, so it is released once the cell has been set.
        FreeBlock(word);
    }
    return 1;
}

// The model's columns are every model header's: the header against the model row and
// its project.
RecordTable* DescribeDfdModlColumns() {
    return DescribeModelHeaderCompareColumns();
}
BOOL FillDfdModlRowFromDictionary(HWND hwnd, TableRecord* row, LONG modelId, LONG objectId) {
    return ModelHeaderCompareRowFromDictionary(hwnd, row, modelId, objectId);
}
BOOL FillDfdModlRowFromObject(HWND hwnd, TableRecord* row, ObjectHeader* object, LONG p1, LONG p2, LONG p3) {
    return ModelHeaderCompareRowFromObject(hwnd, row, object, p1, p2, p3);
}

// Word is pasted into the names, so Prcs yields DescribeDfdPrcsColumns,
// FillDfdPrcsRowFromDictionary and FillDfdPrcsRowFromObject. The dictionary filler needs the class
// description to read the object, whereas the object filler gets a record already in memory and
// leaves the window unused.
#define TQ_DFD_COMPARISON(Word, description, columns)                                                 \
    RecordTable* DescribeDfd##Word##Columns() {                                                       \
        return DescribeCompareColumns(columns);                                                       \
    }                                                                                                 \
    BOOL FillDfd##Word##RowFromDictionary(HWND hwnd, TableRecord* row, LONG modelId, LONG objectId) { \
        return CompareRowFromDictionary(kFamily, description, columns, hwnd, row, modelId, objectId); \
    }                                                                                                 \
    BOOL FillDfd##Word##RowFromObject(HWND, TableRecord* row, ObjectHeader* object, LONG p1, LONG p2, \
                                      LONG p3) {                                                      \
        return CompareRowFromObject(kFamily, columns, row, object, p1, p2, p3);                       \
    }

// Description and columns on a line must belong to the same class, because the columns address
// fields of the record that the description reads into. Modl is absent from this list as its three
// functions are written out above.
TQ_DFD_COMPARISON(Prcs, kDfdPrcsDescription, kPrcsColumns)
TQ_DFD_COMPARISON(Entt, kDfdEnttDescription, kEnttColumns)
TQ_DFD_COMPARISON(Stor, kDfdStorDescription, kStorColumns)
TQ_DFD_COMPARISON(Spmg, kDfdSpmgDescription, kSpmgColumns)
TQ_DFD_COMPARISON(Domn, kDfdDomnDescription, kDomnColumns)
TQ_DFD_COMPARISON(Info, kDfdInfoDescription, kInfoColumns)
TQ_DFD_COMPARISON(Flow, kDfdFlowDescription, kFlowColumns)
TQ_DFD_COMPARISON(Offp, kDfdOffpDescription, kOffpColumns)
TQ_DFD_COMPARISON(Dfdi, kDfdDfdiDescription, kDfdiColumns)
TQ_DFD_COMPARISON(Dsdi, kDfdDsdiDescription, kDsdiColumns)

#undef TQ_DFD_COMPARISON
