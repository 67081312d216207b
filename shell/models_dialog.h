// The models list of a project (dialog 618): the project's models of one type created,
// renamed, described, handed over and deleted, written in one transaction at OK. The
// project's owner may change every model of it, other update users their own.
#pragma once

#include "platform/win_types.h"

struct ProjectRecord;
struct ModelFileHeader;

// project: pre-selected and fixed, or null for a free choice. The dialog's result: 1 after
// OK, else 0 (also without a connection or a logged-in user).
INT_PTR ShowModelsDialog(HWND window, const ProjectRecord* project);
INT_PTR CALLBACK ModelsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

void FreeModelRecord(ModelFileHeader* model);
