/*
 * Starts other programs or brings their running windows forward, finding them through INI
 * settings. StartModellingProgram builds the path from a section's Home entry and can post a menu
 * command to the window; LaunchProgramFromIni takes a path from the settings or a default and asks
 * the user when that doesn't start. Both look for a window of the given class before launching,
 * and both launch through Launch, whose values below 32 mean failure.
 */
#include "shell/sibling_programs.h"

#include <sys/stat.h>

#include <string>

#include "foundation/application.h"
#include "foundation/directories.h"
#include "foundation/files/file_dialogs.h"
#include "foundation/files/file_io.h"
#include "foundation/ini_profile.h"
#include "foundation/memory_block.h"
#include "foundation/message_boxes.h"
#include "foundation/program_launcher.h"
#include "foundation/string_resources.h"
#include "foundation/template_variables.h"
#include "platform/kernel/module.h"
#include "platform/kernel/running_programs.h"
#include "platform/windows.h"
#include "resources/kernel_ids.h"
#include "resources/shell_ids.h"

namespace {

constexpr int kHomeChars = 119;
constexpr int kProgramPathChars = 254;

std::string SettingsFileName() {
    // The loaded string is a separate block that must be freed here, after its text is copied.
    LPSTR file = LoadStringCopy(IDS_APP_INI_FILE);
    std::string name = file != nullptr ? file : "";
    FreeBlock(file);
    return name;
}

std::string ReadHome(const std::string& file, LPCSTR section) {
    char home[kHomeChars + 1] = {};
    GetIniString(file.c_str(), section, "Home", home, sizeof home, "");
    return home;
}

// An empty result means the path could not be joined; Launch turns that into 0, a failed start.
std::string Joined(const std::string& folder, LPCSTR name) {
    std::vector<char> path(tq::kPathChars, '\0');
    return JoinPath(path.data(), folder.c_str(), name) ? std::string(path.data()) : std::string();
}

// The exact path, as one argument: no splitting, no shell. The launch value, below 32 when
// the program could not start.
UINT Launch(const std::string& path) {
    return path.empty() ? 0 : tq::SpawnProgram({path});
}

bool Start(const std::string& path) {
    return Launch(path) >= 32;
}

void ShowCantStart(HWND window, const std::string& path) {
    SetVariable("@FILENAME", VAR_TEXT, path.c_str());
    ShowErrorBox(window, IDS_CANT_START_PROGRAM);
}

void BringForward(HWND running, bool maximise) {
    // A minimised window is restored first, because SW_SHOW alone would leave it minimised.
    if (IsIconic(running)) {
        OpenIcon(running);
    }
    BringWindowToTop(running);
    ShowWindow(running, maximise ? SW_SHOWMAXIMIZED : SW_SHOW);
    UpdateWindow(running);
}

// The launcher's wait, on the owner's timer, for the started program's window, while the
// program runs: a modeller that shows no window of ours simply never gets the command.
HWND WaitForWindow(HWND window, LPCSTR className, UINT launch) {
    // Looks up to 51 times, a tick apart, so about five seconds at most. The window is looked for
    // before the process is tested, so one that has appeared counts even if the launched process
    // has ended.
    for (int tick = 0; tick <= kSiblingWaitTicks; ++tick) {
        if (HWND found = FindWindow(className, nullptr)) {
            return found;
        }
        if (!tq::IsLaunchedProcessAlive(launch)) {
            return nullptr;
        }
        WaitTicks(window, 1);
    }
    return nullptr;
}

// The dialog gives a name without extension the one of the chosen file type; programs here
// mostly have none, so the name as typed stands when only it exists.
std::string ProgramChosen(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        return path;
    }
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder: "/opt/v1.2/sql" has no extension to remove.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return path;
    }
    const std::string typed = path.substr(0, dot);
    // If "/opt/sql.exe" doesn't exist but "/opt/sql" is a regular file, the latter is taken. A
    // folder of that name is not, and the path then stays as given.
    return ::stat(typed.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? typed : path;
}

}  // namespace

