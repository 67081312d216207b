// Reading dialog fields that may hold secrets.
#pragma once

#include <algorithm>
#include <string>

#include "platform/user/dialog.h"
#include "platform/windows.h"

namespace tq {

// The whole text of a dialog field, whatever its length.
inline std::string ReadDialogField(HWND dialog, int controlId) {
    HWND field = GetDlgItem(dialog, controlId);
    int length = field ? GetWindowTextLength(field) : 0;
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    UINT got = GetDlgItemText(dialog, controlId, text.data(), length + 1);
    text.resize(got);
    return text;
}

// Overwrites a secret before its memory is given back.
inline void WipeSecret(std::string& secret) {
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

}  // namespace tq
