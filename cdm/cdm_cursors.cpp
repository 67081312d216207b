/*
 * Gives each conceptual class its own open, fetch and close over one generic class cursor. Open
 * and fetch differ from class to class only in the description they pass, while close needs none.
 * A caller opens with a model and an object id, fetches row by row into a record's header and the
 * parent ids, then closes. All the cursors have the same DbCursor type, so the compiler does not
 * notice one opened for one class and fetched as another; the caller must keep the three calls of
 * a class together.
 */
#include "cdm/cdm_cursors.h"

#include "cdm/cdm_class_descriptions.h"
#include "repository/class_engine/class_cursor.h"

using namespace tq;

DbCursor OpenCdmDomainCursor(HWND hwnd, LONG modelId, LONG objectId) {
    return OpenClassCursor(kCdmDomainDescription, hwnd, modelId, objectId);
}
// The parameter is a plain ObjectHeader, so it is up to the caller to pass the header of a record
// of this very class. A domain has no parent; p1 to p3 are there because the fetches share one
// signature.
BOOL FetchCdmDomain(HWND hwnd, DbCursor cursor, ObjectHeader* object, LONG* p1, LONG* p2, LONG* p3) {
    return FetchClassRow(kCdmDomainDescription, hwnd, cursor, object, p1, p2, p3);
}
void CloseCdmDomainCursor(HWND hwnd, DbCursor cursor) {
    CloseClassCursor(hwnd, cursor);
}

DbCursor OpenCdmDataItemCursor(HWND hwnd, LONG modelId, LONG objectId) {
    return OpenClassCursor(kCdmDataItemDescription, hwnd, modelId, objectId);
}
// The domain is optional, so a data item without one is still a good row and must not be taken for
// the end.
BOOL FetchCdmDataItem(HWND hwnd, DbCursor cursor, ObjectHeader* object, LONG* p1, LONG* p2, LONG* p3) {
    return FetchClassRow(kCdmDataItemDescription, hwnd, cursor, object, p1, p2, p3);
}
void CloseCdmDataItemCursor(HWND hwnd, DbCursor cursor) {
    CloseClassCursor(hwnd, cursor);
}

DbCursor OpenCdmEntityCursor(HWND hwnd, LONG modelId, LONG objectId) {
    return OpenClassCursor(kCdmEntityDescription, hwnd, modelId, objectId);
}
// For a model with two entities the fetch succeeds twice and gives 0 the third time. Only
// GetLastDbStatus then tells a complete list (1) from one cut short by an error (-1).
BOOL FetchCdmEntity(HWND hwnd, DbCursor cursor, ObjectHeader* object, LONG* p1, LONG* p2, LONG* p3) {
    return FetchClassRow(kCdmEntityDescription, hwnd, cursor, object, p1, p2, p3);
}
void CloseCdmEntityCursor(HWND hwnd, DbCursor cursor) {
    CloseClassCursor(hwnd, cursor);
}

DbCursor OpenCdmAssociationCursor(HWND hwnd, LONG modelId, LONG objectId) {
    return OpenClassCursor(kCdmAssociationDescription, hwnd, modelId, objectId);
}
BOOL FetchCdmAssociation(HWND hwnd, DbCursor cursor, ObjectHeader* object, LONG* p1, LONG* p2, LONG* p3) {
    return FetchClassRow(kCdmAssociationDescription, hwnd, cursor, object, p1, p2, p3);
}
void CloseCdmAssociationCursor(HWND hwnd, DbCursor cursor) {
    CloseClassCursor(hwnd, cursor);
}

DbCursor OpenCdmLinkCursor(HWND hwnd, LONG modelId, LONG objectId) {
    return OpenClassCursor(kCdmLinkDescription, hwnd, modelId, objectId);
}
BOOL FetchCdmLink(HWND hwnd, DbCursor cursor, ObjectHeader* object, LONG* p1, LONG* p2, LONG* p3) {
    return FetchClassRow(kCdmLinkDescription, hwnd, cursor, object, p1, p2, p3);
}
// Still needed after a fetch that gave 0 for want of a parent pointer, as that cursor is left
// open; after the last row it is harmless.
void CloseCdmLinkCursor(HWND hwnd, DbCursor cursor) {
    CloseClassCursor(hwnd, cursor);
}

