/*
 * Plugs the data-flow model into the generic model file run by means of two constant tables.
 * ConsolidateDataFlowModelFile starts the run with kRun, which calls back into
 * ReadDataFlowModelFile; that walks the file with kLayout, reading and consolidating the model
 * header and then handing each table to its section reader. One header record, owned by the
 * outermost function, is passed through all these steps.
 */
#include "dataflow/dataflow_consolidation_run.h"

#include <cstring>

#include "dataflow/dataflow_rows.h"
#include "dataflow/dataflow_section_layouts.h"
#include "dataflow/dataflow_section_readers.h"
#include "foundation/memory_block.h"
#include "foundation/message_boxes.h"
#include "foundation/tabular_file.h"
#include "repository/class_engine/class_compare_rows.h"
#include "repository/class_engine/model_header.h"
#include "repository/model_access.h"
#include "repository/model_file_run.h"
#include "repository/model_file_sections.h"
#include "repository/section_cells.h"
#include "repository/section_layouts.h"
#include "repository/submodel_sections.h"
#include "resources/dataflow_ids.h"
#include "resources/repository_ids.h"

using namespace tq;

namespace {

// Each entry ties a table name in the file to its title and its reader. Referred-to classes stand
// before those that refer to them: domains before information objects, flows before OFFP objects,
// and the pairs after both of their sides. The last two readers are the common ones for submodels.
const ModelFileSection kSections[] = {
    {"DFDPRCS", IDS_DFD_SECTION_PROCESSES, ReadDfdPrcsSection},
    {"DFDENTT", IDS_DFD_SECTION_ENTITIES, ReadDfdEnttSection},
    {"DFDSTOR", IDS_DFD_SECTION_STORES, ReadDfdStorSection},
    {"DFDSPMG", IDS_DFD_SECTION_SPMGS, ReadDfdSpmgSection},
    {"DFDDOMN", IDS_DFD_SECTION_DOMAINS, ReadDfdDomnSection},
    {"DFDINFO", IDS_DFD_SECTION_INFOS, ReadDfdInfoSection},
    {"DFDFLOW", IDS_DFD_SECTION_FLOWS, ReadDfdFlowSection},
    {"DFDOFFP", IDS_DFD_SECTION_OFFPS, ReadDfdOffpSection},
    {"DFDDFDI", IDS_DFD_SECTION_FLOW_INFOS, ReadDfdDfdiSection},
    {"DFDDSDI", IDS_DFD_SECTION_STORE_INFOS, ReadDfdDsdiSection},
    {"QELSUBM", IDS_RUN_SECTION_SUBMODELS, ReadSubModelSection},
    {"QELSUBO", IDS_RUN_SECTION_SUBOBJECTS, ReadSubObjectSection},
};

// A header that cannot be read leaves the run without a reference date.
int ReadModelTable(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header,
                   TimeValue* extracted) {
    run->referenceDate = 0;
    return ReadDfdModelHeader(hwnd, stream, header, extracted);
}

// The lambda fits CheckDfdFileHeader to the two-argument callback by fixing its last argument. The
// initializers must keep the order in which the members are declared.
const ModelFileLayout kLayout = {
    .modelTable = "DFDMODL",
    .checkFileHeader = [](HWND hwnd, FileStream* stream) { return CheckDfdFileHeader(hwnd, stream, 1); },
    .readModel = ReadModelTable,
    .consolidateModel = ConsolidateDfdModelHeader,
    .sections = kSections,
};

// The two null steps mean that this model adds no work of its own after the objects or after the
// graphics.
const ModelFileRun kRun = {
    .modelClass = kDfdModelClass,
    .deleteModel = PurgeDfdModel,
    .readSections = ReadDataFlowModelFile,
    .holdForComparison = HoldComparisonReadAhead,
    .afterObjects = nullptr,
    .afterGraphics = nullptr,
    .freeTexts = FreeModelFileTexts,
};

}  // namespace

int ConsolidateDataFlowModelFile(HWND hwnd, RunContext* run) {
    // Zeroed, so its text handles start out empty and freeing them is harmless even if no header
    // was read. It lives until the whole run has returned.
    DfdModelRecord header{};
    return RunModelFileConsolidation(hwnd, run, kRun, &header);
}

int ReadDataFlowModelFile(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header) {
    return ReadModelFileSections(hwnd, run, stream, header, kLayout);
}

int ReadDfdModelHeader(HWND hwnd, FileStream* stream, DfdModelRecord* header, TimeValue* extracted) {
    // The table name must equal kLayout.modelTable, as both stand for the same table of the file.
    return ReadModelHeaderSection(hwnd, stream, "DFDMODL", BuildDfdModlLayout(), kDfdModelClass, header,
                                  extracted);
}

int ConsolidateDfdModelHeader(HWND hwnd, RunContext* run, DfdModelRecord* header) {
    // The result is kept aside because the texts may be freed only after the matching has used
    // them.
    const int result = MatchDfdModelHeader(hwnd, run, header);
    if (header != nullptr) {
        FreeModelFileTexts(header);
    }
    return result;
}

// A model row is the same whatever the model's type, the header's class deciding which
// models the matching looks among.
int MatchDfdModelHeader(HWND hwnd, RunContext* run, DfdModelRecord* header) {
    return ConsolidateModelHeader(hwnd, run, header);
}
