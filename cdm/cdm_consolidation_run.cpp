/*
 * Describes the conceptual model file to the generic run and supplies the functions that run calls
 * back. ConsolidateCdmModelFile starts it with kRun; kRun leads to ReadCdmModelFileSections, which
 * walks the file with kLayout, and kLayout names the header check, the model's reader and its
 * consolidation, then the object readers in kSections. The model record lives on the stack of
 * ConsolidateCdmModelFile, so nothing may keep a pointer to it after the run.
 */
#include "cdm/cdm_consolidation_run.h"

#include <cstring>

#include "cdm/cdm_model.h"
#include "cdm/cdm_section_readers.h"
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
#include "resources/cdm_ids.h"
#include "resources/repository_ids.h"

using namespace tq;

namespace {

// Parents stand before the objects that point to them: a link needs the dictionary ids of its
// entity and its association, so QELENTT and QELASSC come above QELLINK, as QELINFO comes above
// the two property tables. A new table must keep to this order.
const ModelFileSection kSections[] = {
    {"QELDOMN", IDS_CDM_SECTION_DOMAINS, ReadCdmDomainSection},
    {"QELINFO", IDS_CDM_SECTION_DATA_ITEMS, ReadCdmDataItemSection},
    {"QELENTT", IDS_CDM_SECTION_ENTITIES, ReadCdmEntitySection},
    {"QELASSC", IDS_CDM_SECTION_ASSOCIATIONS, ReadCdmAssociationSection},
    {"QELLINK", IDS_CDM_SECTION_LINKS, ReadCdmLinkSection},
    {"QELRLSH", IDS_CDM_SECTION_RELATIONS, ReadCdmRelationshipSection},
    {"QELPENT", IDS_CDM_SECTION_ENTITY_PROPERTIES, ReadCdmEntityPropertySection},
    {"QELPASS", IDS_CDM_SECTION_ASSOCIATION_PROPERTIES, ReadCdmAssociationPropertySection},
    {"QELINHR", IDS_CDM_SECTION_INHERITANCES, ReadCdmInheritanceSection},
    {"QELLINH", IDS_CDM_SECTION_INHERITANCE_LINKS, ReadCdmInheritanceLinkSection},
    {"QELRULE", IDS_CDM_SECTION_RULES, ReadCdmRuleSection},
    {"QELSUBM", IDS_RUN_SECTION_SUBMODELS, ReadSubModelSection},
    {"QELSUBO", IDS_RUN_SECTION_SUBOBJECTS, ReadSubObjectSection},
};

// The writers give every file its sub-models' table, even empty: a file without it was cut.
const char* const kSubmodelTableOnly[] = {"QELSUBM"};

// The header check passes 1, so an unknown format is reported to the user. The model reader's
// lambda only drops the run context, which ReadCdmModelSection does not take.
const ModelFileLayout kLayout = {
    .modelTable = "QELMODL",
    .checkFileHeader = [](HWND hwnd, FileStream* file) { return CheckCdmFileHeader(hwnd, file, 1); },
    .readModel = [](HWND hwnd, RunContext*, FileStream* file, ModelFileHeader* model,
                    TimeValue* extracted) { return ReadCdmModelSection(hwnd, file, model, extracted); },
    .consolidateModel = ConsolidateCdmModelSection,
    .sections = kSections,
    .requiredTables = kSubmodelTableOnly,
    .noteKeyRows = NoteCdmSectionKeyRows,
};

// A rule names the objects it applies to.
const StoredObjectList kObjectLists[] = {
    {kCdmRuleClass, IDS_SQL_CDM_RULE_LISTS, IDS_SQL_CDM_RULE_LIST_UPDATE},
};

const ModelFileRun kRun = {
    .modelClass = kCdmModelClass,
    .deleteModel = DeleteCdmModel,
    .readSections = ReadCdmModelFileSections,
    .holdForComparison = HoldComparisonReadAhead,
    .afterObjects = nullptr,
    .afterGraphics = nullptr,
    .freeTexts = FreeModelFileTexts,
    .objectLists = kObjectLists,
    .statisticsSql = IDS_SQL_CDM_ANALYZE,
};

}  // namespace

int ConsolidateCdmModelFile(HWND hwnd, RunContext* run) {
    CdmModelRecord model{};
    return RunModelFileConsolidation(hwnd, run, kRun, &model);
}

int CheckCdmFileHeader(HWND hwnd, FileStream* file, int showError) {
    return CheckModelFileHeader(hwnd, file, showError);
}

// The span views the static table itself, so it stays valid as long as the program runs.
std::span<const tq::ModelFileSection> CdmModelFileSections() {
    return kSections;
}

int ReadCdmModelFileSections(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return ReadModelFileSections(hwnd, run, file, model, kLayout);
}

// The table name must stay equal to kLayout.modelTable, and the column layout is the one
// WriteCdmModelSection writes with, so reader and writer change together.
int ReadCdmModelSection(HWND hwnd, FileStream* file, CdmModelRecord* model, TimeValue* extracted) {
    return ReadModelHeaderSection(hwnd, file, "QELMODL", BuildModelSectionLayout(), kCdmModelClass, model,
                                  extracted);
}

int ConsolidateCdmModelSection(HWND hwnd, RunContext* run, CdmModelRecord* model) {
    const int result = ConsolidateCdmModelHeader(hwnd, run, model);
    // Freeing waits until the header has been consolidated from the record, and the result is kept
    // aside so that a failure frees the texts too. The null test guards the freeing alone.
    if (model != nullptr) {
        FreeModelFileTexts(model);
    }
    return result;
}

int ConsolidateCdmModelHeader(HWND hwnd, RunContext* run, CdmModelRecord* model) {
    return ConsolidateModelHeader(hwnd, run, model);
}
