// What the rows of models and sub-models share: their description and annotation kept as
// long texts of the model, and the names of the users their owner ids stand for.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

namespace tq {

// A text handle that holds at least one character.
bool HasStoredText(HGLOBAL text);
// Stores the text as a long text of the model: 1 with *id 0 when there is none to store,
// 0 when it could not be stored.
int StoreModelText(HWND hwnd, LONG modelId, HGLOBAL text, std::int32_t* id);
// The text of a stored long text, or null for id 0 or an unreadable one.
HGLOBAL ReadModelText(HWND hwnd, std::int32_t id);
// The user's name (31 bytes); false, with the name left alone, when the user cannot be read.
bool ReadUserName(HWND hwnd, LONG userId, char* name);
// Frees the record's description and annotation and clears them.
void FreeRecordTexts(HGLOBAL* description, HGLOBAL* annotation);

}  // namespace tq
