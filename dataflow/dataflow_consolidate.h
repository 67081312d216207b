// Consolidating one object read from a data-flow model file: the generic layer decides
// what becomes of it and writes its OBJT row, then its line goes to the Messages window
// (named by class and code alone) and the class row follows: created, updated or deleted.
// A comparison writes nothing, and a run by key leaves alone an object whose OBJT and class
// rows hold what the file has. The section readers call these once per file row, inside the
// run's transaction; 0 stops the run. Reference ids are dictionary ids.
//
// Objects are matched by CODE, except the two pair classes, which have none: a pair is
// the model's pair of the same two objects (then updated), or new. A run finds its pairs
// among the model's, read once per class.
#pragma once

#include "dataflow/dataflow_records.h"
#include "platform/win_types.h"
#include "repository/consolidate_object.h"
#include "repository/run_context.h"

int ConsolidateDfdPrcs(HWND hwnd, RunContext* run, DfdModelRecord* model, DfdPrcsRecord* process);
int ConsolidateDfdEntt(HWND hwnd, RunContext* run, DfdModelRecord* model, DfdEnttRecord* entity);
int ConsolidateDfdStor(HWND hwnd, RunContext* run, DfdModelRecord* model, DfdStorRecord* store);
int ConsolidateDfdSpmg(HWND hwnd, RunContext* run, DfdModelRecord* model, DfdSpmgRecord* spmg);
int ConsolidateDfdDomn(HWND hwnd, RunContext* run, DfdModelRecord* model, DfdDomnRecord* domain);
int ConsolidateDfdInfo(HWND hwnd, RunContext* run, DfdModelRecord* model, DfdInfoRecord* info, LONG domainId);
int ConsolidateDfdFlow(HWND hwnd, RunContext* run, DfdModelRecord* model, DfdFlowRecord* flow, LONG end1Id,
                       LONG end2Id);
int ConsolidateDfdOffp(HWND hwnd, RunContext* run, DfdModelRecord* model, DfdOffpRecord* offp, LONG immpId,
                       LONG linkId, LONG toppId);
int ConsolidateDfdDfdi(HWND hwnd, RunContext* run, DfdModelRecord* model, DfdDfdiRecord* pair, LONG flowId,
                       LONG infoId);
int ConsolidateDfdDsdi(HWND hwnd, RunContext* run, DfdModelRecord* model, DfdDsdiRecord* pair, LONG storeId,
                       LONG infoId);

// The pairs' matching: kMatchUpdate with the pair found in the model by its two
// references, kMatchCreate when there is none, kMatchStop when the statement fails.
SHORT MatchDfdFlowInfo(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, int ask,
                       LONG* foundId, char* code, char* name, const ParentIds* parents);
SHORT MatchDfdStoreInfo(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, int ask,
                        LONG* foundId, char* code, char* name, const ParentIds* parents);
