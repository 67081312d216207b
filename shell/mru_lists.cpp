/*
 * Keeps short lists of recently used names in sections of the settings file and fills combo boxes
 * from them. A section's Order text names one letter per entry, newest first, and each letter is
 * the key that holds a name, so moving an entry rewrites only Order. AddToMruList reads Order,
 * lets PlanMruAdd work out the edit without writing anything, and then carries it out. ReadMruList
 * follows the same letters to give the names back in order.
 */
#include "shell/mru_lists.h"

#include <algorithm>
#include <cstring>

#include "foundation/ini_profile.h"
#include "foundation/memory_block.h"
#include "foundation/string_resources.h"
#include "platform/windows.h"
#include "resources/kernel_ids.h"
#include "shell/connection_settings.h"
#include "shell/saved_passwords.h"

namespace {

// The most characters read from a key, without the terminator.
constexpr int kOrderChars = 79;
constexpr int kNameChars = 79;

std::string SettingsFile() {
    LPSTR file = LoadStringCopy(IDS_APP_INI_FILE);
    std::string name = file != nullptr ? file : "";
    // The text has been copied into the string, so the loaded block can go.
    FreeBlock(file);
    return name;
}

std::string ReadKey(const std::string& file, LPCSTR section, const std::string& key, int chars) {
    // The buffer has one place more than chars for the terminator. It is then cut to the text
    // found: a 3-letter name read with 79 leaves a string of length 3, not 80.
    std::string buffer(static_cast<std::size_t>(chars) + 1, '\0');
    GetIniString(file.c_str(), section, key.c_str(), buffer.data(), chars + 1, "");
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

}  // namespace

namespace tq {

MruEdit PlanMruAdd(const std::string& order, const std::string& name, int maximum,
                   const std::function<std::string(char)>& valueOf) {
    MruEdit edit;
    // An empty list needs no search: the first name goes under "a", whatever the maximum.
    if (order.empty()) {
        edit.order = "a";
        edit.letter = 'a';
        return edit;
    }
    std::string letters;
    // Repeated letters are dropped and the first place counts, so a stored "abca" is treated as
    // "abc".
    for (char c : order) {
        if (letters.find(c) == std::string::npos) {
            letters.push_back(c);
        }
    }
    for (std::size_t i = 0; i < letters.size(); ++i) {
        // A name already in the list keeps its key and only moves to the front. With "cab" and the
        // name under "b", i is 2 and the new order is "b" + "ca" + "", that is "bca". The edit's
        // letter stays 0, so no name is written.
        if (valueOf(letters[i]) == name) {
            edit.order = letters[i] + letters.substr(0, i) + letters.substr(i + 1);
            return edit;
        }
    }
    // Makes room for one entry by dropping the oldest letters from the end. With a maximum of 8,
    // "hgfedcba" loses "a".
    while (static_cast<int>(letters.size()) >= maximum && !letters.empty()) {
        edit.deletedLetters.push_back(letters.back());
        letters.pop_back();
    }
    // Takes the lowest free letter, which may be one just dropped: in that example "a" is free
    // again and the order becomes "ahgfedcb". Fewer letters than the maximum remain, so one is
    // free whenever the maximum is above 0.
    for (int i = 0; i < maximum; ++i) {
        const char c = static_cast<char>('a' + i);
        if (letters.find(c) == std::string::npos) {
            edit.letter = c;
            break;
        }
    }
    edit.order = edit.letter != 0 ? edit.letter + letters : letters;
    return edit;
}

std::vector<std::string> ReadMruList(LPCSTR section) {
    const std::string file = SettingsFile();
    std::vector<std::string> names;
    // A letter whose key is missing or empty is skipped, so a damaged entry does not produce a
    // blank name.
    for (char c : ReadKey(file, section, "Order", kOrderChars)) {
        std::string value = ReadKey(file, section, std::string(1, c), kNameChars);
        if (!value.empty()) {
            names.push_back(std::move(value));
        }
    }
    return names;
}

}  // namespace tq

void FillComboFromMru(HWND dialog, int comboId, LPCSTR section) {
    const std::vector<std::string> names = tq::ReadMruList(section);
    for (const std::string& name : names) {
        SendDlgItemMessage(dialog, comboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    if (!names.empty()) {
        // Names are added in list order, so in an unsorted combo box item 0 is the newest.
        SendDlgItemMessage(dialog, comboId, CB_SETCURSEL, 0, 0);
    }
}

int AddToMruList(LPCSTR section, LPCSTR name, int maximum) {
    if (section == nullptr || name == nullptr) {
        return 0;
    }
    if (name[0] == '\0') {
        return 1;  // a data source without users: nothing to remember, and no "a=" key
    }
    const std::string file = SettingsFile();
    const std::string order = ReadKey(file, section, "Order", kOrderChars);
    const tq::MruEdit edit = tq::PlanMruAdd(
        order, name, maximum, [&](char c) { return ReadKey(file, section, std::string(1, c), kNameChars); });
    // The deletions must come before the name is written, because a dropped letter can be the very
    // one that receives the new name; the other way round the new entry would be erased.
    for (char c : edit.deletedLetters) {
        WriteIniString(file.c_str(), section, std::string(1, c).c_str(), nullptr);
    }
    int result = WriteIniString(file.c_str(), section, "Order", edit.order.c_str());
    // Letter 0 means the name was only moved, and its key already holds it. The result is then
    // that of writing Order, otherwise that of writing the name.
    if (edit.letter != 0) {
        result = WriteIniString(file.c_str(), section, std::string(1, edit.letter).c_str(), name);
    }
    return result;
}

void SaveConnectionMru() {
    const ConnectionSettings& settings = CurrentConnection();
    AddToMruList("MRU Databases", settings.database.c_str(), kMruMaximum);
    AddToMruList("MRU Users", settings.user.c_str(), kMruMaximum);
    // A password is stored only when the user's setting asks for it; the names are remembered in
    // either case.
    if (settings.savePassword) {
        StoreSavedPassword(settings.password, "Password");
    }
    AddToMruList("MRU DictUsers", settings.dictUser.c_str(), kMruMaximum);
    if (settings.saveDictPassword) {
        StoreSavedPassword(settings.dictPassword, "DictPassword");
    }
}
