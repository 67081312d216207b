// The recently used names of the connect dialog: sections "MRU Databases", "MRU Users" and
// "MRU DictUsers" of the shared settings file, each with an `Order` of distinct letters
// "a".."h", newest first, and one key per letter holding a name.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win_types.h"

constexpr int kMruMaximum = 8;

void FillComboFromMru(HWND dialog, int comboId, LPCSTR section);
int AddToMruList(LPCSTR section, LPCSTR name, int maximum);
// The names of the last successful connection go to their lists, the passwords the user
// keeps to the credentials file.
void SaveConnectionMru();

namespace tq {

// The edit of a list, apart from the file: what to write and what to delete.
struct MruEdit {
    std::string order;                 // the new `Order`
    char letter = 0;                   // the key that receives the name; 0 when only moved
    std::vector<char> deletedLetters;  // keys to delete
};
// `valueOf` gives the stored name of a letter's key.
MruEdit PlanMruAdd(const std::string& order, const std::string& name, int maximum,
                   const std::function<std::string(char)>& valueOf);

// The names of a list in its order (repeats as stored).
std::vector<std::string> ReadMruList(LPCSTR section);

}  // namespace tq
