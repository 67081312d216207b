#include "cdm/cdm_extraction.h"

#include <strings.h>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "cdm/cdm_class_descriptions.h"
#include "cdm/cdm_model.h"
#include "cdm/class_cursor.h"
#include "cdm/class_rows.h"
#include "cdm/class_section_writer.h"
#include "cdm/class_sections.h"
#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/long_texts.h"
#include "dictionary_db/users_login.h"
#include "foundation/application.h"
#include "foundation/directories.h"
#include "foundation/memory_block.h"
#include "foundation/messages_window.h"
#include "foundation/string_resources.h"
#include "foundation/string_utils.h"
#include "foundation/tabular_file.h"
#include "foundation/template_variables.h"
#include "repository/graphic_sections.h"
#include "repository/section_cells.h"
#include "repository/section_layouts.h"
#include "repository/submodel_sections.h"
#include "resources/cdm_ids.h"
#include "resources/repository_ids.h"

using namespace tq;

namespace {

const ClassSectionWriter kDomains{kCdmDomainDescription, true, Numbering::None};
const ClassSectionWriter kDataItems{kCdmDataItemDescription, true, Numbering::Running};
const ClassSectionWriter kEntities{kCdmEntityDescription, true, Numbering::Running};
const ClassSectionWriter kAssociations{kCdmAssociationDescription, false, Numbering::Running};
const ClassSectionWriter kLinks{kCdmLinkDescription, false, Numbering::Running};
const ClassSectionWriter kRelationships{kCdmRelationshipDescription, false, Numbering::Running};
const ClassSectionWriter kEntityProperties{kCdmEntityPropertyDescription, true, Numbering::Stored};
const ClassSectionWriter kAssociationProperties{kCdmAssociationPropertyDescription, false, Numbering::Stored};
const ClassSectionWriter kInheritances{kCdmInheritanceDescription, true, Numbering::None};
const ClassSectionWriter kInheritanceLinks{kCdmInheritanceLinkDescription, true, Numbering::None};
const ClassSectionWriter kRules{kCdmRuleDescription, true, Numbering::Running};

using WriterFn = int (*)(HWND, RunContext*, FileStream*, CdmModelRecord*);
struct SectionStep {
    UINT line;
    WriterFn write;
};
const SectionStep kSteps[] = {
    {IDS_CDM_SECTION_DOMAINS, WriteCdmDomainSection},
    {IDS_CDM_SECTION_DATA_ITEMS, WriteCdmDataItemSection},
    {IDS_CDM_SECTION_ENTITIES, WriteCdmEntitySection},
    {IDS_CDM_SECTION_ASSOCIATIONS, WriteCdmAssociationSection},
    {IDS_CDM_SECTION_LINKS, WriteCdmLinkSection},
    {IDS_CDM_SECTION_RELATIONS, WriteCdmRelationshipSection},
    {IDS_CDM_SECTION_ENTITY_PROPERTIES, WriteCdmEntityPropertySection},
    {IDS_CDM_SECTION_ASSOCIATION_PROPERTIES, WriteCdmAssociationPropertySection},
    {IDS_CDM_SECTION_INHERITANCES, WriteCdmInheritanceSection},
    {IDS_CDM_SECTION_INHERITANCE_LINKS, WriteCdmInheritanceLinkSection},
    {IDS_CDM_SECTION_RULES, WriteCdmRuleSection},
};

bool IsCdmType(const char* type) {
    return type != nullptr && (strcasecmp(type, "CDM") == 0 || strcasecmp(type, "MCD") == 0);
}

void SetText(const char* name, const char* value) {
    SetVariable(name, VAR_TEXT, value ? value : "");
}

// The graphic resources and symbols of the model, with its sub-models' diagrams when it has
// sub-models.
int ExtractGraphicSectionsStep(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model,
                               int hasSubmodels) {
    return ExtractGraphicSections(hwnd, run, file, model, &hasSubmodels);
}

}  // namespace

int WriteCdmFileHeader(HWND /*hwnd*/, FileStream* file, const char* userName) {
    if (file == nullptr) {
        return 0;
    }
    LPSTR product = LoadStringCopy(IDS_CDM_FILE_PRODUCT);
    if (product == nullptr) {
        return 0;
    }
    const int done = WriteHeaderTable(file, product, "4.0.0", userName ? userName : "");
    FreeBlock(product);
    return done;
}

int WriteCdmModelSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    if (run == nullptr || file == nullptr || model == nullptr ||
        !ReadCdmModelRow(hwnd, run->modelId, model)) {
        return 0;
    }
    RecordTablePtr layout(BuildModelSectionLayout());
    TableRecordPtr row(layout ? NewTableRecord(layout.get()) : nullptr);
    if (!row || !BeginSection(file, "QELMODL", layout.get())) {
        return 0;
    }
    TableRecord* r = row.get();
    ResetRecordCells(r);
    SetRecordCellInt(r, kModlStatus, 0);
    SetRecordCellLong(r, kModlOid, model->id);
    SetRecordCellLong(r, kModlModl, model->id);
    SetRecordCellFromText(r, kModlName, model->name);
    SetRecordCellFromText(r, kModlCode, model->code);
    SetRecordCellFromText(r, kModlLabel, model->label);
    SetRecordCellHandle(r, kModlDescription, model->description);
    SetRecordCellHandle(r, kModlNote, model->annotation);
    SetRecordCellLong(r, kModlProjectId, model->projectId);
    SetRecordCellFromText(r, kModlProjectName, model->projectName);
    SetRecordCellFromText(r, kModlProjectCode, model->projectCode);
    SetRecordCellFromText(r, kModlUser, model->author);
    SetRecordCellFromText(r, kModlVersion, model->version);
    SetRecordCellLong(r, kModlCreated, static_cast<LONG>(model->creationDate));
    SetRecordCellLong(r, kModlModified, static_cast<LONG>(model->modificationDate));
    SetRecordCellLong(r, kModlExtracted, static_cast<LONG>(GetCurrentTimeValue()));
    SetRecordCellInt(r, kModlAccess, 0);
    SetRecordCellLong(r, kModlNumr, 0);
    const int done = WriteTableRow(file, r) && WriteEndTable(file, "QELMODL");
    SetRecordCellHandle(r, kModlDescription, nullptr);
    SetRecordCellHandle(r, kModlNote, nullptr);
    return done;
}

int WriteCdmModelFileSections(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model,
                              int* hasSubmodels) {
    if (hasSubmodels != nullptr) {
        *hasSubmodels = 0;
    }
    if (run == nullptr || file == nullptr || model == nullptr) {
        return 0;
    }
    const UserRecord* user = GetActingDictionaryUser();
    if (!WriteCdmFileHeader(hwnd, file, user ? user->NAME : "") ||
        !WriteCdmModelSection(hwnd, run, file, model)) {
        return 0;
    }
    SetText("@MODLTYPE", run->modelType);
    SetText("@MODLNAME", model->name);
    SetText("@MODLCODE", model->code);
    SetText("@PROJNAME", model->projectName);
    SetText("@PROJCODE", model->projectCode);
    AppendMessageIdToMessagesWindow(hwnd, IDS_RUN_MODEL_LINE);
    for (const SectionStep& step : kSteps) {
        AppendMessageIdToMessagesWindow(hwnd, step.line);
        if (!step.write(hwnd, run, file, model)) {
            return 0;
        }
    }
    AppendMessageIdToMessagesWindow(hwnd, IDS_RUN_SECTION_SUBMODELS);
    int withSubmodels = 0;
    if (!WriteSubModelSection(hwnd, run, file, model, &withSubmodels)) {
        return 0;
    }
    if (hasSubmodels != nullptr) {
        *hasSubmodels = withSubmodels;
    }
    if (withSubmodels) {
        AppendMessageIdToMessagesWindow(hwnd, IDS_RUN_SECTION_SUBOBJECTS);
        return WriteSubObjectSection(hwnd, run, file, model);
    }
    return 1;
}

int ExtractCdmModelFile(HWND hwnd, RunContext* run, int noQuestion) {
    if (run == nullptr || !IsCdmType(run->modelType)) {
        return 0;
    }
    char path[kPathChars];
    CopyStringN(path, run->filePath, kPathChars - 1);
    if (!noQuestion && !ConfirmOverwrite(hwnd, path)) {
        return 0;
    }
    FileStream* file = OpenFileStream(hwnd, path, kFileCreate);
    if (file == nullptr) {
        return 0;
    }
    WaitCursor wait;
    CdmModelRecord model{};
    model.id = run->modelId;
    int hasSubmodels = 0;
    int done = 0;
    {
        const ModelTextsPrefetch texts(hwnd, run->modelId);
        done = texts.ok() && WriteCdmModelFileSections(hwnd, run, file, &model, &hasSubmodels) &&
               ExtractGraphicSectionsStep(hwnd, run, file, &model, hasSubmodels);
    }
    RollbackTransaction(hwnd);
    for (HGLOBAL* text : {&model.description, &model.annotation}) {
        if (*text != nullptr) {
            FreeGlobalHandle(*text);
        }
    }
    if (!done) {
        AbandonFileStream(file);
        return 0;
    }
    return CloseFileStream(file) ? 1 : 0;
}

int WriteCdmDomainSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return WriteClassSection(kDomains, hwnd, run, file, model);
}
int WriteCdmDataItemSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return WriteClassSection(kDataItems, hwnd, run, file, model);
}
int WriteCdmEntitySection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return WriteClassSection(kEntities, hwnd, run, file, model);
}
int WriteCdmAssociationSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return WriteClassSection(kAssociations, hwnd, run, file, model);
}
int WriteCdmLinkSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return WriteClassSection(kLinks, hwnd, run, file, model);
}
int WriteCdmRelationshipSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return WriteClassSection(kRelationships, hwnd, run, file, model);
}
int WriteCdmEntityPropertySection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return WriteClassSection(kEntityProperties, hwnd, run, file, model);
}
int WriteCdmAssociationPropertySection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return WriteClassSection(kAssociationProperties, hwnd, run, file, model);
}
int WriteCdmInheritanceSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return WriteClassSection(kInheritances, hwnd, run, file, model);
}
int WriteCdmInheritanceLinkSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return WriteClassSection(kInheritanceLinks, hwnd, run, file, model);
}
int WriteCdmRuleSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return WriteClassSection(kRules, hwnd, run, file, model);
}
