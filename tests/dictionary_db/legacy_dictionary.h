// Dictionaries as older releases of the program left them, built from the release-4202
// schema text by undoing, gate by gate, what the upgrade's steps above a release add, widen
// or move, and filled with a few rows of every kind of data those steps move.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tq::test {

// The releases the upgrade's gates name; kNoSystTable is a dictionary without table SYST.
inline constexpr int kNoSystTable = 4000;
inline const std::vector<int> kLegacyReleases = {kNoSystTable, 4011, 4101, 4102, 4103,
                                                 4104,         4105, 4106, 4200, 4201};

// The password of ADMIN in every fixture that has users, stored in the older form.
inline constexpr const char* kLegacyAdminPassword = "OLD ADMIN";

struct LegacyColumn {
    std::string name;
    std::string type;  // as CREATE TABLE writes it
    bool nullable = true;
};
struct LegacyIndex {
    std::string name;
    bool unique = false;
    std::vector<std::string> columns;
};
struct LegacyTable {
    std::string name;
    std::vector<LegacyColumn> columns;
    std::vector<LegacyIndex> indexes;
    LegacyColumn* Find(const std::string& column);
};

// Changes to the fixture beyond what its release holds (a wider column, say).
struct LegacyTweaks {
    std::map<std::pair<std::string, std::string>, std::string> columnTypes;  // (table, column) -> type
};

// The tables of a release (release-4202 schema loaded and freed inside).
std::vector<LegacyTable> LegacyTables(int release, const LegacyTweaks& tweaks = {});

// Creates the fixture in the connected, empty database, with the views of release 4202
// that its tables can carry and its rows; false when a statement failed.
bool BuildLegacyDictionary(int release, const LegacyTweaks& tweaks = {});

// Names of the tables a fixture may hold that release 4202 no longer has.
inline const std::vector<std::string> kOlderTables = {"BLOB", "TEXT", "BINR", "MPDVIEW", "MPDPROC"};

}  // namespace tq::test
