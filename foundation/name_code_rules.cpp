/*
 * Keeps two rule sets, one for names and one for codes, and tests or repairs texts against them in
 * place. The sets are read from the program's ini settings, with the built-in rules as defaults,
 * and are saved under the same keys. Checking, fixing and making a text all end in
 * ApplyNameCodeRules, which first shapes the text and then passes its characters through the
 * allowed and invalid lists. The lists stay plain text and are parsed anew for each character, so
 * a changed list needs no further preparation.
 */
#include "foundation/name_code_rules.h"

#include <cstring>
#include <string>

#include "foundation/ini_profile.h"
#include "foundation/string_utils.h"

namespace {

// Used on the one UI thread only; tests start over with tq::ResetNameCodeRulesState().
struct RulesState {
    NameCodeRules name{};
    NameCodeRules code{};
};

RulesState& State() {
    static RulesState state;
    return state;
}

// One less than the size of a list field, which leaves room for the terminator.
constexpr int kListChars = 120;

void SetList(char (&list)[121], const char* text) {
    CopyStringN(list, text, kListChars);
}

NameCodeRules BuiltInRules(bool name) {
    NameCodeRules r{};
    r.maxLength = 30;
    r.caseSensitive = 1;
    if (name) {
        r.allowAll = 1;
        SetList(r.invalidChars, "\"+-*/\\.,!:;\"");
    } else {
        r.upperCase = 1;
        SetList(r.allowedChars, "'a'-'z', 'A'-'Z', '0'-'9', \"_\"");
        r.noAccents = 1;
    }
    return r;
}

// One parsed list item; malformed when the text at hand is neither a range nor a set.
struct ListItem {
    enum Kind { Range, Set, Malformed } kind;
    // Points at the item's opening quote; CharInRange and CharInSet count their positions from
    // there.
    const char* start;
};

// Reads the item at p (blanks before it skipped); p ends past the item and its comma.
ListItem NextItem(const char*& p) {
    while (*p == ' ')
        ++p;
    ListItem item{ListItem::Malformed, p};
    if (*p == '\'') {
        // The length is tested first so that the fixed positions up to p[6] can be read. In
        // 'a'-'z' the two ends are at 1 and 5. On this return p has not moved past the item, so a
        // caller must stop at a malformed item or it would loop forever.
        if (std::strlen(p) < 7 || p[2] != '\'' || p[3] != '-' || p[4] != '\'' || p[6] != '\'')
            return item;
        item.kind = ListItem::Range;
        p += 7;
    } else if (*p == '"') {
        item.kind = ListItem::Set;
        ++p;
        // A doubled quote is stepped over as a pair and a single one closes the set. A set with no
        // closing quote runs to the end of the list and still counts as a set.
        while (*p) {
            if (*p == '"') {
                if (p[1] != '"') {
                    ++p;
                    break;
                }
                ++p;
            }
            ++p;
        }
    } else {
        return item;
    }
    while (*p == ' ')
        ++p;
    // After an item only a comma or the end of the list may follow; anything else makes the item
    // malformed, even if it was read correctly itself.
    if (*p == ',') {
        ++p;
    } else if (*p) {
        item.kind = ListItem::Malformed;
    }
    return item;
}

// A set that starts with a doubled quote also has a quote at position 1, so position 2 decides:
// """a" holds a quote and an a and is not empty.
bool SetIsEmpty(const char* set) {
    return set[1] == '"' && set[2] != '"';
}

NameCodeRules& Rules(int isName) {
    return isName ? State().name : State().code;
}

// The key tables below are filled by position, so their strings must keep the order of these
// members.
struct RulesKeys {
    const char *defCheck, *length, *upper, *lower, *caseSens, *allowAll, *allowChr, *invldChr, *noAccent;
};
constexpr RulesKeys kNameKeys{"DefCheckName", "LengthName",   "UpprCaseName", "LowrCaseName", "CaseSensName",
                              "AllowAllName", "AllowChrName", "InvldChrName", "NoAccentName"};
constexpr RulesKeys kCodeKeys{"DefCheckCode", "LengthCode",   "UpprCaseCode", "LowrCaseCode", "CaseSensCode",
                              "AllowAllCode", "AllowChrCode", "InvldChrCode", "NoAccentCode"};

void LoadRules(NameCodeRules& r, const NameCodeRules& def, const RulesKeys& k) {
    r.defCheck = GetAppIniBool(k.defCheck, def.defCheck);
    const int length = GetAppIniInt(k.length, static_cast<int>(def.maxLength));
    // A zero or negative length from the settings becomes 0, which means no limit.
    r.maxLength = length > 0 ? static_cast<DWORD>(length) : 0;
    r.upperCase = GetAppIniBool(k.upper, def.upperCase);
    r.lowerCase = GetAppIniBool(k.lower, def.lowerCase);
    r.caseSensitive = GetAppIniBool(k.caseSens, def.caseSensitive);
    r.allowAll = GetAppIniBool(k.allowAll, def.allowAll);
    GetAppIniString(k.allowChr, r.allowedChars, sizeof r.allowedChars, def.allowedChars);
    QuoteCharList(r.allowedChars);
    GetAppIniString(k.invldChr, r.invalidChars, sizeof r.invalidChars, def.invalidChars);
    QuoteCharList(r.invalidChars);
    r.noAccents = GetAppIniBool(k.noAccent, def.noAccents);
}

void SaveRules(const NameCodeRules& r, const RulesKeys& k) {
    WriteAppIniBool(k.defCheck, r.defCheck);
    WriteAppIniInt(k.length, static_cast<int>(r.maxLength));
    WriteAppIniBool(k.upper, r.upperCase);
    WriteAppIniBool(k.lower, r.lowerCase);
    WriteAppIniBool(k.caseSens, r.caseSensitive);
    WriteAppIniBool(k.allowAll, r.allowAll);
    WriteAppIniString(k.allowChr, r.allowedChars);
    WriteAppIniString(k.invldChr, r.invalidChars);
    WriteAppIniBool(k.noAccent, r.noAccents);
}

int EffectiveMaxLength(int isName) {
    const NameCodeRules& r = Rules(isName);
    return static_cast<int>(r.defCheck ? BuiltInRules(isName).maxLength : r.maxLength);
}

// The text is cut while being copied, before the rules work on it in place, so a long source does
// not overrun out. A null text is treated as an empty one.
int MakeFrom(LPSTR out, LPCSTR text, int isName) {
    if (!out)
        return 0;
    const int max = EffectiveMaxLength(isName);
    CopyStringN(out, text ? text : "", max > 0 ? max : 255);
    return ApplyNameCodeRules(out, isName, 1);
}

}  // namespace

