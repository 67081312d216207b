#include "shell/odbc_installer.h"

#include <odbcinst.h>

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

}  // namespace

std::string DataSourceDriver(const std::string& name) {
    return DataSourceKey(name, "Driver");
}

std::string DataSourceKey(const std::string& name, const std::string& key) {
    ConfigMode mode(ODBC_BOTH_DSN);
    char value[4096] = {};
    SQLGetPrivateProfileString(name.c_str(), key.c_str(), "", value, sizeof value, "odbc.ini");
    return value;
}

bool DefineUserDataSource(const std::string& name, const std::string& driver,
                          const std::initializer_list<std::pair<const char*, std::string>>& keys) {
    ConfigMode mode(ODBC_USER_DSN);
    if (!SQLWriteDSNToIni(name.c_str(), driver.c_str())) {
        return false;
    }
    for (const auto& [key, value] : keys) {
        if (!SQLWritePrivateProfileString(name.c_str(), key, value.c_str(), "odbc.ini")) {
            return false;
        }
    }
    return true;
}

}  // namespace tq::odbc_installer
