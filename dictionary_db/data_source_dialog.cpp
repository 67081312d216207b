/*
 * Shows a modal list of the ODBC data sources and hands the picked name back to the caller.
 * RunDataSourceDialog runs the dialog, whose procedure fills the list at WM_INITDIALOG. OK or a
 * double-click cuts the name out of the selected row and leaves it in the shared State, which is
 * read after the dialog has ended. Each row is one text made of name and description, so choosing
 * and set-up both start by reading the selected row back.
 */
#include "dictionary_db/data_source_dialog.h"

#include <string>

#include "dictionary_db/db_services.h"
#include "dictionary_db/odbc_api.h"
#include "dictionary_db/odbc_driver.h"
#include "foundation/help_commands.h"
#include "foundation/message_boxes.h"
#include "foundation/modal_dialogs.h"
#include "foundation/three_d_look.h"
#include "platform/user/controls/listbox.h"
#include "platform/user/dialog.h"
#include "platform/windows.h"
#include "resources/data_source_dialog_ids.h"
#include "resources/database_ids.h"

namespace {

constexpr int kNameSize = 41;  // data-source names are cut to 40 characters at connection
constexpr int kEntrySize = 512;

// Used on the one UI thread only.
struct DataSourceDialogState {
    // Cleared at each WM_INITDIALOG, so a pick from an earlier run does not carry over.
    std::string chosen;
};

DataSourceDialogState& State() {
    static DataSourceDialogState state;
    return state;
}

void FillList(HWND dialog) {
    void* env = tq::OdbcEnvironment(dialog);
    if (env == nullptr) {
        return;
    }
    std::string name, description;
    // The first pass starts the enumeration and later ones continue it. Any status but success
    // ends the loop, so a failure midway leaves the rows read so far.
    for (bool first = true; tq::odbc::DataSources(env, first, name, description) == tq::odbc::kSuccess;
         first = false) {
        // Name "Sales" with description "SQLite3" becomes the row "Sales (SQLite3)".
        std::string entry = name + " (" + description + ")";
        SendDlgItemMessage(dialog, IDC_DATA_SOURCE_LIST, LB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(entry.c_str()));
    }
}

std::string SelectedEntry(HWND dialog) {
    LRESULT index = SendDlgItemMessage(dialog, IDC_DATA_SOURCE_LIST, LB_GETCURSEL, 0, 0);
    if (index == LB_ERR) {
        return {};
    }
    LRESULT length = SendDlgItemMessage(dialog, IDC_DATA_SOURCE_LIST, LB_GETTEXTLEN, index, 0);
    if (length == LB_ERR) {
        return {};
    }
    // LB_GETTEXT also writes the closing NUL, which LB_GETTEXTLEN does not count: "Sales
    // (SQLite3)" has length 15, needs 16 bytes here and is cut back to 15 below.
    std::string entry(static_cast<std::size_t>(length) + 1, '\0');
    SendDlgItemMessage(dialog, IDC_DATA_SOURCE_LIST, LB_GETTEXT, index,
                       reinterpret_cast<LPARAM>(entry.data()));
    entry.resize(static_cast<std::size_t>(length));
    return entry;
}

// The driver manager of this system has no set-up dialogs of its own: the user is told
// where data sources are kept, and the list is read again for what was changed meanwhile.
void ReadListAgain(HWND dialog, UINT textId) {
    // Read before LB_RESETCONTENT, which drops the selection along with the rows.
    std::string selected = SelectedEntry(dialog);
    if (textId == IDS_DATA_SOURCE_SETUP_UNAVAILABLE) {
        char name[kNameSize] = {}, description[kEntrySize] = {};
        SplitDataSourceEntry(selected.c_str(), name, sizeof name, description, sizeof description);
        tq::DbSetTextVariable("@DSNAME", name);
    }
    ShowInfoBox(dialog, textId);
    SendDlgItemMessage(dialog, IDC_DATA_SOURCE_LIST, LB_RESETCONTENT, 0, 0);
    FillList(dialog);
    if (!selected.empty()) {
        // LB_SELECTSTRING with -1 searches the whole list from the top for a row that begins with
        // this text, ignoring case. If the data source has gone meanwhile, nothing is selected.
        SendDlgItemMessage(dialog, IDC_DATA_SOURCE_LIST, LB_SELECTSTRING, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(selected.c_str()));
    }
}

void ChooseSelected(HWND dialog) {
    std::string entry = SelectedEntry(dialog);
    char name[kNameSize] = {}, description[kEntrySize] = {};
    SplitDataSourceEntry(entry.c_str(), name, sizeof name, description, sizeof description);
    if (name[0] == '\0') {
        MessageBeep(MB_OK);  // nothing chosen yet: the dialog stays open
        return;
    }
    State().chosen = name;
    EndDialog(dialog, IDOK);
}

}  // namespace

INT_PTR CALLBACK DataSourceDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered)) {
        return filtered;
    }
    switch (msg) {
        case WM_INITDIALOG:
            State().chosen.clear();
            FillList(dialog);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                    ChooseSelected(dialog);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(dialog, IDCANCEL);
                    return TRUE;
                case IDC_DATA_SOURCE_LIST:
                    // Other notifications of the list, such as a changed selection, fall through
                    // to FALSE and leave the dialog open.
                    if (HIWORD(wParam) == LBN_DBLCLK) {
                        ChooseSelected(dialog);
                        return TRUE;
                    }
                    return FALSE;
                case IDC_DATA_SOURCE_SETUP:
                    // Set-up concerns one data source and so needs a selected row; adding does
                    // not.
                    if (SelectedEntry(dialog).empty()) {
                        MessageBeep(MB_OK);
                    } else {
                        ReadListAgain(dialog, IDS_DATA_SOURCE_SETUP_UNAVAILABLE);
                    }
                    return TRUE;
                case IDC_DATA_SOURCE_ADD:
                    ReadListAgain(dialog, IDS_DATA_SOURCE_ADD_UNAVAILABLE);
                    return TRUE;
                case kHelpCommandId:
                    ShowAppHelpTopic(dialog, HELP_DATA_SOURCES);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

BOOL RunDataSourceDialog(HWND hwnd, char* name) {
    INT_PTR result = RunModalDialog(hwnd, DataSourceDialogProc, IDD_DATA_SOURCES);
    if (result != IDOK || State().chosen.empty()) {
        return FALSE;
    }
    // The text came out of a buffer of kNameSize bytes, so it has at most 40 characters and fits
    // with its NUL. On the FALSE path above, the caller's buffer stays untouched.
    lstrcpyn(name, State().chosen.c_str(), kNameSize);
    return TRUE;
}
