/*
 * Dispatches the main window's command ids and sets the states of its menu items. Some commands
 * call their function directly, others go through a table of function pointers, where a null entry
 * makes the command do nothing. The by-mode modeller buttons read the checked mode button on the
 * tool bar to choose the number handed to the modelling program. The switches for the bars and the
 * grayed dialogs start from the check state carried in the event; the menu opening handler later
 * works the check marks out again from the real state.
 */
#include "shell/main_commands.h"

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/schema_install.h"
#include "dictionary_db/users_login.h"
#include "foundation/frame_bars.h"
#include "foundation/help_commands.h"
#include "foundation/ini_profile.h"
#include "foundation/messages/messages_window.h"
#include "foundation/three_d_look.h"
#include "foundation/tool_bar.h"
#include "platform/windows.h"
#include "resources/shell_ids.h"
#include "shell/command_targets.h"
#include "shell/connection_dialogs.h"
#include "shell/consolidation_options_dialog.h"
#include "shell/dde_server.h"
#include "shell/dictionary_connection.h"
#include "shell/main_window.h"
#include "shell/password_dialogs.h"
#include "shell/running_command.h"
#include "shell/sibling_programs.h"
#include "shell/users_dialog.h"

namespace tq {

// The table is built on the first call and handed out by reference, so a pointer changed by one
// caller is seen by the commands that follow. Fields not assigned here keep the defaults of
// MainCommandTargets.
MainCommandTargets& CommandTargets() {
    static MainCommandTargets targets = [] {
        MainCommandTargets t;
        t.editConsolidationOptions = EditStoredConsolidationOptions;
        t.showUsers = ShowUsersDialog;
        // The server joins the program's start-up and shut-down.
        t.startDdeServer = StartDdeServer;
        t.stopDdeServer = StopDdeServer;
        return t;
    }();
    return targets;
}

}  // namespace tq

