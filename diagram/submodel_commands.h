// The graph editor's sub-model commands. Each commits the window's pending undo record when a
// document is given; a creator of 0 means the document's own.
#pragma once

#include "diagram/diagram_model.h"
#include "diagram/graph_window_document.h"
#include "diagram/submodel_windows.h"
#include "platform/windows.h"

using SubModelCreator = DiagramModel* (*)(int unused);

// Command posted to a new sub-model window whose model holds no objects yet; the application
// decides what an empty sub-model does with it.
#define IDM_NEW_EMPTY_SUBMODEL 21092

HWND OpenSubModelFromSelection(HWND window, GraphWindowDocument* document, GraphWindowCreator creator);
// Added to the root of the document's model, with its project and author.
DiagramModel* CreateSubModel(HWND window, GraphWindowDocument* document, SubModelCreator creator);
HWND OpenSubModelWindow(HWND window, GraphWindowDocument* document, DiagramModel* model,
                        DiagramModel* subModel, GraphWindowCreator creator);
HWND OpenSubModelByList(HWND window, GraphWindowDocument* document, DiagramModel* model,
                        GraphWindowCreator creator);
BOOL ListSubModels(HWND window, GraphWindowDocument* document, DiagramModel* model);
HWND CopySelectionToModel(HWND window, GraphWindowDocument* document, DiagramModel* model,
                          GraphWindowCreator creator, BOOL move);
BOOL ShowOrHideSubModelSymbols(HWND window, GraphWindowDocument* document, DiagramModel* model, BOOL show);
BOOL SelectSubModelSymbolsCommand(HWND window, GraphWindowDocument* document, DiagramModel* model);
