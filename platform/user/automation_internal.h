// What the prompts of this folder take from automation; not for callers outside it.
#pragma once

#include <optional>
#include <string>

#include "platform/win_types.h"

namespace tq::automation {

std::optional<int> TakeMessageBoxAnswer(const std::string& text, const std::string& caption);
void NoteBeep(UINT type);

}  // namespace tq::automation
