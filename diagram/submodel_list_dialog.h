// The List of Sub-Models dialog (205): the sub-models of a root model in a grid, created,
// renamed, described, deleted and opened there.
#pragma once

#include "diagram/diagram_model.h"
#include "platform/windows.h"

// 1 after OK or Open, 0 after Cancel or without a model. When the row of the given model
// itself was deleted, that model goes only after the dialog has closed.
INT_PTR RunSubModelListDialog(HWND owner, DiagramModel* model);
INT_PTR CALLBACK SubModelGridDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
