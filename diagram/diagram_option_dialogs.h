// The diagram editor's option dialogs: display options (101), class settings (102), page
// scale (103) and the scope of a colour change (104).
#pragma once

#include "diagram/class_display_settings.h"
#include "diagram/class_settings.h"
#include "platform/windows.h"

struct GraphWindowDocument;
struct SymbolInstance;
struct ViewData;

// 0 without document or list; Cancel undoes the class settings edited from it.
INT_PTR OpenDisplayOptions(HWND owner, GraphWindowDocument* document, DynArray* classSettings);
INT_PTR OpenClassSettingsDialog(HWND owner, DynArray* classSettings);
// 1 when the scale or the drawing's position changed.
INT_PTR OpenPageScaleDialog(HWND owner, GraphWindowDocument* document);
// COLOUR_SCOPE_ALL, COLOUR_SCOPE_SELECTED or 0.
INT_PTR AskColourChangeScope(HWND owner);

// Shrinks the page scale until the graph fits one page (never enlarges, never below 20 %)
// and centres the graph on the page when it lies outside. Not undoable. 0 for a drawing
// without extent.
BOOL FitGraphToPage(HWND dialog, ViewData* view, SymbolInstance* graph);

INT_PTR CALLBACK DisplayOptionsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ClassSettingsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PageScaleDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ColourScopeDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
