// The model class of the physical model: its MODL row and its MPDMODL row with the three
// long texts of the model (the script's header and footer, the model's options), and the
// emptying of a whole model, class table by class table, before its shared rows go.
//
// A header, footer or options text that cannot be stored fails the write, so that the run
// rolls back rather than keep a model that silently lost its script.
#pragma once

#include "foundation/object_header.h"
#include "pdm/pdm_records.h"
#include "platform/win_types.h"

// The class's dbCreate: the MODL row with a new id, the texts and the MPDMODL row.
BOOL InsertPdmModel(HWND hwnd, ObjectHeader* model);
// The class's dbUpdate: the MODL row (the record's author becomes the owner's), the texts
// replaced, and the MPDMODL row written, inserted when the model had none.
BOOL UpdatePdmModel(HWND hwnd, ObjectHeader* model);
// The class's dbDelete, also the callback that empties a model being replaced: the texts
// and the MPDMODL row, the rows of every class table and the 4GL rows, then the model with
// everything it owns. Id 0 gives 0 and touches nothing; the first failure gives 0 and
// leaves the rest to the caller's rollback.
BOOL DeletePdmModel(HWND hwnd, LONG modelId);

// The header, footer and options texts stored as texts of the model; an absent or empty
// one gets the id 0. 0 when one could not be stored (the ids stored so far are given).
int StorePdmModelTexts(HWND hwnd, PdmModelRecord* model, LONG* headerId, LONG* footerId, LONG* optionsId);
int InsertPdmModelRow(HWND hwnd, PdmModelRecord* model, LONG headerId, LONG footerId, LONG optionsId);
// The rows of every class table of the model, then its 4GL rows; the status bar shows
// each step. 0 at the first failure.
int DeletePdmModelObjects(HWND hwnd, LONG modelId);

namespace tq {

// Frees the five texts a model record owns (description, annotation, options, header,
// footer) and clears them.
void FreePdmModelTexts(ModelFileHeader* model);

}  // namespace tq
