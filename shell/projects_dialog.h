// The projects list (dialog 616): the dictionary's projects created, renamed, described,
// handed over and deleted, written in one transaction at OK. Only administrators create
// projects; update users change and delete those they own.
#pragma once

#include "platform/win_types.h"

struct ProjectRecord;

// The dialog's result: 1 after OK, else 0 (also without a connection or a logged-in user).
INT_PTR ShowProjectsDialog(HWND window);
INT_PTR CALLBACK ProjectsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// Whether a stored project still holds models (read from the dictionary).
bool ProjectHasModels(HWND hwnd, const ProjectRecord* project);
void FreeProjectRecord(ProjectRecord* project);
