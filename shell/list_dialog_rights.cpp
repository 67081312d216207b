/*
 * Copies what the rights need from the logged-in user into a record, then answers from that record
 * alone whether a row may be changed. The user is not looked up again, so a record taken before a
 * login change keeps its old answers.
 */
#include "shell/list_dialog_rights.h"

#include <cstring>

#include "dictionary_db/users_login.h"
#include "foundation/string_utils.h"

namespace tq {

ListDialogRights ComputeListDialogRights() {
    ListDialogRights rights;
    const UserRecord* user = GetLoggedInDictionaryUser();
    if (user == nullptr) {
        return rights;
    }
    rights.administrator = user->LEVL == 3;
    rights.update = user->LEVL == 3 || user->LEVL == 1;
    CopyStringN(rights.userName, user->NAME, 30);
    return rights;
}

bool MayChangeOwnedRow(const ListDialogRights& rights, std::initializer_list<const char*> owners) {
    if (rights.administrator) {
        return true;
    }
    if (!rights.update || rights.userName[0] == '\0') {
        return false;
    }
    for (const char* owner : owners) {
        // Owners match on the whole name, case included; null entries are passed over.
        if (owner != nullptr && owner[0] != '\0' && std::strcmp(owner, rights.userName) == 0) {
            return true;
        }
    }
    return false;
}

bool MayChangeRow(const ListDialogRights& rights, bool stored, std::initializer_list<const char*> owners) {
    if (!stored) {
        return rights.update;
    }
    return MayChangeOwnedRow(rights, owners);
}

}  // namespace tq
