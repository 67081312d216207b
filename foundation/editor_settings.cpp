/*
 * Keeps one in-memory copy of the editor settings, filled from the INI at first use, with string
 * resources as defaults for names and programs. Other code reaches it through
 * CurrentEditorSettings, which loads before it returns a reference. Changes made through that
 * reference reach the INI only when SaveEditorSettings is called.
 */
#include "foundation/editor_settings.h"

#include <vector>

#include "foundation/ini_profile.h"
#include "resources/accessories_ids.h"

namespace {

constexpr UINT kDefaultNameString = IDS_ACCESSORY_TEXT_FIRST + 4;    // "Notepad"
constexpr UINT kDefaultExeString = IDS_ACCESSORY_PROGRAM_FIRST + 4;  // "notepad.exe"
constexpr int kSettingChars = 1024;

// Used on the one UI thread only; tests start over with tq::ResetEditorSettingsState().
struct EditorSettingsState {
    bool loaded = false;
    EditorSettings settings;
};

EditorSettingsState& State() {
    static EditorSettingsState state;
    return state;
}

std::string LoadDefault(UINT id) {
    // Starts zeroed, so a string that cannot be loaded comes back empty.
    char text[256] = {};
    LoadString(GetModuleHandle(nullptr), id, text, sizeof text);
    return text;
}

std::string ReadSetting(LPCSTR key, const std::string& fallback) {
    std::vector<char> value(kSettingChars);
    GetAppIniString(key, value.data(), kSettingChars, fallback.c_str());
    return value.data();
}

bool CopyOut(const std::string& text, LPSTR buffer, int size) {
    if (buffer == nullptr || size <= 0)
        return false;
    buffer[0] = '\0';
    // Text that does not fit is refused rather than cut, and the buffer is left empty. "Notepad"
    // has 7 characters and needs a size of 8 for its terminator.
    if (text.empty() || text.size() >= static_cast<std::size_t>(size))
        return false;
    lstrcpyn(buffer, text.c_str(), size);
    return true;
}

}  // namespace

namespace tq {

EditorSettings& CurrentEditorSettings() {
    LoadEditorSettings();
    return State().settings;
}

void SaveEditorSettings() {
    // Loads first when needed, so saving before any other use writes back the values read and not
    // empty fields.
    const EditorSettings& s = CurrentEditorSettings();
    WriteAppIniBool("UseTextEditor", s.useTextEditor ? 1 : 0);
    WriteAppIniString("TextEditorName", s.textEditorName.c_str());
    WriteAppIniString("TextEditorExe", s.textEditorExe.c_str());
    WriteAppIniString("FileEditorName", s.fileEditorName.c_str());
    WriteAppIniString("FileEditorExe", s.fileEditorExe.c_str());
}

void ResetEditorSettingsState() {
    // Assigns into the same static object, so references handed out earlier stay valid but show
    // empty settings until the next load.
    State() = EditorSettingsState{};
}

}  // namespace tq

int LoadEditorSettings() {
    EditorSettingsState& state = State();
    if (state.loaded)
        return 1;
    state.loaded = true;
    EditorSettings& s = state.settings;
    const std::string name = LoadDefault(kDefaultNameString);
    const std::string exe = LoadDefault(kDefaultExeString);
    s.useTextEditor = GetAppIniBool("UseTextEditor", 0) != 0;
    s.textEditorName = ReadSetting("TextEditorName", name);
    s.textEditorExe = ReadSetting("TextEditorExe", exe);
    // Without a program to run the choice cannot be honoured, so the flag is dropped in memory;
    // the INI keeps its value until the next save.
    if (s.textEditorExe.empty())
        s.useTextEditor = false;
    s.fileEditorName = ReadSetting("FileEditorName", name);
    s.fileEditorExe = ReadSetting("FileEditorExe", exe);
    return 1;
}

bool GetDefaultEditorName(LPSTR buffer, int size) {
    return CopyOut(LoadDefault(kDefaultNameString), buffer, size);
}

bool GetDefaultEditorExe(LPSTR buffer, int size) {
    return CopyOut(LoadDefault(kDefaultExeString), buffer, size);
}

int SetDefaultEditorFields(HWND dialog, int nameItem, int commandItem) {
    SetDlgItemText(dialog, nameItem, LoadDefault(kDefaultNameString).c_str());
    SetDlgItemText(dialog, commandItem, LoadDefault(kDefaultExeString).c_str());
    return 1;
}
