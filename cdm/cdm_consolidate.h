// Consolidating one object read from a conceptual model file: the generic layer decides
// what becomes of it and writes its OBJT row, then the class row follows (created,
// updated or deleted) after its line in the Messages window. A comparison writes nothing.
// The section readers call these once per file row, inside the run's transaction; 0 stops
// the run. Parent ids are dictionary ids, in the order the class's rows take them.
#pragma once

#include "cdm/cdm_records.h"
#include "platform/win_types.h"
#include "repository/run_context.h"

int ConsolidateCdmDomain(HWND hwnd, RunContext* run, CdmModelRecord* model, CdmDomainRecord* domain);
int ConsolidateCdmDataItem(HWND hwnd, RunContext* run, CdmModelRecord* model, CdmDataItemRecord* item,
                           LONG domainId);
int ConsolidateCdmEntity(HWND hwnd, RunContext* run, CdmModelRecord* model, CdmEntityRecord* entity);
int ConsolidateCdmAssociation(HWND hwnd, RunContext* run, CdmModelRecord* model,
                              CdmAssociationRecord* association);
// A link or an inheritance without a code takes its name as its code first.
int ConsolidateCdmLink(HWND hwnd, RunContext* run, CdmModelRecord* model, CdmLinkRecord* link, LONG entityId,
                       LONG associationId);
int ConsolidateCdmRelationship(HWND hwnd, RunContext* run, CdmModelRecord* model,
                               CdmRelationshipRecord* relationship, LONG entity1Id, LONG entity2Id);
int ConsolidateCdmEntityProperty(HWND hwnd, RunContext* run, CdmModelRecord* model,
                                 CdmPropertyRecord* property, LONG entityId, LONG dataItemId);
int ConsolidateCdmAssociationProperty(HWND hwnd, RunContext* run, CdmModelRecord* model,
                                      CdmPropertyRecord* property, LONG associationId, LONG dataItemId);
int ConsolidateCdmInheritance(HWND hwnd, RunContext* run, CdmModelRecord* model,
                              CdmInheritanceRecord* inheritance, LONG entityId);
int ConsolidateCdmInheritanceLink(HWND hwnd, RunContext* run, CdmModelRecord* model, ObjectHeader* link,
                                  LONG inheritanceId, LONG entityId);
int ConsolidateCdmRule(HWND hwnd, RunContext* run, CdmModelRecord* model, CdmRuleRecord* rule);
