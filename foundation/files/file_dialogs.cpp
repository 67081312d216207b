/*
 * Runs the common open-file dialog in two forms: a file chooser, and a folder chooser that hides
 * the file controls of the same dialog. Both take a one-shot hook, set the current folder as the
 * starting point and go through one shared routine that fills the dialog structure and resets the
 * help context. Help context and hook live in shared state, so they must be set before each run
 * that needs them. The file hook completes a typed name from the selected file type before the
 * dialog reads it. The folder form hands its result over through the process's current folder, not
 * through the file name buffer.
 */
#include "foundation/files/file_dialogs.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/files/file_io.h"
#include "foundation/memory_block.h"
#include "foundation/modal_dialogs.h"
#include "foundation/string_resources.h"
#include "foundation/three_d_look.h"
#include "platform/user/controls/combobox.h"
#include "platform/user/controls/listbox.h"
#include "resources/dialogs_ids.h"

namespace {

constexpr UINT kChooseFileTitle = 22107;
constexpr UINT kChooseDirectoryTitle = 22103;

// Used on the one UI thread only.
struct FileDialogState {
    // Zero means no Help button; it goes back to zero after each common dialog run.
    DWORD helpContext = 0;
    // Null selects the default hook of the dialog being opened.
    LPOFNHOOKPROC nextHook = nullptr;
    // Unlike the two fields above, this stays set from one dialog to the next; while null, help
    // commands show nothing.
    tq::HelpTopicHandler helpHandler = nullptr;
};

FileDialogState& State() {
    static FileDialogState state;
    return state;
}

void ShowHelp(HWND dialog) {
    if (State().helpHandler != nullptr) {
        State().helpHandler(dialog, State().helpContext);
    }
}

// Only the low word is the command id; the high word of a WM_COMMAND wParam carries the
// notification code.
bool IsHelpCommand(WPARAM wParam) {
    return LOWORD(wParam) == IDC_FILE_HELP || LOWORD(wParam) == kHelpCommandId;
}

// A message the filter takes gets the filter's result; 0 for any other leaves it to the common
// dialog's own handling.
UINT_PTR PreFiltered(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    return DialogPreFilter(dialog, msg, wParam, lParam, &result) ? static_cast<UINT_PTR>(result) : 0;
}

// Copies the resource text and frees its block at once, so callers own nothing. An empty result
// means the text could not be loaded, and both choosers then give up.
std::string LoadTitle(UINT id) {
    LPSTR text = LoadStringCopy(id);
    if (text == nullptr) {
        return {};
    }
    std::string title = text;
    FreeBlock(text);
    return title;
}

// The caller's filter with every separator (its last character) made a NUL.
std::vector<char> SplitFilter(const char* filter) {
    std::vector<char> pairs(filter, filter + std::strlen(filter));
    // With '|' as last character, "*.txt|*.txt|" becomes two NUL-ended strings, a description and
    // its pattern.
    if (!pairs.empty()) {
        const char separator = pairs.back();
        for (char& c : pairs) {
            if (c == separator) {
                c = '\0';
            }
        }
    }
    // The dialog finds the end of the list at an empty string. Two NULs make even an empty filter
    // a properly ended list.
    pairs.push_back('\0');
    pairs.push_back('\0');
    return pairs;
}

void Underscores(char* text) {
    for (; *text != '\0'; ++text) {
        if (*text == ',' || *text == ' ') {
            *text = '_';
        }
    }
}

// Moves a control to a rectangle given in dialog units.
void Place(HWND dialog, int id, int x, int y, int cx, int cy) {
    // MapDialogRect converts edges, not sizes, so the rectangle is built with right and bottom and
    // the size is taken from the difference afterwards.
    RECT r{x, y, x + cx, y + cy};
    MapDialogRect(dialog, &r);
    MoveWindow(GetDlgItem(dialog, id), r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

// Moves a control, keeping its size, to a point in dialog units.
void MoveTo(HWND dialog, int id, int x, int y) {
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) {
        return;
    }
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<LPPOINT>(&r), 2);
    RECT at{x, y, 0, 0};
    MapDialogRect(dialog, &at);
    MoveWindow(control, at.left, at.top, r.right - r.left, r.bottom - r.top, TRUE);
}

// A folder typed in the name field is opened by the dialog, never taken for a file name:
// the dialog keeps the current folder on the one it shows.
bool IsFolderName(const char* name) {
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so it must be ruled
    // out before that bit is tested.
    const DWORD attributes = GetFileAttributes(name);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int RunCommonFileDialog(HWND owner, const std::string& title, const char* filterPairs, char* buffer,
                        LPOFNHOOKPROC hook) {
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filterPairs;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = tq::kPathChars;
    ofn.lpstrTitle = title.c_str();
    ofn.lpfnHook = hook;
    // The hook is called only with OFN_ENABLEHOOK. No flag demands an existing file, so the name
    // of a new file can be returned too.
    ofn.Flags = OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_NOTESTFILECREATE;
    // Kept in a local so that removing the message filter matches installing it, even if the
    // context changes while the dialog runs.
    const bool help = State().helpContext != 0;
    if (help) {
        ofn.Flags |= OFN_SHOWHELP;
        InstallDialogMessageFilter();
    }
    BOOL ok = GetOpenFileName(&ofn);
    if (help) {
        RemoveDialogMessageFilter();
    }
    State().helpContext = 0;
    // The owner may have been destroyed while the dialog ran; if it is still there, the area the
    // dialog covered is repainted now.
    if (owner != nullptr && IsWindow(owner)) {
        UpdateWindow(owner);
    }
    return ok ? 1 : 0;
}

}  // namespace

namespace tq {

void SetFileDialogHelpHandler(HelpTopicHandler handler) {
    State().helpHandler = handler;
}

// Blanks out what precedes the pattern, then the pattern's "*." and closing brackets, and keeps
// the first three characters of the rest. "*.html" gives "htm"; "*.c;*.h" leaves "c;*" and so
// gives nothing.
std::string ExtensionOfFileType(const std::string& description) {
    std::string text = description;
    size_t paren = text.find('(');
    size_t star = text.find('*');
    size_t at = std::string::npos;
    // A bracket counts only when it comes before the first star: in "*.txt (Text)" the star at 0
    // wins and the result is "txt".
    if (paren != std::string::npos && (star == std::string::npos || paren < star)) {
        // As many blanks go in as characters come out, so positions found earlier stay valid. In
        // "Model files (*.cdm)" the bracket is at 12, and the pattern still starts at 13.
        text.replace(0, paren + 1, paren + 1, ' ');
        at = paren + 1;
    } else if (star != std::string::npos) {
        text.replace(0, star, star, ' ');
        at = star;
    }
    if (at != std::string::npos) {
        if (at < text.size() && text[at] == '*') {
            text[at] = ' ';
            if (at + 1 < text.size() && text[at + 1] == '.') {
                text[at + 1] = ' ';
            }
        }
        for (size_t i = at; i < text.size(); ++i) {
            if (text[i] == ')') {
                text[i] = ' ';
            }
        }
    }
    std::string normal;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            // Leading blanks are dropped and inner runs become one, which brings the extension to
            // the front for the cut to three characters.
            if (!normal.empty() && normal.back() != ' ') {
                normal += ' ';
            }
        } else {
            normal += c;
        }
    }
    while (!normal.empty() && normal.back() == ' ') {
        normal.pop_back();
    }
    normal = normal.substr(0, 3);
    // "*.*" names no extension: a wildcard is never put on a file name.
    if (normal.find_first_of("*? ;") != std::string::npos) {
        return {};
    }
    return normal;
}

}  // namespace tq

