// The driver manager's installer, kept apart: its headers define their own Windows-like
// types, so only this file sees them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace tq::odbc_installer {

using DataSourceKeys = std::initializer_list<std::pair<const char*, std::string>>;

// This user's data source file as the driver manager finds it: $ODBCINI, else .odbc.ini in
// the account's home folder. Empty when neither can be had.
std::string UserDataSourceFile();

// The data source's driver for this user or the machine; empty when it is not defined.
std::string DataSourceDriver(const std::string& name);
// A key of the data source's entry (user or machine); empty when it has none.
std::string DataSourceKey(const std::string& name, const std::string& key);
// Defines a user data source with its driver and these keys by appending its entry to the
// user's data source file (made when missing); every byte already there stays as it was.
// False when the file already has a section of that name, a value would break the entry's
// lines, or the file could not be read or replaced (it is then left as it was). The installer
// keeps what it read for a few seconds: a key read before this call may still read as before.
bool DefineUserDataSource(const std::string& name, const std::string& driver, const DataSourceKeys& keys);

// The text that, appended to a data source file holding `current`, defines the data source:
// a line end first when the file's last line has none. Empty when `current` already has a
// section of that name or a value holds a line end.
std::string DataSourceEntryToAppend(std::string_view current, const std::string& name,
                                    const std::string& driver, const DataSourceKeys& keys);

}  // namespace tq::odbc_installer
