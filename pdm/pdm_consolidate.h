// Consolidating one object read from a physical model file: the generic layer decides
// what becomes of it and writes its OBJT row, then the class row follows (created,
// updated or deleted) after its line in the Messages window. A comparison writes nothing.
// The section readers call these once per file row, inside the run's transaction; 0 stops
// the run. Parent ids are dictionary ids, in the order the class's rows take them; a
// parent the writers need that is 0 refuses the object before anything is written.
#pragma once

#include "pdm/pdm_records.h"
#include "platform/win_types.h"
#include "repository/run_context.h"

int ConsolidatePdmDomain(HWND hwnd, RunContext* run, PdmModelRecord* model, PdmDomainRecord* domain);
int ConsolidatePdmTable(HWND hwnd, RunContext* run, PdmModelRecord* model, PdmTableRecord* table);
// Matched by code within its table; its line names the table only.
int ConsolidatePdmColumn(HWND hwnd, RunContext* run, PdmModelRecord* model, PdmColumnRecord* column,
                         LONG tableId, LONG domainId);
int ConsolidatePdmReference(HWND hwnd, RunContext* run, PdmModelRecord* model, PdmReferenceRecord* reference,
                            LONG parentTableId, LONG childTableId);
int ConsolidatePdmReferenceCouple(HWND hwnd, RunContext* run, PdmModelRecord* model,
                                  PdmReferenceCoupleRecord* couple, LONG referenceId, LONG parentColumnId,
                                  LONG childColumnId);
int ConsolidatePdmIndex(HWND hwnd, RunContext* run, PdmModelRecord* model, PdmIndexRecord* index,
                        LONG tableId);
int ConsolidatePdmIndexColumn(HWND hwnd, RunContext* run, PdmModelRecord* model, PdmIndexColumnRecord* column,
                              LONG indexId, LONG columnId);
int ConsolidatePdmAlternateKey(HWND hwnd, RunContext* run, PdmModelRecord* model, PdmAlternateKeyRecord* key,
                               LONG tableId);
int ConsolidatePdmKeyColumn(HWND hwnd, RunContext* run, PdmModelRecord* model, PdmKeyColumnRecord* column,
                            LONG keyId, LONG columnId);
// Triggers carry no number of their own: one the file does not mark new is looked up by
// its type within its table (tableId 0: among the model's own triggers) and created when
// not found, unless the file marks it deleted. Never compared: in a comparison, and for
// a deleted one while the model is created or matched by key, it is skipped.
int ConsolidatePdmTrigger(HWND hwnd, RunContext* run, PdmModelRecord* model, PdmTriggerRecord* trigger,
                          LONG tableId);
int ConsolidatePdmProcedure(HWND hwnd, RunContext* run, PdmModelRecord* model, PdmProcedureRecord* procedure);
int ConsolidatePdmView(HWND hwnd, RunContext* run, PdmModelRecord* model, PdmViewRecord* view);
int ConsolidatePdmRule(HWND hwnd, RunContext* run, PdmModelRecord* model, PdmRuleRecord* rule);
int ConsolidatePdmTablespace(HWND hwnd, RunContext* run, PdmModelRecord* model,
                             PdmTablespaceRecord* tablespace);
int ConsolidatePdmStorage(HWND hwnd, RunContext* run, PdmModelRecord* model, PdmTablespaceRecord* storage);
