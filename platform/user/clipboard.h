// The clipboard of the process: formats and the objects that hold them. Each format is
// owned and freed as its kind of object: CF_BITMAP and CF_PALETTE are GDI objects,
// CF_METAFILEPICT a METAFILEPICT block that owns its metafile, every other format a global
// memory block. Pictures stay in the process; text crosses to the X display's clipboard
// once a display presenter is attached.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win_types.h"

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_PALETTE 9
#define CF_UNICODETEXT 13
#define CF_ENHMETAFILE 14

// The block of CF_METAFILEPICT.
struct METAFILEPICT {
    LONG mm;
    LONG xExt;
    LONG yExt;
    HMETAFILE hMF;
};

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Frees what the clipboard held and makes the opener its owner.
BOOL EmptyClipboard();
// The clipboard takes over the handle, of the kind its format asks for; a null handle is
// refused, as nothing here renders late. On null the caller still owns the handle.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The handle stays the clipboard's and is freed with the next EmptyClipboard or a new
// handle of its format: copy what must outlive the open clipboard before CloseClipboard.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
UINT EnumClipboardFormats(UINT format);
// The same name (without regard to case) gives the same id, from 0xC000 on.
UINT RegisterClipboardFormat(LPCSTR name);
int GetClipboardFormatName(UINT format, LPSTR buffer, int size);
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();

namespace tq {
// Text on the clipboard as CF_TEXT, for callers that only need a string; false when the
// clipboard is held open by someone else.
bool SetClipboardText(HWND owner, const char* text, size_t length);
bool GetClipboardText(HWND owner, std::string* text);
}  // namespace tq
