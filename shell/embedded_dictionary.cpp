/*
 * Finds or makes the user's private data folder and sets up the embedded dictionary in it.
 * SetUpEmbeddedDefault defines the data source when it is absent and stores it as the default;
 * KeepEmbeddedDictionaryInThisHome then compares the file in that entry with this run's folder and
 * routes connections to this run's file when they differ. Both get the folder from
 * PrivateDataFolder, which reports a failure as an empty string.
 */
#include "shell/embedded_dictionary.h"

#include <sys/stat.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "dictionary_db/odbc_driver.h"
#include "foundation/ini_profile.h"
#include "shell/connection_settings.h"
#include "shell/odbc_installer.h"

namespace tq {
namespace {

// Each failure says what of the folder went wrong, for the user to mend.
bool Fail(std::string* why, const std::string& reason) {
    if (why != nullptr) {
        *why = reason;
    }
    return false;
}

bool MakePrivateFolder(const std::string& path, std::string* why) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return Fail(why, "the folder " + path + " cannot be made (" + std::strerror(errno) + ")");
    }
    struct stat st {};
    // lstat does not follow links, so a symbolic link at this path is refused even when it leads
    // to a folder. The owner must be the effective user.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        return Fail(why, path + " is not a folder of this user's");
    }
    // The mask 077 picks the group and other bits: mode 0755 leaves 055 and is changed to 0700,
    // while 0700 leaves 0 and needs no change.
    if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) {
        return Fail(why, "the folder " + path + " cannot be made private (" + std::strerror(errno) + ")");
    }
    return true;
}

bool MakeFolders(const std::string& path, std::string* why) {
    // Makes the parents only. The search starts at 1 to skip the leading slash, so
    // "/home/u/.local/share/tquorvane" makes or finds "/home", "/home/u" and so on up to
    // "/home/u/.local/share". The last folder is left to MakePrivateFolder, which also checks its
    // owner and mode.
    for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return Fail(why, "the folder " + part + " cannot be made (" + std::strerror(errno) + ")");
        }
    }
    return true;
}

}  // namespace

std::string PrivateDataFolder(bool create, std::string* why) {
    std::string base;
    // A relative or empty value is passed over, and HOME is tried under the same condition.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
        base = std::string(home) + "/.local/share";
    } else {
        Fail(why, "neither XDG_DATA_HOME nor HOME names a folder");
        return {};
    }
    const std::string folder = base + "/tquorvane";
    if (create) {
        if (!MakeFolders(folder, why) || !MakePrivateFolder(folder, why)) {
            return {};
        }
    } else {
        // Without create this only looks: nothing is made and no mode is changed.
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            return {};
        }
    }
    return folder;
}

bool DataSourceExists(const std::string& name) {
    return !odbc_installer::DataSourceDriver(name).empty();
}

void KeepEmbeddedDictionaryInThisHome() {
    RouteDataSource({}, {}, {});
    const std::string entryFile = odbc_installer::DataSourceKey(kEmbeddedDataSource, "Database");
    if (entryFile.empty() || entryFile[0] != '/') {
        return;  // no entry, or one that names no file (a server's database): nothing to keep
    }
    // Without a data folder of this run the route has no file, and the connection fails.
    const std::string folder = PrivateDataFolder(true);
    const std::string file = folder.empty() ? std::string() : folder + "/" + kEmbeddedFile;
    // An entry for "/home/a/.local/share/tquorvane/dictionary.db" in a run whose HOME is "/home/b"
    // is routed to the same path below "/home/b". When the two paths are equal, the entry is used
    // as it stands.
    if (entryFile != file) {
        RouteDataSource(kEmbeddedDataSource, kEmbeddedDriver, file);
    }
}

bool SetUpEmbeddedDefault(std::string* why) {
    ConnectionSettings& settings = CurrentConnection();
    // A default that is already set is left alone, and `why` stays untouched because this is no
    // failure.
    if (!settings.defaultDatabase.empty()) {
        return false;
    }
    if (!DataSourceExists(kEmbeddedDataSource)) {
        const std::string folder = PrivateDataFolder(true, why);
        if (folder.empty()) {
            return false;
        }
        const std::string file = folder + "/" + kEmbeddedFile;
        const bool written = odbc_installer::DefineUserDataSource(
            kEmbeddedDataSource, kEmbeddedDriver,
            {{"Database", file}, {"Description", "T-Quorvane Dictionary"}});
        if (!written) {
            return Fail(why, std::string("the data source ") + kEmbeddedDataSource +
                                 " cannot be written to " + odbc_installer::UserDataSourceFile());
        }
    }
    // The defaults are stored only once the data source exists. After a failure above they stay
    // empty, so a later start tries again.
    settings.defaultDatabase = kEmbeddedDataSource;
    settings.defaultDictUser = kEmbeddedDictUser;
    WriteAppIniString("DefaultDtbs", settings.defaultDatabase.c_str());
    WriteAppIniString("DefaultDictUser", settings.defaultDictUser.c_str());
    return true;
}

}  // namespace tq
