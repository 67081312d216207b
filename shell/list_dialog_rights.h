// Who may do what in the project, model and sub-model lists. Rights come from the logged-in
// dictionary user's level, and for update users from ownership: a row belongs to its
// author, and a project's or model's owner also holds the rows beneath it.
#pragma once

#include <initializer_list>

#include "platform/win_types.h"

namespace tq {

struct ListDialogRights {
    bool administrator = false;  // level 3
    bool update = false;         // level 3 or 1
    char userName[31] = "";
};

// None without a logged-in user.
ListDialogRights ComputeListDialogRights();

// Administrators always; update users when they are one of the owners (empty names never
// match). Read-only users never.
bool MayChangeOwnedRow(const ListDialogRights& rights, std::initializer_list<const char*> owners);

// A row never stored belongs to whoever made it; a stored one as MayChangeOwnedRow.
bool MayChangeRow(const ListDialogRights& rights, bool stored, std::initializer_list<const char*> owners);

}  // namespace tq