// A nonzero context gives the next dialog a Help button.
void SetFileDialogHelp(DWORD helpContext) {
    State().helpContext = helpContext;
}
void SetNextFileDialogHook(LPOFNHOOKPROC hook) {
    State().nextHook = hook;
}

// On OK the name field is completed first and 0 is returned, so the dialog then carries on with
// the changed name. Returning 1 ends the handling of a message here.
UINT_PTR CALLBACK FileDialogHookProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG: {
            HWND label = GetDlgItem(dialog, IDC_FILE_NAME_LABEL);
            if (label != nullptr) {
                RECT size{0, 0, 76, 8};
                MapDialogRect(dialog, &size);
                SetWindowPos(label, nullptr, 0, 0, size.right, size.bottom,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            return 1;
        }
        case WM_COMMAND:
            if (IsHelpCommand(wParam)) {
                ShowHelp(dialog);
                return 1;
            }
            if (LOWORD(wParam) == IDOK) {
                char name[tq::kPathChars];
                GetDlgItemText(dialog, IDC_FILE_NAME, name, sizeof name);
                // An empty extension asks whether the name has any extension at all; a name that
                // has one is left as typed.
                if (name[0] == '\0' || HasFileExtension(name, "") || IsFolderName(name)) {
                    return 0;
                }
                LRESULT sel = SendDlgItemMessage(dialog, IDC_FILE_TYPES, CB_GETCURSEL, 0, 0);
                // CB_GETCURSEL answers a negative value when no type is selected.
                if (sel < 0) {
                    return 0;
                }
                LRESULT length =
                    SendDlgItemMessage(dialog, IDC_FILE_TYPES, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0);
                if (length <= 0) {
                    return 0;
                }
                // CB_GETLBTEXT also writes a closing NUL, hence the extra character; the resize
                // below takes it off again.
                std::string type(static_cast<size_t>(length) + 1, '\0');
                SendDlgItemMessage(dialog, IDC_FILE_TYPES, CB_GETLBTEXT, static_cast<WPARAM>(sel),
                                   reinterpret_cast<LPARAM>(type.data()));
                type.resize(std::strlen(type.c_str()));
                std::string extension = tq::ExtensionOfFileType(type);
                // The name has no extension here, so this appends one: "report" with type "*.txt"
                // becomes "report.txt". If the longer name would not fit, the field stays as it
                // is.
                if (!extension.empty() && ReplaceFileExtension(name, extension.c_str())) {
                    SetDlgItemText(dialog, IDC_FILE_NAME, name);
                }
            }
            return 0;
        default:
            return PreFiltered(dialog, msg, wParam, lParam);
    }
}

