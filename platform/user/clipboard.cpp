/*
 * Keeps the clipboard as a map from format number to handle, with the window that has it open and
 * the one that owns it. A writer opens it, empties it, which makes the opener the owner, sets its
 * data and closes it. A handle that has been set belongs to the clipboard and is freed when
 * replaced or emptied. CF_TEXT also passes through the presenter: text set here is handed on, and
 * text held by another program replaces everything here when it is read.
 */
#include "platform/user/clipboard.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/text.h"
#include "platform/user/presenter.h"

namespace {

struct Clipboard {
    bool open = false;
    HWND opener = nullptr;
    HWND owner = nullptr;
    std::map<UINT, HANDLE> data;     // ordered, so enumeration follows format numbers
    std::vector<std::string> names;  // registered formats, 0xC000 + index
};

Clipboard& Board() {
    static Clipboard c;
    return c;
}

// As Windows does: the clipboard frees each format as the kind of object it holds.
void FreeFormat(UINT format, HANDLE handle) {
    if (handle == nullptr)
        return;
    switch (format) {
        case CF_BITMAP:
        case CF_PALETTE:
            DeleteObject(static_cast<HGDIOBJ>(handle));
            return;
        case CF_METAFILEPICT:
            // The picture is a global block that refers to a separate metafile. The size is
            // checked before the structure is read, and the metafile handle is copied out before
            // the block that holds it is freed.
            if (GlobalSize(handle) >= sizeof(METAFILEPICT)) {
                if (auto* picture = static_cast<METAFILEPICT*>(GlobalLock(handle))) {
                    HMETAFILE metafile = picture->hMF;
                    GlobalUnlock(handle);
                    if (metafile != nullptr)
                        DeleteMetaFile(metafile);
                }
            }
            GlobalFree(handle);
            return;
        default:
            GlobalFree(handle);
    }
}

void FreeAll(Clipboard& c) {
    for (auto& [format, handle] : c.data)
        FreeFormat(format, handle);
    c.data.clear();
}

constexpr UINT kFirstRegistered = 0xC000;

// The text of a CF_TEXT block, no further than its terminator or its size.
std::string BlockText(HANDLE block) {
    std::string text;
    if (const auto* p = static_cast<const char*>(GlobalLock(block))) {
        text.assign(p, strnlen(p, GlobalSize(block)));
        GlobalUnlock(block);
    }
    return text;
}

// Another X program's text replaces whatever the clipboard held here; null when it gave
// nothing usable.
HANDLE TakeForeignText(Clipboard& c) {
    std::string text;
    const bool got = tq::presenter::ForeignClipboardText(&text);
    // The old contents go even when no text came, so handles obtained from GetClipboardData
    // earlier are no longer valid after this.
    FreeAll(c);
    c.owner = nullptr;
    if (!got) {
        return nullptr;
    }
    // One byte more for the terminator, which the copy below takes from c_str: five characters
    // need six bytes.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size() + 1);
    auto* p = block != nullptr ? static_cast<char*>(GlobalLock(block)) : nullptr;
    if (p == nullptr) {
        if (block != nullptr)
            GlobalFree(block);
        return nullptr;
    }
    std::memcpy(p, text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    // From here the clipboard owns the block; the caller of GetClipboardData must not free it.
    c.data[CF_TEXT] = block;
    return block;
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
    Clipboard& c = Board();
    // A second open fails even for the window that already has it open.
    if (c.open)
        return FALSE;
    c.open = true;
    c.opener = owner;
    return TRUE;
}

BOOL CloseClipboard() {
    Clipboard& c = Board();
    if (!c.open)
        return FALSE;
    c.open = false;
    c.opener = nullptr;
    return TRUE;
}

BOOL EmptyClipboard() {
    Clipboard& c = Board();
    if (!c.open)
        return FALSE;
    FreeAll(c);
    c.owner = c.opener;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    Clipboard& c = Board();
    if (!c.open || data == nullptr || format == 0)
        return nullptr;
    HANDLE& slot = c.data[format];
    // Setting the same handle again must not free it, as it is about to be stored.
    if (slot != nullptr && slot != data)
        FreeFormat(format, slot);
    slot = data;
    if (format == CF_TEXT && tq::presenter::Attached())
        tq::presenter::TakeClipboard(BlockText(data));
    return data;
}

HANDLE GetClipboardData(UINT format) {
    Clipboard& c = Board();
    if (!c.open)
        return nullptr;
    // This read can change the clipboard: the other formats are dropped and the owner becomes
    // null.
    if (format == CF_TEXT && tq::presenter::ForeignClipboardHeld())
        return TakeForeignText(c);
    auto it = c.data.find(format);
    return it == c.data.end() ? nullptr : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    if (format == CF_TEXT && tq::presenter::ForeignClipboardHeld())
        return TRUE;
    return Board().data.count(format) != 0 ? TRUE : FALSE;
}

int CountClipboardFormats() {
    return static_cast<int>(Board().data.size());
}

UINT EnumClipboardFormats(UINT format) {
    Clipboard& c = Board();
    if (!c.open)
        return 0;
    // Finds the first format above the given one, so 0 starts the enumeration and also ends it.
    // With formats 1 and 8 the calls give 1, 8, 0.
    auto it = c.data.upper_bound(format);
    return it == c.data.end() ? 0 : it->first;
}

UINT RegisterClipboardFormat(LPCSTR name) {
    if (name == nullptr || *name == '\0')
        return 0;
    Clipboard& c = Board();
    for (size_t i = 0; i < c.names.size(); ++i) {
        // Names are compared without regard to case, and one already registered keeps its number.
        // The first name gets 0xC000, the second 0xC001.
        if (lstrcmpi(c.names[i].c_str(), name) == 0)
            return kFirstRegistered + static_cast<UINT>(i);
    }
    // Keeps the numbers within 16 bits: the last one given is 0xC000 + 0x3FFE = 0xFFFE.
    if (c.names.size() >= 0x3FFF)
        return 0;
    c.names.emplace_back(name);
    return kFirstRegistered + static_cast<UINT>(c.names.size() - 1);
}

int GetClipboardFormatName(UINT format, LPSTR buffer, int size) {
    Clipboard& c = Board();
    if (buffer == nullptr || size <= 0 || format < kFirstRegistered ||
        format - kFirstRegistered >= c.names.size()) {
        return 0;
    }
    const std::string& name = c.names[format - kFirstRegistered];
    // size counts the terminator, so a ten-character name in a buffer of 4 is cut to three
    // characters and 3 is returned.
    size_t n = std::min(name.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

HWND GetClipboardOwner() {
    return Board().owner;
}
HWND GetOpenClipboardWindow() {
    return Board().open ? Board().opener : nullptr;
}

namespace tq {

// The block is filled before the clipboard is opened, so a failed allocation leaves the old
// contents in place. Until SetClipboardData takes the block, each failure path has to free it
// here.
bool SetClipboardText(HWND owner, const char* text, size_t length) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, length + 1);
    if (block == nullptr)
        return false;
    auto* p = static_cast<char*>(GlobalLock(block));
    if (p == nullptr) {
        GlobalFree(block);
        return false;
    }
    if (length != 0)
        std::memcpy(p, text, length);
    p[length] = '\0';
    GlobalUnlock(block);
    if (!OpenClipboard(owner)) {
        GlobalFree(block);
        return false;
    }
    EmptyClipboard();
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
    return true;
}

// False means only that the clipboard could not be opened; when it holds no text the result is
// true with an empty string.
bool GetClipboardText(HWND owner, std::string* text) {
    text->clear();
    if (!OpenClipboard(owner))
        return false;
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        if (const auto* p = static_cast<const char*>(GlobalLock(block))) {
            // A block without its terminator is read no further than its size.
            const size_t size = GlobalSize(block);
            text->assign(p, strnlen(p, size));
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return true;
}

}  // namespace tq
