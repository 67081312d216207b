// The dictionary cursors of the conceptual model's classes: each reads a model's objects of
// its class (or one object, given its id) with their long texts, and hands back the ids of
// their parents. Open, fetch until 0, close. Several cursors, also of one class, may be
// open at once; a fetch that returns 0 has closed its cursor (GetLastDbStatus: 1 the end of
// the rows, -1 an error), and closing again does nothing.
//
// Rows arrive by dictionary id; entity and association properties by owner, then NUMR.
// Parent ids: data item 1 the domain (optional); link 1 the entity, 2 the association;
// relationship the two entities; properties 1 the owner, 2 the data item; inheritance 1
// the parent entity; inheritance link 1 the inheritance, 2 the child entity. A missing
// pointer for a required parent makes the fetch give 0 and leaves the cursor open.
#pragma once

#include "cdm/cdm_records.h"
#include "dictionary_db/db_types.h"
#include "platform/win_types.h"

DbCursor OpenCdmDomainCursor(HWND hwnd, LONG modelId, LONG objectId);
BOOL FetchCdmDomain(HWND hwnd, DbCursor cursor, ObjectHeader* object, LONG* p1, LONG* p2, LONG* p3);
void CloseCdmDomainCursor(HWND hwnd, DbCursor cursor);

DbCursor OpenCdmDataItemCursor(HWND hwnd, LONG modelId, LONG objectId);
BOOL FetchCdmDataItem(HWND hwnd, DbCursor cursor, ObjectHeader* object, LONG* p1, LONG* p2, LONG* p3);
void CloseCdmDataItemCursor(HWND hwnd, DbCursor cursor);

DbCursor OpenCdmEntityCursor(HWND hwnd, LONG modelId, LONG objectId);
BOOL FetchCdmEntity(HWND hwnd, DbCursor cursor, ObjectHeader* object, LONG* p1, LONG* p2, LONG* p3);
void CloseCdmEntityCursor(HWND hwnd, DbCursor cursor);

DbCursor OpenCdmAssociationCursor(HWND hwnd, LONG modelId, LONG objectId);
BOOL FetchCdmAssociation(HWND hwnd, DbCursor cursor, ObjectHeader* object, LONG* p1, LONG* p2, LONG* p3);
void CloseCdmAssociationCursor(HWND hwnd, DbCursor cursor);

DbCursor OpenCdmLinkCursor(HWND hwnd, LONG modelId, LONG objectId);
BOOL FetchCdmLink(HWND hwnd, DbCursor cursor, ObjectHeader* object, LONG* p1, LONG* p2, LONG* p3);
void CloseCdmLinkCursor(HWND hwnd, DbCursor cursor);

DbCursor OpenCdmRelationshipCursor(HWND hwnd, LONG modelId, LONG objectId);
BOOL FetchCdmRelationship(HWND hwnd, DbCursor cursor, ObjectHeader* object, LONG* p1, LONG* p2, LONG* p3);
void CloseCdmRelationshipCursor(HWND hwnd, DbCursor cursor);

DbCursor OpenCdmEntityPropertyCursor(HWND hwnd, LONG modelId, LONG objectId);
BOOL FetchCdmEntityProperty(HWND hwnd, DbCursor cursor, ObjectHeader* object, LONG* p1, LONG* p2, LONG* p3);
void CloseCdmEntityPropertyCursor(HWND hwnd, DbCursor cursor);

DbCursor OpenCdmAssociationPropertyCursor(HWND hwnd, LONG modelId, LONG objectId);
BOOL FetchCdmAssociationProperty(HWND hwnd, DbCursor cursor, ObjectHeader* object, LONG* p1, LONG* p2,
                                 LONG* p3);
void CloseCdmAssociationPropertyCursor(HWND hwnd, DbCursor cursor);

DbCursor OpenCdmInheritanceCursor(HWND hwnd, LONG modelId, LONG objectId);
BOOL FetchCdmInheritance(HWND hwnd, DbCursor cursor, ObjectHeader* object, LONG* p1, LONG* p2, LONG* p3);
void CloseCdmInheritanceCursor(HWND hwnd, DbCursor cursor);

DbCursor OpenCdmInheritanceLinkCursor(HWND hwnd, LONG modelId, LONG objectId);
BOOL FetchCdmInheritanceLink(HWND hwnd, DbCursor cursor, ObjectHeader* object, LONG* p1, LONG* p2, LONG* p3);
void CloseCdmInheritanceLinkCursor(HWND hwnd, DbCursor cursor);

DbCursor OpenCdmRuleCursor(HWND hwnd, LONG modelId, LONG objectId);
BOOL FetchCdmRule(HWND hwnd, DbCursor cursor, ObjectHeader* object, LONG* p1, LONG* p2, LONG* p3);
void CloseCdmRuleCursor(HWND hwnd, DbCursor cursor);
