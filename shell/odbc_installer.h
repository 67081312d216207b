// The driver manager's installer, kept apart: its headers define their own Windows-like
// types, so only this file sees them.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

namespace tq::odbc_installer {

// The data source's driver for this user or the machine; empty when it is not defined.
std::string DataSourceDriver(const std::string& name);
// A key of the data source's entry (user or machine); empty when it has none.
std::string DataSourceKey(const std::string& name, const std::string& key);
// Defines a user data source with its driver and these keys; false when anything failed.
bool DefineUserDataSource(const std::string& name, const std::string& driver,
                          const std::initializer_list<std::pair<const char*, std::string>>& keys);

}  // namespace tq::odbc_installer
