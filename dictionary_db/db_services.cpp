#include "dictionary_db/db_services.h"

#include <ctime>
#include <map>
#include <string_view>

#include "platform/windows.h"

namespace tq {

namespace {

std::map<std::string, std::string>& Variables() {
    static std::map<std::string, std::string> table;
    return table;
}

DbMessagesSink g_sink = nullptr;
test_hooks::DbMessageBoxHook g_boxHook = nullptr;

std::optional<std::string> LoadResourceString(UINT id) {
    char buffer[512];
    int n = LoadString(nullptr, id, buffer, sizeof buffer);
    if (n > 0) {
        return std::string(buffer, static_cast<std::size_t>(n));
    }
    return std::nullopt;
}

// %@NAME% becomes the variable's text; an unknown name stays as written.
std::string Expand(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '@') {
            std::size_t end = text.find('%', i + 2);
            if (end != std::string_view::npos) {
                std::string name(text.substr(i + 1, end - i - 1));
                auto it = Variables().find(name);
                if (it != Variables().end()) {
                    out += it->second;
                    i = end + 1;
                    continue;
                }
            }
        }
        out += text[i++];
    }
    return out;
}

}  // namespace

std::optional<std::string> DbLoadString(UINT id) { return LoadResourceString(id); }

std::optional<std::vector<std::string>> DbLoadNameList(UINT id) {
    HRSRC found = FindResource(nullptr, MAKEINTRESOURCE(id), "LONGSTRING");
    if (found == nullptr) {
        return std::nullopt;
    }
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
    std::string_view all(bytes, SizeofResource(nullptr, found));
    std::vector<std::string> names;
    while (!all.empty() && all.front() != '\0') {
        std::size_t end = all.find('\0');
        names.emplace_back(all.substr(0, end));
        all.remove_prefix(end == std::string_view::npos ? all.size() : end + 1);
    }
    return names;
}

std::optional<std::string> DbLoadExpandedString(UINT id) {
    auto text = DbLoadString(id);
    if (!text) {
        return std::nullopt;
    }
    return Expand(*text);
}

bool DbSetTextVariable(const char* name, const std::string& value) {
    Variables()[name] = value;
    return true;
}

bool DbTimeToFields(std::uint32_t time, DbTimestampFields& fields) {
    std::time_t t = static_cast<std::time_t>(time);
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr) {
        return false;
    }
    fields = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
    return true;
}

std::uint32_t DbFieldsToTime(const DbTimestampFields& f) {
    std::tm tm{};
    tm.tm_year = f.year - 1900;
    tm.tm_mon = f.month - 1;
    tm.tm_mday = f.day;
    tm.tm_hour = f.hour;
    tm.tm_min = f.minute;
    tm.tm_sec = f.second;
    tm.tm_isdst = -1;
    return static_cast<std::uint32_t>(std::mktime(&tm));
}

std::uint32_t DbCurrentTime() { return static_cast<std::uint32_t>(std::time(nullptr)); }

void DbShowMessageBox(HWND owner, const std::string& text, const std::string& caption) {
    if (g_boxHook) {
        g_boxHook(owner, text.c_str(), caption.c_str());
        return;
    }
    MessageBox(owner, text.c_str(), caption.c_str(), MB_OK);
}

DbMessagesSink SetDbMessagesSink(DbMessagesSink sink) {
    DbMessagesSink previous = g_sink;
    g_sink = sink;
    return previous;
}

bool DbAppendToMessages(HWND owner, const std::string& line) {
    return g_sink == nullptr || g_sink(owner, line.c_str());
}

}  // namespace tq

namespace tq::test_hooks {

DbMessageBoxHook SetDbMessageBoxHook(DbMessageBoxHook hook) {
    DbMessageBoxHook previous = g_boxHook;
    g_boxHook = hook;
    return previous;
}

}  // namespace tq::test_hooks
