/*
 * Writes a data-flow model to its file by giving the shared extraction code tables of callbacks.
 * ExtractDataFlowModelFile passes kExtraction, which leads back to WriteDataFlowModelFile; that
 * passes kWriting, whose steps reach the section writers, and these end in WriteSection with the
 * description of their class. One DfdModelRecord travels the whole way and is filled by
 * WriteDfdModlSection.
 */
#include "dataflow/dataflow_extraction.h"

#include <strings.h>

#include "dataflow/dataflow_descriptions.h"
#include "dataflow/dataflow_rows.h"
#include "dataflow/dataflow_section_layouts.h"
#include "foundation/date_time.h"
#include "foundation/memory_block.h"
#include "foundation/string_resources.h"
#include "foundation/tabular_file.h"
#include "repository/class_engine/class_section_writer.h"
#include "repository/class_engine/model_header.h"
#include "repository/model_file_extraction.h"
#include "repository/model_file_sections.h"
#include "resources/dataflow_ids.h"

using namespace tq;

namespace {

// Every section is written, empty or not, its rows numbered from 1.
int WriteSection(const ClassDescription& d, HWND hwnd, RunContext* run, FileStream* stream,
                 DfdModelRecord* header) {
    return WriteClassSection({d, true, Numbering::Running}, hwnd, run, stream, header);
}

// Pairs a string resource with the writer of each section, in file order. The two pair sections
// stand last, after the flows, stores and information objects they refer to.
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

// The whole word must match, so "ofm" passes and "OFMX" does not. The type must not be null, since
// strcasecmp reads it.
bool IsDataFlowType(const char* type) {
    return strcasecmp(type, "OFM") == 0;
}

// The long texts that reading the model row leaves in the record are released through freeTexts,
// so the section writers here do not free them.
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
    // A null user name is written as an empty text. The result is kept so that the title can be
    // freed whether or not the write succeeded.
    const int done = WriteHeaderTable(stream, title, "1.0.0", userName ? userName : "");
    FreeBlock(title);
    return done;
}

int WriteDfdModlSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header) {
    // Taken before the model is read: whatever changes in the dictionary after the reading
    // is later than the file's extraction.
    const TimeValue extracted = GetCurrentTimeValue();
    // The null tests come first because the read uses run->modelId. A failed read returns before
    // any of DFDMODL is written.
    if (run == nullptr || stream == nullptr || header == nullptr ||
        !ReadDfdModelWithProject(hwnd, run->modelId, header)) {
        return 0;
    }
    return WriteModelHeaderSection(stream, "DFDMODL", BuildDfdModlLayout(), header, extracted);
}

int WriteDataFlowModelFile(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header,
                           int* hasSubmodels) {
    return WriteModelFileSections(hwnd, run, stream, header, kWriting, hasSubmodels);
}

int ExtractDataFlowModelFile(HWND hwnd, RunContext* run, int noQuestion) {
    // Starts zeroed, so freeing the texts finds no stray handles if the run fails before the model
    // is read.
    DfdModelRecord header{};
    return ExtractModelFile(hwnd, run, noQuestion, kExtraction, &header);
}

// The step table holds plain function pointers with no room for a description, so each class has a
// small writer that binds its own.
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
// A pair's record is a bare ObjectHeader; the two objects it joins are handed over beside it as
// references.
int WriteDfdDfdiSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header) {
    return WriteSection(kDfdDfdiDescription, hwnd, run, stream, header);
}
int WriteDfdDsdiSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header) {
    return WriteSection(kDfdDsdiDescription, hwnd, run, stream, header);
}
