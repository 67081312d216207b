// The files used last, per document window class: four at most, newest first, shown as the
// numbered items 21401-21404 of the window's File menu (just before a separator in front of
// the menu's last item) and kept in the program's INI section. Until CreateRecentFileLists
// every operation finds no list and does nothing. Paths are kept whole.
#pragma once

#include <string>
#include <vector>

#include "platform/windows.h"

#define IDM_RECENT_FILE_FIRST 21401
#define IDM_RECENT_FILE_LAST 21404
#define RECENT_FILE_MAX 4

struct RecentFileList {
    std::string className;
    std::vector<std::string> paths;  // newest first
};

int CreateRecentFileLists();
void FreeRecentFileLists();
// The record of the window's class (while the MDI frame has no document open, the first
// record, whatever its class); searched from the last while Shift is down. It becomes the
// current record, which RemoveRecentFile uses.
RecentFileList* FindRecentFileList(HWND window);
RecentFileList* FindRecentFileListByClass(LPCSTR className);  // exact, with case
int AddRecentFileListForWindow(HWND window);
int AddRecentFileListForClass(LPCSTR className);
// The path goes to the top (a path already listed moves there; a fifth drops the oldest).
void AddRecentFile(HWND window, LPCSTR path, int refreshMenu);
void RemoveRecentFile(LPCSTR path);
// The path of item `id`; 0 and an empty buffer for an id outside the list or a path that
// does not fit the buffer.
int GetRecentFile(HWND window, UINT id, LPSTR buffer, int size);
int GetRecentFileOfClass(const void* owner, UINT id, LPCSTR className, LPSTR buffer, int size);
// Brings the File menu's numbered items in line with the list (a null menu: the window's).
void UpdateRecentFileMenu(HWND window, HMENU menu);
void RefreshRecentFileMenu(HWND window, HMENU menu);
void RefreshRecentFileMenuOfClass(HWND window, HMENU menu, LPCSTR className);
int CountRecentFileMenuItems(HMENU menu, int itemCount);
// Keys "<prefix>File1".."<prefix>File4", newest first; keys of paths no longer listed are
// removed, so that a dropped file never comes back at the next start.
void SaveRecentFiles(HWND window, LPCSTR keyPrefix);
// Only when the class has no list yet.
void LoadRecentFiles(HWND window, LPCSTR keyPrefix);
void LoadRecentFilesOfClass(LPCSTR className, LPCSTR keyPrefix);

namespace tq {

// Drops every list (between tests).
void ResetRecentFileState();

}  // namespace tq
