// The Messages window's text as the user sees it; empty when the window is not open.
#pragma once

#include <string>

#include "foundation/messages/messages_window.h"
#include "platform/windows.h"
#include "resources/messages_window_ids.h"

namespace tq::test {

inline std::string MessagesText() {
    HWND edit = GetDlgItem(GetMessagesDialog(), IDC_MESSAGES_EDIT);
    if (edit == nullptr) {
        return "";
    }
    std::string text(static_cast<size_t>(GetWindowTextLength(edit)), '\0');
    GetWindowText(edit, text.data(), static_cast<int>(text.size() + 1));
    return text;
}

// How many times the part stands in the text.
inline std::size_t CountInText(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

}  // namespace tq::test