// Turns the file dialog into a folder chooser by hiding the file controls and rearranging the
// others, and closes it itself on OK, since there is no file name for the dialog to accept.
UINT_PTR CALLBACK DirectoryDialogHookProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG: {
            for (int id : {IDC_FILE_NAME_LABEL, IDC_FILE_NAME, IDC_FILE_LIST, IDC_FILE_TYPES_LABEL,
                           IDC_FILE_TYPES, IDC_FILE_READONLY}) {
                HWND control = GetDlgItem(dialog, id);
                if (control != nullptr) {
                    // A hidden control can still be reached by its mnemonic key, so it is disabled
                    // as well.
                    EnableWindow(control, FALSE);
                    ShowWindow(control, SW_HIDE);
                }
            }
            Place(dialog, 65535, 6, 6, 112, 8);
            Place(dialog, IDC_FILE_DIR_TEXT, 6, 18, 112, 8);
            Place(dialog, IDC_FILE_DIRS, 6, 32, 112, 69);
            Place(dialog, IDC_FILE_DRIVES_LABEL, 6, 104, 112, 8);
            Place(dialog, IDC_FILE_DRIVES, 6, 114, 112, 68);
            MoveTo(dialog, IDOK, 124, 6);
            MoveTo(dialog, IDCANCEL, 124, 24);
            MoveTo(dialog, IDC_FILE_HELP, 124, 46);
            MoveTo(dialog, IDC_FILE_NETWORK, 124, 114);
            // 186 x 152 units, widened by what the OK button has beyond 50 units.
            RECT ok{};
            GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
            RECT fifty{0, 0, 50, 0};
            MapDialogRect(dialog, &fifty);
            // MoveTo keeps the button's own width. At 124 units a 50-unit button ends at 174, 12
            // short of the edge; if 50 units are 100 pixels and the button has 120, the dialog
            // grows by 20. A narrower button never shrinks it.
            const int extra =
                std::max(0, static_cast<int>(ok.right - ok.left) - static_cast<int>(fifty.right));
            RECT size{0, 0, 186, 152};
            MapDialogRect(dialog, &size);
            size.right += extra;
            // Grows the client area by frame and caption, which can make left and top negative;
            // the window size is therefore taken as differences.
            AdjustWindowRectEx(&size, static_cast<DWORD>(GetWindowLong(dialog, GWL_STYLE)), FALSE,
                               static_cast<DWORD>(GetWindowLong(dialog, GWL_EXSTYLE)));
            SetWindowPos(dialog, nullptr, 0, 0, size.right - size.left, size.bottom - size.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            return 1;
        }
        case WM_COMMAND:
            if (IsHelpCommand(wParam)) {
                ShowHelp(dialog);
                return 1;
            }
            if (LOWORD(wParam) == IDOK) {
                // Acts as a double click on the folder list, so the highlighted folder is opened
                // and becomes current. SendMessage returns only when that is done, so it must come
                // before EndDialog: ChooseDirectory reads the current folder once the dialog has
                // closed.
                SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_FILE_DIRS, LBN_DBLCLK),
                            reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_FILE_DIRS)));
                EndDialog(dialog, 1);
                return 1;
            }
            return 0;
        default:
            return PreFiltered(dialog, msg, wParam, lParam);
    }
}