void SetDefaultNameRules() {
    State().name = BuiltInRules(true);
}
void SetDefaultCodeRules() {
    State().code = BuiltInRules(false);
}
// Hands out the live record, not a copy: what the caller changes in it applies from the next check
// on, unless defCheck is set.
NameCodeRules* GetNameRules() {
    return &State().name;
}
NameCodeRules* GetCodeRules() {
    return &State().code;
}
int IsNameDefCheck() {
    return State().name.defCheck ? 1 : 0;
}
int IsCodeDefCheck() {
    return State().code.defCheck ? 1 : 0;
}
// Tells the stored flag, even while defCheck makes the checks use the built-in rules.
int IsCodeUpperCase() {
    return State().code.upperCase ? 1 : 0;
}

void LoadNameCodeRules() {
    LoadRules(State().name, BuiltInRules(true), kNameKeys);
    LoadRules(State().code, BuiltInRules(false), kCodeKeys);
}

void SaveNameCodeRules() {
    SaveRules(State().name, kNameKeys);
    SaveRules(State().code, kCodeKeys);
}

void QuoteCharList(LPSTR list) {
    if (!list)
        return;
    for (char* p = list; *p; ++p)
        if (*p == '\t' || *p == '\r' || *p == '\n')
            *p = ' ';
    NormalizeBlanks(list);
    // A list that already starts with a quote is taken as written in item form and kept, without
    // testing it; IsValidCharList does that.
    if (!*list || *list == '"' || *list == '\'')
        return;
    // A plain text becomes one set; its own double quotes are doubled so they stay in it.
    std::string quoted = "\"";
    // For example, a"b becomes "a""b", which NextItem reads as one set.
    for (const char* p = list; *p; ++p) {
        if (*p == '"')
            quoted += '"';
        quoted += *p;
    }
    quoted += '"';
    CopyStringN(list, quoted.c_str(), kListChars);
}

int IsValidCharList(LPCSTR list) {
    if (!list)
        return 0;
    const char* p = list;
    while (*p == ' ')
        ++p;
    if (!*p)
        return 1;
    while (*p) {
        if (NextItem(p).kind == ListItem::Malformed)
            return 0;
    }
    return 1;
}

