// A model's diagram and its sub-models' diagrams in the dictionary: each is one binary
// long value (MODL.GRPH, SUBM.GRPH with its number SGID), replaced on every store.
#pragma once

#include "platform/win_types.h"
#include "repository/run_context.h"

// Deletes the previous value, stores `length` bytes of `data` as a new one owned by the
// model and points the row at it; false when a step fails (the caller rolls back).
bool StoreModelDiagram(HWND hwnd, RunContext* run, ModelFileHeader* model, HGLOBAL data, LONG length);
bool StoreSubmodelDiagram(HWND hwnd, RunContext* run, ModelFileHeader* model, LONG submodelId,
                          LONG diagramNumber, HGLOBAL data, LONG length);

// The model's diagram in a new handle the caller frees. A model without one gives a null
// handle, length 0 and 1; a missing model or a value that cannot be read gives 0.
int ReadModelDiagram(HWND hwnd, LONG modelId, HGLOBAL* data, LONG* length);
// The same for a sub-model's diagram.
int ReadSubmodelDiagram(HWND hwnd, LONG submodelId, HGLOBAL* data, LONG* length);

// Cursors over the model's sub-models: open gives a cursor or null; fetch gives 1 per row
// and 0 at the end, when it has closed the cursor itself; close is for a caller that
// stops early. A sub-model without a diagram fetches a null handle and length 0; a value
// that cannot be read also gives 0 and closes the cursor, which
// tq::SubmodelDiagramFetchFailed then tells apart from the end.
struct SubmodelDiagramCursor;
SubmodelDiagramCursor* OpenSubmodelDiagramIdsCursor(HWND hwnd, LONG modelId);
int FetchSubmodelDiagramId(HWND hwnd, SubmodelDiagramCursor* cursor, LONG* submodelId, LONG* diagramNumber);
SubmodelDiagramCursor* OpenSubmodelDiagramsCursor(HWND hwnd, LONG modelId);
int FetchSubmodelDiagram(HWND hwnd, SubmodelDiagramCursor* cursor, HGLOBAL* data, LONG* length);
void CloseSubmodelDiagramCursor(SubmodelDiagramCursor* cursor);

namespace tq {

bool SubmodelDiagramFetchFailed();

}  // namespace tq
