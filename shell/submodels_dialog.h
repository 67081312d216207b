// The sub-models list of a model (dialog 619): the model's sub-models created, renamed,
// described, made private, handed over and deleted, written in one transaction at OK. The
// owners of the project and of the model may change every sub-model of it, other update
// users their own. The author is edited in the grid.
#pragma once

#include "platform/win_types.h"

struct ModelFileHeader;

// Each of projectName, typeText and model pre-selects and fixes its choice; null leaves it
// free. The dialog's result: 1 after OK, else 0 (also without a connection or a user).
INT_PTR ShowSubModelsDialog(HWND window, const char* projectName, const char* typeText,
                            const ModelFileHeader* model);
INT_PTR CALLBACK SubModelsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
