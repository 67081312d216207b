// The dictionary rows of the conceptual model's classes (MCDDOMN ... MCDRULE), each keyed
// by its object's OBJT id: insert, update, delete and the cascade of each class. Parent ids
// come from the caller (the reader translated them); a required parent of 0 is refused
// before anything is written. Text ids: one per long text of the class, 0 to store the
// record's text now. Every operation gives 1 or 0 and leaves the transaction to the
// caller; a long text that cannot be stored fails the write, so the run rolls back.
//
// Deleting an entity or an association leaves the relationships, links and inheritance
// links that name it as they are.
#pragma once

#include "cdm/cdm_records.h"
#include "platform/win_types.h"

int InsertCdmDomainRow(HWND hwnd, LONG modelId, CdmDomainRecord* domain, LONG valuesId, LONG clientRuleId,
                       LONG serverRuleId);
// Fails when the domain's row cannot be read.
int UpdateCdmDomainRow(HWND hwnd, LONG modelId, CdmDomainRecord* domain);
int DeleteCdmDomainRow(HWND hwnd, LONG id);
// Its data items stay, without domain.
int CascadeCdmDomainDelete(HWND hwnd, LONG id);

// domainId may be 0.
int InsertCdmDataItemRow(HWND hwnd, LONG modelId, CdmDataItemRecord* item, LONG domainId, LONG valuesId,
                         LONG clientRuleId, LONG serverRuleId);
int UpdateCdmDataItemRow(HWND hwnd, LONG modelId, CdmDataItemRecord* item, LONG domainId);
int DeleteCdmDataItemRow(HWND hwnd, LONG id);
// Deletes the entity and association properties that use the item.
int CascadeCdmDataItemDelete(HWND hwnd, LONG id);

// An update that finds no row inserts it.
int InsertCdmEntityRow(HWND hwnd, CdmEntityRecord* entity);
int UpdateCdmEntityRow(HWND hwnd, CdmEntityRecord* entity);
int DeleteCdmEntityRow(HWND hwnd, LONG id);
// Deletes its properties and inheritances (and through them their inheritance links).
int CascadeCdmEntityDelete(HWND hwnd, LONG id);

int InsertCdmAssociationRow(HWND hwnd, CdmAssociationRecord* association);
int UpdateCdmAssociationRow(HWND hwnd, CdmAssociationRecord* association);
int DeleteCdmAssociationRow(HWND hwnd, LONG id);
int CascadeCdmAssociationDelete(HWND hwnd, LONG id);

// RELT is stored as 0 or 1.
int InsertCdmLinkRow(HWND hwnd, CdmLinkRecord* link, LONG entityId, LONG associationId);
int UpdateCdmLinkRow(HWND hwnd, CdmLinkRecord* link, LONG entityId, LONG associationId);
int DeleteCdmLinkRow(HWND hwnd, LONG id);

// Stored with GENE 1, NBRC 0 and RELT as 0 or 1.
int InsertCdmRelationshipRow(HWND hwnd, CdmRelationshipRecord* relationship, LONG entity1Id, LONG entity2Id);
int UpdateCdmRelationshipRow(HWND hwnd, CdmRelationshipRecord* relationship, LONG entity1Id, LONG entity2Id);
int DeleteCdmRelationshipRow(HWND hwnd, LONG id);

int InsertCdmEntityPropertyRow(HWND hwnd, CdmPropertyRecord* property, LONG entityId, LONG dataItemId);
int UpdateCdmEntityPropertyRow(HWND hwnd, CdmPropertyRecord* property, LONG entityId, LONG dataItemId);
int DeleteCdmEntityPropertyRow(HWND hwnd, LONG id);

int InsertCdmAssociationPropertyRow(HWND hwnd, CdmPropertyRecord* property, LONG associationId,
                                    LONG dataItemId);
int UpdateCdmAssociationPropertyRow(HWND hwnd, CdmPropertyRecord* property, LONG associationId,
                                    LONG dataItemId);
int DeleteCdmAssociationPropertyRow(HWND hwnd, LONG id);

int InsertCdmInheritanceRow(HWND hwnd, CdmInheritanceRecord* inheritance, LONG entityId);
int UpdateCdmInheritanceRow(HWND hwnd, CdmInheritanceRecord* inheritance, LONG entityId);
int DeleteCdmInheritanceRow(HWND hwnd, LONG id);
// Deletes its inheritance links.
int CascadeCdmInheritanceDelete(HWND hwnd, LONG id);

// Parents in the reader's order: the inheritance, then the child entity.
int InsertCdmInheritanceLinkRow(HWND hwnd, ObjectHeader* link, LONG inheritanceId, LONG entityId);
int UpdateCdmInheritanceLinkRow(HWND hwnd, ObjectHeader* link, LONG inheritanceId, LONG entityId);
int DeleteCdmInheritanceLinkRow(HWND hwnd, LONG id);

int InsertCdmRuleRow(HWND hwnd, LONG modelId, CdmRuleRecord* rule, LONG clientExpressionId,
                     LONG serverExpressionId, LONG objectListId);
int UpdateCdmRuleRow(HWND hwnd, LONG modelId, CdmRuleRecord* rule);
int DeleteCdmRuleRow(HWND hwnd, LONG id);
