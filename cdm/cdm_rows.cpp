/*
 * Gives each class of the conceptual model typed functions over one generic row engine. Every
 * function picks its class's description and passes it on with the record's header; inserts and
 * updates also lay out the loose ids as arrays, parents in one and long texts in the other. The
 * engine's result goes back unchanged, and no state is kept between calls. Domains, data items and
 * rules, whose records hold long texts, pass the model's id along; the other classes pass 0 in its
 * place.
 */
#include "cdm/cdm_rows.h"

#include "cdm/cdm_class_descriptions.h"
#include "repository/class_engine/class_rows.h"

using namespace tq;

namespace {

// Turns a typed record into the header pointer the engine takes. A null record stays null rather
// than having a member address formed from it. The header is the first member of each record, so
// the result is also the record's own address; a field placed before it would break that.
template <typename Record>
const ObjectHeader* Head(const Record* record) {
    return record ? &record->header : nullptr;
}
// Inheritance links have no record type beyond the header, so theirs passes through as it is. For
// an ObjectHeader pointer this overload wins over the template, whose body would not compile there
// because a header has no header member.
const ObjectHeader* Head(const ObjectHeader* header) {
    return header;
}

}  // namespace

int InsertCdmDomainRow(HWND hwnd, LONG modelId, CdmDomainRecord* domain, LONG valuesId, LONG clientRuleId,
                       LONG serverRuleId) {
    // Same order as VALS, CRUL and SRUL in CdmDomainFields. All three ids are plain LONGs, so a
    // swap would compile and go unnoticed.
    const LONG texts[] = {valuesId, clientRuleId, serverRuleId};
    return InsertClassRow(kCdmDomainDescription, hwnd, modelId, Head(domain), nullptr, texts);
}
// Unlike the insert, the update takes no text ids and passes no text array; the record is the only
// source of the domain's content here.
int UpdateCdmDomainRow(HWND hwnd, LONG modelId, CdmDomainRecord* domain) {
    return UpdateClassRow(kCdmDomainDescription, hwnd, modelId, Head(domain), nullptr);
}
int DeleteCdmDomainRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kCdmDomainDescription, hwnd, id);
}
int CascadeCdmDomainDelete(HWND hwnd, LONG id) {
    return CascadeClassDelete(kCdmDomainDescription, hwnd, id);
}

int InsertCdmDataItemRow(HWND hwnd, LONG modelId, CdmDataItemRecord* item, LONG domainId, LONG valuesId,
                         LONG clientRuleId, LONG serverRuleId) {
    // The domain travels as the item's single parent because the record has no field for it.
    const LONG parents[] = {domainId};
    const LONG texts[] = {valuesId, clientRuleId, serverRuleId};
    return InsertClassRow(kCdmDataItemDescription, hwnd, modelId, Head(item), parents, texts);
}
// The caller has to supply the domain id on each update too, since it cannot be recovered from the
// record.
int UpdateCdmDataItemRow(HWND hwnd, LONG modelId, CdmDataItemRecord* item, LONG domainId) {
    const LONG parents[] = {domainId};
    return UpdateClassRow(kCdmDataItemDescription, hwnd, modelId, Head(item), parents);
}
int DeleteCdmDataItemRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kCdmDataItemDescription, hwnd, id);
}
int CascadeCdmDataItemDelete(HWND hwnd, LONG id) {
    return CascadeClassDelete(kCdmDataItemDescription, hwnd, id);
}

// An entity has neither parents nor long texts, so both arrays are null.
int InsertCdmEntityRow(HWND hwnd, CdmEntityRecord* entity) {
    return InsertClassRow(kCdmEntityDescription, hwnd, 0, Head(entity), nullptr, nullptr);
}
int UpdateCdmEntityRow(HWND hwnd, CdmEntityRecord* entity) {
    return UpdateClassRow(kCdmEntityDescription, hwnd, 0, Head(entity), nullptr);
}
int DeleteCdmEntityRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kCdmEntityDescription, hwnd, id);
}
int CascadeCdmEntityDelete(HWND hwnd, LONG id) {
    return CascadeClassDelete(kCdmEntityDescription, hwnd, id);
}

// CdmAssociationRecord is an alias of CdmEntityRecord, so the compiler accepts either record here
// and in the entity functions. Only the description passed on tells the two classes apart.
int InsertCdmAssociationRow(HWND hwnd, CdmAssociationRecord* association) {
    return InsertClassRow(kCdmAssociationDescription, hwnd, 0, Head(association), nullptr, nullptr);
}
int UpdateCdmAssociationRow(HWND hwnd, CdmAssociationRecord* association) {
    return UpdateClassRow(kCdmAssociationDescription, hwnd, 0, Head(association), nullptr);
}
int DeleteCdmAssociationRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kCdmAssociationDescription, hwnd, id);
}
int CascadeCdmAssociationDelete(HWND hwnd, LONG id) {
    return CascadeClassDelete(kCdmAssociationDescription, hwnd, id);
}

int InsertCdmLinkRow(HWND hwnd, CdmLinkRecord* link, LONG entityId, LONG associationId) {
    // Entity first, association second, the order MatchCdmLink also reads from p1 and p2. For
    // entity 40 and association 52 the array is {40, 52}, and the update must build it the same
    // way.
    const LONG parents[] = {entityId, associationId};
    return InsertClassRow(kCdmLinkDescription, hwnd, 0, Head(link), parents, nullptr);
}
int UpdateCdmLinkRow(HWND hwnd, CdmLinkRecord* link, LONG entityId, LONG associationId) {
    const LONG parents[] = {entityId, associationId};
    return UpdateClassRow(kCdmLinkDescription, hwnd, 0, Head(link), parents);
}
int DeleteCdmLinkRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kCdmLinkDescription, hwnd, id);
}

