#include "dataflow/dataflow_extraction.h"

#include <strings.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "dataflow/dataflow_descriptions.h"
#include "dataflow/dataflow_rows.h"
#include "dataflow/dataflow_section_layouts.h"
#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "foundation/memory_block.h"
#include "foundation/string_resources.h"
#include "foundation/tabular_file.h"
#include "repository/class_engine/class_cursor.h"
#include "repository/class_engine/class_rows.h"
#include "repository/class_engine/class_sections.h"
#include "repository/model_file_extraction.h"
#include "repository/model_file_sections.h"
#include "repository/section_cells.h"
#include "repository/section_layouts.h"
#include "resources/dataflow_ids.h"
#include "resources/repository_ids.h"

using namespace tq;

namespace {

void FreeObjectTexts(const ClassDescription& d, ObjectHeader* object) {
    FreeClassRecordTexts(d, object);
    for (HGLOBAL* text : {&object->description, &object->annotation}) {
        if (*text != nullptr) {
            FreeGlobalHandle(*text);
            *text = nullptr;
        }
    }
}

LONG FieldNumber(const ObjectHeader* object, const RecordField& f) {
    if (f.kind == FieldKind::Short) {
        std::int16_t v = 0;
        std::memcpy(&v, FieldAddress(object, f), sizeof v);
        return v;
    }
    std::int32_t v = 0;
    std::memcpy(&v, FieldAddress(object, f), sizeof v);
    return v;
}

// The row of one object: @ 0, OID and the key its dictionary id, MODL the model, NUMR the
// running number, references as the cursor gave them, the rest from the record. The row's
// text cells are the record's handles.
void FillRow(const ClassDescription& d, TableRecord* row, const ObjectHeader* object, const LONG* refs,
             LONG modelId, LONG numr) {
    ResetRecordCells(row);
    for (std::size_t i = 0; i < d.sectionColumns.size(); ++i) {
        const SectionColumn& c = d.sectionColumns[i];
        const int column = static_cast<int>(i);
        LONG value = 0;
        if (c.parent != 0) {
            value = refs[c.parent - 1];
        } else if (std::strcmp(c.name, "NUMR") == 0) {
            value = numr;
        } else if (std::strcmp(c.name, "MODL") == 0) {
            value = modelId;
        } else if (std::strcmp(c.name, "OID") == 0 || c.field.offset == kHeaderId.offset) {
            value = object->id;
        } else if (std::strcmp(c.name, "@") == 0) {
            value = 0;
        } else if (c.field.kind == FieldKind::Text) {
            SetRecordCellFromText(row, column, reinterpret_cast<const char*>(FieldAddress(object, c.field)));
            continue;
        } else if (c.field.kind == FieldKind::Handle) {
            HGLOBAL text = nullptr;
            std::memcpy(&text, FieldAddress(object, c.field), sizeof text);
            SetRecordCellHandle(row, column, text);
            continue;
        } else {
            value = FieldNumber(object, c.field);
        }
        if (c.cellType == CELL_LONG) {
            SetRecordCellLong(row, column, value);
        } else {
            SetRecordCellInt(row, column, value);
        }
    }
}

void ClearHandleCells(const ClassDescription& d, TableRecord* row) {
    for (std::size_t i = 0; i < d.sectionColumns.size(); ++i) {
        if (d.sectionColumns[i].field.kind == FieldKind::Handle) {
            SetRecordCellHandle(row, static_cast<int>(i), nullptr);
        }
    }
}

int BeginSection(FileStream* stream, const char* tag, const RecordTable* layout) {
    return WriteBeginTable(stream, tag) && WriteTableColumns(stream, layout) && WriteBeginData(stream, tag);
}

int WriteSection(const ClassDescription& d, HWND hwnd, RunContext* run, FileStream* stream,
                 DfdModelRecord* header) {
    if (run == nullptr || stream == nullptr || header == nullptr) {
        return 0;
    }
    RecordTablePtr layout(BuildClassSectionLayout(d));
    if (!layout || !BeginSection(stream, d.sectionTag, layout.get())) {
        return 0;
    }
    TableRecordPtr row(NewTableRecord(layout.get()));
    if (!row) {
        return 0;
    }
    const DbCursor cursor = OpenClassCursor(d, hwnd, header->id, 0);
    if (cursor == 0) {
        return 0;
    }
    std::vector<std::max_align_t> buffer((d.recordSize + sizeof(std::max_align_t) - 1) /
                                         sizeof(std::max_align_t));
    auto* object = reinterpret_cast<ObjectHeader*>(buffer.data());
    LONG numr = 0;
    for (;;) {
        std::memset(buffer.data(), 0, d.recordSize);
        LONG refs[kMaxParents] = {};
        if (!FetchClassRow(d, hwnd, cursor, object, &refs[0], &refs[1], &refs[2])) {
            // A list cut short by a database error would be read back as a smaller model.
            const bool failed = GetLastDbStatus() == -1;
            CloseClassCursor(hwnd, cursor);
            return failed ? 0 : WriteEndTable(stream, d.sectionTag);
        }
        FillRow(d, row.get(), object, refs, header->id, ++numr);
        const int written = WriteTableRow(stream, row.get());
        ClearHandleCells(d, row.get());
        FreeObjectTexts(d, object);
        if (!written) {
            CloseClassCursor(hwnd, cursor);
            return 0;
        }
    }
}

const ModelFileWriteStep kSteps[] = {
    {IDS_DFD_SECTION_PROCESSES, WriteDfdPrcsSection},  {IDS_DFD_SECTION_ENTITIES, WriteDfdEnttSection},
    {IDS_DFD_SECTION_STORES, WriteDfdStorSection},     {IDS_DFD_SECTION_SPMGS, WriteDfdSpmgSection},
    {IDS_DFD_SECTION_DOMAINS, WriteDfdDomnSection},    {IDS_DFD_SECTION_INFOS, WriteDfdInfoSection},
    {IDS_DFD_SECTION_FLOWS, WriteDfdFlowSection},      {IDS_DFD_SECTION_OFFPS, WriteDfdOffpSection},
    {IDS_DFD_SECTION_FLOW_INFOS, WriteDfdDfdiSection}, {IDS_DFD_SECTION_STORE_INFOS, WriteDfdDsdiSection},
};

const ModelFileWriting kWriting = {
    .writeFileHeader = WriteDfdFileHeader,
    .writeModel = WriteDfdModlSection,
    .steps = kSteps,
};

bool IsDataFlowType(const char* type) {
    return strcasecmp(type, "OFM") == 0;
}

const ModelFileExtraction kExtraction = {
    .isOwnType = IsDataFlowType,
    .writeSections = WriteDataFlowModelFile,
    .afterObjects = nullptr,
    .freeTexts = FreeModelFileTexts,
};

}  // namespace

