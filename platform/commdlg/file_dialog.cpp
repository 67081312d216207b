// The open and save file dialogs: a folder list, a file list filtered by patterns and a
// name field, checked and returned as the caller's OPENFILENAME asks. The dialog walks the
// current folder along as the user moves, and a scripted answer drives the same OK path a
// person would.

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/commdlg/commdlg.h"
#include "platform/commdlg/commdlg_internal.h"
#include "platform/kernel/ascii_case.h"
#include "platform/user/automation.h"
#include "platform/user/controls/button.h"
#include "platform/user/controls/combobox.h"
#include "platform/user/controls/edit.h"
#include "platform/user/controls/listbox.h"
#include "platform/user/dialog_automation.h"
#include "platform/user/message_box.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "resources/dialogs_ids.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kStateProp = "tqFileDialog";

// State of one dialog, kept on RunFileDialog's stack while the modal dialog runs and found through
// a window property. The OPENFILENAME is the caller's and is written to directly.
struct FileDialog {
    OPENFILENAME* ofn = nullptr;
    bool save = false;
    // Cancel and OFN_NOCHANGEDIR go back to this folder, so it must be read before the dialog
    // first changes folder.
    std::string startDir;               // the current folder when the dialog opened
    std::string dir;                    // the folder shown
    // Runs parallel to the entries of the types list: the index selected there is used as an index
    // here.
    std::vector<std::string> patterns;  // one per filter pair
    std::string pattern;                // the patterns in force ("*.txt;*.doc")
    std::string title;
    std::optional<tq::automation::ScriptedFileAnswer> answer;
};

// Null for a window that has no file dialog state, including one whose WM_DESTROY has already run.
FileDialog* StateOf(HWND dialog) {
    return static_cast<FileDialog*>(GetProp(dialog, kStateProp));
}

std::string CurrentDir() {
    std::error_code ec;
    fs::path p = fs::current_path(ec);
    return ec ? std::string("/") : p.string();
}

// Shell-style match of one pattern ('*' and '?'), blind to the case of A-Z so that "*.cdm"
// shows "X.CDM" too; "*.*" takes every name, as on Windows.
bool Matches(const char* pattern, const char* name) {
    // Taken literally, "*.*" would need a dot in the name and would hide a file such as
    // "Makefile".
    if (std::strcmp(pattern, "*.*") == 0) {
        return true;
    }
    // The last '*' met, and the place in the name where the text after it was last tried. Only the
    // latest star is ever retried, which keeps the search free of recursion.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name != '\0') {
        if (*pattern == '?' || tq::AsciiLower(*pattern) == tq::AsciiLower(*name)) {
            ++pattern;
            ++name;
        } else if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (star != nullptr) {
            // On a mismatch the star takes one more character and the rest of the pattern starts
            // again. For "*.cdm" and "a.b.cdm", the try at the first dot fails on 'b', the star
            // grows to "a.b", and the second dot then matches to the end.
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up, so what is left of the pattern may only be stars, which match nothing.
    while (*pattern == '*') {
        ++pattern;
    }
    return *pattern == '\0';
}

// Tries the patterns between semicolons in turn. Blanks before a pattern are dropped, so "*.txt;
// *.doc" works, and empty pieces, as after a closing semicolon, match nothing.
bool MatchesAny(const std::string& patterns, const std::string& name) {
    size_t start = 0;
    while (start <= patterns.size()) {
        size_t end = patterns.find(';', start);
        if (end == std::string::npos) {
            end = patterns.size();
        }
        std::string one = patterns.substr(start, end - start);
        one.erase(0, one.find_first_not_of(' '));
        if (!one.empty() && Matches(one.c_str(), name.c_str())) {
            return true;
        }
        // After the last piece this steps past the size, which ends the loop; an end at the size
        // itself still allows one last, empty piece.
        start = end + 1;
    }
    return false;
}

bool HasWildcard(const std::string& text) {
    return text.find_first_of("*?") != std::string::npos;
}

// The caller passes the pair of messages that ask for the length and the text. An invalid index
// makes the length negative and gives an empty string.
std::string ItemText(HWND dialog, int id, UINT getLen, UINT getText, int index) {
    LRESULT length = SendDlgItemMessage(dialog, id, getLen, static_cast<WPARAM>(index), 0);
    if (length < 0) {
        return {};
    }
    // One more than the length, because the control also writes the closing NUL; the string is
    // then cut back to the text.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendDlgItemMessage(dialog, id, getText, static_cast<WPARAM>(index),
                       reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::strlen(text.c_str()));
    return text;
}

