/*
 * Writes a conceptual model from the dictionary into a model file by describing it to the generic
 * extraction. ExtractCdmModelFile passes kExtraction, whose section step WriteCdmModelFileSections
 * passes kWriting, and that names the file header, the model's table and the object sections of
 * kSteps. Each object section joins one ClassSectionWriter constant to WriteClassSection. The
 * model record is shared along the way: WriteCdmModelSection fills it from the dictionary, and its
 * texts are freed through kExtraction.
 */
#include "cdm/cdm_extraction.h"

#include <strings.h>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "cdm/cdm_class_descriptions.h"
#include "cdm/cdm_model.h"
#include "cdm/cdm_records.h"
#include "dictionary_db/db_connection.h"
#include "foundation/date_time.h"
#include "foundation/memory_block.h"
#include "foundation/string_resources.h"
#include "foundation/tabular_file.h"
#include "repository/class_engine/class_cursor.h"
#include "repository/class_engine/class_rows.h"
#include "repository/class_engine/class_section_writer.h"
#include "repository/class_engine/class_sections.h"
#include "repository/class_engine/model_header.h"
#include "repository/model_file_extraction.h"
#include "repository/model_file_sections.h"
#include "repository/section_cells.h"
#include "repository/section_layouts.h"
#include "resources/cdm_ids.h"
#include "resources/repository_ids.h"

using namespace tq;

namespace {

const ClassSectionWriter kDomains{kCdmDomainDescription, true, Numbering::None};
// The braces list the parent classes in the order in which the cursor hands back the parent ids.
// The data item's one parent is its domain, and this is the only writer to set the two values
// after the list.
const ClassSectionWriter kDataItems{
    kCdmDataItemDescription, true, Numbering::Running, nullptr, {kCdmDomainClass}, 1u, 1u};
const ClassSectionWriter kEntities{kCdmEntityDescription, true, Numbering::Running};
const ClassSectionWriter kAssociations{kCdmAssociationDescription, false, Numbering::Running};
// The order is entity, then association, the same as in ConsolidateCdmLink; exchanging them would
// pair each id with the wrong class.
const ClassSectionWriter kLinks{
    kCdmLinkDescription, false, Numbering::Running, nullptr, {kCdmEntityClass, kCdmAssociationClass}};
const ClassSectionWriter kRelationships{
    kCdmRelationshipDescription, false, Numbering::Running, nullptr, {kCdmEntityClass, kCdmEntityClass}};
// The two property writers use the Stored numbering, while the other classes use Running or None.
// Their rows arrive by owner and then NUMR.
const ClassSectionWriter kEntityProperties{
    kCdmEntityPropertyDescription, true, Numbering::Stored, nullptr, {kCdmEntityClass, kCdmDataItemClass}};
const ClassSectionWriter kAssociationProperties{kCdmAssociationPropertyDescription,
                                                false,
                                                Numbering::Stored,
                                                nullptr,
                                                {kCdmAssociationClass, kCdmDataItemClass}};
const ClassSectionWriter kInheritances{
    kCdmInheritanceDescription, true, Numbering::None, nullptr, {kCdmEntityClass}};
const ClassSectionWriter kInheritanceLinks{
    kCdmInheritanceLinkDescription, true, Numbering::None, nullptr, {kCdmInheritanceClass, kCdmEntityClass}};
// The empty parent list and the two zeros are the values of a class without parents; they are
// spelled out because the initializer is positional and the LOBJ handle comes last. No other
// writer names such a handle.
const ClassSectionWriter kRules{kCdmRuleDescription,           true, Numbering::Running, nullptr, {}, 0, 0,
                                TQ_HANDLE(CdmRuleRecord, LOBJ)};

// Parents-first, in the same order as the readers in kSections, so a later consolidation finds a
// row's parents already handled. The sub-model tables have no step here, although
// WriteCdmModelFileSections covers them too.
const ModelFileWriteStep kSteps[] = {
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

// The reference check is switched on both here and in kExtraction, so a change to one of them has
// to consider the other.
const ModelFileWriting kWriting = {
    .writeFileHeader = WriteCdmFileHeader,
    .writeModel = WriteCdmModelSection,
    .steps = kSteps,
    .checksReferences = true,
};

// Compares the whole word without regard to case: "cdm" and "Mcd" are accepted, "CDM2" and a null
// type are not.
bool IsCdmType(const char* type) {
    return type != nullptr && (strcasecmp(type, "CDM") == 0 || strcasecmp(type, "MCD") == 0);
}

const ModelFileExtraction kExtraction = {
    .isOwnType = IsCdmType,
    .writeSections = WriteCdmModelFileSections,
    .afterObjects = nullptr,
    .freeTexts = FreeModelFileTexts,
    .checksReferences = true,
};

}  // namespace

int WriteCdmFileHeader(HWND /*hwnd*/, FileStream* file, const char* userName) {
    // Tested before the product text is loaded, so this early return has nothing to free.
    if (file == nullptr) {
        return 0;
    }
    LPSTR product = LoadStringCopy(IDS_CDM_FILE_PRODUCT);
    if (product == nullptr) {
        return 0;
    }
    // A missing user name is written as an empty one. The result is held in a variable because the
    // product text must be freed whether or not the write succeeded.
    const int done = WriteHeaderTable(file, product, "4.0.0", userName ? userName : "");
    FreeBlock(product);
    return done;
}

int WriteCdmModelSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    // The tests run from left to right, so run->modelId is read only once run is known to exist. A
    // model row that cannot be read gives 0 before anything of QELMODL is written.
    if (run == nullptr || file == nullptr || model == nullptr ||
        !ReadCdmModelRow(hwnd, run->modelId, model)) {
        return 0;
    }
    // The extraction date is the moment this table is written, ahead of the object sections.
    return WriteModelHeaderSection(file, "QELMODL", BuildModelSectionLayout(), model, GetCurrentTimeValue());
}

int WriteCdmModelFileSections(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model,
                              int* hasSubmodels) {
    return WriteModelFileSections(hwnd, run, file, model, kWriting, hasSubmodels);
}

int ExtractCdmModelFile(HWND hwnd, RunContext* run, int noQuestion) {
    // Zeroed so that the record holds no stray text pointers if the extraction ends before the
    // model row has been read.
    CdmModelRecord model{};
    return ExtractModelFile(hwnd, run, noQuestion, kExtraction, &model);
}

// This and the functions below have the signature kSteps calls for; each one only picks its
// writer, so a change to a section's content belongs in the constant or the class description.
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
// Must stay paired with the entity's writer: the association's has the same type, and a mix-up
// would compile.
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
// Comes last among the object sections, after the objects a rule may name.
int WriteCdmRuleSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return WriteClassSection(kRules, hwnd, run, file, model);
}
