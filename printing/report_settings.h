// Report types: named sets of report settings (three fonts, four margins and five options)
// kept in the settings file "rpt.ini", listed in a combo box of the application's dialog,
// loaded into the report engine when chosen, and created, renamed or deleted by typing a
// name after a question. The application hears of loads, saves and choices through hooks.
#pragma once

#include <string>

#include "platform/win_types.h"

struct ReportHooks {
    // Folder of "rpt.ini", ending with '/'; empty: the settings folder.
    std::string folder;
    void (*reserved)() = nullptr;
    void (*afterLoad)(LPCSTR path, LPCSTR typeName) = nullptr;
    void (*afterSave)(LPCSTR path, LPCSTR typeName) = nullptr;
    void (*typeSelected)(HWND dialog) = nullptr;
};

void SetReportHooks(const ReportHooks* hooks);
void ClearReportHooks();
int GetReportIniPath(std::string* path);

// The built-in settings, put in place when the engine sets its defaults.
void SetDefaultReportSettings();

int ReadDefaultReportType(LPCSTR path);
void LoadReportType(LPCSTR typeName);
void LoadDefaultReportType();
void SaveReportType(LPCSTR typeName);
void SaveCurrentReportType();

// On a drop-down combo box with an edit field, by control id.
int FillReportTypeCombo(HWND dialog, int id);
int SelectReportTypeFromCombo(HWND dialog, int id);
int CommitReportTypeName(HWND dialog, int id);
int SaveReportTypeList(HWND dialog, int id);

namespace tq {

// The name of the loaded type, empty when none.
const std::string& CurrentReportType();
void ResetReportSettingsState();

}  // namespace tq
