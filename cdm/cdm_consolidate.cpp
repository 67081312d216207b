/*
 * Binds the conceptual classes to the generic consolidation of one object. A public function
 * collects its class's parent ids, if it has any, and passes them with the object's header to the
 * local Consolidate, which adds the model's dictionary id and hands everything to
 * ConsolidateClassObject. What sets one class apart is its description, its parents and whether it
 * brings a match callback. The model and the parents must already have their dictionary ids, so
 * they are consolidated before the objects that refer to them.
 */
#include "cdm/cdm_consolidate.h"

#include "cdm/cdm_class_descriptions.h"
#include "cdm/cdm_matching.h"
#include "repository/class_engine/class_consolidate.h"
#include "repository/consolidate_object.h"

using namespace tq;

namespace {

// Classes without a callback are matched by the generic layer by code (and name).
int Consolidate(const ClassDescription& d, HWND hwnd, RunContext* run, CdmModelRecord* model,
                ObjectHeader* object, const LONG* parents, int describeKind, MatchCallback match = nullptr) {
    // The id is read from the model just below, so a missing model ends here with 0, which stops
    // the run.
    if (model == nullptr) {
        return 0;
    }
    return ConsolidateClassObject(d, hwnd, run, model->id, object, match, parents, describeKind);
}

// A missing record becomes a null header instead of an address taken through a null pointer; the
// answer to it is left to ConsolidateClassObject.
template <typename Record>
ObjectHeader* Head(Record* record) {
    return record ? &record->header : nullptr;
}

}  // namespace

int ConsolidateCdmDomain(HWND hwnd, RunContext* run, CdmModelRecord* model, CdmDomainRecord* domain) {
    return Consolidate(kCdmDomainDescription, hwnd, run, model, Head(domain), nullptr, -1);
}
// The data item names no parent in its line, though the generic layer gets its domain.
int ConsolidateCdmDataItem(HWND hwnd, RunContext* run, CdmModelRecord* model, CdmDataItemRecord* item,
                           LONG domainId) {
    const LONG parents[] = {domainId};
    return Consolidate(kCdmDataItemDescription, hwnd, run, model, Head(item), parents, 0);
}
int ConsolidateCdmEntity(HWND hwnd, RunContext* run, CdmModelRecord* model, CdmEntityRecord* entity) {
    return Consolidate(kCdmEntityDescription, hwnd, run, model, Head(entity), nullptr, -1);
}
int ConsolidateCdmAssociation(HWND hwnd, RunContext* run, CdmModelRecord* model,
                              CdmAssociationRecord* association) {
    return Consolidate(kCdmAssociationDescription, hwnd, run, model, Head(association), nullptr, -1);
}
int ConsolidateCdmLink(HWND hwnd, RunContext* run, CdmModelRecord* model, CdmLinkRecord* link, LONG entityId,
                       LONG associationId) {
    // No count travels with the array, so its length and order must fit the class's rows: the
    // entity first, then the association.
    const LONG parents[] = {entityId, associationId};
    return Consolidate(kCdmLinkDescription, hwnd, run, model, Head(link), parents, -1, MatchCdmLink);
}
int ConsolidateCdmRelationship(HWND hwnd, RunContext* run, CdmModelRecord* model,
                               CdmRelationshipRecord* relationship, LONG entity1Id, LONG entity2Id) {
    // Both ends are entities, so swapped ids would still compile and would exchange the two ends.
    const LONG parents[] = {entity1Id, entity2Id};
    return Consolidate(kCdmRelationshipDescription, hwnd, run, model, Head(relationship), parents, -1);
}
int ConsolidateCdmEntityProperty(HWND hwnd, RunContext* run, CdmModelRecord* model,
                                 CdmPropertyRecord* property, LONG entityId, LONG dataItemId) {
    const LONG parents[] = {entityId, dataItemId};
    return Consolidate(kCdmEntityPropertyDescription, hwnd, run, model, Head(property), parents, -1,
                       MatchCdmEntityProperty);
}
int ConsolidateCdmAssociationProperty(HWND hwnd, RunContext* run, CdmModelRecord* model,
                                      CdmPropertyRecord* property, LONG associationId, LONG dataItemId) {
    // Both kinds of property share one record type; the description, the owner's id and the
    // callback are what make this one an association's, and the three must change together.
    const LONG parents[] = {associationId, dataItemId};
    return Consolidate(kCdmAssociationPropertyDescription, hwnd, run, model, Head(property), parents, -1,
                       MatchCdmAssociationProperty);
}
int ConsolidateCdmInheritance(HWND hwnd, RunContext* run, CdmModelRecord* model,
                              CdmInheritanceRecord* inheritance, LONG entityId) {
    const LONG parents[] = {entityId};
    return Consolidate(kCdmInheritanceDescription, hwnd, run, model, Head(inheritance), parents, -1,
                       MatchCdmInheritance);
}
// Takes a bare header where the other functions take a class record, so it needs no Head call.
int ConsolidateCdmInheritanceLink(HWND hwnd, RunContext* run, CdmModelRecord* model, ObjectHeader* link,
                                  LONG inheritanceId, LONG entityId) {
    const LONG parents[] = {inheritanceId, entityId};
    return Consolidate(kCdmInheritanceLinkDescription, hwnd, run, model, link, parents, -1,
                       MatchCdmInheritanceLink);
}
int ConsolidateCdmRule(HWND hwnd, RunContext* run, CdmModelRecord* model, CdmRuleRecord* rule) {
    return Consolidate(kCdmRuleDescription, hwnd, run, model, Head(rule), nullptr, -1);
}
