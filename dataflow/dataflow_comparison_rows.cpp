#include "dataflow/dataflow_comparison_rows.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "cdm/cdm_comparison_rows.h"
#include "dataflow/dataflow_descriptions.h"
#include "dataflow/dataflow_records.h"
#include "foundation/memory_block.h"
#include "foundation/string_resources.h"
#include "repository/class_engine/class_cursor.h"
#include "repository/class_engine/class_rows.h"
#include "repository/class_table_cells.h"
#include "repository/id_maps.h"
#include "resources/dataflow_ids.h"
#include "resources/repository_ids.h"

using namespace tq;

namespace {

// What a comparison cell shows.
enum class Show : std::uint8_t { Text, Number, Flag, LongText, Reference, FlowType };

// Class 0 of a reference: an object of any class.
struct CompareColumn {
    UINT label;
    Show show;
    int width;
    RecordField field = {};
    int reference = 0;  // Reference: 1-3
    std::uint32_t referenceClass = 0;
};

constexpr CompareColumn TextCol(UINT label, int width, RecordField f) {
    return {label, Show::Text, width, f};
}
constexpr CompareColumn NumberCol(UINT label, RecordField f) {
    return {label, Show::Number, 0, f};
}
constexpr CompareColumn FlagCol(UINT label, RecordField f) {
    return {label, Show::Flag, 0, f};
}
constexpr CompareColumn LongTextCol(UINT label, RecordField f) {
    return {label, Show::LongText, 0, f};
}
constexpr CompareColumn RefCol(UINT label, int reference, std::uint32_t referenceClass) {
    return {label, Show::Reference, 30, {}, reference, referenceClass};
}

constexpr CompareColumn kName = TextCol(IDS_COLUMN_NAME, 30, kHeaderName);
constexpr CompareColumn kCode = TextCol(IDS_COLUMN_CODE, 30, kHeaderCode);
constexpr CompareColumn kDesc = LongTextCol(IDS_COLUMN_DESCRIPTION, kHeaderDescription);
constexpr CompareColumn kNote = LongTextCol(IDS_COLUMN_ANNOTATION, kHeaderAnnotation);
constexpr CompareColumn kNumr = NumberCol(IDS_COLUMN_NUMBER, kHeaderNumr);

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

const CompareColumn kPrcsColumns[] = {
    kName, kCode, TextCol(IDS_COLUMN_LABEL, 80, TQ_TEXT(DfdPrcsRecord, LABL)), kDesc,
    kNote, kNumr, FlagCol(IDS_DFD_LABEL_LLVL, TQ_SHORT(DfdPrcsRecord, LLVL))};
const CompareColumn kEnttColumns[] = {
    kName, kCode, TextCol(IDS_COLUMN_LABEL, 80, TQ_TEXT(DfdEnttRecord, LABL)), kDesc, kNote};
const CompareColumn kStorColumns[] = {
    kName, kCode, TextCol(IDS_COLUMN_LABEL, 80, TQ_TEXT(DfdStorRecord, LABL)), kDesc, kNote, kNumr};
const CompareColumn kSpmgColumns[] = {kCode};
const CompareColumn kDomnColumns[] = {kName, kCode, DOMAIN_TAIL(DfdDomnRecord)};
const CompareColumn kInfoColumns[] = {kName,
                                      kCode,
                                      TextCol(IDS_COLUMN_LABEL, 80, TQ_TEXT(DfdInfoRecord, LABL)),
                                      kDesc,
                                      kNote,
                                      RefCol(IDS_DFD_LABEL_DOMAIN, 1, kDfdDomainClass),
                                      DOMAIN_TAIL(DfdInfoRecord)};
#undef DOMAIN_TAIL
const CompareColumn kFlowColumns[] = {
    kName,
    kCode,
    TextCol(IDS_COLUMN_LABEL, 80, TQ_TEXT(DfdFlowRecord, LABL)),
    kDesc,
    kNote,
    RefCol(IDS_DFD_LABEL_END_1, 1, 0),
    FlagCol(IDS_DFD_LABEL_ENB1, TQ_SHORT(DfdFlowRecord, ENB1)),
    RefCol(IDS_DFD_LABEL_END_2, 2, 0),
    FlagCol(IDS_DFD_LABEL_ENB2, TQ_SHORT(DfdFlowRecord, ENB2)),
    {IDS_DFD_LABEL_FLOW_TYPE, Show::FlowType, 30, TQ_SHORT(DfdFlowRecord, TYPE)}};
const CompareColumn kOffpColumns[] = {
    kCode, RefCol(IDS_DFD_LABEL_IMMP, 1, kDfdFlowClass), RefCol(IDS_DFD_LABEL_LINK, 2, 0),
    RefCol(IDS_DFD_LABEL_TOPP, 3, kDfdFlowClass), FlagCol(IDS_DFD_LABEL_REVR, TQ_SHORT(DfdOffpRecord, REVR))};
const CompareColumn kDfdiColumns[] = {RefCol(IDS_DFD_LABEL_DFDI_FLOW, 1, kDfdFlowClass),
                                      RefCol(IDS_DFD_LABEL_DFDI_INFO, 2, kDfdInfoClass)};
const CompareColumn kDsdiColumns[] = {RefCol(IDS_DFD_LABEL_DSDI_STORE, 1, kDfdStoreClass),
                                      RefCol(IDS_DFD_LABEL_DSDI_INFO, 2, kDfdInfoClass)};

int CellType(Show show) {
    switch (show) {
        case Show::Number:
            return CELL_LONG;
        case Show::Flag:
            return CELL_BOOL;
        case Show::LongText:
            return CELL_LONGTEXT;
        default:
            return CELL_TEXT;
    }
}

RecordTable* Describe(std::span<const CompareColumn> columns) {
    std::vector<ColumnDef> defs(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const CompareColumn& c = columns[i];
        if (!AddClassTableColumn(defs.data(), static_cast<int>(i), c.label, CellType(c.show), c.width)) {
            return nullptr;
        }
    }
    return CreateRecordTable(defs.data(), static_cast<int>(defs.size()));
}

LONG NumberOf(const ObjectHeader* o, const RecordField& f) {
    if (f.kind == FieldKind::Short) {
        std::int16_t v = 0;
        std::memcpy(&v, FieldAddress(o, f), sizeof v);
        return v;
    }
    std::int32_t v = 0;
    std::memcpy(&v, FieldAddress(o, f), sizeof v);
    return v;
}

// codes[i]: the code of the object that reference i + 1 names (empty when unknown).
void Fill(std::span<const CompareColumn> columns, TableRecord* row, const ObjectHeader* o,
          const std::string (&codes)[kMaxParents]) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const CompareColumn& c = columns[i];
        const int column = static_cast<int>(i);
        switch (c.show) {
            case Show::Text:
                SetRecordCellFromText(row, column, reinterpret_cast<const char*>(FieldAddress(o, c.field)));
                break;
            case Show::Number:
                SetRecordCellLong(row, column, NumberOf(o, c.field));
                break;
            case Show::Flag:
                SetRecordCellBool(row, column, NumberOf(o, c.field) != 0);
                break;
            case Show::LongText: {
                HGLOBAL text = nullptr;
                std::memcpy(&text, FieldAddress(o, c.field), sizeof text);
                tq::SetRecordCellHandle(row, column, text);
                break;
            }
            case Show::Reference:
                SetRecordCellFromText(row, column, codes[c.reference - 1].c_str());
                break;
            case Show::FlowType:
                SetDfdFlowTypeCell(row, column, static_cast<int>(NumberOf(o, c.field)));
                break;
        }
    }
}

