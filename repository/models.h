// Models of the dictionary (table MODL): look-ups within a project, the model list of a
// project, and the writes of model rows. Deleting a model takes everything it owns.
//
// Look-ups give 1 with the id (0 when no row matches) and 0 only on a database error.
// Writes join the caller's transaction; none of them commits.
#pragma once

#include "dictionary_db/cursor.h"
#include "platform/win_types.h"
#include "repository/run_context.h"

// Model classes.
inline constexpr LONG kConceptualModelClass = 1;
inline constexpr LONG kPhysicalModelClass = 33;

// ownerId may be null; name and code buffers hold 31 bytes.
int FindModelByName(HWND hwnd, LONG projectId, LONG modelClass, const char* name, LONG* id, char* code,
                    LONG* ownerId);
int FindModelByCode(HWND hwnd, LONG projectId, LONG modelClass, const char* code, LONG* id, char* name,
                    LONG* ownerId);
// The class is required, and at least one of name and code. Every output is cleared first:
// no row leaves them cleared and still gives 1.
int ReadModelSummary(HWND hwnd, LONG modelId, LONG* projectId, LONG* modelClass, char* name, char* code,
                     LONG* ownerId);
// The row into the record (its texts replaced: freed, then read when asked for); author is
// the owner's name, empty when that user cannot be read. 1 when the row was read.
int ReadModel(HWND hwnd, LONG modelId, ModelFileHeader* model, int withTexts);

// The models of a project by name. One row buffer serves the cursor: one list at a time.
DbCursor OpenProjectModelsCursor(HWND hwnd, const char* projectName);
// 1 for a row; at the end the record's numbers, names, author and texts are cleared and
// the cursor is closed here.
int FetchProjectModel(HWND hwnd, DbCursor cursor, ModelFileHeader* model, int withTexts);
void CloseProjectModelsCursor(HWND hwnd, DbCursor cursor);

// A new id into the record; the acting user becomes the owner and the record's author.
int InsertModel(HWND hwnd, ModelFileHeader* model);
// Names, texts, version and label; with withAuthor the record's author becomes the owner's.
int UpdateModel(HWND hwnd, ModelFileHeader* model, int withAuthor);
int SetModelOwner(HWND hwnd, LONG modelId, LONG ownerId);
// The row and everything the model owns except its class tables, which the model class
// empties before; stops at the first failing step, leaving the rest to the rollback.
int DeleteModel(HWND hwnd, LONG modelId);
