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
#include "cdm/class_sections.h"
#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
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

// How a section's NUMR column is filled.
enum class Numbering { None, Running, Stored };

struct SectionWriter {
    const ClassDescription& description;
    bool always;  // written even when the model has no object of the class
    Numbering numbering;
};

void FreeObjectTexts(const ClassDescription& d, ObjectHeader* object) {
    FreeClassRecordTexts(d, object);
    for (HGLOBAL* text : {&object->description, &object->annotation}) {
        if (*text != nullptr) {
            FreeGlobalHandle(*text);
            *text = nullptr;
        }
    }
}

// Columns the record does not hold: the model, and the flags the file always carries.
LONG ConstantCell(const char* column, LONG modelId) {
    if (std::strcmp(column, "MODL") == 0) {
        return modelId;
    }
    if (std::strcmp(column, "GENE") == 0) {
        return 1;  // associations and relationships are always written generated
    }
    return 0;  // the relationship's NBRC
}

void FillRow(const ClassDescription& d, TableRecord* row, ObjectHeader* object, const LONG* parents,
             LONG modelId, LONG numr, Numbering numbering) {
    ResetRecordCells(row);
    for (std::size_t i = 0; i < d.sectionColumns.size(); ++i) {
        const SectionColumn& c = d.sectionColumns[i];
        const int column = static_cast<int>(i);
        LONG value = 0;
        if (c.parent != 0) {
            value = parents[c.parent - 1];
        } else if (std::strcmp(c.name, "NUMR") == 0) {
            value = numbering == Numbering::Running  ? numr
                    : numbering == Numbering::Stored ? object->numr
                                                     : 0;
        } else if (std::strcmp(c.name, "@") == 0) {
            value = 0;
        } else if (std::strcmp(c.name, "OID") == 0) {
            value = object->id;  // the file's numbers are the dictionary's
        } else {
            switch (c.field.kind) {
                case FieldKind::Text:
                    SetRecordCellFromText(row, column,
                                          reinterpret_cast<const char*>(FieldAddress(object, c.field)));
                    continue;
                case FieldKind::Handle: {
                    HGLOBAL text = nullptr;
                    std::memcpy(&text, FieldAddress(object, c.field), sizeof text);
                    SetRecordCellHandle(row, column, text);
                    continue;
                }
                case FieldKind::Long: {
                    std::int32_t v = 0;
                    std::memcpy(&v, FieldAddress(object, c.field), sizeof v);
                    value = v;
                    break;
                }
                case FieldKind::Short: {
                    std::int16_t v = 0;
                    std::memcpy(&v, FieldAddress(object, c.field), sizeof v);
                    value = v;
                    break;
                }
                case FieldKind::None:
                    value = ConstantCell(c.name, modelId);
                    break;
            }
        }
        if (c.cellType == CELL_LONG) {
            SetRecordCellLong(row, column, value);
        } else {
            SetRecordCellInt(row, column, value);
        }
    }
}

// The row's text cells are the record's handles: cleared before the record frees them.
void ClearHandleCells(const ClassDescription& d, TableRecord* row) {
    for (std::size_t i = 0; i < d.sectionColumns.size(); ++i) {
        if (d.sectionColumns[i].field.kind == FieldKind::Handle) {
            SetRecordCellHandle(row, static_cast<int>(i), nullptr);
        }
    }
}

int BeginSection(FileStream* file, const char* tag, const RecordTable* layout) {
    return WriteBeginTable(file, tag) && WriteTableColumns(file, layout) && WriteBeginData(file, tag);
}

