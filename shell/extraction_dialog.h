// The extraction dialog: the project, model type, model and target file of an extraction,
// checked against the dictionary and remembered in the INI file for the next time. The run
// context handed in may already name a type, a project and a file (a request of the
// modelling program); the extraction itself is the caller's.
#pragma once

#include "platform/win_types.h"
#include "repository/run_context.h"

// 1 for OK: the run holds the type, the project and the model (names, codes, ids) and the
// whole file path. 0 for Cancel, no run context or no connection.
int RunExtractionDialog(HWND window, RunContext* run);
// A non-empty path's file name into the file-name field and its folder into the folder
// field; an empty folder shows the current one.
void ShowFileNameAndFolder(HWND dialog, const char* path);

INT_PTR CALLBACK ExtractionDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
