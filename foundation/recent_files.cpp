/*
 * Keeps one list of used paths per window class and mirrors it into the File menu and the INI
 * keys. Looking up a list by window or class also makes it the current one, which is the list
 * RemoveRecentFile edits, so a lookup has to come first. CreateRecentFileLists opens the shared
 * state and installs the menu refresh hook; before that, lookups return null and no list can be
 * added. Loading puts the stored paths back through the same insert-at-top step that adding uses.
 */
#include "foundation/recent_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "foundation/ini_profile.h"
#include "foundation/mdi_frame.h"
#include "foundation/window_framework.h"
#include "platform/user/menu.h"

namespace {

constexpr int kIniPathMax = 4096;

// Used on the one UI thread only; tests start over with tq::ResetRecentFileState().
struct RecentFileState {
    bool created = false;
    // Held by pointer so that current, and the pointers returned to callers, stay valid when the
    // vector grows.
    std::vector<std::unique_ptr<RecentFileList>> lists;
    // Not owning: the list of the last lookup that succeeded. A failed lookup leaves it as it was.
    RecentFileList* current = nullptr;
};

RecentFileState& State() {
    static RecentFileState state;
    return state;
}

std::string ClassOf(HWND window) {
    char name[256] = {};
    GetClassName(window, name, sizeof name);
    return name;
}

// A null prefix counts as empty; prefix "Doc" and number 2 give "DocFile2".
std::string KeyOf(LPCSTR prefix, int number) {
    return std::string(prefix != nullptr ? prefix : "") + "File" + std::to_string(number);
}

std::string ReadKey(LPCSTR prefix, int number) {
    std::vector<char> path(kIniPathMax);
    GetAppIniString(KeyOf(prefix, number).c_str(), path.data(), kIniPathMax, "");
    return path.data();
}

// Drops the oldest entry before inserting, so a list never exceeds RECENT_FILE_MAX. Duplicates are
// not looked for here; AddRecentFile removes them beforehand.
void PutFirst(RecentFileList& list, const std::string& path) {
    if (list.paths.size() >= RECENT_FILE_MAX)
        list.paths.pop_back();
    list.paths.insert(list.paths.begin(), path);
}

int CopyPath(const RecentFileList* list, UINT id, LPSTR buffer, int size) {
    if (buffer == nullptr || size <= 0)
        return 0;
    buffer[0] = '\0';
    if (list == nullptr || id < IDM_RECENT_FILE_FIRST)
        return 0;
    // Id 21403 gives index 2, the third newest path.
    const std::size_t index = id - IDM_RECENT_FILE_FIRST;
    // The terminating null needs room too: a path of 10 characters is refused unless size is at
    // least 11.
    if (index >= list->paths.size() || list->paths[index].size() >= static_cast<std::size_t>(size))
        return 0;
    std::memcpy(buffer, list->paths[index].c_str(), list->paths[index].size() + 1);
    return 1;
}

HMENU FileMenuOf(HWND window, HMENU menu) {
    HWND client = GetMdiClient();
    const bool childMaximised = window != GetMdiFrameWindow() && client != nullptr &&
                                (GetWindowLong(client, GWL_STYLE) & WS_MAXIMIZE) != 0;
    // The system menu of a maximised MDI child takes position 0 of the menu bar and moves File to
    // position 1.
    return GetSubMenu(menu, childMaximised ? 1 : 0);
}

void UpdateMenuFromList(HWND window, HMENU menu, const RecentFileList& list) {
    if (menu == nullptr)
        menu = GetMenu(window);
    HMENU file = menu != nullptr ? FileMenuOf(window, menu) : nullptr;
    if (file == nullptr)
        return;
    const int last = GetMenuItemCount(file) - 1;
    if (last < 0)
        return;
    const int existing = CountRecentFileMenuItems(file, last);
    const int count = static_cast<int>(list.paths.size());
    // The first entry reads "&1 " and its path, which makes the digit the item's access key.
    auto textOf = [&](int i) {
        return "&" + std::to_string(i + 1) + " " + list.paths[static_cast<std::size_t>(i)];
    };
    for (int i = 0; i < std::min(count, existing); ++i) {
        const UINT id = IDM_RECENT_FILE_FIRST + static_cast<UINT>(i);
        ModifyMenu(file, id, MF_BYCOMMAND | MF_STRING, id, textOf(i).c_str());
    }
    // With 7 items and no paths shown, the separator goes in at position 6, in front of the last
    // item. The menu then has 8 items, so the first path is inserted at 8 - 2 = 6 and pushes the
    // separator to 7. Each further path lands behind the one before it.
    if (count > existing) {
        if (existing == 0)
            InsertMenu(file, static_cast<UINT>(last), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        for (int i = existing; i < count; ++i) {
            // Just before the separator in front of the last item.
            const UINT before = static_cast<UINT>(GetMenuItemCount(file) - 2);
            InsertMenu(file, before, MF_BYPOSITION | MF_STRING, IDM_RECENT_FILE_FIRST + static_cast<UINT>(i),
                       textOf(i).c_str());
        }
    } else if (count < existing) {
        for (int i = count; i < existing; ++i)
            DeleteMenu(file, IDM_RECENT_FILE_FIRST + static_cast<UINT>(i), MF_BYCOMMAND);
        // Once the last path is gone its separator goes too, but only if the item in front of the
        // last one really is a separator.
        const int separator = GetMenuItemCount(file) - 2;
        if (count == 0 && separator >= 0 &&
            (GetMenuState(file, static_cast<UINT>(separator), MF_BYPOSITION) & MF_SEPARATOR) != 0)
            DeleteMenu(file, static_cast<UINT>(separator), MF_BYPOSITION);
    }
    DrawMenuBar(window);
}

}  // namespace

namespace tq {

void ResetRecentFileState() {
    // The hook is cleared only if CreateRecentFileLists had set it.
    if (State().created)
        FrameworkHooks().refreshRecentFileMenu = nullptr;
    State() = RecentFileState{};
}

}  // namespace tq

int CreateRecentFileLists() {
    RecentFileState& s = State();
    s.created = true;
    tq::FrameworkHooks().refreshRecentFileMenu = RefreshRecentFileMenu;
    return 1;
}

void FreeRecentFileLists() {
    tq::ResetRecentFileState();
}

// A hit changes the current list, so even a plain query decides what a later RemoveRecentFile
// works on.
RecentFileList* FindRecentFileList(HWND window) {
    RecentFileState& s = State();
    if (!s.created)
        return nullptr;
    const std::string className = ClassOf(window);
    HWND client = GetMdiClient();
    // With no document open the frame shows the list of its first document class.
    const bool frameWithoutDocuments = window != nullptr && window == GetMdiFrameWindow() &&
                                       client != nullptr && GetWindow(client, GW_CHILD) == nullptr;
    const bool fromLast = GetKeyState(VK_SHIFT) < 0;
    const std::size_t n = s.lists.size();
    for (std::size_t k = 0; k < n; ++k) {
        // With three lists and Shift down, k = 0 looks at index 2 first.
        RecentFileList* list = s.lists[fromLast ? n - 1 - k : k].get();
        if (frameWithoutDocuments || list->className == className) {
            s.current = list;
            return list;
        }
    }
    return nullptr;
}

RecentFileList* FindRecentFileListByClass(LPCSTR className) {
    RecentFileState& s = State();
    if (!s.created || className == nullptr)
        return nullptr;
    for (auto& list : s.lists) {
        if (list->className == className) {
            s.current = list.get();
            return list.get();
        }
    }
    return nullptr;
}

// Does not check whether the class already has a list, so callers look it up first.
int AddRecentFileListForClass(LPCSTR className) {
    RecentFileState& s = State();
    if (!s.created || className == nullptr)
        return 0;
    s.lists.push_back(std::make_unique<RecentFileList>(RecentFileList{className, {}}));
    return 1;
}

int AddRecentFileListForWindow(HWND window) {
    return IsWindow(window) ? AddRecentFileListForClass(ClassOf(window).c_str()) : 0;
}

void AddRecentFile(HWND window, LPCSTR path, int refreshMenu) {
    if (path == nullptr)
        return;
    RecentFileList* list = FindRecentFileList(window);
    if (list == nullptr && AddRecentFileListForWindow(window))
        list = FindRecentFileList(window);
    if (list == nullptr)
        return;
    // Relies on the lookup above having made this list current. Without the removal, a path used
    // again would be listed twice instead of moving to the top.
    RemoveRecentFile(path);
    PutFirst(*list, path);
    if (refreshMenu)
        RefreshRecentFileMenu(window, nullptr);
}

// Compares whole paths with case, and touches neither the menu nor the INI section.
void RemoveRecentFile(LPCSTR path) {
    RecentFileList* list = State().current;
    if (list == nullptr || path == nullptr)
        return;
    auto& paths = list->paths;
    paths.erase(std::remove(paths.begin(), paths.end(), std::string(path)), paths.end());
}

int GetRecentFile(HWND window, UINT id, LPSTR buffer, int size) {
    return CopyPath(FindRecentFileList(window), id, buffer, size);
}

// The owner is only tested for null; the list is chosen by className alone.
int GetRecentFileOfClass(const void* owner, UINT id, LPCSTR className, LPSTR buffer, int size) {
    if (owner == nullptr) {
        if (buffer != nullptr && size > 0)
            buffer[0] = '\0';
        return 0;
    }
    return CopyPath(FindRecentFileListByClass(className), id, buffer, size);
}

void UpdateRecentFileMenu(HWND window, HMENU menu) {
    if (const RecentFileList* list = FindRecentFileList(window))
        UpdateMenuFromList(window, menu, *list);
}

void RefreshRecentFileMenu(HWND window, HMENU menu) {
    if (FindRecentFileList(window) != nullptr)
        UpdateRecentFileMenu(window, menu);
}

void RefreshRecentFileMenuOfClass(HWND window, HMENU menu, LPCSTR className) {
    if (const RecentFileList* list = FindRecentFileListByClass(className))
        UpdateMenuFromList(window, menu, *list);
}

int CountRecentFileMenuItems(HMENU menu, int itemCount) {
    int found = 0;
    for (int pos = 0; pos < itemCount; ++pos) {
        const UINT id = GetMenuItemID(menu, pos);
        // Submenus report an id of (UINT)-1 and separators 0, so both fall outside the range.
        if (id >= IDM_RECENT_FILE_FIRST && id <= IDM_RECENT_FILE_LAST)
            ++found;
    }
    return found;
}

void SaveRecentFiles(HWND window, LPCSTR keyPrefix) {
    const RecentFileList* list = FindRecentFileList(window);
    if (list == nullptr)
        return;
    // All four keys are written each time: with two paths listed, File3 and File4 are passed null.
    for (int i = 0; i < RECENT_FILE_MAX; ++i) {
        const bool listed = static_cast<std::size_t>(i) < list->paths.size();
        WriteAppIniString(KeyOf(keyPrefix, i + 1).c_str(),
                          listed ? list->paths[static_cast<std::size_t>(i)].c_str() : nullptr);
    }
}

void LoadRecentFiles(HWND window, LPCSTR keyPrefix) {
    // The check goes by exact class name, so neither Shift nor the rule for a frame without
    // documents affects it.
    if (!State().created || FindRecentFileListByClass(ClassOf(window).c_str()) != nullptr)
        return;
    // Counts down because each path goes in at the top: File4 is added first and File1 last, which
    // leaves File1 newest. The list itself is created by the first path that is not empty.
    for (int number = RECENT_FILE_MAX; number >= 1; --number) {
        const std::string path = ReadKey(keyPrefix, number);
        if (!path.empty())
            AddRecentFile(window, path.c_str(), 0);
    }
}

void LoadRecentFilesOfClass(LPCSTR className, LPCSTR keyPrefix) {
    if (!State().created || className == nullptr || FindRecentFileListByClass(className) != nullptr)
        return;
    // Unlike LoadRecentFiles, this creates the list even when no path is stored. The guard above
    // ensures that the lookup that follows finds this new list.
    AddRecentFileListForClass(className);
    RecentFileList* list = FindRecentFileListByClass(className);
    for (int number = RECENT_FILE_MAX; number >= 1; --number) {
        const std::string path = ReadKey(keyPrefix, number);
        if (!path.empty())
            PutFirst(*list, path);
    }
}