int WriteSection(const SectionWriter& s, HWND hwnd, RunContext* run, FileStream* file,
                 CdmModelRecord* model) {
    if (run == nullptr || file == nullptr || model == nullptr) {
        return 0;
    }
    const ClassDescription& d = s.description;
    RecordTablePtr layout(BuildClassSectionLayout(d));
    if (!layout) {
        return 0;
    }
    bool begun = false;
    if (s.always) {
        if (!BeginSection(file, d.sectionTag, layout.get())) {
            return 0;
        }
        begun = true;
    }
    TableRecordPtr row(NewTableRecord(layout.get()));
    if (!row) {
        return 0;
    }
    const DbCursor cursor = OpenClassCursor(d, hwnd, model->id, 0);
    if (cursor == 0) {
        return 0;
    }
    std::vector<std::max_align_t> buffer((d.recordSize + sizeof(std::max_align_t) - 1) /
                                         sizeof(std::max_align_t));
    auto* object = reinterpret_cast<ObjectHeader*>(buffer.data());
    LONG numr = 0;
    bool failedFetch = false;
    for (;;) {
        std::memset(buffer.data(), 0, d.recordSize);
        LONG parents[kMaxParents] = {};
        if (!FetchClassRow(d, hwnd, cursor, object, &parents[0], &parents[1], &parents[2])) {
            failedFetch = GetLastDbStatus() == -1;
            FreeObjectTexts(d, object);
            break;
        }
        int ok = begun || BeginSection(file, d.sectionTag, layout.get());
        begun = true;
        FillRow(d, row.get(), object, parents, model->id, ++numr, s.numbering);
        ok = ok && WriteTableRow(file, row.get());
        ClearHandleCells(d, row.get());
        FreeObjectTexts(d, object);
        if (!ok) {
            CloseClassCursor(hwnd, cursor);
            return 0;
        }
    }
    CloseClassCursor(hwnd, cursor);
    // A list cut short by a database error would be read back as a smaller model.
    if (failedFetch) {
        return 0;
    }
    return begun ? WriteEndTable(file, d.sectionTag) : 1;
}

const SectionWriter kDomains{kCdmDomainDescription, true, Numbering::None};
const SectionWriter kDataItems{kCdmDataItemDescription, true, Numbering::Running};
const SectionWriter kEntities{kCdmEntityDescription, true, Numbering::Running};
const SectionWriter kAssociations{kCdmAssociationDescription, false, Numbering::Running};
const SectionWriter kLinks{kCdmLinkDescription, false, Numbering::Running};
const SectionWriter kRelationships{kCdmRelationshipDescription, false, Numbering::Running};
const SectionWriter kEntityProperties{kCdmEntityPropertyDescription, true, Numbering::Stored};
const SectionWriter kAssociationProperties{kCdmAssociationPropertyDescription, false, Numbering::Stored};
const SectionWriter kInheritances{kCdmInheritanceDescription, true, Numbering::None};
const SectionWriter kInheritanceLinks{kCdmInheritanceLinkDescription, true, Numbering::None};
const SectionWriter kRules{kCdmRuleDescription, true, Numbering::Running};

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
    const int done = WriteCdmModelFileSections(hwnd, run, file, &model, &hasSubmodels) &&
                     ExtractGraphicSectionsStep(hwnd, run, file, &model, hasSubmodels);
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
    return WriteSection(kDomains, hwnd, run, file, model);
}
int WriteCdmDataItemSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return WriteSection(kDataItems, hwnd, run, file, model);
}
int WriteCdmEntitySection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return WriteSection(kEntities, hwnd, run, file, model);
}
int WriteCdmAssociationSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return WriteSection(kAssociations, hwnd, run, file, model);
}
int WriteCdmLinkSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return WriteSection(kLinks, hwnd, run, file, model);
}
int WriteCdmRelationshipSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return WriteSection(kRelationships, hwnd, run, file, model);
}
int WriteCdmEntityPropertySection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return WriteSection(kEntityProperties, hwnd, run, file, model);
}
int WriteCdmAssociationPropertySection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return WriteSection(kAssociationProperties, hwnd, run, file, model);
}
int WriteCdmInheritanceSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return WriteSection(kInheritances, hwnd, run, file, model);
}
int WriteCdmInheritanceLinkSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return WriteSection(kInheritanceLinks, hwnd, run, file, model);
}
int WriteCdmRuleSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return WriteSection(kRules, hwnd, run, file, model);
}