namespace {

constexpr int kModeButtons[] = {IDM_MODE_NEW, IDM_MODE_OPEN, IDM_MODE_RUN};

// Without a tool bar no mode counts as checked, and StartModellerByMode then starts nothing.
bool IsModeChecked(int id) {
    HWND bar = GetCurrentToolBar();
    return bar != nullptr && IsDlgButtonChecked(bar, id) == BST_CHECKED;
}

// The three mode buttons are one radio group: a click on the checked one leaves it checked.
void ToggleMode(int id) {
    HWND bar = GetCurrentToolBar();
    if (bar == nullptr) {
        return;
    }
    // The state read here is the one after the click. With open active, a click on new finds new
    // checked, so open and run are cleared; a click on open itself finds it unchecked, so it is
    // checked again and the others need no change.
    if (IsModeChecked(id)) {
        for (int other : kModeButtons) {
            if (other != id) {
                CheckDlgButton(bar, other, BST_UNCHECKED);
            }
        }
    } else {
        CheckDlgButton(bar, id, BST_CHECKED);
    }
}

void StartModeller(HWND window, int command) {
    StartModellingProgram(window, kModellerClass, kModellerSection, kModellerProgram, command);
}

// The modeller button runs by mode: new, open or only start.
void StartModellerByMode(HWND window, int newCommand, int openCommand) {
    if (IsModeChecked(IDM_MODE_NEW)) {
        StartModeller(window, newCommand);
    } else if (IsModeChecked(IDM_MODE_OPEN)) {
        StartModeller(window, openCommand);
    } else if (IsModeChecked(IDM_MODE_RUN)) {
        StartModeller(window, 0);
    }
}

void Run(int (*target)(HWND), HWND window) {
    if (target != nullptr) {
        target(window);
    }
}

void Redraw(HWND window, UINT flags) {
    RedrawWindow(window, nullptr, nullptr, flags);
}

// The flag is the state before the switch: true means that the bar is showing and has to go. That
// is why the setting and the check mark below take the opposite value.
void ToggleToolBar(HWND window, bool checked) {
    if (checked) {
        HideFrameToolBar();
    } else if (GetFrameToolBar(nullptr) == nullptr) {
        // OnMainWindowCreate makes no bar when the setting is off, so the first switch to on has
        // to create it; later ones only show it again.
        CreateMainToolBar(window, GetFrameBarData(window));
    } else {
        ShowFrameToolBar();
    }
    Redraw(window, RDW_INVALIDATE | RDW_ERASE);
    WriteAppIniBool("ShowToolBar", !checked);
    CheckMenuItem(GetMenu(window), IDM_TOOL_BAR, checked ? MF_UNCHECKED : MF_CHECKED);
}

void ToggleStatusBar(HWND window, bool checked) {
    if (checked) {
        HideFrameStatusBar();
    } else {
        ShowFrameStatusBar();
    }
    Redraw(window, RDW_INVALIDATE | RDW_ERASE);
    WriteAppIniBool("ShowStatBar", !checked);
    CheckMenuItem(GetMenu(window), IDM_STATUS_BAR, checked ? MF_UNCHECKED : MF_CHECKED);
}

void ToggleGrayedDialogs(HWND window, bool checked) {
    CheckMenuItem(GetMenu(window), IDM_GRAYED_DIALOGS, checked ? MF_UNCHECKED : MF_CHECKED);
    // The look must change before the redraw, since OnMainWindowEraseBackground picks its colour
    // from it.
    Set3DLook(checked ? 0 : 1);
    Redraw(window, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void EnableItem(HMENU menu, UINT id, bool enable) {
    EnableMenuItem(menu, id, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

void CheckItem(HMENU menu, UINT id, bool check) {
    CheckMenuItem(menu, id, MF_BYCOMMAND | (check ? MF_CHECKED : MF_UNCHECKED));
}

}  // namespace

// Returns 1 for a known id and 0 for an unknown one or an event without data. A 1 does not mean
// success: the results of the called functions are dropped, and a null target counts as handled
// too.
LRESULT OnMainWindowCommand(HWND window, HandlerEvent* event) {
    if (event == nullptr || event->data == nullptr) {
        return 0;
    }
    const tq::MainCommandTargets& targets = tq::CommandTargets();
    // Locals are destroyed in reverse order, so on return the reads end first and this object goes
    // last, whichever case ran.
    const tq::RunningCommand running;
    // Whatever the command read ends with it: the program then idles holding no lock.
    const tq::EndReadsOnReturn endReads(window);
    const bool checked = event->command.checked != 0;
    switch (event->command.id) {
        case IDM_MODE_RUN:
        case IDM_MODE_NEW:
        case IDM_MODE_OPEN:
            ToggleMode(event->command.id);
            break;
        case IDM_CDM_BY_MODE:
            // The first number goes with new mode, the second with open: new hands over 30001,
            // open 30011, and run mode 0.
            StartModellerByMode(window, 30001, 30011);
            break;
        case IDM_PDM_BY_MODE:
            StartModellerByMode(window, 30002, 30012);
            break;
        case IDM_NEW_CDM:
            StartModeller(window, 30001);
            break;
        case IDM_OPEN_CDM:
            StartModeller(window, 30011);
            break;
        case IDM_NEW_PDM:
            StartModeller(window, 30002);
            break;
        case IDM_OPEN_PDM:
            StartModeller(window, 30012);
            break;
        case IDM_RUN_CDM:
        case IDM_RUN_PDM:
            StartModeller(window, 0);
            break;
        case IDM_CONNECT:
            EnsureConnected(window, TRUE, TRUE);
            break;
        case IDM_DISCONNECT:
            DisconnectDictionary(window, TRUE);
            break;
        case IDM_CONNECTION_DATA:
            ShowConnectionData(window);
            break;
        case IDM_PROJECTS:
            Run(targets.showProjects, window);
            break;
        case IDM_MODELS:
            Run(targets.showModels, window);
            break;
        case IDM_SUBMODELS:
            Run(targets.showSubModels, window);
            break;
        case IDM_COMPARISON:
            Run(targets.compare, window);
            break;
        case IDM_SQL_INTERPRETER:
            LaunchProgramFromIni(window, "SQLInterpreter", nullptr, nullptr);
            break;
        case IDM_USERS:
            Run(targets.showUsers, window);
            break;
        case IDM_PASSWORD:
            ChangeOwnPassword(window);
            break;
        case IDM_DROP_DICTIONARY:
            UninstallDictionary(window);
            break;
        case IDM_CONNECTION_OPTIONS:
            EditConnectionOptions(window);
            break;
        case IDM_CONSOLIDATION_OPTIONS:
            Run(targets.editConsolidationOptions, window);
            break;
        case IDM_EXIT:
            // Posted and not sent, so this handler returns and its locals are gone before the
            // window starts to close.
            PostMessage(window, WM_CLOSE, 0, 0);
            break;
        case IDM_EXTRACTION:
            Run(targets.extract, window);
            break;
        case IDM_CONSOLIDATION:
            Run(targets.consolidate, window);
            break;
        case IDM_MESSAGES:
            OpenMessagesWindow(window);
            break;
        case IDM_TOOL_BAR:
            ToggleToolBar(window, checked);
            break;
        case IDM_STATUS_BAR:
            ToggleStatusBar(window, checked);
            break;
        case IDM_GRAYED_DIALOGS:
            ToggleGrayedDialogs(window, checked);
            break;
        case IDM_HELP_CONTENTS:
        case IDM_HELP_ON_HELP:
        case IDM_ABOUT:
            RunHelpCommand(window, event->command.id);
            break;
        default:
            return 0;
    }
    return 1;
}

LRESULT OnMainWindowMenuOpening(HWND, HandlerEvent* event) {
    HMENU menu = reinterpret_cast<HMENU>(event->wParam);
    if (menu == nullptr) {
        return 1;
    }
    const bool connected = IsDictionaryConnected() != 0;
    // The same calls are made for whichever pop-up opens; an id that is not in this menu is not
    // found and changes nothing.
    EnableItem(menu, IDM_DISCONNECT, connected);
    EnableItem(menu, IDM_CONNECTION_DATA, connected);
    const UserRecord* user = GetLoggedInDictionaryUser();
    // Without a connection the item stays available. Once connected it needs level 3, so a level 1
    // user finds it grayed.
    EnableItem(menu, IDM_USERS, !connected || (user != nullptr && user->LEVL == 3));
    CheckItem(menu, IDM_GRAYED_DIALOGS, Is3DLookOn() != 0);
    BOOL visible = FALSE;
    // The call on the left runs first and fills the flag that the right side reads; a bar that
    // exists but is hidden is shown unchecked.
    CheckItem(menu, IDM_TOOL_BAR, GetFrameToolBar(&visible) != nullptr && visible);
    CheckItem(menu, IDM_STATUS_BAR, GetFrameStatusBar(&visible) != nullptr && visible);
    return 1;
}