std::string FieldText(HWND dialog) {
    char buffer[1024];
    GetDlgItemText(dialog, IDC_FILE_NAME, buffer, sizeof buffer);
    std::string text = buffer;
    // Blanks at both ends are dropped, so a field of blanks alone counts as empty. Blanks inside a
    // name stay.
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Rebuilds both lists from s.dir and s.pattern, so both must be set before the call. The pattern
// filters files only; folders are shown whatever their names.
void FillLists(HWND dialog, FileDialog& s) {
    SendDlgItemMessage(dialog, IDC_FILE_LIST, LB_RESETCONTENT, 0, 0);
    SendDlgItemMessage(dialog, IDC_FILE_DIRS, LB_RESETCONTENT, 0, 0);
    SetDlgItemText(dialog, IDC_FILE_DIR_TEXT, s.dir.c_str());
    std::vector<std::string> files;
    std::vector<std::string> dirs;
    std::error_code ec;
    // Errors go to ec instead of being thrown. A folder that cannot be read, or fails midway, ends
    // the loop with what was found so far.
    for (fs::directory_iterator it(s.dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // Names that start with a dot are left out of both lists, but can still be typed.
        if (name.empty() || name[0] == '.') {
            continue;
        }
        // Has its own error code, so that one entry whose type cannot be read does not end the
        // whole listing. Such an entry is treated as a file.
        std::error_code typeError;
        if (it->is_directory(typeError)) {
            dirs.push_back(name);
        } else if (MatchesAny(s.pattern, name)) {
            files.push_back(name);
        }
    }
    std::sort(dirs.begin(), dirs.end());
    // Added after the sort, so that it comes first among the names handed over. The root has no
    // parent and gets no such entry.
    if (fs::path(s.dir) != fs::path(s.dir).root_path()) {
        dirs.insert(dirs.begin(), "..");
    }
    for (const std::string& name : files) {
        SendDlgItemMessage(dialog, IDC_FILE_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    for (const std::string& name : dirs) {
        SendDlgItemMessage(dialog, IDC_FILE_DIRS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
}

// File name ready for the next name, as when the dialog opens: its text selected, so that what
// is typed replaces it instead of going in front of the pattern.
void SelectFieldText(HWND dialog) {
    SendDlgItemMessage(dialog, IDC_FILE_NAME, EM_SETSEL, 0, -1);
}

// The dialog walks the current folder along, as the user moves through folders.
bool EnterDir(HWND dialog, FileDialog& s, const std::string& path) {
    std::error_code ec;
    // Links and ".." are resolved, and a relative path is taken from the process's current folder.
    fs::path target = fs::weakly_canonical(fs::path(path), ec);
    // The process changes folder before s.dir does, so a folder that cannot be entered leaves the
    // state, the lists and the field as they were.
    if (ec || !fs::is_directory(target, ec) || chdir(target.c_str()) != 0) {
        return false;
    }
    s.dir = target.string();
    FillLists(dialog, s);
    // A pattern or an empty field is replaced by the pattern in force, while a file name already
    // typed is kept for the new folder.
    if (HasWildcard(FieldText(dialog)) || FieldText(dialog).empty()) {
        SetDlgItemText(dialog, IDC_FILE_NAME, s.pattern.c_str());
    }
    SelectFieldText(dialog);
    return true;
}

void ReportBadName(HWND dialog, const FileDialog& s, const std::string& name, const char* why) {
    std::string text = name + "\n" + why;
    MessageBox(dialog, text.c_str(), s.title.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

bool HasExtension(const std::string& name) {
    size_t slash = name.find_last_of('/');
    size_t dot = name.find_last_of('.');
    // The dot must come after the last slash and have something behind it: "a.b/readme" and
    // "name." have no extension.
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) && dot + 1 < name.size();
}

// A name typed in the field, taken from the folder shown.
fs::path TypedPath(const FileDialog& s, const std::string& text) {
    // An absolute path is taken as it is. From /models/old, "../plan.cdm" becomes
    // /models/plan.cdm; the "..", being resolved in the text alone, needs no folder to exist.
    return (text[0] == '/' ? fs::path(text) : fs::path(s.dir) / text).lexically_normal();
}

// A pattern typed, alone or after a folder ("../models/*.cdm"): the folder is entered and
// its files are listed by the pattern.
void ApplyPattern(HWND dialog, FileDialog& s, const std::string& text) {
    const size_t slash = text.find_last_of('/');
    if (slash == std::string::npos) {
        s.pattern = text;
        FillLists(dialog, s);
        return;
    }
    const std::string folder = slash == 0 ? "/" : text.substr(0, slash);
    // The new pattern must be in place before EnterDir, which lists by it. The old one is kept so
    // that a folder that cannot be entered does not change the filter.
    const std::string before = s.pattern;
    s.pattern = text.substr(slash + 1);
    // Entered, the folder is listed by the pattern, which the field then shows alone.
    if (!EnterDir(dialog, s, TypedPath(s, folder).string())) {
        s.pattern = before;
        ReportBadName(dialog, s, text, "Path does not exist.\nPlease verify the correct path was given.");
    }
}

// OK: a pattern filters the list, a folder is entered, a file name is checked and
// returned. False when the dialog stays open.
bool AcceptField(HWND dialog, FileDialog& s) {
    std::string text = FieldText(dialog);
    if (text.empty()) {
        return false;
    }
    // Tested before the text is taken as a path, so a name that contains '*' or '?' can never be
    // returned as a file.
    if (HasWildcard(text)) {
        ApplyPattern(dialog, s, text);
        return false;
    }
    fs::path chosen = TypedPath(s, text);
    std::error_code ec;
    if (fs::is_directory(chosen, ec)) {
        // The folder is shown with the files of the type in force, ready for the next name.
        if (EnterDir(dialog, s, chosen.string())) {
            // EnterDir keeps a field without wildcards, and here that is the folder's own name, so
            // the field has to be reset to the pattern.
            SetDlgItemText(dialog, IDC_FILE_NAME, s.pattern.c_str());
            SelectFieldText(dialog);
        }
        return false;
    }
    std::string path = chosen.string();
    OPENFILENAME* ofn = s.ofn;
    // With the default "cdm", "plan" becomes "plan.cdm", unless something named just "plan"
    // exists, which is then meant. The checks below see the completed name.
    if (!HasExtension(path) && ofn->lpstrDefExt != nullptr && ofn->lpstrDefExt[0] != '\0' &&
        !fs::exists(chosen, ec)) {
        path += ".";
        path += ofn->lpstrDefExt;
        chosen = fs::path(path);
    }
    // Asked only after the default extension is in place, so that the tests for a missing file and
    // for overwriting concern the file really returned.
    const bool exists = fs::exists(chosen, ec);
    const DWORD flags = ofn->Flags;
    // OFN_FILEMUSTEXIST includes the check of the folder, so a wrong folder is reported as such
    // and not as a missing file.
    if ((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) != 0 &&
        !fs::is_directory(chosen.parent_path(), ec)) {
        ReportBadName(dialog, s, path, "Path does not exist.\nPlease verify the correct path was given.");
        return false;
    }
    if ((flags & OFN_FILEMUSTEXIST) != 0 && !exists) {
        ReportBadName(dialog, s, chosen.filename().string(),
                      "File not found.\nPlease verify the correct file name was given.");
        return false;
    }
    if (s.save && (flags & OFN_OVERWRITEPROMPT) != 0 && exists) {
        std::string question = path + " already exists.\nDo you want to replace it?";
        // Any answer but Yes returns to the open dialog, with the typed name still in the field.
        if (MessageBox(dialog, question.c_str(), s.title.c_str(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
            return false;
        }
    }
    // nMaxFile counts the closing NUL, so a path of 259 characters fits a buffer of 260 and one of
    // 260 does not.
    if (path.size() + 1 > ofn->nMaxFile) {
        // A path is never cut to fit: the caller learns the size it needs.
        tq::SetCommDlgError(FNERR_BUFFERTOOSMALL);
        // The size goes into the first two bytes, low byte first: a path of 300 characters needs
        // 301, stored as 0x2D and 0x01. A buffer of one byte has no room for it and is left alone.
        if (ofn->nMaxFile >= 2) {
            const size_t need = path.size() + 1;
            ofn->lpstrFile[0] = static_cast<char>(need & 0xFF);
            ofn->lpstrFile[1] = static_cast<char>((need >> 8) & 0xFF);
        }
        EndDialog(dialog, 0);
        // True because the dialog is closing, although the result 0 tells the caller that no file
        // was chosen.
        return true;
    }
    std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    const size_t slash = path.find_last_of('/');
    // For "/models/plan.cdm" the name starts at 8 and the extension at 13, just after the dot.
    const size_t offset = slash == std::string::npos ? 0 : slash + 1;
    ofn->nFileOffset = static_cast<WORD>(std::min<size_t>(offset, 0xFFFF));
    const size_t dot = path.find_last_of('.');
    // A dot in a folder's name lies before offset and does not count. Without an extension the
    // value is the path's length, which points at the closing NUL.
    ofn->nFileExtension = static_cast<WORD>(
        dot != std::string::npos && dot >= offset ? std::min<size_t>(dot + 1, 0xFFFF) : path.size());
    if (ofn->lpstrFileTitle != nullptr && ofn->nMaxFileTitle > 0) {
        std::string name = path.substr(offset);
        // A name that does not fit with its NUL gives an empty title, not a cut one; the full path
        // is still returned.
        if (name.size() < ofn->nMaxFileTitle) {
            std::memcpy(ofn->lpstrFileTitle, name.c_str(), name.size() + 1);
        } else {
            ofn->lpstrFileTitle[0] = '\0';
        }
    }
    // The flag is written both ways, so that a value the caller passed in does not survive a
    // cleared box.
    if (IsDlgButtonChecked(dialog, IDC_FILE_READONLY) == BST_CHECKED) {
        ofn->Flags |= OFN_READONLY;
    } else {
        ofn->Flags &= ~static_cast<DWORD>(OFN_READONLY);
    }
    // The slash before the name is dropped, giving "/models", except for a file in the root, where
    // offset is 1 and "/" must stay.
    const std::string folder = path.substr(0, offset > 1 ? offset - 1 : offset);
    // The process either returns to where it began or ends in the chosen file's folder, which
    // differs from the folder shown when the name was typed with a path.
    if ((flags & OFN_NOCHANGEDIR) != 0) {
        (void)chdir(s.startDir.c_str());
    } else if (!folder.empty()) {
        (void)chdir(folder.c_str());
    }
    EndDialog(dialog, 1);
    return true;
}

// Fills the controls from the caller's structure. The filter must be settled before the first
// EnterDir, because that call lists files by the pattern in force.
void InitDialog(HWND dialog, FileDialog& s) {
    OPENFILENAME* ofn = s.ofn;
    SetWindowText(dialog, s.title.c_str());
    // The filter: description and pattern pairs.
    if (ofn->lpstrFilter != nullptr) {
        // Walks the pairs up to the empty string that ends them. In "Text\0*.txt\0\0", p goes from
        // "Text" to "*.txt" and then to the last NUL, where the loop stops.
        for (const char* p = ofn->lpstrFilter; *p != '\0';) {
            const char* description = p;
            p += std::strlen(p) + 1;
            const char* pattern = p;
            // At a missing pattern p already stands on the final NUL and must not step past it;
            // the break below then ends the walk.
            p += std::strlen(p) + (*p != '\0' ? 1 : 0);
            SendDlgItemMessage(dialog, IDC_FILE_TYPES, CB_ADDSTRING, 0,
                               reinterpret_cast<LPARAM>(description));
            s.patterns.emplace_back(pattern);
            if (*pattern == '\0') {
                break;
            }
        }
    }
    // The caller counts from 1, so 2 picks the second pair. Zero or a number past the last pair
    // falls back to the first.
    size_t index = ofn->nFilterIndex > 0 ? ofn->nFilterIndex - 1 : 0;
    if (index >= s.patterns.size()) {
        index = 0;
    }
    s.pattern = s.patterns.empty() ? std::string("*.*") : s.patterns[index];
    SendDlgItemMessage(dialog, IDC_FILE_TYPES, CB_SETCURSEL,
                       s.patterns.empty() ? static_cast<WPARAM>(-1) : index, 0);
    SendDlgItemMessage(dialog, IDC_FILE_DRIVES, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("/"));
    SendDlgItemMessage(dialog, IDC_FILE_DRIVES, CB_SETCURSEL, 0, 0);

    std::string initial = ofn->lpstrFile != nullptr ? ofn->lpstrFile : "";
    std::string dir = s.startDir;
    if (ofn->lpstrInitialDir != nullptr && ofn->lpstrInitialDir[0] != '\0') {
        dir = ofn->lpstrInitialDir;
    }
    size_t slash = initial.find_last_of('/');
    // A folder in the initial name wins over lpstrInitialDir: "/models/plan.cdm" opens /models
    // with "plan.cdm" in the field.
    if (slash != std::string::npos) {
        dir = slash == 0 ? "/" : initial.substr(0, slash);
        initial = initial.substr(slash + 1);
    }
    // A starting folder that cannot be entered is passed over without a message, and the dialog
    // opens where the process already was.
    if (!EnterDir(dialog, s, dir)) {
        EnterDir(dialog, s, s.startDir);
    }
    // Set after EnterDir, which writes the pattern into an empty field and would otherwise have
    // the last word.
    SetDlgItemText(dialog, IDC_FILE_NAME, initial.empty() ? s.pattern.c_str() : initial.c_str());
    // Leaves room for the closing NUL. The limit is kept at 1 or more, because an edit control
    // takes 0 as its largest limit, not as none.
    SendDlgItemMessage(dialog, IDC_FILE_NAME, EM_LIMITTEXT, ofn->nMaxFile > 1 ? ofn->nMaxFile - 1 : 1, 0);

    if ((ofn->Flags & OFN_HIDEREADONLY) != 0) {
        ShowWindow(GetDlgItem(dialog, IDC_FILE_READONLY), SW_HIDE);
    } else {
        CheckDlgButton(dialog, IDC_FILE_READONLY,
                       (ofn->Flags & OFN_READONLY) != 0 ? BST_CHECKED : BST_UNCHECKED);
    }
    if ((ofn->Flags & OFN_SHOWHELP) == 0) {
        ShowWindow(GetDlgItem(dialog, IDC_FILE_HELP), SW_HIDE);
    }
    // There are no network drives to connect here.
    ShowWindow(GetDlgItem(dialog, IDC_FILE_NETWORK), SW_HIDE);
}

// The folder selected in the folder list is entered; false when none is selected.
bool EnterSelectedDir(HWND dialog, FileDialog& s) {
    // The list answers -1 when nothing is selected.
    const int sel = static_cast<int>(SendDlgItemMessage(dialog, IDC_FILE_DIRS, LB_GETCURSEL, 0, 0));
    if (sel < 0) {
        return false;
    }
    const std::string name = ItemText(dialog, IDC_FILE_DIRS, LB_GETTEXTLEN, LB_GETTEXT, sel);
    EnterDir(dialog, s,
             name == ".." ? fs::path(s.dir).parent_path().string() : (fs::path(s.dir) / name).string());
    // True even when the folder could not be entered, so that Enter in the folder list is not then
    // taken as OK for the name field.
    return true;
}

// Returns whether the command was one of the dialog's own, not whether it succeeded: OK counts as
// handled even when the dialog stays open.
bool OnCommand(HWND dialog, FileDialog& s, WORD id, WORD code) {
    switch (id) {
        case IDOK:
            // Enter in the folder list opens the folder selected there, as a double click does.
            if (GetFocus() == GetDlgItem(dialog, IDC_FILE_DIRS) && EnterSelectedDir(dialog, s)) {
                return true;
            }
            AcceptField(dialog, s);
            return true;
        case IDCANCEL:
            (void)chdir(s.startDir.c_str());
            EndDialog(dialog, 0);
            return true;
        case IDC_FILE_LIST: {
            int sel = static_cast<int>(SendDlgItemMessage(dialog, IDC_FILE_LIST, LB_GETCURSEL, 0, 0));
            if (sel < 0 || (code != LBN_SELCHANGE && code != LBN_DBLCLK)) {
                return true;
            }
            std::string name = ItemText(dialog, IDC_FILE_LIST, LB_GETTEXTLEN, LB_GETTEXT, sel);
            // One click only copies the name into the field. A double click then sends OK, so the
            // file passes the same checks as a typed name.
            SetDlgItemText(dialog, IDC_FILE_NAME, name.c_str());
            if (code == LBN_DBLCLK) {
                SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                            reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
            }
            return true;
        }
        case IDC_FILE_DIRS:
            if (code == LBN_DBLCLK) {
                EnterSelectedDir(dialog, s);
            }
            return true;
        case IDC_FILE_TYPES:
            if (code == CBN_SELCHANGE) {
                int sel = static_cast<int>(SendDlgItemMessage(dialog, IDC_FILE_TYPES, CB_GETCURSEL, 0, 0));
                if (sel >= 0 && static_cast<size_t>(sel) < s.patterns.size()) {
                    s.pattern = s.patterns[static_cast<size_t>(sel)];
                    // Written back to the caller at once, counted from 1, and so kept even if the
                    // dialog is cancelled later.
                    s.ofn->nFilterIndex = static_cast<DWORD>(sel + 1);
                    FillLists(dialog, s);
                    // A file name already typed outlives a change of type; a pattern or an empty
                    // field follows the new type.
                    if (HasWildcard(FieldText(dialog)) || FieldText(dialog).empty()) {
                        SetDlgItemText(dialog, IDC_FILE_NAME, s.pattern.c_str());
                    }
                }
            }
            return true;
        default:
            return false;
    }
}

// Declared ahead because the dialog procedure schedules it, while its body comes after the
// procedure.
void Answer(HWND dialog, const tq::automation::ScriptedFileAnswer& answer);

INT_PTR CALLBACK FileDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        auto* s = reinterpret_cast<FileDialog*>(lParam);
        SetProp(dialog, kStateProp, s);
        // The state is attached first, since filling the controls can already send commands back
        // to this procedure.
        InitDialog(dialog, *s);
        if (s->answer) {
            tq::automation::SetScriptedAction(dialog, [a = *s->answer](HWND d) { Answer(d, a); });
        }
        // The hook gets its WM_INITDIALOG once the controls are filled, with the caller's
        // OPENFILENAME as lParam, so it can still change what is shown.
        if ((s->ofn->Flags & OFN_ENABLEHOOK) != 0 && s->ofn->lpfnHook != nullptr) {
            return static_cast<INT_PTR>(
                s->ofn->lpfnHook(dialog, msg, wParam, reinterpret_cast<LPARAM>(s->ofn)));
        }
        return TRUE;
    }
    FileDialog* s = StateOf(dialog);
    if (s == nullptr) {
        return FALSE;
    }
    if ((s->ofn->Flags & OFN_ENABLEHOOK) != 0 && s->ofn->lpfnHook != nullptr) {
        if (UINT_PTR handled = s->ofn->lpfnHook(dialog, msg, wParam, lParam); handled != 0) {
            return static_cast<INT_PTR>(handled);
        }
        // The hook may have destroyed the window, which removes the property, so the state is
        // looked up again before it is used.
        s = StateOf(dialog);
        if (s == nullptr) {
            return FALSE;
        }
    }
    switch (msg) {
        case WM_COMMAND:
            return OnCommand(dialog, *s, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
        case WM_DESTROY:
            RemoveProp(dialog, kStateProp);
            return FALSE;
        default:
            return FALSE;
    }
}

// What a scripted answer does: the path typed into the name field and OK pressed, or a
// folder walked to and OK pressed, or Cancel.
void Answer(HWND dialog, const tq::automation::ScriptedFileAnswer& answer) {
    if (answer.cancel) {
        tq::automation::PressButton(dialog, IDCANCEL);
        return;
    }
    std::error_code ec;
    FileDialog* s = StateOf(dialog);
    fs::path path = answer.path;
    // A relative answer is tested against the folder shown, as AcceptField would take it when
    // typed.
    if (s != nullptr && path.is_relative()) {
        path = fs::path(s->dir) / path;
    }
    if (fs::is_directory(path, ec) && tq::FileDialogNavigate(dialog, path.string())) {
        // OK pressed with the focus in the folder list would enter a selected folder, so the
        // selection is cleared. OK then acts on the name field.
        SendDlgItemMessage(dialog, IDC_FILE_DIRS, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    } else {
        // The answer goes in as given, even when relative; AcceptField completes it and applies
        // its usual checks.
        SetDlgItemText(dialog, IDC_FILE_NAME, answer.path.c_str());
    }
    tq::automation::PressButton(dialog, IDOK);
}

BOOL RunFileDialog(LPOPENFILENAME ofn, bool save) {
    namespace automation = tq::automation;
    // Cleared first, so that after a Cancel CommDlgExtendedError answers 0.
    tq::SetCommDlgError(0);
    // The path buffer is required, since it receives either the path or the size needed.
    if (ofn == nullptr || ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) {
        tq::SetCommDlgError(CDERR_INITIALIZATION);
        return FALSE;
    }
    FileDialog state;
    state.ofn = ofn;
    state.save = save;
    state.startDir = CurrentDir();
    state.title = ofn->lpstrTitle != nullptr && ofn->lpstrTitle[0] != '\0' ? ofn->lpstrTitle
                                                                           : (save ? "Save As" : "Open");

    state.answer = automation::TakeFileDialogAnswer();
    automation::Prompt prompt{"FileDialog", {}, state.title, save ? 1u : 0u, 0, state.answer.has_value()};
    const bool ownTemplate = (ofn->Flags & OFN_ENABLETEMPLATE) != 0 && ofn->lpTemplateName != nullptr;
    // The caller's template is looked up in the caller's module, the built-in one with no module.
    // A caller's template must use the same control ids, because the code addresses the controls
    // by id.
    const LPCSTR templateName = ownTemplate ? ofn->lpTemplateName : MAKEINTRESOURCE(IDD_FILE_DIALOG);
    INT_PTR result = DialogBoxParam(ownTemplate ? ofn->hInstance : nullptr, templateName, ofn->hwndOwner,
                                    FileDialogProc, reinterpret_cast<LPARAM>(&state));
    if (result == -1) {
        // A failure with the caller's template is reported as a resource not found, one with the
        // built-in template as a general dialog failure.
        tq::SetCommDlgError(ownTemplate ? CDERR_FINDRESFAILURE : CDERR_DIALOGFAILURE);
        result = 0;
    }
    prompt.answer = static_cast<int>(result);
    // The buffer is recorded only after success; after a buffer that was too small it holds size
    // bytes, not text.
    prompt.text = result == 1 ? std::string(ofn->lpstrFile) : std::string();
    automation::RecordPrompt(prompt);
    return result == 1 ? TRUE : FALSE;
}

}  // namespace

namespace tq {

bool FileDialogNavigate(HWND dialog, const std::string& path) {
    FileDialog* s = StateOf(dialog);
    // False also for a window that is not a file dialog, as it carries no state.
    return s != nullptr && EnterDir(dialog, *s, path);
}

}  // namespace tq

// Here OFN_OVERWRITEPROMPT has no effect, because AcceptField asks about replacing only when
// saving.
BOOL GetOpenFileName(LPOPENFILENAME ofn) {
    return RunFileDialog(ofn, false);
}
BOOL GetSaveFileName(LPOPENFILENAME ofn) {
    return RunFileDialog(ofn, true);
}