void FreeTexts(const ClassDescription& d, ObjectHeader* o) {
    FreeClassRecordTexts(d, o);
    for (HGLOBAL* text : {&o->description, &o->annotation}) {
        if (*text != nullptr) {
            FreeGlobalHandle(*text);
            *text = nullptr;
        }
    }
}

struct Record {
    explicit Record(std::size_t size)
        : words((size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)) {}
    ObjectHeader* get() { return reinterpret_cast<ObjectHeader*>(words.data()); }
    std::vector<std::max_align_t> words;
};

bool ReadOne(const ClassDescription& d, HWND hwnd, LONG modelId, LONG objectId, ObjectHeader* o, LONG* refs) {
    const DbCursor cursor = OpenClassCursor(d, hwnd, modelId, objectId);
    if (cursor == 0) {
        return false;
    }
    const bool found = FetchClassRow(d, hwnd, cursor, o, &refs[0], &refs[1], &refs[2]) != 0;
    CloseClassCursor(hwnd, cursor);
    return found;
}

// The code of a referenced object read with its class's cursor (any class: the object
// cursor); its texts are freed at once.
std::string DictionaryCode(HWND hwnd, LONG modelId, LONG id, std::uint32_t classId) {
    const ClassDescription* d = classId == 0 ? &kDfdObjectDescription : FindDfdClassDescription(classId);
    if (d == nullptr || id == 0) {
        return {};
    }
    Record other(d->recordSize);
    LONG unused[kMaxParents] = {};
    std::string code;
    if (ReadOne(*d, hwnd, modelId, id, other.get(), unused)) {
        code = other.get()->code;
    }
    FreeTexts(*d, other.get());
    return code;
}

