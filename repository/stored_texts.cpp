/*
 * Moves the long texts and owner names of model and sub-model rows between memory and the
 * dictionary. Texts travel as global memory handles and are stored under a numeric id, where 0
 * stands for no text; a name is looked up first in the run's cached rows and then by a direct
 * read.
 */
#include "repository/stored_texts.h"

#include "dictionary_db/long_texts.h"
#include "dictionary_db/users_login.h"
#include "foundation/string_utils.h"
#include "platform/kernel/memory.h"
#include "repository/model_lookups.h"
#include "resources/repository_ids.h"

namespace {

constexpr std::int16_t kTextBlob = 1;

}  // namespace

namespace tq {

bool HasStoredText(HGLOBAL text) {
    if (text == nullptr) {
        return false;
    }
    const auto* bytes = static_cast<const char*>(GlobalLock(text));
    // The size is checked before the first byte is read; a text that starts with its terminator
    // counts as none.
    bool any = bytes != nullptr && GlobalSize(text) > 0 && bytes[0] != '\0';
    GlobalUnlock(text);
    return any;
}

int StoreModelText(HWND hwnd, LONG modelId, HGLOBAL text, std::int32_t* id) {
    *id = 0;
    if (!HasStoredText(text)) {
        return 1;
    }
    *id = WriteBlob(hwnd, modelId, kTextBlob, text, 0);
    return *id != 0;
}

HGLOBAL ReadModelText(HWND hwnd, std::int32_t id) {
    return id != 0 ? ReadBlobText(hwnd, kTextBlob, id) : nullptr;
}

bool ReadUserName(HWND hwnd, LONG userId, char* name) {
    if (userId == 0) {
        return false;
    }
    // A run names the same few users for every sub-model it reads: within its look-ups the
    // users' names are read once.
    if (const LookupRows* rows = FindModelRows(hwnd, IDS_SQL_QEUS_NAMES, {}, "kt", {{userId}});
        rows != nullptr && !rows->empty()) {
        CopyStringN(name, rows->front().text.c_str(), 30);
        return true;
    }
    // Reached when the cached look-up gives no rows, so a name can still be found without it.
    UserRecord user{};
    if (!ReadDictionaryUserById(hwnd, userId, &user)) {
        return false;
    }
    CopyStringN(name, user.NAME, 30);
    return true;
}

// Both pointers must be valid, though the handles may be null. Clearing them makes a second call
// on the same record harmless.
void FreeRecordTexts(HGLOBAL* description, HGLOBAL* annotation) {
    for (HGLOBAL* text : {description, annotation}) {
        if (*text != nullptr) {
            GlobalFree(*text);
            *text = nullptr;
        }
    }
}

}  // namespace tq
