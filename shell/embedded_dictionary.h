// The dictionary a fresh machine starts on: a SQLite file in the user's private data folder,
// reached through a user data source that the program defines once, by appending its entry
// to the user's data source file. An existing data source of that name is never changed, and
// never decides which file is opened: the driver manager finds the user's entries from the
// account's home, which another $HOME (sudo -E, a second profile, a container) shares.
#pragma once

#include <string>

#include "platform/win_types.h"

namespace tq {

constexpr const char* kEmbeddedDataSource = "TQDictionary";
constexpr const char* kEmbeddedDriver = "SQLite3";
constexpr const char* kEmbeddedFile = "dictionary.db";
constexpr const char* kEmbeddedDictUser = "ADMIN";

// $XDG_DATA_HOME/tquorvane, else ~/.local/share/tquorvane, of mode 0700; made when `create`
// is set. Empty when there is no such folder (or it cannot be made private), with the reason
// in `why` when given.
std::string PrivateDataFolder(bool create, std::string* why = nullptr);

// Whether the data source is defined for this user (or the whole machine).
bool DataSourceExists(const std::string& name);

// On a start without a default data source: defines the embedded data source when it is
// not there yet, and makes it the default with the dictionary user ADMIN. True when the
// defaults were set now, so that the caller opens the connect dialog. False otherwise; when it
// should have and could not (a home folder that cannot be written), `why` says why.
bool SetUpEmbeddedDefault(std::string* why = nullptr);

// When the embedded data source's entry names another file than the one in this run's data
// folder, connections to it go to this run's file (made private when needed). Called at
// start-up after SetUpEmbeddedDefault.
void KeepEmbeddedDictionaryInThisHome();

}  // namespace tq