// The row takes the long texts it shows; the others the record read are released.
void ReleaseUnshown(const ClassDescription& d, std::span<const CompareColumn> columns, ObjectHeader* o) {
    auto shown = [&](const RecordField& f) {
        for (const CompareColumn& c : columns) {
            if (c.show == Show::LongText && c.field.offset == f.offset) {
                return true;
            }
        }
        return false;
    };
    std::vector<RecordField> handles(d.longTexts.begin(), d.longTexts.end());
    handles.push_back(kHeaderDescription);
    handles.push_back(kHeaderAnnotation);
    for (const RecordField& f : handles) {
        HGLOBAL text = nullptr;
        std::memcpy(&text, FieldAddress(o, f), sizeof text);
        if (text != nullptr && !shown(f)) {
            FreeGlobalHandle(text);
        }
    }
}

BOOL FromDictionary(const ClassDescription& d, std::span<const CompareColumn> columns, HWND hwnd,
                    TableRecord* row, LONG modelId, LONG objectId) {
    if (row == nullptr || modelId == 0 || objectId == 0) {
        return FALSE;
    }
    Record record(d.recordSize);
    LONG refs[kMaxParents] = {};
    if (!ReadOne(d, hwnd, modelId, objectId, record.get(), refs)) {
        FreeTexts(d, record.get());
        return FALSE;
    }
    std::string codes[kMaxParents];
    for (const CompareColumn& c : columns) {
        if (c.show == Show::Reference) {
            codes[c.reference - 1] = DictionaryCode(hwnd, modelId, refs[c.reference - 1], c.referenceClass);
        }
    }
    Fill(columns, row, record.get(), codes);
    ReleaseUnshown(d, columns, record.get());
    return TRUE;
}

BOOL FromObject(std::span<const CompareColumn> columns, TableRecord* row, ObjectHeader* object, LONG p1,
                LONG p2, LONG p3) {
    if (row == nullptr || object == nullptr) {
        return FALSE;
    }
    const LONG ids[kMaxParents] = {p1, p2, p3};
    std::string codes[kMaxParents];
    for (const CompareColumn& c : columns) {
        if (c.show != Show::Reference || ids[c.reference - 1] == 0) {
            continue;
        }
        if (const IdMapEntry* e =
                FindIdMappingByDictId(ids[c.reference - 1], static_cast<std::int32_t>(c.referenceClass))) {
            codes[c.reference - 1] = e->code;
        }
    }
    Fill(columns, row, object, codes);
    return TRUE;
}

}  // namespace

int SetDfdFlowTypeCell(TableRecord* row, int column, int type) {
    static const UINT kWords[] = {IDS_DFD_FLOW_TYPE_0, IDS_DFD_FLOW_TYPE_1, IDS_DFD_FLOW_TYPE_2};
    const UINT id = type >= 0 && type <= 2 ? kWords[type] : IDS_DFD_FLOW_TYPE_OTHER;
    LPSTR word = LoadStringCopy(id);
    if (word != nullptr) {
        SetRecordCellFromText(row, column, word);
        FreeBlock(word);
    }
    return 1;
}

// The model's columns are the conceptual model's: the header against the model row and
// its project.
RecordTable* DescribeDfdModlColumns() {
    return DescribeCdmModelCompareColumns();
}
BOOL FillDfdModlRowFromDictionary(HWND hwnd, TableRecord* row, LONG modelId, LONG objectId) {
    return LoadCdmModelCompareRowFromDictionary(hwnd, row, modelId, objectId);
}
BOOL FillDfdModlRowFromObject(HWND hwnd, TableRecord* row, ObjectHeader* object, LONG p1, LONG p2, LONG p3) {
    return LoadCdmModelCompareRowFromObject(hwnd, row, object, p1, p2, p3);
}

#define TQ_DFD_COMPARISON(Word, description, columns)                                                 \
    RecordTable* DescribeDfd##Word##Columns() {                                                       \
        return Describe(columns);                                                                     \
    }                                                                                                 \
    BOOL FillDfd##Word##RowFromDictionary(HWND hwnd, TableRecord* row, LONG modelId, LONG objectId) { \
        return FromDictionary(description, columns, hwnd, row, modelId, objectId);                    \
    }                                                                                                 \
    BOOL FillDfd##Word##RowFromObject(HWND, TableRecord* row, ObjectHeader* object, LONG p1, LONG p2, \
                                      LONG p3) {                                                      \
        return FromObject(columns, row, object, p1, p2, p3);                                          \
    }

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
