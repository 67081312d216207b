#include "dictionary_db/dbms_syntax.h"

#include <cstring>
#include <memory>
#include <vector>

#include "dictionary_db/db_connection.h"
#include "dictionary_db/db_services.h"
#include "foundation/ini_profile.h"
#include "foundation/memory_block.h"
#include "foundation/string_utils.h"
#include "foundation/template_expansion.h"
#include "platform/windows.h"
#include "resources/kernel_ids.h"
#include "resources/schema_ids.h"

namespace {

// Used on the one UI thread only.
struct DbmsSyntaxState {
    std::vector<SyntaxEntry>* entries = nullptr;
    SyntaxEntry* current = nullptr;  // the entry the lines being parsed fill
    bool loaded = false;
};

DbmsSyntaxState& State() {
    static DbmsSyntaxState state;
    return state;
}

std::string Folded(std::string_view text) {
    std::string s(text);
    UpperCaseFolded(s.data());
    s.resize(std::strlen(s.c_str()));
    return s;
}

bool IsUndef(const std::string& value) {
    return CompareStringsNoCase(value.c_str(), "<undef>") == 0;
}

std::int32_t FlagValue(const std::string& value) {
    if (CompareStringsNoCase(value.c_str(), "YES") == 0) {
        return -1;
    }
    if (IsUndef(value)) {
        return 1;
    }
    std::string digits = value.substr(0, 9);
    return tq::DecimalPrefixToLong(digits.c_str()) != 0 ? -1 : 0;
}

std::string NormalizedLine(std::string_view line) {
    std::string s(line);
    NormalizeBlanks(s.data());
    s.resize(std::strlen(s.c_str()));
    return s;
}

void ParseText(HWND hwnd, std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(pos, std::min<std::size_t>(end - pos, 999));
        pos = end;
        if (pos < text.size() && text[pos] == '\r') {
            ++pos;
        }
        if (pos < text.size() && text[pos] == '\n') {
            ++pos;
        }
        std::string normal = NormalizedLine(line);
        if (!normal.empty() && normal[0] != ';') {
            ParseSyntaxLine(hwnd, normal.c_str());
        }
    }
}

// A section read whole: "key=value" texts, each ended by NUL, the list by an empty one.
std::vector<std::string> ReadIniSection(const std::string& file, const std::string& section) {
    std::vector<char> buffer(32768);
    DWORD n = GetPrivateProfileSection(section.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()),
                                       file.c_str());
    std::vector<std::string> entries;
    std::size_t i = 0;
    while (i < n && buffer[i] != '\0') {
        std::string entry(&buffer[i]);
        i += entry.size() + 1;
        entries.push_back(std::move(entry));
    }
    return entries;
}

void ApplyIniOverrides(HWND hwnd) {
    auto file = tq::DbLoadString(IDS_APP_INI_FILE);
    if (!file) {
        return;
    }
    for (const std::string& entry : ReadIniSection(*file, "Dictionary Syntax")) {
        std::string key = NormalizedLine(entry.substr(0, entry.find('=')));
        if (key.empty()) {
            continue;
        }
        ParseSyntaxLine(hwnd, ("[" + key).c_str());
        for (const std::string& line : ReadIniSection(*file, "Syntax " + key)) {
            std::string normal = NormalizedLine(line);
            if (!normal.empty()) {
                ParseSyntaxLine(hwnd, normal.c_str());
            }
        }
    }
}

void Inherit() {
    const SyntaxEntry* def = nullptr;
    for (const SyntaxEntry& e : *State().entries) {
        if (e.isDefault) {
            def = &e;
            break;
        }
    }
    if (def == nullptr) {
        return;
    }
    for (SyntaxEntry& e : *State().entries) {
        if (&e == def) {
            continue;
        }
        auto text = [](std::string& value, const std::string& fallback) {
            if (IsUndef(value)) {
                value.clear();
            } else if (value.empty()) {
                value = fallback;
            }
        };
        text(e.AddColumn, def->AddColumn);
        text(e.ColumnElement, def->ColumnElement);
        text(e.DropIndex, def->DropIndex);
        text(e.ModifyColNull, def->ModifyColNull);
        text(e.ModifyColumn, def->ModifyColumn);
        text(e.RenameTable, def->RenameTable);
        text(e.RenameColumn, def->RenameColumn);
        text(e.LockTimeout, def->LockTimeout);
        auto flag = [](std::int32_t& value, std::int32_t fallback) {
            if (value == 1) {
                value = 0;
            } else if (value == 0 && fallback != 0) {
                value = 1;
            }
        };
        flag(e.ModifyNumLength, def->ModifyNumLength);
        flag(e.AllowViews, def->AllowViews);
        flag(e.TransactionalDdl, def->TransactionalDdl);
        flag(e.ConcurrentWriters, def->ConcurrentWriters);
    }
}

