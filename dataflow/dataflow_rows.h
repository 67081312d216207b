// The dictionary rows of the data-flow model's classes (DFDPRCS ... DFDDSDI), each keyed
// by its object's OBJT id: insert, update, delete and the after-delete hook of each class,
// and the model's own row and emptying. Reference ids come from the caller, already
// dictionary ids; the flow, OFFP and pair rows refuse a reference of 0 before anything is
// written. Text ids: one per long text of the class, 0 to store the record's text now.
// Every operation gives 1 or 0 and leaves the transaction to the caller; a long text that
// cannot be stored fails the write, so the run rolls back.
//
// Updating an object whose class row is missing inserts it, except for domains and
// information objects, whose update fails; deleting a domain or an information object
// whose row is missing succeeds without a statement (and without the hook).
#pragma once

#include "dataflow/dataflow_records.h"
#include "platform/win_types.h"

int InsertDfdPrcsRow(HWND hwnd, LONG modelId, DfdPrcsRecord* process);
int UpdateDfdPrcsRow(HWND hwnd, LONG modelId, DfdPrcsRecord* process);
int DeleteDfdPrcsRow(HWND hwnd, LONG id);
int CascadeDfdPrcsDelete(HWND hwnd, LONG id);

int InsertDfdEnttRow(HWND hwnd, LONG modelId, DfdEnttRecord* entity);
int UpdateDfdEnttRow(HWND hwnd, LONG modelId, DfdEnttRecord* entity);
int DeleteDfdEnttRow(HWND hwnd, LONG id);
int CascadeDfdEnttDelete(HWND hwnd, LONG id);

int InsertDfdStorRow(HWND hwnd, LONG modelId, DfdStorRecord* store);
int UpdateDfdStorRow(HWND hwnd, LONG modelId, DfdStorRecord* store);
int DeleteDfdStorRow(HWND hwnd, LONG id);
int CascadeDfdStorDelete(HWND hwnd, LONG id);

int InsertDfdSpmgRow(HWND hwnd, LONG modelId, DfdSpmgRecord* spmg);
// Nothing to change: 1 without touching the dictionary.
int UpdateDfdSpmgRow(HWND hwnd, LONG modelId, DfdSpmgRecord* spmg);
int DeleteDfdSpmgRow(HWND hwnd, LONG id);
int CascadeDfdSpmgDelete(HWND hwnd, LONG id);

int InsertDfdDomnRow(HWND hwnd, LONG modelId, DfdDomnRecord* domain, LONG valuesId, LONG clientRuleId,
                     LONG serverRuleId);
// Replaces the three long texts: the old ones are deleted, the set ones stored anew.
int UpdateDfdDomnRow(HWND hwnd, LONG modelId, DfdDomnRecord* domain);
int DeleteDfdDomnRow(HWND hwnd, LONG id);
// Its information objects stay, without domain.
int CascadeDfdDomnDelete(HWND hwnd, LONG id);

// domainId may be 0.
int InsertDfdInfoRow(HWND hwnd, LONG modelId, DfdInfoRecord* info, LONG domainId, LONG valuesId,
                     LONG clientRuleId, LONG serverRuleId);
int UpdateDfdInfoRow(HWND hwnd, LONG modelId, DfdInfoRecord* info, LONG domainId);
int DeleteDfdInfoRow(HWND hwnd, LONG id);
int CascadeDfdInfoDelete(HWND hwnd, LONG id);

int InsertDfdFlowRow(HWND hwnd, LONG modelId, DfdFlowRecord* flow, LONG end1Id, LONG end2Id);
int UpdateDfdFlowRow(HWND hwnd, LONG modelId, DfdFlowRecord* flow, LONG end1Id, LONG end2Id);
int DeleteDfdFlowRow(HWND hwnd, LONG id);
int CascadeDfdFlowDelete(HWND hwnd, LONG id);

int InsertDfdOffpRow(HWND hwnd, LONG modelId, DfdOffpRecord* offp, LONG immpId, LONG linkId, LONG toppId);
int UpdateDfdOffpRow(HWND hwnd, LONG modelId, DfdOffpRecord* offp, LONG immpId, LONG linkId, LONG toppId);
int DeleteDfdOffpRow(HWND hwnd, LONG id);
int CascadeDfdOffpDelete(HWND hwnd, LONG id);

int InsertDfdDfdiRow(HWND hwnd, LONG modelId, DfdDfdiRecord* pair, LONG flowId, LONG infoId);
int UpdateDfdDfdiRow(HWND hwnd, LONG modelId, DfdDfdiRecord* pair, LONG flowId, LONG infoId);
int DeleteDfdDfdiRow(HWND hwnd, LONG id);
int CascadeDfdDfdiDelete(HWND hwnd, LONG id);

int InsertDfdDsdiRow(HWND hwnd, LONG modelId, DfdDsdiRecord* pair, LONG storeId, LONG infoId);
int UpdateDfdDsdiRow(HWND hwnd, LONG modelId, DfdDsdiRecord* pair, LONG storeId, LONG infoId);
int DeleteDfdDsdiRow(HWND hwnd, LONG id);
int CascadeDfdDsdiDelete(HWND hwnd, LONG id);

// The model class's dbCreate and dbUpdate: the MODL row with its texts.
BOOL InsertDfdModel(HWND hwnd, ObjectHeader* model);
BOOL UpdateDfdModel(HWND hwnd, ObjectHeader* model);
// The model class's dbDelete, also the callback that empties a model being replaced: the
// rows of every class table, then the model with everything it owns. Id 0 gives 0 and
// touches nothing; the first failure gives 0 and leaves the rest to the caller's rollback.
BOOL PurgeDfdModel(HWND hwnd, LONG modelId);
// The model's row with its texts, and its project's name and code. On failure the record
// holds no text.
int ReadDfdModelWithProject(HWND hwnd, LONG modelId, DfdModelRecord* model);
