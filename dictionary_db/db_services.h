// What the database layer takes from the rest of the program: statement texts and messages
// from the string resources, template variables, the error box and the Messages window.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win_types.h"

namespace tq {

// A string resource as it stands; nothing (after the missing-string box) when the id has none.
std::optional<std::string> DbLoadString(UINT id);
// The same with its template variables (%@NAME%) expanded.
std::optional<std::string> DbLoadExpandedString(UINT id);
// The names of a LONGSTRING resource: NUL-terminated texts ended by an empty one.
std::optional<std::vector<std::string>> DbLoadNameList(UINT id);
// Sets a text template variable; false when it cannot be stored.
bool DbSetTextVariable(const char* name, const std::string& value);

// The error box of the database layer (MB_OK).
void DbShowMessageBox(HWND owner, const std::string& text, const std::string& caption);

// Lines for the Messages window go through this sink, which the Messages window installs;
// without one they are dropped. The previous sink is returned.
using DbMessagesSink = bool (*)(HWND owner, const char* line);
DbMessagesSink SetDbMessagesSink(DbMessagesSink sink);
bool DbAppendToMessages(HWND owner, const std::string& line);

// Drops the messages sink: lines go nowhere, as at start.
void ResetDbServicesState();

}  // namespace tq
