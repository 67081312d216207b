// The rules that names and codes of objects must follow: length, case, allowed and invalid
// characters, accent folding. Checks refuse a text; fixes replace offending characters by "_".
#pragma once

#include "platform/win_types.h"

struct NameCodeRules {
    DWORD defCheck;   // every check uses the built-in rules instead of these
    DWORD maxLength;  // characters
    DWORD upperCase;
    DWORD lowerCase;
    DWORD caseSensitive;  // kept with the rules, not used by the checks
    DWORD allowAll;       // when clear, every character must be in allowedChars
    char allowedChars[121];
    char invalidChars[121];
    DWORD noAccents;
};

void SetDefaultNameRules();
void SetDefaultCodeRules();
NameCodeRules* GetNameRules();
NameCodeRules* GetCodeRules();
int IsNameDefCheck();
int IsCodeDefCheck();
int IsCodeUpperCase();

void LoadNameCodeRules();
void SaveNameCodeRules();

// Character lists: items separated by commas, each a range 'a'-'z' or a set "chars" (a doubled
// double quote inside a set stands for itself). list holds 121 characters.
void QuoteCharList(LPSTR list);
int IsValidCharList(LPCSTR list);
int CharInRange(char c, LPCSTR item);  // item: the seven characters of a range
int CharInSet(char c, LPCSTR set);     // set: from its opening double quote
int CharMatchesList(char c, LPCSTR list, int allowedMode);
int CheckCharsAgainstList(LPSTR text, LPCSTR list, int allowedMode, int fix);

int ApplyNameCodeRules(LPSTR text, int isName, int fix);
int CheckName(LPSTR text);
int CheckCode(LPSTR text);
int FixName(LPSTR text);
int FixCode(LPSTR text);
// out holds the rules' maximum length + 1 characters (256 when the rules set no length).
int MakeNameFrom(LPSTR out, LPCSTR text);
int MakeCodeFrom(LPSTR out, LPCSTR text);

namespace tq {

// Both rule sets are empty, as before the settings were read.
void ResetNameCodeRulesState();

}  // namespace tq