// Returns 1 when the program was started or already runs, and also when a name is null and nothing
// is done. 0 means a missing settings file name, a missing Home or a failed start.
int StartModellingProgram(HWND window, LPCSTR className, LPCSTR section, LPCSTR programFile, int command) {
    if (className == nullptr || section == nullptr || programFile == nullptr) {
        return 1;
    }
    tq::WaitCursor wait;
    const std::string file = SettingsFileName();
    if (file.empty()) {
        return 0;
    }
    const std::string home = ReadHome(file, section);
    // Tested before looking for a window, so without a Home entry even a running program is not
    // brought forward.
    if (home.empty()) {
        SetVariable("INIFILE", VAR_TEXT, file.c_str());
        SetVariable("SECTION", VAR_TEXT, section);
        ShowErrorBox(window, IDS_HOME_NOT_DEFINED);
        return 0;
    }
    const std::string path = Joined(home, programFile);
    if (HWND running = FindWindow(className, nullptr)) {
        BringForward(running, true);
        // Posted, not sent, so this program doesn't wait for the other to carry out the command.
        if (command != 0) {
            PostMessage(running, WM_COMMAND, static_cast<WPARAM>(command), 0);
        }
        return 1;
    }
    // A copy that runs without a window of ours is left as it is: starting another would
    // only open the same program twice.
    if (tq::FindProgramProcess(path) != 0) {
        // No window can take the command here, so it is dropped and the call still succeeds.
        return 1;
    }
    const UINT launch = Launch(path);
    if (launch < 32) {
        ShowCantStart(window, path);
        return 0;
    }
    // Started is success. A command waits a moment for the window that can take it.
    if (command != 0 && command != IDM_MODE_NEW && command != 30001) {
        // After a fresh start IDM_MODE_NEW and 30001 are not posted, though a window already
        // running does get them. If no window appears the command is dropped and the result stays
        // 1.
        if (HWND started = WaitForWindow(window, className, launch)) {
            PostMessage(started, WM_COMMAND, static_cast<WPARAM>(command), 0);
        }
    }
    return 1;
}

// Tries the path stored under iniKey, then defaultProgram in the Home folder, then the user's
// choice. 0 is returned only when the file dialog gives no path.
int LaunchProgramFromIni(HWND window, LPCSTR iniKey, LPCSTR className, LPCSTR defaultProgram) {
    std::string path;
    bool found = false;
    if (iniKey != nullptr) {
        char value[kProgramPathChars + 1] = {};
        GetAppIniString(iniKey, value, sizeof value, "");
        path = value;
        found = !path.empty() && FileExists(nullptr, path.c_str());
    }
    if (!found && defaultProgram != nullptr) {
        char home[kHomeChars + 1] = {};
        GetAppIniString("Home", home, sizeof home, "");
        path = Joined(home, defaultProgram);
        found = FileExists(nullptr, path.c_str()) != 0;
    }
    bool chosen = false;
    // A path that wasn't found is still tried once, so the error names it before the dialog opens.
    // Each failed start empties the path, which makes the next round ask.
    for (;;) {
        if (path.empty()) {
            std::vector<char> buffer(tq::kPathChars, '\0');
            LPSTR filter = LoadStringCopy(IDS_PROGRAM_FILTER);
            const int ok =
                filter != nullptr && RunFileDialog(window, IDS_CHOOSE_PROGRAM, filter, buffer.data());
            FreeBlock(filter);
            if (!ok) {
                return 0;
            }
            path = ProgramChosen(buffer.data());
            chosen = true;
        }
        // Comes after the path is settled, so a window found here ends the call without saving a
        // path just chosen.
        if (className != nullptr) {
            if (HWND running = FindWindow(className, nullptr)) {
                tq::WaitCursor wait;
                BringForward(running, false);
                return 1;
            }
        }
        bool started = false;
        {
            // The inner block ends the wait cursor before an error box can appear.
            tq::WaitCursor wait;
            started = Start(path);
        }
        if (started) {
            // Only a path the user chose, and only once it has started, goes into the settings; a
            // failing choice leaves the stored value alone.
            if (chosen && iniKey != nullptr) {
                WriteAppIniString(iniKey, path.c_str());
            }
            return 1;
        }
        ShowCantStart(window, path);
        path.clear();
        chosen = false;
    }
}

bool IsProcessModellerInstalled() {
    // Judged by the Home entry alone; the folder itself isn't looked at.
    return !ReadHome(SettingsFileName(), kProcessModellerSection).empty();
}

int HandleAppNewCommand(HWND, int) {
    return 0;
}

int HandleAppOpenCommand(HWND, int) {
    return 0;
}