// Returns 1 with the chosen file in path. On cancel or failure it returns 0 and empties path,
// except when an argument is null: then path is left alone.
int RunFileDialog(HWND owner, UINT titleId, const char* filter, char* path) {
    if (filter == nullptr || path == nullptr) {
        return 0;
    }
    std::string title = LoadTitle(titleId != 0 ? titleId : kChooseFileTitle);
    if (title.empty()) {
        path[0] = '\0';
        return 0;
    }
    std::vector<char> pairs = SplitFilter(filter);
    // A preset hook replaces the default one entirely, extension completion included. It is
    // cleared before the dialog opens, so it serves this run only.
    LPOFNHOOKPROC hook = State().nextHook != nullptr ? State().nextHook : FileDialogHookProc;
    State().nextHook = nullptr;
    char buffer[tq::kPathChars] = {};
    if (path[0] != '\0') {
        // The suggested file's folder becomes the current one; its name stays.
        std::string suggested = path;
        size_t slash = suggested.find_last_of('/');
        if (slash != std::string::npos) {
            // "/data/my file.txt" makes "/data" current and leaves "my file.txt"; a file directly
            // under the root needs "/" itself, as the part before its slash is empty. If the
            // change fails, the current folder stays as it was.
            ChangeDirectory(slash == 0 ? "/" : suggested.substr(0, slash).c_str());
            suggested = suggested.substr(slash + 1);
        }
        // Strictly less leaves room for the NUL; a longer suggestion is dropped and the field
        // starts empty.
        if (suggested.size() < sizeof buffer) {
            std::memcpy(buffer, suggested.c_str(), suggested.size() + 1);
        }
    }
    // Done only after the folder is split off, so real folder names are not altered: "my file.txt"
    // becomes "my_file.txt".
    Underscores(buffer);
    if (!RunCommonFileDialog(owner, title, pairs.data(), buffer, hook)) {
        path[0] = '\0';
        return 0;
    }
    std::memcpy(path, buffer, std::strlen(buffer) + 1);
    return 1;
}

// The result is the current folder after the dialog closes; the buffer given to the dialog is not
// read. The earlier current folder is not put back here, whether the user chooses or cancels.
int ChooseDirectory(HWND owner, UINT titleId, char* directory) {
    if (directory == nullptr) {
        return 0;
    }
    std::string title = LoadTitle(titleId != 0 ? titleId : kChooseDirectoryTitle);
    if (title.empty()) {
        directory[0] = '\0';
        return 0;
    }
    LPOFNHOOKPROC hook = State().nextHook != nullptr ? State().nextHook : DirectoryDialogHookProc;
    State().nextHook = nullptr;
    // Folder names keep their blanks and commas here: they name real folders.
    std::string start = directory;
    // "/data//" becomes "/data", while the root keeps its single slash.
    while (start.size() > 1 && start.back() == '/') {
        start.pop_back();
    }
    if (!start.empty()) {
        ChangeDirectory(start.c_str());
    }
    char buffer[tq::kPathChars] = {};
    // The literal's own closing NUL follows the written one and forms the empty string that ends
    // the list.
    static const char kAllFiles[] = "*.*\0*.*\0";
    if (!RunCommonFileDialog(owner, title, kAllFiles, buffer, hook)) {
        directory[0] = '\0';
        return 0;
    }
    // The chosen folder's name as it is: Linux names are case-sensitive.
    GetCurrentDirUpper(directory);
    return 1;
}
