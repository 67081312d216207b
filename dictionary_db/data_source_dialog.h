// The "Data Sources" dialog: the data sources the driver manager knows, to choose one.
#pragma once

#include "platform/win_types.h"

// Lets the user choose a data source; on OK its name (at most 40 characters) is copied to
// name, which holds at least 41 bytes. FALSE when cancelled.
BOOL RunDataSourceDialog(HWND hwnd, char* name);
INT_PTR CALLBACK DataSourceDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