int InsertCdmRelationshipRow(HWND hwnd, CdmRelationshipRecord* relationship, LONG entity1Id, LONG entity2Id) {
    // Both parents are entities, so their position alone tells the first from the second; insert
    // and update keep the same order.
    const LONG parents[] = {entity1Id, entity2Id};
    return InsertClassRow(kCdmRelationshipDescription, hwnd, 0, Head(relationship), parents, nullptr);
}
int UpdateCdmRelationshipRow(HWND hwnd, CdmRelationshipRecord* relationship, LONG entity1Id, LONG entity2Id) {
    const LONG parents[] = {entity1Id, entity2Id};
    return UpdateClassRow(kCdmRelationshipDescription, hwnd, 0, Head(relationship), parents);
}
int DeleteCdmRelationshipRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kCdmRelationshipDescription, hwnd, id);
}

int InsertCdmEntityPropertyRow(HWND hwnd, CdmPropertyRecord* property, LONG entityId, LONG dataItemId) {
    // The owner comes first and the data item second, as in MatchProperty. Association properties
    // follow the same pattern with the association as owner.
    const LONG parents[] = {entityId, dataItemId};
    return InsertClassRow(kCdmEntityPropertyDescription, hwnd, 0, Head(property), parents, nullptr);
}
int UpdateCdmEntityPropertyRow(HWND hwnd, CdmPropertyRecord* property, LONG entityId, LONG dataItemId) {
    const LONG parents[] = {entityId, dataItemId};
    return UpdateClassRow(kCdmEntityPropertyDescription, hwnd, 0, Head(property), parents);
}
int DeleteCdmEntityPropertyRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kCdmEntityPropertyDescription, hwnd, id);
}

int InsertCdmAssociationPropertyRow(HWND hwnd, CdmPropertyRecord* property, LONG associationId,
                                    LONG dataItemId) {
    // Entity and association properties share CdmPropertyRecord, so calling the wrong pair of
    // functions compiles; the description decides which class is written.
    const LONG parents[] = {associationId, dataItemId};
    return InsertClassRow(kCdmAssociationPropertyDescription, hwnd, 0, Head(property), parents, nullptr);
}
int UpdateCdmAssociationPropertyRow(HWND hwnd, CdmPropertyRecord* property, LONG associationId,
                                    LONG dataItemId) {
    const LONG parents[] = {associationId, dataItemId};
    return UpdateClassRow(kCdmAssociationPropertyDescription, hwnd, 0, Head(property), parents);
}
int DeleteCdmAssociationPropertyRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kCdmAssociationPropertyDescription, hwnd, id);
}

int InsertCdmInheritanceRow(HWND hwnd, CdmInheritanceRecord* inheritance, LONG entityId) {
    // The one parent is the entity the inheritance hangs on. Child entities are not given here:
    // each is the second parent of an inheritance link.
    const LONG parents[] = {entityId};
    return InsertClassRow(kCdmInheritanceDescription, hwnd, 0, Head(inheritance), parents, nullptr);
}
int UpdateCdmInheritanceRow(HWND hwnd, CdmInheritanceRecord* inheritance, LONG entityId) {
    const LONG parents[] = {entityId};
    return UpdateClassRow(kCdmInheritanceDescription, hwnd, 0, Head(inheritance), parents);
}
int DeleteCdmInheritanceRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kCdmInheritanceDescription, hwnd, id);
}
int CascadeCdmInheritanceDelete(HWND hwnd, LONG id) {
    return CascadeClassDelete(kCdmInheritanceDescription, hwnd, id);
}

int InsertCdmInheritanceLinkRow(HWND hwnd, ObjectHeader* link, LONG inheritanceId, LONG entityId) {
    // With inheritance 70 and child entity 41 the array is {70, 41}. The inheritance's own parent
    // entity is not passed, as it belongs to the inheritance's row.
    const LONG parents[] = {inheritanceId, entityId};
    return InsertClassRow(kCdmInheritanceLinkDescription, hwnd, 0, Head(link), parents, nullptr);
}
int UpdateCdmInheritanceLinkRow(HWND hwnd, ObjectHeader* link, LONG inheritanceId, LONG entityId) {
    const LONG parents[] = {inheritanceId, entityId};
    return UpdateClassRow(kCdmInheritanceLinkDescription, hwnd, 0, Head(link), parents);
}
int DeleteCdmInheritanceLinkRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kCdmInheritanceLinkDescription, hwnd, id);
}

int InsertCdmRuleRow(HWND hwnd, LONG modelId, CdmRuleRecord* rule, LONG clientExpressionId,
                     LONG serverExpressionId, LONG objectListId) {
    // Same order as CEXP, SEXP and LOBJ in CdmRuleRecord; the list of object ids is handled as a
    // long text like the two expressions, not as parents.
    const LONG texts[] = {clientExpressionId, serverExpressionId, objectListId};
    return InsertClassRow(kCdmRuleDescription, hwnd, modelId, Head(rule), nullptr, texts);
}
int UpdateCdmRuleRow(HWND hwnd, LONG modelId, CdmRuleRecord* rule) {
    return UpdateClassRow(kCdmRuleDescription, hwnd, modelId, Head(rule), nullptr);
}
int DeleteCdmRuleRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kCdmRuleDescription, hwnd, id);
}
