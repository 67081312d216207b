// The graphic resources of a model in the dictionary: its fonts, pens, brushes and
// properties (tables FONT, PENS, BRSH and PROP). Every row is private to its model.
#pragma once

#include "foundation/brush_pen_tables.h"
#include "foundation/font_table.h"
#include "platform/win_types.h"
#include "repository/run_context.h"

// Looks the resource up by its descriptor within the model and inserts it with a new
// "RSRC" id when absent; on 1 the record's id holds the dictionary id. 0 when an argument
// is missing or the database fails.
int FindOrInsertFont(HWND hwnd, RunContext* run, ModelFileHeader* model, FontRecord* font);
int FindOrInsertPen(HWND hwnd, RunContext* run, ModelFileHeader* model, PenRecord* pen);
int FindOrInsertBrush(HWND hwnd, RunContext* run, ModelFileHeader* model, BrushRecord* brush);

// Properties are replaced as a whole: delete them, then insert each one. Names are cut
// to 30 characters; an empty name is refused.
bool DeleteModelProperties(HWND hwnd, RunContext* run, ModelFileHeader* model);
int InsertModelProperty(HWND hwnd, RunContext* run, ModelFileHeader* model, const char* name, LONG value);

// Cursors over one model's rows for the extraction: open gives a cursor or null; fetch
// gives 1 per row and 0 at the end, when it has closed the cursor itself; close is for a
// caller that stops early. Fonts come by face name, pens and brushes by id.
struct GraphicResourceCursor;
GraphicResourceCursor* OpenModelFontsCursor(HWND hwnd, LONG modelId);
int FetchModelFont(HWND hwnd, GraphicResourceCursor* cursor, FontRecord* font);
GraphicResourceCursor* OpenModelPensCursor(HWND hwnd, LONG modelId);
int FetchModelPen(HWND hwnd, GraphicResourceCursor* cursor, PenRecord* pen);
GraphicResourceCursor* OpenModelBrushesCursor(HWND hwnd, LONG modelId);
int FetchModelBrush(HWND hwnd, GraphicResourceCursor* cursor, BrushRecord* brush);
// `name` holds at least 31 characters.
GraphicResourceCursor* OpenModelPropertiesCursor(HWND hwnd, LONG modelId);
int FetchModelProperty(HWND hwnd, GraphicResourceCursor* cursor, char* name, LONG* value);
void CloseGraphicResourceCursor(GraphicResourceCursor* cursor);

// Deletes them all, in that order, with "Deleting the resources" in the status bar; 1
// when every deletion ran, 0 at the first that failed.
int DeleteModelResources(HWND hwnd, LONG modelId);
