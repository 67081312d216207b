#include "dataflow/dataflow_section_readers.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dataflow/dataflow_consolidate.h"
#include "dataflow/dataflow_descriptions.h"
#include "foundation/memory_block.h"
#include "foundation/message_boxes.h"
#include "foundation/messages_window.h"
#include "foundation/tabular_file.h"
#include "foundation/template_variables.h"
#include "repository/class_engine/class_rows.h"
#include "repository/class_engine/class_sections.h"
#include "repository/id_maps.h"
#include "repository/model_file_sections.h"
#include "repository/section_cells.h"
#include "resources/dataflow_ids.h"
#include "resources/repository_ids.h"

using namespace tq;

namespace {

using ConsolidateFn = int (*)(HWND, RunContext*, DfdModelRecord*, ObjectHeader*, const LONG*);

// What differs between the sections: the classes of the references (0 any), which of them
// may be unknown, what the id-map entry keeps of the object, and the result when the
// column lines cannot be read.
struct SectionReader {
    const ClassDescription& description;
    std::uint32_t referenceClasses[kMaxParents];
    unsigned optionalReferences;  // bit n-1: reference n may be unknown (then 0)
    bool entryName;
    bool entryCode;
    int withoutColumns;
    ConsolidateFn consolidate;
};

struct RowDeleter {
    void operator()(TableRecord* r) const {
        FreeTableRowBlocks(r);
        FreeTableRecord(r);
    }
};

void Warn(HWND hwnd, UINT line, const char* table, LONG fileNumber) {
    SetVariable("@TABLENAME", VAR_TEXT, table);
    SetVariable("@FILEOID", VAR_TEXT, std::to_string(fileNumber).c_str());
    AppendMessageIdToMessagesWindow(hwnd, line);
}

// The texts the record took over from the row.
void FreeRecordTexts(const ClassDescription& d, ObjectHeader* object) {
    FreeClassRecordTexts(d, object);
    for (HGLOBAL* text : {&object->description, &object->annotation}) {
        if (*text != nullptr) {
            FreeGlobalHandle(*text);
            *text = nullptr;
        }
    }
}

// Reference file numbers as dictionary ids; false when a required one is not known.
bool ResolveReferences(const SectionReader& s, const LONG* fileRefs, LONG* dictRefs) {
    for (int i = 0; i < s.description.parentCount; ++i) {
        dictRefs[i] = 0;
        const IdMapEntry* e =
            fileRefs[i] != 0
                ? FindIdMappingByFileNumber(fileRefs[i], static_cast<std::int32_t>(s.referenceClasses[i]))
                : nullptr;
        if (e != nullptr && e->status != OBJECT_STATUS_SKIPPED) {
            dictRefs[i] = static_cast<LONG>(e->dictId);
        } else if (!(s.optionalReferences & (1u << i))) {
            return false;
        }
    }
    return true;
}

bool MapObject(const SectionReader& s, const ObjectHeader* o, LONG fileDictId, const LONG* fileRefs) {
    return AddIdMapping(static_cast<std::int32_t>(o->status),
                        static_cast<std::int32_t>(s.description.classId), s.entryName ? o->name : "",
                        s.entryCode ? o->code : "", o->fileNumber, fileDictId, o->id, fileRefs[0],
                        fileRefs[1], fileRefs[2]);
}

int ReadSection(const SectionReader& s, HWND hwnd, RunContext* run, FileStream* stream,
                DfdModelRecord* model) {
    if (run == nullptr || stream == nullptr || model == nullptr) {
        return 0;
    }
    const ClassDescription& d = s.description;
    RecordTablePtr layout(BuildClassSectionLayout(d));
    if (!layout) {
        return 0;
    }
    if (!ReadTableColumns(stream, d.sectionTag, layout.get())) {
        Warn(hwnd, IDS_DFD_SECTION_NOT_READ, d.sectionTag, 0);
        return s.withoutColumns;
    }
    std::unique_ptr<TableRecord, RowDeleter> row(NewTableRecord(layout.get()));
    if (!row) {
        return 0;
    }
    std::vector<std::max_align_t> buffer((d.recordSize + sizeof(std::max_align_t) - 1) /
                                         sizeof(std::max_align_t));
    auto* object = reinterpret_cast<ObjectHeader*>(buffer.data());
    for (;;) {
        const RowRead read = ReadTableRowChecked(stream, d.sectionTag, row.get());
        if (read == RowRead::kEndOfTable) {
            return 1;
        }
        if (read != RowRead::kRow) {
            // A file cut short inside its objects: nothing of it is kept.
            ShowDamagedModelFileBox(hwnd, stream);
            return 0;
        }
        std::memset(buffer.data(), 0, d.recordSize);
        object->classId = static_cast<LONG>(d.classId);
        LONG fileRefs[kMaxParents] = {};
        const bool fits = ClassSectionRowFits(d, row.get());
        LoadClassSectionRow(d, row.get(), object, fileRefs);
        FreeTableRowBlocks(row.get());
        const LONG fileDictId = object->id;
        LONG dictRefs[kMaxParents] = {};
        if (!fits || !ResolveReferences(s, fileRefs, dictRefs)) {
            Warn(hwnd, fits ? IDS_DFD_ROW_WITHOUT_REFERENCE : IDS_DFD_NUMBER_OUT_OF_RANGE, d.sectionTag,
                 object->fileNumber);
            FreeRecordTexts(d, object);
            continue;
        }
        const int done = s.consolidate(hwnd, run, model, object, dictRefs);
        FreeRecordTexts(d, object);
        if (!done || !MapObject(s, object, fileDictId, fileRefs)) {
            return 0;
        }
    }
}

template <typename Record>
Record* As(ObjectHeader* o) {
    return reinterpret_cast<Record*>(o);
}

const SectionReader kPrcs{kDfdPrcsDescription,
                          {},
                          0,
                          true,
                          true,
                          0,
                          [](HWND h, RunContext* r, DfdModelRecord* m, ObjectHeader* o, const LONG*) {
                              return ConsolidateDfdPrcs(h, r, m, As<DfdPrcsRecord>(o));
                          }};
// A file may carry no readable entities; the run goes on without them.
const SectionReader kEntt{kDfdEnttDescription,
                          {},
                          0,
                          true,
                          true,
                          1,
                          [](HWND h, RunContext* r, DfdModelRecord* m, ObjectHeader* o, const LONG*) {
                              return ConsolidateDfdEntt(h, r, m, As<DfdEnttRecord>(o));
                          }};
const SectionReader kStor{kDfdStorDescription,
                          {},
                          0,
                          true,
                          true,
                          0,
                          [](HWND h, RunContext* r, DfdModelRecord* m, ObjectHeader* o, const LONG*) {
                              return ConsolidateDfdStor(h, r, m, As<DfdStorRecord>(o));
                          }};
const SectionReader kSpmg{kDfdSpmgDescription,
                          {},
                          0,
                          false,
                          true,
                          0,
                          [](HWND h, RunContext* r, DfdModelRecord* m, ObjectHeader* o, const LONG*) {
                              return ConsolidateDfdSpmg(h, r, m, o);
                          }};
const SectionReader kDomn{kDfdDomnDescription,
                          {},
                          0,
                          true,
                          true,
                          0,
                          [](HWND h, RunContext* r, DfdModelRecord* m, ObjectHeader* o, const LONG*) {
                              return ConsolidateDfdDomn(h, r, m, As<DfdDomnRecord>(o));
                          }};
const SectionReader kInfo{kDfdInfoDescription,
                          {kDfdDomainClass},
                          1u,
                          true,
                          true,
                          0,
                          [](HWND h, RunContext* r, DfdModelRecord* m, ObjectHeader* o, const LONG* p) {
                              return ConsolidateDfdInfo(h, r, m, As<DfdInfoRecord>(o), p[0]);
                          }};
const SectionReader kFlow{kDfdFlowDescription,
                          {0, 0},
                          0,
                          true,
                          true,
                          0,
                          [](HWND h, RunContext* r, DfdModelRecord* m, ObjectHeader* o, const LONG* p) {
                              return ConsolidateDfdFlow(h, r, m, As<DfdFlowRecord>(o), p[0], p[1]);
                          }};
const SectionReader kOffp{kDfdOffpDescription,
                          {kDfdFlowClass, 0, kDfdFlowClass},
                          0,
                          false,
                          true,
                          0,
                          [](HWND h, RunContext* r, DfdModelRecord* m, ObjectHeader* o, const LONG* p) {
                              return ConsolidateDfdOffp(h, r, m, As<DfdOffpRecord>(o), p[0], p[1], p[2]);
                          }};
const SectionReader kDfdi{kDfdDfdiDescription,
                          {kDfdFlowClass, kDfdInfoClass},
                          0,
                          false,
                          false,
                          0,
                          [](HWND h, RunContext* r, DfdModelRecord* m, ObjectHeader* o, const LONG* p) {
                              return ConsolidateDfdDfdi(h, r, m, o, p[0], p[1]);
                          }};
const SectionReader kDsdi{kDfdDsdiDescription,
                          {kDfdStoreClass, kDfdInfoClass},
                          0,
                          false,
                          false,
                          0,
                          [](HWND h, RunContext* r, DfdModelRecord* m, ObjectHeader* o, const LONG* p) {
                              return ConsolidateDfdDsdi(h, r, m, o, p[0], p[1]);
                          }};

}  // namespace

int ReadDfdPrcsSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* model) {
    return ReadSection(kPrcs, hwnd, run, stream, model);
}
int ReadDfdEnttSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* model) {
    return ReadSection(kEntt, hwnd, run, stream, model);
}
int ReadDfdStorSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* model) {
    return ReadSection(kStor, hwnd, run, stream, model);
}
int ReadDfdSpmgSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* model) {
    return ReadSection(kSpmg, hwnd, run, stream, model);
}
int ReadDfdDomnSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* model) {
    return ReadSection(kDomn, hwnd, run, stream, model);
}
int ReadDfdInfoSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* model) {
    return ReadSection(kInfo, hwnd, run, stream, model);
}
int ReadDfdFlowSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* model) {
    return ReadSection(kFlow, hwnd, run, stream, model);
}
int ReadDfdOffpSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* model) {
    return ReadSection(kOffp, hwnd, run, stream, model);
}
int ReadDfdDfdiSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* model) {
    return ReadSection(kDfdi, hwnd, run, stream, model);
}
int ReadDfdDsdiSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* model) {
    return ReadSection(kDsdi, hwnd, run, stream, model);
}