bool Finish(HWND hwnd) {
    ApplyIniOverrides(hwnd);
    Inherit();
    State().current = nullptr;
    State().loaded = true;
    return true;
}

}  // namespace

void ParseSyntaxLine(HWND, const char* line) {
    if (line == nullptr || *line == '\0' || State().entries == nullptr) {
        return;
    }
    std::string_view text(line);
    if (text[0] == '[') {
        std::string name = Folded(text.substr(
            1, text.find(']') == std::string_view::npos ? std::string_view::npos : text.find(']') - 1));
        for (SyntaxEntry& e : *State().entries) {
            if (CompareStringsNoCase(e.name.c_str(), name.c_str()) == 0) {
                State().current = &e;
                return;
            }
        }
        SyntaxEntry e;
        e.isDefault = CompareStringsNoCase(name.c_str(), "default") == 0;
        e.name = std::move(name);
        State().entries->push_back(std::move(e));
        State().current = &State().entries->back();
        return;
    }
    if (State().current == nullptr) {
        return;
    }
    std::size_t eq = text.find('=');
    std::string key(text.substr(0, eq));
    std::string value(eq == std::string_view::npos ? std::string_view() : text.substr(eq + 1));
    if (State().current->isDefault && IsUndef(value)) {
        value.clear();
    }
    std::int32_t flag = FlagValue(value);
    struct TextKey {
        const char* key;
        std::string SyntaxEntry::*field;
    };
    static const TextKey kTexts[] = {
        {"AddColumn", &SyntaxEntry::AddColumn},       {"ColumnElement", &SyntaxEntry::ColumnElement},
        {"DropIndex", &SyntaxEntry::DropIndex},       {"ModifyColNull", &SyntaxEntry::ModifyColNull},
        {"ModifyColumn", &SyntaxEntry::ModifyColumn}, {"RenameColumn", &SyntaxEntry::RenameColumn},
        {"RenameTable", &SyntaxEntry::RenameTable},   {"LockTimeout", &SyntaxEntry::LockTimeout},
    };
    for (const TextKey& k : kTexts) {
        if (CompareStringsNoCase(key.c_str(), k.key) == 0) {
            State().current->*k.field = value;
            return;
        }
    }
    if (CompareStringsNoCase(key.c_str(), "ModifyNumLength") == 0) {
        State().current->ModifyNumLength = flag;
    } else if (CompareStringsNoCase(key.c_str(), "AllowViews") == 0) {
        State().current->AllowViews = flag;
    } else if (CompareStringsNoCase(key.c_str(), "TransactionalDdl") == 0) {
        State().current->TransactionalDdl = flag;
    } else if (CompareStringsNoCase(key.c_str(), "ConcurrentWriters") == 0) {
        State().current->ConcurrentWriters = flag;
    }
}

BOOL LoadDbmsSyntax(HWND hwnd) {
    if (State().loaded) {
        return TRUE;
    }
    HRSRC found = FindResource(nullptr, MAKEINTRESOURCE(IDR_DBMS_SYNTAX), "TEXT");
    if (found == nullptr) {
        return FALSE;
    }
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
    if (bytes == nullptr) {
        return FALSE;
    }
    delete State().entries;
    State().entries = new std::vector<SyntaxEntry>();
    State().entries->reserve(32);
    ParseText(hwnd, std::string_view(bytes, SizeofResource(nullptr, found)));
    return Finish(hwnd);
}

void FreeDbmsSyntax(HWND) {
    delete State().entries;
    State().entries = nullptr;
    State().current = nullptr;
    State().loaded = false;
}

const SyntaxEntry* GetDbmsSyntax(HWND hwnd) {
    char name[64] = {};
    if (!GetDbmsName(name)) {
        return nullptr;
    }
    return tq::ChooseDbmsSyntax(hwnd, name);
}

namespace tq {

const SyntaxEntry* ChooseDbmsSyntax(HWND hwnd, std::string_view dbmsName) {
    std::string name = Folded(dbmsName);
    if (!LoadDbmsSyntax(hwnd)) {
        return nullptr;
    }
    const SyntaxEntry* choice = nullptr;
    for (const SyntaxEntry& e : *State().entries) {
        if (e.isDefault) {
            if (choice == nullptr) {
                choice = &e;
            }
        } else if (!e.name.empty() && name.find(e.name) != std::string::npos) {
            choice = &e;
        }
    }
    return choice;
}

bool LoadDbmsSyntaxFromText(HWND hwnd, std::string_view text) {
    FreeDbmsSyntax(hwnd);
    State().entries = new std::vector<SyntaxEntry>();
    State().entries->reserve(32);
    ParseText(hwnd, text);
    return Finish(hwnd);
}

std::string ExpandSyntaxTemplate(const std::string& text) {
    LPSTR expanded = ExpandTemplate(text.c_str());
    if (expanded == nullptr) {
        return {};
    }
    std::string result(expanded);
    FreeBlock(expanded);
    return result;
}

}  // namespace tq