DbCursor OpenCdmRelationshipCursor(HWND hwnd, LONG modelId, LONG objectId) {
    return OpenClassCursor(kCdmRelationshipDescription, hwnd, modelId, objectId);
}
// Both parents are entities, so only the position, p1 or p2, tells the two ends apart.
BOOL FetchCdmRelationship(HWND hwnd, DbCursor cursor, ObjectHeader* object, LONG* p1, LONG* p2, LONG* p3) {
    return FetchClassRow(kCdmRelationshipDescription, hwnd, cursor, object, p1, p2, p3);
}
void CloseCdmRelationshipCursor(HWND hwnd, DbCursor cursor) {
    CloseClassCursor(hwnd, cursor);
}

DbCursor OpenCdmEntityPropertyCursor(HWND hwnd, LONG modelId, LONG objectId) {
    return OpenClassCursor(kCdmEntityPropertyDescription, hwnd, modelId, objectId);
}
// Rows of one entity arrive together in NUMR order, so a caller can treat a change of p1 as the
// start of the next entity.
BOOL FetchCdmEntityProperty(HWND hwnd, DbCursor cursor, ObjectHeader* object, LONG* p1, LONG* p2, LONG* p3) {
    return FetchClassRow(kCdmEntityPropertyDescription, hwnd, cursor, object, p1, p2, p3);
}
void CloseCdmEntityPropertyCursor(HWND hwnd, DbCursor cursor) {
    CloseClassCursor(hwnd, cursor);
}

DbCursor OpenCdmAssociationPropertyCursor(HWND hwnd, LONG modelId, LONG objectId) {
    return OpenClassCursor(kCdmAssociationPropertyDescription, hwnd, modelId, objectId);
}
// Here p1 is an association's id, though the record is of the same type as for an entity's
// property.
BOOL FetchCdmAssociationProperty(HWND hwnd, DbCursor cursor, ObjectHeader* object, LONG* p1, LONG* p2,
                                 LONG* p3) {
    return FetchClassRow(kCdmAssociationPropertyDescription, hwnd, cursor, object, p1, p2, p3);
}
void CloseCdmAssociationPropertyCursor(HWND hwnd, DbCursor cursor) {
    CloseClassCursor(hwnd, cursor);
}

DbCursor OpenCdmInheritanceCursor(HWND hwnd, LONG modelId, LONG objectId) {
    return OpenClassCursor(kCdmInheritanceDescription, hwnd, modelId, objectId);
}
BOOL FetchCdmInheritance(HWND hwnd, DbCursor cursor, ObjectHeader* object, LONG* p1, LONG* p2, LONG* p3) {
    return FetchClassRow(kCdmInheritanceDescription, hwnd, cursor, object, p1, p2, p3);
}
void CloseCdmInheritanceCursor(HWND hwnd, DbCursor cursor) {
    CloseClassCursor(hwnd, cursor);
}

DbCursor OpenCdmInheritanceLinkCursor(HWND hwnd, LONG modelId, LONG objectId) {
    return OpenClassCursor(kCdmInheritanceLinkDescription, hwnd, modelId, objectId);
}
// p1 is the inheritance and p2 the child entity; the parent entity is not handed back here but by
// FetchCdmInheritance.
BOOL FetchCdmInheritanceLink(HWND hwnd, DbCursor cursor, ObjectHeader* object, LONG* p1, LONG* p2, LONG* p3) {
    return FetchClassRow(kCdmInheritanceLinkDescription, hwnd, cursor, object, p1, p2, p3);
}
void CloseCdmInheritanceLinkCursor(HWND hwnd, DbCursor cursor) {
    CloseClassCursor(hwnd, cursor);
}

DbCursor OpenCdmRuleCursor(HWND hwnd, LONG modelId, LONG objectId) {
    return OpenClassCursor(kCdmRuleDescription, hwnd, modelId, objectId);
}
BOOL FetchCdmRule(HWND hwnd, DbCursor cursor, ObjectHeader* object, LONG* p1, LONG* p2, LONG* p3) {
    return FetchClassRow(kCdmRuleDescription, hwnd, cursor, object, p1, p2, p3);
}
void CloseCdmRuleCursor(HWND hwnd, DbCursor cursor) {
    CloseClassCursor(hwnd, cursor);
}
