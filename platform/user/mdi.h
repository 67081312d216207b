// The least of MDI: the program's own main window has no MDI client, so these forward to the
// default window procedure and TranslateMDISysAccel translates nothing. The library's desk-top
// frame does make a client: a plain child that answers which child is active, takes the frame
// menu, restores and destroys children, and creates none itself.
#pragma once

#include "platform/user/messages.h"

struct CLIENTCREATESTRUCT {
    HMENU hWindowMenu;
    UINT idFirstChild;
};

struct MDICREATESTRUCT {
    LPCSTR szClass;
    LPCSTR szTitle;
    HANDLE hOwner;
    int x;
    int y;
    int cx;
    int cy;
    DWORD style;
    LPARAM lParam;
};

#define MDITILE_VERTICAL 0x0000
#define MDITILE_HORIZONTAL 0x0001
#define MDITILE_SKIPDISABLED 0x0002
#define MDIS_ALLCHILDSTYLES 0x0001

LRESULT DefFrameProc(HWND hwnd, HWND mdiClient, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefMDIChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL TranslateMDISysAccel(HWND mdiClient, LPMSG msg);

namespace tq {
// Registers the "MDICLIENT" class once.
void RegisterMdiClientClass();
}  // namespace tq
