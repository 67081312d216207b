/*
 * Describes how the object sections of a conceptual file are read and joins those descriptions to
 * one shared engine. A ClassSectionReader constant lists a class's parents and callbacks;
 * ReadClassSection gets it with the common rules and takes the rows through parent lookup,
 * consolidation and the id map. Sections of parents must be read first, since a row can find only
 * parents that are already mapped. Inheritance needs more: its links are also kept in a static
 * map, which the link check walks to detect cycles.
 */
#include "cdm/cdm_section_readers.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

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
    // The plain mapping comes first, and the second entry is tried only when it succeeds. The
    // offset is added alike to the file number, the file's dictionary id and the dictionary id, so
    // a lookup by the shifted number yields a shifted id. The unshifted id travels along as o->id,
    // after the parent's file number.
    return MapSectionObject(s, o, fileDictId, fileParents) &&
           AddIdMapping(static_cast<std::int32_t>(o->status),
                        static_cast<std::int32_t>(s.description.classId), s.entryName ? o->name : "", "",
                        o->fileNumber + kInheritanceLinkIdOffset, fileDictId + kInheritanceLinkIdOffset,
                        o->id + kInheritanceLinkIdOffset, fileParents[0], o->id, 0);
}

// The inheritance links read in the run, by their child entity's file number: the link's
// file number. Each is checked against the run's id map when followed, so that a link of
// another run is never taken for one of this run.
std::multimap<LONG, LONG>& LinksByChild() {
    // A function-local static outlives the run, so the inheritance link reader empties it before
    // it starts. It is a multimap because one child may have several links and so several parents.
    static std::multimap<LONG, LONG> links;
    return links;
}

// The file numbers of the entities the entity inherits from, through the links read.
std::vector<LONG> ParentsOf(LONG entity) {
    std::vector<LONG> parents;
    const auto [first, last] = LinksByChild().equal_range(entity);
    for (auto at = first; at != last; ++at) {
        // Two lookups lead from a link to the parent entity: the link's extra1 names the
        // inheritance, whose extra1 names the parent. The test of extra2 drops a link number that
        // the id map now holds for another child. A link or inheritance that is not mapped adds
        // nothing. The results are file numbers, like the argument, so they can be fed back in.
        const IdMapEntry* link = FindIdMappingByFileNumber(at->second, kCdmInheritanceLinkClass);
        const IdMapEntry* inheritance = link != nullptr && link->extra2 == entity
                                            ? FindIdMappingByFileNumber(link->extra1, kCdmInheritanceClass)
                                            : nullptr;
        if (inheritance != nullptr) {
            parents.push_back(inheritance->extra1);
        }
    }
    return parents;
}

// A link that makes an entity inherit from itself, at once or through others, closes a
// cycle of inheritance: parents[0] is the inheritance (its parent entity in extra1),
// parents[1] the child entity.
bool ClosesInheritanceCycle(const ObjectHeader*, const IdMapEntry* const* parents) {
    // Walks upward from the proposed parent and looks for the child on the way. Say 2 inherits
    // from 1 and 3 from 2, and a new link would put 1 under 3: child is 1, pending goes from 3 to
    // 2 to 1, and 1 matches, so the answer is true. An entity that is its own parent matches at
    // the first step. The links followed are those already read, so the cycle shows at the link
    // that completes it.
    const LONG child = static_cast<LONG>(parents[1]->fileNumber);
    std::vector<LONG> pending{parents[0]->extra1};
    std::set<LONG> seen;
    while (!pending.empty()) {
        const LONG entity = pending.back();
        pending.pop_back();
        if (entity == child) {
            return true;
        }
        // An entity reached by two paths is expanded once, which also ends the walk if the links
        // already read should hold a loop.
        if (seen.insert(entity).second) {
            const std::vector<LONG> up = ParentsOf(entity);
            pending.insert(pending.end(), up.begin(), up.end());
        }
    }
    return false;
}

