/*
 * Passes help requests on to WinHelp. The help file name is read from the program's INI settings
 * on every request, with a string resource as the default, so a changed setting takes effect at
 * once. Both entry points answer 1 whether or not help was shown.
 */
#include "foundation/help_commands.h"

#include "foundation/ini_profile.h"
#include "foundation/memory_block.h"
#include "foundation/question_dialog.h"
#include "foundation/string_resources.h"
#include "platform/windows.h"
#include "resources/shell_ids.h"

namespace {

constexpr int kHelpFileChars = 127;

// False when the default name cannot be loaded: then no help is shown.
bool ReadHelpFile(char (&file)[kHelpFileChars + 1]) {
    // The default is loaded even when the setting exists, and it is a block this function owns, so
    // it is freed once the name has been copied out.
    LPSTR fallback = LoadStringCopy(IDS_HELP_FILE);
    if (fallback == nullptr) {
        return false;
    }
    GetAppIniString("HelpFile", file, sizeof file, fallback);
    FreeBlock(fallback);
    return true;
}

}  // namespace

int ShowAppHelpTopic(HWND window, DWORD context) {
    char file[kHelpFileChars + 1] = {};
    if (ReadHelpFile(file)) {
        WinHelp(window, file, HELP_CONTEXT, context);
    }
    return 1;
}

int RunHelpCommand(HWND window, int commandId) {
    char file[kHelpFileChars + 1] = {};
    switch (commandId) {
        case IDM_HELP_CONTENTS:
            if (ReadHelpFile(file)) {
                WinHelp(window, file, HELP_INDEX, 0);
            }
            break;
        case IDM_HELP_ON_HELP:
            // This names its file directly, so it works without the setting or the default name.
            WinHelp(window, "WINHELP.HLP", HELP_INDEX, 0);
            break;
        case IDM_ABOUT:
            ShowAboutBox(window);
            break;
        default:
            break;
    }
    return 1;
}
