// Until the window manager draws real message boxes, a box is reported on standard error
// and answered with its first button.
#include "platform/user/message_box.h"

#include <cstdio>

int MessageBox(HWND, LPCSTR text, LPCSTR caption, UINT type) {
    std::fprintf(stderr, "[MessageBox] %s: %s\n", caption ? caption : "", text ? text : "");
    switch (type & MB_TYPEMASK) {
        case MB_YESNO:
        case MB_YESNOCANCEL:
            return IDYES;
        case MB_ABORTRETRYIGNORE:
            return IDABORT;
        case MB_RETRYCANCEL:
            return IDRETRY;
        default:
            return IDOK;
    }
}

BOOL MessageBeep(UINT) { return TRUE; }
