#include "cdm/cdm_consolidation_run.h"

#include <cstring>

#include "cdm/cdm_model.h"
#include "cdm/cdm_section_readers.h"
#include "foundation/memory_block.h"
#include "foundation/message_boxes.h"
#include "foundation/tabular_file.h"
#include "repository/class_engine/class_compare_rows.h"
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

const ModelFileLayout kLayout = {
    .modelTable = "QELMODL",
    .checkFileHeader = [](HWND hwnd, FileStream* file) { return CheckCdmFileHeader(hwnd, file, 1); },
    .readModel = [](HWND hwnd, RunContext*, FileStream* file, ModelFileHeader* model,
                    TimeValue* extracted) { return ReadCdmModelSection(hwnd, file, model, extracted); },
    .consolidateModel = ConsolidateCdmModelSection,
    .sections = kSections,
};

const ModelFileRun kRun = {
    .modelClass = kCdmModelClass,
    .deleteModel = DeleteCdmModel,
    .readSections = ReadCdmModelFileSections,
    .holdForComparison = HoldComparisonReadAhead,
    .afterObjects = nullptr,
    .afterGraphics = nullptr,
    .freeTexts = FreeModelFileTexts,
};

}  // namespace

int ConsolidateCdmModelFile(HWND hwnd, RunContext* run) {
    CdmModelRecord model{};
    return RunModelFileConsolidation(hwnd, run, kRun, &model);
}

int CheckCdmFileHeader(HWND hwnd, FileStream* file, int showError) {
    char name[TABLE_NAME_CHARS + 1];
    if (file != nullptr && NextTableName(file, name) && std::strcmp(name, "QELHEAD") == 0) {
        return 1;
    }
    if (showError) {
        ShowErrorBox(hwnd, IDS_UNKNOWN_FILE_FORMAT);
    }
    return 0;
}

int ReadCdmModelFileSections(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return ReadModelFileSections(hwnd, run, file, model, kLayout);
}

int ReadCdmModelSection(HWND /*hwnd*/, FileStream* file, CdmModelRecord* model, TimeValue* extracted) {
    if (file == nullptr || model == nullptr) {
        return 0;
    }
    RecordTablePtr layout(BuildModelSectionLayout());
    if (!layout || !ReadTableColumns(file, "QELMODL", layout.get())) {
        return 0;
    }
    TableRecordPtr row(NewTableRecord(layout.get()));
    if (!row || !ReadTableRow(file, "QELMODL", row.get())) {
        return 0;
    }
    // A model row with a value that does not fit cannot stand for the model.
    if (IsTableRowRefused(row.get())) {
        FreeTableRowBlocks(row.get());
        return 0;
    }
    FreeModelFileTexts(model);
    PointerList* submodels = model->submodels;
    *model = CdmModelRecord{};
    model->submodels = submodels;
    model->classId = kCdmModelClass;
    model->status = static_cast<DWORD>(SectionCellLong(row.get(), kModlStatus));
    model->fileNumber = SectionCellLong(row.get(), kModlOid);
    model->id = SectionCellLong(row.get(), kModlModl);
    SectionCellText(row.get(), kModlName, model->name);
    SectionCellText(row.get(), kModlCode, model->code);
    SectionCellText(row.get(), kModlLabel, model->label);
    model->description = GetRecordCellHandle(row.get(), kModlDescription);
    model->annotation = GetRecordCellHandle(row.get(), kModlNote);
    SetRecordCellHandle(row.get(), kModlDescription, nullptr);
    SetRecordCellHandle(row.get(), kModlNote, nullptr);
    model->projectId = SectionCellLong(row.get(), kModlProjectId);
    SectionCellText(row.get(), kModlProjectName, model->projectName);
    SectionCellText(row.get(), kModlProjectCode, model->projectCode);
    SectionCellText(row.get(), kModlUser, model->author);
    SectionCellText(row.get(), kModlVersion, model->version);
    model->creationDate = static_cast<TimeValue>(SectionCellLong(row.get(), kModlCreated));
    model->modificationDate = static_cast<TimeValue>(SectionCellLong(row.get(), kModlModified));
    if (extracted != nullptr) {
        *extracted = static_cast<TimeValue>(SectionCellLong(row.get(), kModlExtracted));
    }
    model->numr = SectionCellLong(row.get(), kModlNumr);
    FreeTableRowBlocks(row.get());
    // The rest of the table is not the model's.
    while (ReadTableRow(file, "QELMODL", row.get())) {
        FreeTableRowBlocks(row.get());
    }
    return 1;
}

int ConsolidateCdmModelSection(HWND hwnd, RunContext* run, CdmModelRecord* model) {
    const int result = ConsolidateCdmModelHeader(hwnd, run, model);
    if (model != nullptr) {
        FreeModelFileTexts(model);
    }
    return result;
}

int ConsolidateCdmModelHeader(HWND hwnd, RunContext* run, CdmModelRecord* model) {
    return ConsolidateModelFileHeader(hwnd, run, model, InsertCdmModel, UpdateCdmModel);
}
