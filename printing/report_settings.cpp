// The report types of "rpt.ini": one section per type, the list of types in "Report Types",
// and the combo box that chooses, creates, renames and deletes them. The file is read and
// written key by key through the INI layer, which replaces it whole on every write.

#include "printing/report_settings.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "foundation/application.h"
#include "foundation/font_table.h"
#include "foundation/ini_profile.h"
#include "foundation/message_boxes.h"
#include "foundation/string_utils.h"
#include "foundation/template_variables.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/system.h"
#include "platform/user/controls/combobox.h"
#include "platform/user/dialog.h"
#include "printing/report_model.h"
#include "resources/report_files_ids.h"

namespace {

// Keeps named report types, each a set of fonts, margins and options, in an INI file and moves
// them between that file, the engine's live options and page setup, and a combo box in a dialog.
// Loading overwrites the live settings and saving writes them out, so the live settings are the
// only copy between the two. The current type's name and the caller's hooks sit in one static
// state that both paths use. The combo box holds the list while the dialog is open, and the list
// and the default type are written back from its entries and selection.
constexpr const char* kTypes = "Report Types";
// Limits a name taken from the combo box, while kNameChars limits one read from the file or kept
// as current.
constexpr int kComboChars = 30;
constexpr int kNameChars = 80;

struct SettingsState {
    std::string current;
    ReportHooks hooks;
};

SettingsState& St() {
    static SettingsState state;
    return state;
}

std::string IniPath() {
    std::string path;
    GetReportIniPath(&path);
    return path;
}

// One font's INI key with pointers into the live report options, so a step that writes through
// them changes the engine's settings at once.
struct FontSetting {
    const char* key;
    char* face;
    int* size;
};

void ForEachFont(void (*step)(const FontSetting&, const std::string&, LPCSTR), const std::string& path,
                 LPCSTR type) {
    ReportOptions& o = tq::ReportOpts();
    const FontSetting fonts[] = {{"RptFont", o.bodyFace, &o.bodySize},
                                 {"RptHeadFont", o.headerFace, &o.headerSize},
                                 {"RptFootFont", o.footerFace, &o.footerSize}};
    for (const FontSetting& f : fonts)
        step(f, path, type);
}

// All three face arrays hold 32 characters, so the size of one serves for any of them. At most 31
// characters are copied, and the last byte is set because strncpy adds no terminator to a longer
// name.
void SetFace(char* face, LPCSTR text) {
    std::strncpy(face, text, sizeof ReportOptions{}.bodyFace - 1);
    face[sizeof ReportOptions{}.bodyFace - 1] = 0;
}

void LoadFont(const FontSetting& f, const std::string& path, LPCSTR type) {
    char text[kNameChars + 1] = "";
    if (!GetIniString(path.c_str(), type, f.key, text, sizeof text, ""))
        return;  // a missing key keeps the font
    char face[40] = "";
    LONG size = 0;
    DWORD style = 0;
    // A key that is present but cannot be parsed, or names no face, resets the font to Arial 10,
    // unlike a missing key.
    if (!ParseFontDescriptor(face, &size, &style, text, 1) || face[0] == 0) {
        SetFace(f.face, "Arial");
        *f.size = 10;
        return;
    }
    SetFace(f.face, face);
    *f.size = static_cast<int>(size);
}

void SaveFont(const FontSetting& f, const std::string& path, LPCSTR type) {
    char text[64];
    // The size is written doubled, so Arial at 10 becomes "Arial,20". A face of 31 characters, the
    // comma and the longest int fit in the 64 bytes.
    std::snprintf(text, sizeof text, "%s,%d", f.face, *f.size * 2);
    WriteIniString(path.c_str(), type, f.key, text);
}

// A margin that is no number, or a negative one, is the default: it would leave no page.
LONG ReadMargin(const std::string& path, LPCSTR type, LPCSTR key, LONG fallback) {
    char text[32] = "";
    GetIniString(path.c_str(), type, key, text, sizeof text, "");
    const char* c = text;
    while (*c == ' ' || *c == '\t')
        ++c;
    // Only a digit may follow the blanks, so "-5", "+5" and an empty value give the fallback,
    // while "0" is accepted as a margin. The cast is needed because isdigit is undefined for
    // negative char values.
    if (!std::isdigit(static_cast<unsigned char>(*c)))
        return fallback;
    return tq::DecimalPrefixToLong(c);
}

void NotifyTypeSelected(HWND dialog) {
    if (St().hooks.typeSelected != nullptr)
        St().hooks.typeSelected(dialog);
}

std::string ComboText(HWND dialog, int id, int index) {
    const LRESULT length = SendDlgItemMessage(dialog, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    // A negative index or CB_ERR gives an empty string, which callers read as no entry. This must
    // come before the buffer is sized from the length.
    if (length == CB_ERR || index < 0)
        return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    SendDlgItemMessage(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(index),
                       reinterpret_cast<LPARAM>(text.data()));
    // The length reported by CB_GETLBTEXTLEN may exceed the real text, so the string is cut at its
    // terminator; otherwise comparisons with other names would fail on trailing zeros.
    text.resize(std::strlen(text.c_str()));
    if (text.size() > kComboChars)
        text.resize(kComboChars);
    return text;
}

int ComboCount(HWND dialog, int id) {
    const LRESULT n = SendDlgItemMessage(dialog, id, CB_GETCOUNT, 0, 0);
    // CB_ERR is negative, so it becomes 0 and loops over the entries do nothing.
    return n == CB_ERR ? 0 : static_cast<int>(n);
}

int AddComboText(HWND dialog, int id, const std::string& text) {
    return static_cast<int>(
        SendDlgItemMessage(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

void SelectCombo(HWND dialog, int id, int index) {
    SendDlgItemMessage(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void SetCurrent(const std::string& name) {
    St().current = name.substr(0, kNameChars);
}

}  // namespace

namespace tq {

// The reference is to the live name, so a caller that keeps it sees later selections; copy it to
// hold on to the old one.
const std::string& CurrentReportType() {
    return St().current;
}

void ResetReportSettingsState() {
    St() = SettingsState{};
}

}  // namespace tq

// The hooks are copied as a whole, replacing the earlier set; null leaves them unchanged.
void SetReportHooks(const ReportHooks* hooks) {
    if (hooks != nullptr)
        St().hooks = *hooks;
}

void ClearReportHooks() {
    St().hooks = ReportHooks{};
}

int GetReportIniPath(std::string* path) {
    if (path == nullptr)
        return 0;
    // The folder is joined without a separator, so it must end in one: "data/" gives
    // "data/rpt.ini", but "data" gives "datarpt.ini".
    const std::string& folder = St().hooks.folder;
    if (!folder.empty()) {
        *path = folder + "rpt.ini";
        return 1;
    }
    // Never the process's own folder or a system one: the file lives with the settings.
    char dir[1024] = "";
    GetWindowsDirectory(dir, sizeof dir);
    *path = std::string(dir) + "/rpt.ini";
    return 1;
}

// Resets fonts, flags, list settings and preset widths, but leaves the margins and the current
// type's name alone.
void SetDefaultReportSettings() {
    ReportOptions& o = tq::ReportOpts();
    for (char* face : {o.bodyFace, o.headerFace, o.footerFace})
        SetFace(face, "Arial");
    o.bodySize = o.headerSize = o.footerSize = 10;
    o.pageBreak = o.withHeader = o.withFooter = 1;
    o.listMode = o.sortByName = 1;
    const int widths[6] = {30, 30, 20, 40, 20, 40};
    std::memcpy(o.presetWidths, widths, sizeof widths);
}

// A missing "Default" key empties the current name and still returns 1, so callers must test the
// name as well as the result.
int ReadDefaultReportType(LPCSTR path) {
    if (path == nullptr)
        return 0;
    char name[kNameChars + 1] = "";
    GetIniString(path, kTypes, "Default", name, sizeof name, "");
    SetCurrent(name);
    return 1;
}

// Loads a type without making it current; callers set the name themselves.
void LoadReportType(LPCSTR type) {
    if (type == nullptr || type[0] == 0)
        return;
    tq::WaitCursor wait;
    const std::string path = IniPath();
    ForEachFont(LoadFont, path, type);
    PageSetup& page = tq::ReportPage();
    // The fallback margins are twips: 510 is about 9 mm, 623 about 11 mm and 566 about 10 mm. They
    // are fixed, so a margin never carries over from the type loaded before.
    page.marginLeft = ReadMargin(path, type, "RptLeft", 510);
    page.marginRight = ReadMargin(path, type, "RptRight", 623);
    page.marginTop = ReadMargin(path, type, "RptTop", 566);
    page.marginBottom = ReadMargin(path, type, "RptBottom", 566);
    // The page areas depend on the margins, so they are computed once all four are set.
    ComputePageAreas();
    ReportOptions& o = tq::ReportOpts();
    // Each option passes its present value as the fallback, so a key missing from this type leaves
    // whatever was set before the load.
    o.pageBreak = GetIniBool(path.c_str(), type, "RptPageBreak", o.pageBreak);
    o.withHeader = GetIniBool(path.c_str(), type, "RptWithHeader", o.withHeader);
    o.withFooter = GetIniBool(path.c_str(), type, "RptWithFooter", o.withFooter);
    o.listMode = GetIniInt(path.c_str(), type, "RptListMode", o.listMode);
    o.sortByName = GetIniBool(path.c_str(), type, "RptSortByName", o.sortByName);
    // The hook runs last, when the fonts, margins and options of the type are already in place.
    if (St().hooks.afterLoad != nullptr)
        St().hooks.afterLoad(path.c_str(), type);
}

void SaveReportType(LPCSTR type) {
    if (type == nullptr || type[0] == 0)
        return;
    tq::WaitCursor wait;
    const std::string path = IniPath();
    ForEachFont(SaveFont, path, type);
    const PageSetup& page = tq::ReportPage();
    WriteIniLong(path.c_str(), type, "RptLeft", page.marginLeft);
    WriteIniLong(path.c_str(), type, "RptRight", page.marginRight);
    WriteIniLong(path.c_str(), type, "RptTop", page.marginTop);
    WriteIniLong(path.c_str(), type, "RptBottom", page.marginBottom);
    const ReportOptions& o = tq::ReportOpts();
    WriteIniBool(path.c_str(), type, "RptPageBreak", o.pageBreak);
    WriteIniBool(path.c_str(), type, "RptWithHeader", o.withHeader);
    WriteIniBool(path.c_str(), type, "RptWithFooter", o.withFooter);
    WriteIniInt(path.c_str(), type, "RptListMode", o.listMode);
    WriteIniBool(path.c_str(), type, "RptSortByName", o.sortByName);
    if (St().hooks.afterSave != nullptr)
        St().hooks.afterSave(path.c_str(), type);
}

void LoadDefaultReportType() {
    if (ReadDefaultReportType(IniPath().c_str()) && !St().current.empty())
        LoadReportType(St().current.c_str());
}

void SaveCurrentReportType() {
    // The copy keeps the name the same for both writes, even if the afterSave hook changes the
    // current type.
    const std::string current = St().current;
    if (current.empty())
        return;
    SaveReportType(current.c_str());
    WriteIniString(IniPath().c_str(), kTypes, "Default", current.c_str());
}

int FillReportTypeCombo(HWND dialog, int id) {
    SendDlgItemMessage(dialog, id, CB_RESETCONTENT, 0, 0);
    const std::string path = IniPath();
    const int number = GetIniInt(path.c_str(), kTypes, "Number", 0);
    bool matched = false;
    for (int n = 1; n <= number; ++n) {
        char key[24], name[kNameChars + 1] = "";
        std::snprintf(key, sizeof key, "Type%d", n);
        GetIniString(path.c_str(), kTypes, key, name, sizeof name, "");
        if (name[0] == 0)
            continue;
        // The entry just added, wherever it went: names skipped before it or a sorted list
        // would put it elsewhere than at its number.
        const int index = AddComboText(dialog, id, name);
        // Only the first entry equal to the current name is selected; later duplicates are added
        // but not chosen.
        if (!matched && index >= 0 && St().current == name) {
            SelectCombo(dialog, id, index);
            matched = true;
        }
    }
    // If the current name is not in the list, the first entry becomes current, or the empty name
    // if there are no entries. Its settings are not loaded here.
    if (!matched) {
        SelectCombo(dialog, id, 0);
        SetCurrent(ComboText(dialog, id, 0));
    }
    return 1;
}

int SelectReportTypeFromCombo(HWND dialog, int id) {
    const LRESULT index = SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR)
        return 0;
    const std::string text = ComboText(dialog, id, static_cast<int>(index));
    if (text.empty())
        return 1;
    // The name is set before loading, so both the afterLoad and typeSelected hooks find the new
    // type as current. The previous type's live settings are replaced without being saved.
    SetCurrent(text);
    LoadReportType(text.c_str());
    NotifyTypeSelected(dialog);
    return 1;
}

int SaveReportTypeList(HWND dialog, int id) {
    const std::string path = IniPath();
    const int old = GetIniInt(path.c_str(), kTypes, "Number", 0);
    // The old keys are cleared up to the old count first: going from five types to three would
    // otherwise leave Type4 and Type5 behind.
    for (int n = 1; n <= old; ++n) {
        char key[24];
        std::snprintf(key, sizeof key, "Type%d", n);
        WriteIniString(path.c_str(), kTypes, key, nullptr);
    }
    WriteIniString(path.c_str(), kTypes, "Number", nullptr);
    WriteIniString(path.c_str(), kTypes, "Default", nullptr);
    const int count = ComboCount(dialog, id);
    WriteIniInt(path.c_str(), kTypes, "Number", count);
    for (int n = 1; n <= count; ++n) {
        char key[24];
        std::snprintf(key, sizeof key, "Type%d", n);
        // Keys count from 1 and combo entries from 0, so Type1 takes entry 0.
        WriteIniString(path.c_str(), kTypes, key, ComboText(dialog, id, n - 1).c_str());
    }
    const LRESULT selected = SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
    // The default follows the combo's selection, not the current name, so callers must select the
    // right entry first. With nothing selected, no default is written.
    if (selected != CB_ERR)
        WriteIniString(path.c_str(), kTypes, "Default",
                       ComboText(dialog, id, static_cast<int>(selected)).c_str());
    return 1;
}

// Compares the typed name with the current one. An empty name asks to delete the current type; a
// different one asks whether to create a new type (yes), rename the current one (no) or stop
// (cancel). An equal name asks nothing and only rewrites the list.
int CommitReportTypeName(HWND dialog, int id) {
    char text[kComboChars + 1] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    NormalizeBlanks(text);
    const std::string typed = text;
    const std::string current = St().current;
    bool deleting = false, creating = false;
    if (typed.empty()) {
        if (current.empty())
            return 1;
        SetVariable("RPTTYPE", VAR_TEXT, current.c_str());
        if (ShowConfirmBox(dialog, IDS_RPT_TYPE_DELETE_QUESTION, MB_YESNO) != IDYES)
            return 1;
        deleting = true;
    } else if (typed != current) {
        SetVariable("RPTTYPE", VAR_TEXT, typed.c_str());
        const int answer = ShowConfirmBox(dialog, IDS_RPT_TYPE_NEW_QUESTION, MB_YESNOCANCEL);
        if (answer == IDYES) {
            creating = true;
        } else if (answer == IDNO) {
            deleting = !current.empty();  // a rename
            creating = true;
        } else {
            return 1;
        }
    }
    const std::string path = IniPath();
    if (deleting) {
        for (int i = 0, n = ComboCount(dialog, id); i < n; ++i) {
            if (ComboText(dialog, id, i) == current) {
                SelectCombo(dialog, id, i);
                SendDlgItemMessage(dialog, id, CB_DELETESTRING, static_cast<WPARAM>(i), 0);
                break;
            }
        }
        // A null key makes the profile call remove the type's whole section.
        WritePrivateProfileString(current.c_str(), nullptr, nullptr, path.c_str());
    }
    if (creating) {
        // The new entry is selected by the index it was added at, and SaveReportTypeList later
        // takes the default from that selection.
        SelectCombo(dialog, id, AddComboText(dialog, id, typed));
        SetCurrent(typed);
        // The new section is written from the live settings, not copied from the old one, which is
        // why a rename can delete the old section first.
        SaveCurrentReportType();
    }
    // After a plain deletion the first remaining type becomes current and is loaded. If none
    // remains, the name is empty and the live settings stay as they are.
    if (deleting && !creating) {
        SelectCombo(dialog, id, 0);
        SetCurrent(ComboText(dialog, id, 0));
        if (!St().current.empty()) {
            LoadReportType(St().current.c_str());
            NotifyTypeSelected(dialog);
        }
    }
    SaveReportTypeList(dialog, id);
    return 1;
}
