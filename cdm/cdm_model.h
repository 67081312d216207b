// The model class of the conceptual model: its MODL row written and read, and the emptying
// of a whole model, class table by class table, before its shared rows go.
#pragma once

#include "cdm/cdm_records.h"
#include "foundation/object_header.h"
#include "platform/win_types.h"

// The class's dbCreate: the model's MODL row with a new id and its texts.
BOOL InsertCdmModel(HWND hwnd, ObjectHeader* model);
// The class's dbUpdate: the row and its texts; the record's author becomes the owner's.
BOOL UpdateCdmModel(HWND hwnd, ObjectHeader* model);
// The class's dbDelete, also the callback that empties a model being replaced: the rows of
// every class table, then the model with everything it owns. Id 0 gives 0 and touches
// nothing; the first failure gives 0 and leaves the rest to the caller's rollback.
BOOL DeleteCdmModel(HWND hwnd, LONG modelId);

// The model's row with its texts, and its project's name and code. On failure the record
// holds no text.
int ReadCdmModelRow(HWND hwnd, LONG modelId, CdmModelRecord* model);
