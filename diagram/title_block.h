// The title block: a framed box showing the header of the diagram's model (title, project,
// model name, author, version and date). It stores no texts: each drawing reads them from
// the model of the window it is drawn in, so the block always shows the current header.
#pragma once

#include "diagram/diagram_model.h"
#include "diagram/symbol.h"

#define SYMBOL_CLASS_TITLE_BLOCK 21

int RegisterTitleBlockClass();
// Without a rectangle the block is centred in the visible area at its natural size. 0 when
// the document shows no model.
SymbolInstance* CreateTitleBlockSymbol(GraphWindowDocument* document, const LogRect* rect);
SymbolInstance* CopyTitleBlockSymbol(GraphWindowDocument* document, SymbolInstance* source,
                                     SymbolInstance* newSource, SymbolInstance* newTarget, int flag);
void FreeTitleBlockData(SymbolInstance* symbol);
void DrawTitleBlock(ViewPort* view, SymbolInstance* symbol);
// 0 outside a window showing a model.
int TitleBlockNaturalSize(ViewPort* view, SymbolInstance* symbol, LogRect* rect);
// After a change of the model's header: every view showing the model redraws (or refits)
// its title blocks.
void RedrawTitleBlocks(DiagramModel* model);