int WriteDfdFileHeader(HWND /*hwnd*/, FileStream* stream, const char* userName) {
    if (stream == nullptr) {
        return 0;
    }
    LPSTR title = LoadStringCopy(IDS_DFD_FILE_TITLE);
    if (title == nullptr) {
        return 0;
    }
    const int done = WriteHeaderTable(stream, title, "1.0.0", userName ? userName : "");
    FreeBlock(title);
    return done;
}

int WriteDfdModlSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header) {
    const TimeValue now = GetCurrentTimeValue();
    if (run == nullptr || stream == nullptr || header == nullptr ||
        !ReadDfdModelWithProject(hwnd, run->modelId, header)) {
        return 0;
    }
    RecordTablePtr layout(BuildDfdModlLayout());
    TableRecordPtr row(layout ? NewTableRecord(layout.get()) : nullptr);
    if (!row || !BeginSection(stream, "DFDMODL", layout.get())) {
        return 0;
    }
    TableRecord* r = row.get();
    ResetRecordCells(r);
    SetRecordCellInt(r, kModlStatus, 0);
    SetRecordCellLong(r, kModlOid, header->id);
    SetRecordCellLong(r, kModlModl, header->id);
    SetRecordCellFromText(r, kModlName, header->name);
    SetRecordCellFromText(r, kModlCode, header->code);
    SetRecordCellFromText(r, kModlLabel, header->label);
    SetRecordCellHandle(r, kModlDescription, header->description);
    SetRecordCellHandle(r, kModlNote, header->annotation);
    SetRecordCellLong(r, kModlProjectId, header->projectId);
    SetRecordCellFromText(r, kModlProjectName, header->projectName);
    SetRecordCellFromText(r, kModlProjectCode, header->projectCode);
    SetRecordCellFromText(r, kModlUser, header->author);
    SetRecordCellFromText(r, kModlVersion, header->version);
    SetRecordCellLong(r, kModlCreated, static_cast<LONG>(header->creationDate));
    SetRecordCellLong(r, kModlModified, static_cast<LONG>(header->modificationDate));
    SetRecordCellLong(r, kModlExtracted, static_cast<LONG>(now));
    SetRecordCellInt(r, kModlAccess, 0);
    const int done = WriteTableRow(stream, r) && WriteEndTable(stream, "DFDMODL");
    SetRecordCellHandle(r, kModlDescription, nullptr);
    SetRecordCellHandle(r, kModlNote, nullptr);
    return done;
}

int WriteDataFlowModelFile(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header,
                           int* hasSubmodels) {
    return WriteModelFileSections(hwnd, run, stream, header, kWriting, hasSubmodels);
}

int ExtractDataFlowModelFile(HWND hwnd, RunContext* run, int noQuestion) {
    DfdModelRecord header{};
    return ExtractModelFile(hwnd, run, noQuestion, kExtraction, &header);
}

int WriteDfdPrcsSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header) {
    return WriteSection(kDfdPrcsDescription, hwnd, run, stream, header);
}
int WriteDfdEnttSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header) {
    return WriteSection(kDfdEnttDescription, hwnd, run, stream, header);
}
int WriteDfdStorSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header) {
    return WriteSection(kDfdStorDescription, hwnd, run, stream, header);
}
int WriteDfdSpmgSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header) {
    return WriteSection(kDfdSpmgDescription, hwnd, run, stream, header);
}
int WriteDfdDomnSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header) {
    return WriteSection(kDfdDomnDescription, hwnd, run, stream, header);
}
int WriteDfdInfoSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header) {
    return WriteSection(kDfdInfoDescription, hwnd, run, stream, header);
}
int WriteDfdFlowSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header) {
    return WriteSection(kDfdFlowDescription, hwnd, run, stream, header);
}
int WriteDfdOffpSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header) {
    return WriteSection(kDfdOffpDescription, hwnd, run, stream, header);
}
int WriteDfdDfdiSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header) {
    return WriteSection(kDfdDfdiDescription, hwnd, run, stream, header);
}
int WriteDfdDsdiSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header) {
    return WriteSection(kDfdDsdiDescription, hwnd, run, stream, header);
}
