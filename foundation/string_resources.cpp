/*
 * Loads texts from the program's resources and hands them out as blocks, as a std::string, or
 * straight into a dialog. Ordinary strings pass through LoadReported and its 512-byte buffer; the
 * expanding functions then run them through ExpandTemplateText. LoadLongString reads its own
 * resource type instead and has no such limit.
 */
#include "foundation/string_resources.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/memory_block.h"
#include "foundation/string_utils.h"
#include "foundation/template_expansion.h"
#include "platform/kernel/resources.h"
#include "platform/user/message_box.h"

namespace {

// The format must hold exactly one %u, for the id.
void ReportMissing(const char* format, UINT id) {
    char text[64];
    std::snprintf(text, sizeof text, format, id);
    MessageBox(nullptr, text, "Error", MB_OK);
}

// A string of at most 511 characters into buffer; false, reported, when it is missing.
bool LoadReported(UINT id, char (&buffer)[512]) {
    if (LoadString(nullptr, id, buffer, sizeof buffer) <= 0) {
        ReportMissing("String #%u not found !", id);
        return false;
    }
    return true;
}

}  // namespace

LPSTR LoadStringCopy(UINT id) {
    char buffer[512];
    return LoadReported(id, buffer) ? CopyTextToGlobal(buffer) : nullptr;
}

LPSTR LoadLongString(UINT id) {
    // MAKEINTRESOURCE carries 16 bits, so an id of 0x10005 is looked up, and reported, as 5.
    const UINT lowId = id & 0xFFFF;
    HRSRC found = FindResource(nullptr, MAKEINTRESOURCE(lowId), "LONGSTRING");
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) {
        ReportMissing("Long String #%u not found !", lowId);
        return nullptr;
    }
    const DWORD size = SizeofResource(nullptr, found);
    // The resource is taken as raw bytes without relying on a closing NUL, hence the extra byte.
    auto* text = static_cast<char*>(AllocBlock(static_cast<SIZE_T>(size) + 1));
    if (!text) {
        ReportMissing("Long String #%u not found !", lowId);
        return nullptr;
    }
    std::memcpy(text, bytes, size);
    text[size] = '\0';
    return text;
}

// On a missing string out is emptied, so no earlier text of the caller's survives.
bool tq::LoadExpandedText(UINT id, std::string& out) {
    char buffer[512];
    if (!LoadReported(id, buffer)) {
        out.clear();
        return false;
    }
    // A text that expands to nothing and names no variable is kept as it was loaded.
    if (!ExpandTemplateText(buffer, out))
        out = buffer;
    return true;
}

LPSTR LoadExpandedString(UINT id) {
    std::string text;
    if (!tq::LoadExpandedText(id, text))
        return nullptr;
    return CopyTextToGlobal(text.c_str());
}

void SetExpandedText(HWND dialog, int controlId, UINT stringId) {
    if (stringId == 0) {
        return;
    }
    LPSTR text = LoadExpandedString(stringId);
    if (text == nullptr) {
        return;
    }
    if (controlId == 0) {
        SetWindowText(dialog, text);
    } else {
        SetDlgItemText(dialog, controlId, text);
    }
    // The window keeps its own copy of the text, so the block can go at once.
    FreeBlock(text);
}
