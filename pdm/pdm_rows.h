// The dictionary rows of the physical model's classes (MPDDOMN ... MPDSTOR), each keyed by
// its object's OBJT id: insert, update, delete and the cascade of each class. Parent ids
// come from the caller (the reader translated them); the reference, reference couple,
// index column and key column refuse a parent of 0 before anything is written. Text ids:
// one per long text of the class, 0 to store the record's text now. Every operation gives
// 1 or 0 and leaves the transaction to the caller; a long text that cannot be stored fails
// the write, so the run rolls back.
//
// The update of a class with long texts fails when its row is missing; that of a class
// without inserts the row. Deleting a column leaves its index columns, key columns and
// reference couples as they are.
#pragma once

#include "pdm/pdm_records.h"
#include "platform/win_types.h"

int InsertPdmDomainRow(HWND hwnd, LONG modelId, PdmDomainRecord* domain, LONG valuesId, LONG clientRuleId,
                       LONG serverRuleId);
int UpdatePdmDomainRow(HWND hwnd, LONG modelId, PdmDomainRecord* domain);
int DeletePdmDomainRow(HWND hwnd, LONG id);
// Its columns stay, without domain.
int CascadePdmDomainDelete(HWND hwnd, LONG id);

int InsertPdmTableRow(HWND hwnd, LONG modelId, PdmTableRecord* table, LONG optionsId, LONG keyOptionsId);
int UpdatePdmTableRow(HWND hwnd, LONG modelId, PdmTableRecord* table);
int DeletePdmTableRow(HWND hwnd, LONG id);
// Deletes, in this order, the references from and to the table (with their couples), its
// indexes and alternate keys (with their columns), its columns and its triggers.
int CascadePdmTableDelete(HWND hwnd, LONG id);

// domainId may be 0.
int InsertPdmColumnRow(HWND hwnd, LONG modelId, PdmColumnRecord* column, LONG tableId, LONG domainId,
                       LONG valuesId, LONG clientRuleId, LONG serverRuleId);
int UpdatePdmColumnRow(HWND hwnd, LONG modelId, PdmColumnRecord* column, LONG tableId, LONG domainId);
int DeletePdmColumnRow(HWND hwnd, LONG id);
// Nothing depends on a column's row: 1 for any id but 0.
int CascadePdmColumnDelete(HWND hwnd, LONG id);

int InsertPdmReferenceRow(HWND hwnd, PdmReferenceRecord* reference, LONG parentTableId, LONG childTableId);
int UpdatePdmReferenceRow(HWND hwnd, PdmReferenceRecord* reference, LONG parentTableId, LONG childTableId);
int DeletePdmReferenceRow(HWND hwnd, LONG id);
// Deletes its reference couples.
int CascadePdmReferenceDelete(HWND hwnd, LONG id);

int InsertPdmReferenceCoupleRow(HWND hwnd, PdmReferenceCoupleRecord* couple, LONG referenceId,
                                LONG parentColumnId, LONG childColumnId);
int UpdatePdmReferenceCoupleRow(HWND hwnd, PdmReferenceCoupleRecord* couple, LONG referenceId,
                                LONG parentColumnId, LONG childColumnId);
int DeletePdmReferenceCoupleRow(HWND hwnd, LONG id);

int InsertPdmIndexRow(HWND hwnd, LONG modelId, PdmIndexRecord* index, LONG tableId, LONG optionsId);
int UpdatePdmIndexRow(HWND hwnd, LONG modelId, PdmIndexRecord* index, LONG tableId);
int DeletePdmIndexRow(HWND hwnd, LONG id);
// Deletes its index columns.
int CascadePdmIndexDelete(HWND hwnd, LONG id);

int InsertPdmIndexColumnRow(HWND hwnd, PdmIndexColumnRecord* column, LONG indexId, LONG columnId);
int UpdatePdmIndexColumnRow(HWND hwnd, PdmIndexColumnRecord* column, LONG indexId, LONG columnId);
int DeletePdmIndexColumnRow(HWND hwnd, LONG id);

int InsertPdmAlternateKeyRow(HWND hwnd, LONG modelId, PdmAlternateKeyRecord* key, LONG tableId,
                             LONG optionsId);
int UpdatePdmAlternateKeyRow(HWND hwnd, LONG modelId, PdmAlternateKeyRecord* key, LONG tableId);
int DeletePdmAlternateKeyRow(HWND hwnd, LONG id);
// Deletes its key columns.
int CascadePdmAlternateKeyDelete(HWND hwnd, LONG id);

int InsertPdmKeyColumnRow(HWND hwnd, PdmKeyColumnRecord* column, LONG keyId, LONG columnId);
int UpdatePdmKeyColumnRow(HWND hwnd, PdmKeyColumnRecord* column, LONG keyId, LONG columnId);
int DeletePdmKeyColumnRow(HWND hwnd, LONG id);

// tableId 0: a trigger of the model itself.
int InsertPdmTriggerRow(HWND hwnd, LONG modelId, PdmTriggerRecord* trigger, LONG tableId, LONG textId);
int UpdatePdmTriggerRow(HWND hwnd, LONG modelId, PdmTriggerRecord* trigger, LONG tableId);
int DeletePdmTriggerRow(HWND hwnd, LONG id);

int InsertPdmProcedureRow(HWND hwnd, LONG modelId, PdmProcedureRecord* procedure, LONG textId);
int UpdatePdmProcedureRow(HWND hwnd, LONG modelId, PdmProcedureRecord* procedure);
int DeletePdmProcedureRow(HWND hwnd, LONG id);

int InsertPdmViewRow(HWND hwnd, LONG modelId, PdmViewRecord* view, LONG objectListId, LONG queryId);
int UpdatePdmViewRow(HWND hwnd, LONG modelId, PdmViewRecord* view);
int DeletePdmViewRow(HWND hwnd, LONG id);

int InsertPdmRuleRow(HWND hwnd, LONG modelId, PdmRuleRecord* rule, LONG clientExpressionId,
                     LONG serverExpressionId, LONG objectListId);
int UpdatePdmRuleRow(HWND hwnd, LONG modelId, PdmRuleRecord* rule);
int DeletePdmRuleRow(HWND hwnd, LONG id);

int InsertPdmTablespaceRow(HWND hwnd, LONG modelId, PdmTablespaceRecord* tablespace, LONG optionsId);
int UpdatePdmTablespaceRow(HWND hwnd, LONG modelId, PdmTablespaceRecord* tablespace);
int DeletePdmTablespaceRow(HWND hwnd, LONG id);

int InsertPdmStorageRow(HWND hwnd, LONG modelId, PdmTablespaceRecord* storage, LONG optionsId);
int UpdatePdmStorageRow(HWND hwnd, LONG modelId, PdmTablespaceRecord* storage);
int DeletePdmStorageRow(HWND hwnd, LONG id);
