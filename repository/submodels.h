// Sub-models of a model (table SUBM) and the membership of objects in them (table SUBO):
// look-ups, the list of a model's sub-models, the writes, and the consolidation of one
// sub-model read from a model file, with its questions and its lines in the Messages
// window. Sub-model ids come from the sequence "MODL", shared with the models.
//
// Look-ups give 1 with the id (0 when no row matches) and 0 only on a database error.
// Writes join the caller's transaction; none of them commits.
#pragma once

#include <cstdint>

#include "dictionary_db/cursor.h"
#include "platform/win_types.h"
#include "repository/run_context.h"

// The run's sub-model list names the main model with this number.
inline constexpr LONG kMainModelNumber = -1;

// The model's sub-models by name. One row buffer serves the cursor: one list at a time.
DbCursor OpenModelSubmodelsCursor(HWND hwnd, LONG modelId);
// 1 for a row; at the end the record's ids, names, author and texts are cleared and the
// cursor is closed here.
int FetchModelSubmodel(HWND hwnd, DbCursor cursor, SubmodelRecord* record, int withTexts);
void CloseModelSubmodelsCursor(HWND hwnd, DbCursor cursor);

// name and code buffers hold 31 bytes.
int FindSubmodelByName(HWND hwnd, LONG modelId, const char* name, LONG* id, char* code);
int FindSubmodelByCode(HWND hwnd, LONG modelId, const char* code, LONG* id, char* name);
// 1 when the model holds the sub-model (a file's id of another model's sub-model is not
// found); any output may be null.
// The name and code the model's sub-model holds, as the run read them with the model's
// sub-models (its own writes applied), else as the dictionary holds them. 1, 0 for none.
int ReadSubmodelKeys(HWND hwnd, LONG modelId, LONG submodelId, char* name, char* code);
int ReadSubmodelById(HWND hwnd, LONG modelId, LONG submodelId, char* name, char* code, LONG* priv,
                     LONG* ownerId);

// A new id into the record's id. The creator is the user the author names, when there is
// one, else the acting user.
int InsertSubmodel(HWND hwnd, LONG modelId, SubmodelRecord* record);
// With replace (a consolidation writes the sub-model again from its file) the diagram and
// the membership are cleared too; the sub-model list dialog keeps them.
int UpdateSubmodel(HWND hwnd, SubmodelRecord* record, int replace);
int SetSubmodelOwnerAndPrivacy(HWND hwnd, LONG submodelId, LONG ownerId, std::int16_t priv);
// The row with its texts, diagram, redo rows and membership.
int DeleteSubmodel(HWND hwnd, LONG submodelId);

bool SubmodelMembershipExists(HWND hwnd, LONG submodelId, LONG objectId);
int InsertSubmodelMembership(HWND hwnd, LONG submodelId, LONG objectId, LONG numr);
int UpdateSubmodelMembership(HWND hwnd, LONG submodelId, LONG objectId, LONG numr);
// Updates the row unless the model is being created, when it is inserted; a duplicate
// insert in a creating run is logged as internal error 805 and taken as done.
int StoreSubmodelMembership(HWND hwnd, RunContext* run, LONG modelId, LONG submodelId, LONG objectId,
                            LONG numr);

// One sub-model of a model file: 1 to go on (the status says what happened: 0 kept, 1
// created, 2 updated, 4 deleted, 8 skipped), 0 to stop the run.
int ConsolidateSubmodel(HWND hwnd, RunContext* run, LONG modelId, SubmodelRecord* record, int replace);
// The same for a model the run matched by name or code: no question is asked.
int ConsolidateSubmodelByKey(HWND hwnd, RunContext* run, LONG modelId, SubmodelRecord* record, int replace);
int LogSubmodelChange(HWND hwnd, RunContext* run, SubmodelRecord* record);

int SetSubmodelSelected(HWND hwnd, SubmodelRecord* record, int flag);
// True with no list or for a model being created; else whether the entry of that number
// is marked (kMainModelNumber for the main model).
bool IsSubmodelSelected(HWND hwnd, const RunContext* run, LONG number);
