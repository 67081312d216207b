// The comparison rows of the conceptual model's twelve classes: the attributes a
// comparison reports and the update question's Display shows, as one table with a row
// filled from the file's object and a row filled from the dictionary. Parents show by
// their code (an inheritance by its name), so a move to another parent shows as a change.
//
// The dictionary row owns the long texts it shows (freed with the row's blocks); the
// object row shows the object's own texts and changes nothing in the object.
#pragma once

#include "foundation/object_header.h"
#include "foundation/records/record_table.h"
#include "platform/win_types.h"

#define TQ_CDM_COMPARISON_OPS(Word)                                                                      \
    RecordTable* Describe##Word##CompareColumns();                                                       \
    BOOL Load##Word##CompareRowFromDictionary(HWND hwnd, TableRecord* row, LONG modelId, LONG objectId); \
    BOOL Load##Word##CompareRowFromObject(HWND hwnd, TableRecord* row, ObjectHeader* object, LONG p1,    \
                                          LONG p2, LONG p3);

TQ_CDM_COMPARISON_OPS(CdmModel)
TQ_CDM_COMPARISON_OPS(CdmDomain)
TQ_CDM_COMPARISON_OPS(CdmDataItem)
TQ_CDM_COMPARISON_OPS(CdmEntity)
TQ_CDM_COMPARISON_OPS(CdmAssociation)
TQ_CDM_COMPARISON_OPS(CdmLink)
TQ_CDM_COMPARISON_OPS(CdmRelationship)
TQ_CDM_COMPARISON_OPS(CdmEntityProperty)
TQ_CDM_COMPARISON_OPS(CdmAssociationProperty)
TQ_CDM_COMPARISON_OPS(CdmInheritance)
TQ_CDM_COMPARISON_OPS(CdmInheritanceLink)
TQ_CDM_COMPARISON_OPS(CdmRule)

#undef TQ_CDM_COMPARISON_OPS

// The rule type's word (Definition, Fact, Validation, Formula); another type leaves the
// cell empty. 0 only without a row.
int SetCdmRuleTypeCell(TableRecord* row, int column, int ruleType);
