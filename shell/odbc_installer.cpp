#include "shell/odbc_installer.h"

#include <odbcinst.h>

#include <fcntl.h>
#include <pwd.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include "platform/kernel/file_replace.h"

namespace tq::odbc_installer {
namespace {

// The installer's mode is process-wide: each call puts back the one it found.
class ConfigMode {
public:
    explicit ConfigMode(UWORD mode) {
        SQLGetConfigMode(&previous_);
        SQLSetConfigMode(mode);
    }
    ~ConfigMode() { SQLSetConfigMode(previous_); }
    ConfigMode(const ConfigMode&) = delete;
    ConfigMode& operator=(const ConfigMode&) = delete;

private:
    UWORD previous_ = ODBC_BOTH_DSN;
};

constexpr std::string_view kBlanks = " \t\r";

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// Section names are matched as the driver manager matches them: blanks aside, in any case.
bool HasSection(std::string_view text, std::string_view name) {
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line[0] != '[') {
            continue;
        }
        const std::string_view section = Trim(line.substr(1, line.find(']') - 1));
        if (section.size() == name.size() && ::strncasecmp(section.data(), name.data(), name.size()) == 0) {
            return true;
        }
    }
    return false;
}

bool HoldsLineEnd(std::string_view value) {
    return value.find_first_of("\r\n") != std::string_view::npos;
}

// The file's bytes; empty when it does not exist, nothing when it cannot be read.
std::optional<std::string> ReadIfPresent(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? std::optional<std::string>(std::string()) : std::nullopt;
    }
    std::string text;
    char buffer[8192];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
        text.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    }
    ::close(fd);
    return got == 0 ? std::optional<std::string>(std::move(text)) : std::nullopt;
}

}  // namespace

std::string UserDataSourceFile() {
    if (const char* named = std::getenv("ODBCINI"); named != nullptr && *named != '\0') {
        return named;
    }
    // The driver manager looks in the account's home, whatever $HOME says.
    std::string home;
    if (const passwd* account = ::getpwuid(::getuid()); account != nullptr && account->pw_dir != nullptr) {
        home = account->pw_dir;
    } else if (const char* env = std::getenv("HOME"); env != nullptr) {
        home = env;
    }
    if (home.empty()) {
        return {};
    }
    return home + (home.back() == '/' ? "" : "/") + ".odbc.ini";
}

std::string DataSourceDriver(const std::string& name) {
    return DataSourceKey(name, "Driver");
}

std::string DataSourceKey(const std::string& name, const std::string& key) {
    ConfigMode mode(ODBC_BOTH_DSN);
    char value[4096] = {};
    SQLGetPrivateProfileString(name.c_str(), key.c_str(), "", value, sizeof value, "odbc.ini");
    return value;
}

std::string DataSourceEntryToAppend(std::string_view current, const std::string& name,
                                    const std::string& driver, const DataSourceKeys& keys) {
    if (HasSection(current, name) || HoldsLineEnd(name) || name.find(']') != std::string::npos ||
        HoldsLineEnd(driver)) {
        return {};
    }
    std::string entry;
    if (!current.empty() && current.back() != '\n') {
        entry += '\n';
    }
    if (!current.empty()) {
        entry += '\n';  // a blank line sets the entry apart from the user's own
    }
    entry += "[" + name + "]\nDriver=" + driver + "\n";
    for (const auto& [key, value] : keys) {
        if (HoldsLineEnd(value)) {
            return {};
        }
        entry += std::string(key) + "=" + value + "\n";
    }
    return entry;
}

// The installer's profile writer would rewrite the whole file in its own layout, dropping
// the user's comments; the entry is appended as text instead, through a whole-file
// replacement so that a failure leaves no half-written entry.
bool DefineUserDataSource(const std::string& name, const std::string& driver, const DataSourceKeys& keys) {
    const std::string path = UserDataSourceFile();
    if (path.empty()) {
        return false;
    }
    const std::optional<std::string> current = ReadIfPresent(path);
    if (!current) {
        return false;
    }
    const std::string entry = DataSourceEntryToAppend(*current, name, driver, keys);
    if (entry.empty()) {
        return false;
    }
    ReplaceOptions options;
    options.newFileMode = 0600;  // a new data source file may come to hold passwords
    // An empty file holds nothing of the user's yet: the installer makes one with the umask's
    // mode the first time it looks for data sources, before this program writes any.
    options.forceMode = current->empty();
    return ReplaceFileContents(path, *current + entry, options);
}

}  // namespace tq::odbc_installer
