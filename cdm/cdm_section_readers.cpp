#include "cdm/cdm_section_readers.h"

#include <cstdint>

#include "cdm/cdm_class_descriptions.h"
#include "cdm/cdm_consolidate.h"
#include "repository/class_engine/class_section_reader.h"
#include "repository/id_maps.h"
#include "resources/cdm_ids.h"

using namespace tq;

namespace {

// The inheritance also stands under its number plus the offset, by which other sections
// may name it.
bool MapInheritance(const ClassSectionReader& s, const ObjectHeader* o, LONG fileDictId,
                    const LONG* fileParents) {
    return MapSectionObject(s, o, fileDictId, fileParents) &&
           AddIdMapping(static_cast<std::int32_t>(o->status),
                        static_cast<std::int32_t>(s.description.classId), s.entryName ? o->name : "", "",
                        o->fileNumber + kInheritanceLinkIdOffset, fileDictId + kInheritanceLinkIdOffset,
                        o->id + kInheritanceLinkIdOffset, fileParents[0], o->id, 0);
}

const SectionReadRules kCdmRules{IDS_CDM_SECTION_NOT_READ,
                                 IDS_CDM_SECTION_STOPS_RUN,
                                 IDS_CDM_ROW_WITHOUT_PARENT,
                                 IDS_CDM_VALUE_DOES_NOT_FIT,
                                 true,
                                 true,
                                 nullptr,
                                 IDS_CDM_ROW_REPEATED};

template <typename Record>
Record* As(ObjectHeader* o) {
    return reinterpret_cast<Record*>(o);
}

const ClassSectionReader kDomains{
    kCdmDomainDescription,
    {},
    0,
    true,
    true,
    0,
    0,
    [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG*) {
        return ConsolidateCdmDomain(h, r, m, As<CdmDomainRecord>(o));
    }};
const ClassSectionReader kDataItems{
    kCdmDataItemDescription,
    {kCdmDomainClass},
    1u,
    true,
    true,
    0,
    0,
    [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG* p) {
        return ConsolidateCdmDataItem(h, r, m, As<CdmDataItemRecord>(o), p[0]);
    }};
const ClassSectionReader kEntities{
    kCdmEntityDescription,
    {},
    0,
    true,
    true,
    1,
    1,
    [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG*) {
        return ConsolidateCdmEntity(h, r, m, As<CdmEntityRecord>(o));
    }};
const ClassSectionReader kAssociations{
    kCdmAssociationDescription,
    {},
    0,
    true,
    true,
    1,
    1,
    [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG*) {
        return ConsolidateCdmAssociation(h, r, m, As<CdmAssociationRecord>(o));
    }};
const ClassSectionReader kLinks{
    kCdmLinkDescription,
    {kCdmEntityClass, kCdmAssociationClass},
    0,
    true,
    false,
    1,
    1,
    [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG* p) {
        return ConsolidateCdmLink(h, r, m, As<CdmLinkRecord>(o), p[0], p[1]);
    }};
const ClassSectionReader kRelationships{
    kCdmRelationshipDescription,
    {kCdmEntityClass, kCdmEntityClass},
    0,
    true,
    true,
    1,
    1,
    [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG* p) {
        return ConsolidateCdmRelationship(h, r, m, As<CdmRelationshipRecord>(o), p[0], p[1]);
    }};
const ClassSectionReader kEntityProperties{
    kCdmEntityPropertyDescription,
    {kCdmEntityClass, kCdmDataItemClass},
    0,
    false,
    false,
    0,
    1,
    [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG* p) {
        return ConsolidateCdmEntityProperty(h, r, m, As<CdmPropertyRecord>(o), p[0], p[1]);
    }};
const ClassSectionReader kAssociationProperties{
    kCdmAssociationPropertyDescription,
    {kCdmAssociationClass, kCdmDataItemClass},
    0,
    false,
    false,
    0,
    1,
    [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG* p) {
        return ConsolidateCdmAssociationProperty(h, r, m, As<CdmPropertyRecord>(o), p[0], p[1]);
    }};
const ClassSectionReader kInheritances{
    kCdmInheritanceDescription,
    {kCdmEntityClass},
    0,
    true,
    false,
    0,
    1,
    [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG* p) {
        return ConsolidateCdmInheritance(h, r, m, As<CdmInheritanceRecord>(o), p[0]);
    },
    {},
    MapInheritance};
const ClassSectionReader kInheritanceLinks{
    kCdmInheritanceLinkDescription,
    {kCdmInheritanceClass, kCdmEntityClass},
    0,
    false,
    false,
    0,
    1,
    [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG* p) {
        return ConsolidateCdmInheritanceLink(h, r, m, o, p[0], p[1]);
    }};
const ClassSectionReader kRules{kCdmRuleDescription,
                                {},
                                0,
                                true,
                                true,
                                0,
                                0,
                                [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG*) {
                                    return ConsolidateCdmRule(h, r, m, As<CdmRuleRecord>(o));
                                },
                                TQ_HANDLE(CdmRuleRecord, LOBJ)};

const ClassSectionReader* const kReaders[] = {&kDomains,
                                              &kDataItems,
                                              &kEntities,
                                              &kAssociations,
                                              &kLinks,
                                              &kRelationships,
                                              &kEntityProperties,
                                              &kAssociationProperties,
                                              &kInheritances,
                                              &kInheritanceLinks,
                                              &kRules};

}  // namespace

const ClassSectionReader* tq::FindCdmSectionReader(const char* tag) {
    return FindSectionReader(kReaders, tag);
}

const SectionReadRules& tq::CdmSectionReadRules() {
    return kCdmRules;
}

int ReadCdmDomainSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return ReadClassSection(kCdmRules, kDomains, hwnd, run, file, model);
}
int ReadCdmDataItemSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return ReadClassSection(kCdmRules, kDataItems, hwnd, run, file, model);
}
int ReadCdmEntitySection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return ReadClassSection(kCdmRules, kEntities, hwnd, run, file, model);
}
int ReadCdmAssociationSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return ReadClassSection(kCdmRules, kAssociations, hwnd, run, file, model);
}
int ReadCdmLinkSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return ReadClassSection(kCdmRules, kLinks, hwnd, run, file, model);
}
int ReadCdmRelationshipSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return ReadClassSection(kCdmRules, kRelationships, hwnd, run, file, model);
}
int ReadCdmEntityPropertySection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return ReadClassSection(kCdmRules, kEntityProperties, hwnd, run, file, model);
}
int ReadCdmAssociationPropertySection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return ReadClassSection(kCdmRules, kAssociationProperties, hwnd, run, file, model);
}
int ReadCdmInheritanceSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return ReadClassSection(kCdmRules, kInheritances, hwnd, run, file, model);
}
int ReadCdmInheritanceLinkSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return ReadClassSection(kCdmRules, kInheritanceLinks, hwnd, run, file, model);
}
int ReadCdmRuleSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return ReadClassSection(kCdmRules, kRules, hwnd, run, file, model);
}