bool MapInheritanceLink(const ClassSectionReader& s, const ObjectHeader* o, LONG fileDictId,
                        const LONG* fileParents) {
    // Filed under the second parent, the child, because the walk asks for an entity's links as a
    // child. If the mapping below fails, the note stays, but ParentsOf passes over a link it
    // cannot find in the id map.
    LinksByChild().emplace(fileParents[1], o->fileNumber);
    return MapSectionObject(s, o, fileDictId, fileParents);
}

// Filled by position: the entries must keep the member order of SectionReadRules, the null
// included, or a message id lands in the wrong member. The readers below all share this one set.
const SectionReadRules kCdmRules{IDS_CDM_SECTION_NOT_READ,
                                 IDS_CDM_SECTION_STOPS_RUN,
                                 IDS_CDM_ROW_WITHOUT_PARENT,
                                 IDS_CDM_VALUE_DOES_NOT_FIT,
                                 true,
                                 true,
                                 nullptr,
                                 IDS_CDM_ROW_REPEATED,
                                 IDS_CDM_REFERENCE_DROPPED,
                                 IDS_CDM_ROW_CHANGE_LOST};

template <typename Record>
Record* As(ObjectHeader* o) {
    // The cast checks nothing. The record must start with its ObjectHeader, and a reader must ask
    // for the type that its own description lays out, or the class would be consolidated from
    // misplaced fields.
    return reinterpret_cast<Record*>(o);
}

// A domain has no parents, so the callback ignores the id array.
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
// Ids reach the callback in the order of the parent list, so p[0] is the domain's. The empty
// braces and the two nulls keep the places of a long text field, a mapping hook and a link check,
// which other readers below fill, so that the last numbers reach their own members.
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
    },
    {},
    nullptr,
    nullptr,
    0u,
    1u};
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
// The parent list puts the entity in p[0] and the association in p[1]; the consolidation call
// relies on that order.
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
    },
    {},
    nullptr,
    nullptr,
    3u};
// Both ends are entities, so position alone tells them apart: swapping p[0] and p[1] would still
// compile but turn the relationship round.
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
// Shares CdmPropertyRecord with the association properties; what sets the two apart is the class
// of the first parent and the consolidation called.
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
    },
    {},
    nullptr,
    nullptr,
    3u};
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
    },
    {},
    nullptr,
    nullptr,
    3u};
// MapInheritance stands in the mapping place so that the inheritance also gets its second entry,
// under the shifted number.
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
    MapInheritance,
    nullptr,
    1u};
// The hooks depend on the parent order, inheritance first and child entity second:
// MapInheritanceLink files the link under fileParents[1], and the cycle check takes the
// inheritance from parents[0] and the child from parents[1]. Changing the list means changing
// both, and ParentsOf with them.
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
    },
    {},
    MapInheritanceLink,
    ClosesInheritanceCycle,
    3u};
// The one reader here that names a long text field, LOBJ, in the place the others leave empty.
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

// Serves both the lookup by tag and the noting of key rows. A reader left out would still work
// through its own function but stay unknown to those two. Parents stand before the classes that
// name them.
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

// The result points to a constant of this file, so the caller may keep it but must not free it.
const ClassSectionReader* tq::FindCdmSectionReader(const char* tag) {
    return FindSectionReader(kReaders, tag);
}

void tq::NoteCdmSectionKeyRows(HWND hwnd, const RunContext* run, FileStream* file) {
    NoteSectionKeyRows(kReaders, hwnd, run, file);
}

const SectionReadRules& tq::CdmSectionReadRules() {
    return kCdmRules;
}

// This and the readers that follow return the engine's answer unchanged, so a stop decided there
// reaches the run.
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
    // Links of an earlier run must neither pile up nor be followed. Emptying the map once per
    // section, not per row, lets a row's cycle check see the links read before it.
    LinksByChild().clear();
    return ReadClassSection(kCdmRules, kInheritanceLinks, hwnd, run, file, model);
}
int ReadCdmRuleSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return ReadClassSection(kCdmRules, kRules, hwnd, run, file, model);
}