// Compared as unsigned, so characters above 127 sort after the ASCII ones. A range with its ends
// reversed matches nothing.
int CharInRange(char c, LPCSTR item) {
    const auto ch = static_cast<unsigned char>(c);
    return ch >= static_cast<unsigned char>(item[1]) && ch <= static_cast<unsigned char>(item[5]);
}

int CharInSet(char c, LPCSTR set) {
    for (const char* p = set + 1; *p; ++p) {
        if (*p == '"') {
            if (p[1] != '"')
                return 0;
            ++p;
        }
        if (*p == c)
            return 1;
    }
    return 0;
}

// The result tells whether the character is acceptable, not whether it was found: a match gives 1
// for an allowed list and 0 for an invalid list. Reaching a malformed item gives 0 in both modes.
int CharMatchesList(char c, LPCSTR list, int allowedMode) {
    if (c == '\0' || !list)
        return 0;
    const char* p = list;
    while (*p == ' ')
        ++p;
    while (*p) {
        const ListItem item = NextItem(p);
        switch (item.kind) {
            case ListItem::Malformed:
                return 0;
            case ListItem::Range:
                if (CharInRange(c, item.start))
                    return allowedMode ? 1 : 0;
                break;
            case ListItem::Set:
                // An empty set allows every character in an allowed list and forbids none in an
                // invalid list.
                if (SetIsEmpty(item.start)) {
                    if (allowedMode)
                        return 1;
                } else if (CharInSet(c, item.start)) {
                    return allowedMode ? 1 : 0;
                }
                break;
        }
    }
    return allowedMode ? 0 : 1;
}

// An empty list limits nothing. With fix set the result is 1 for any text, since offending
// characters are overwritten; without it the first one ends the test and the text is left alone.
int CheckCharsAgainstList(LPSTR text, LPCSTR list, int allowedMode, int fix) {
    if (!text || !list || !*list)
        return 1;
    for (char* p = text; *p; ++p) {
        if (CharMatchesList(*p, list, allowedMode))
            continue;
        if (!fix)
            return 0;
        *p = '_';
    }
    return 1;
}

// Length, accents and case are applied whatever fix says; fix only decides between refusing and
// replacing characters. With the built-in code rules "Order no." turns into "ORDER NO." and is
// refused, or becomes ORDER_NO_ with fix.
int ApplyNameCodeRules(LPSTR text, int isName, int fix) {
    if (!text)
        return 0;
    NameCodeRules& record = Rules(isName);
    const NameCodeRules saved = record;
    // The built-in rules take the place of the stored record for the length of this call. A return
    // added before the record is restored would lose the user's settings.
    if (saved.defCheck)
        record = BuiltInRules(isName != 0);
    const NameCodeRules& r = record;

    // A length of 0 (rules never set) limits nothing.
    if (r.maxLength > 0)
        CutText(text, static_cast<int>(r.maxLength));
    // Accents and case come before the character lists, so the lists judge the text in its final
    // form. Upper case wins when both case flags are set.
    if (r.noAccents)
        FoldAccents(text);
    if (r.upperCase) {
        UpperCaseFolded(text);
    } else if (r.lowerCase) {
        LowerCaseText(text);
    }
    int ok = 1;
    if (!r.allowAll)
        ok = CheckCharsAgainstList(text, r.allowedChars, 1, fix);
    // The invalid list applies even to characters that the allowed list has passed.
    if (ok)
        ok = CheckCharsAgainstList(text, r.invalidChars, 0, fix);

    record = saved;
    return ok;
}

int CheckName(LPSTR text) {
    return ApplyNameCodeRules(text, 1, 0);
}
int CheckCode(LPSTR text) {
    return ApplyNameCodeRules(text, 0, 0);
}
int FixName(LPSTR text) {
    return ApplyNameCodeRules(text, 1, 1);
}
int FixCode(LPSTR text) {
    return ApplyNameCodeRules(text, 0, 1);
}
int MakeNameFrom(LPSTR out, LPCSTR text) {
    return MakeFrom(out, text, 1);
}
int MakeCodeFrom(LPSTR out, LPCSTR text) {
    return MakeFrom(out, text, 0);
}

namespace tq {

// With both sets zeroed, any text passes the checks unchanged.
void ResetNameCodeRulesState() {
    State() = {};
}

}  // namespace tq
