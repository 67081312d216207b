// Accelerator tables: keys that become WM_COMMAND before TranslateMessage sees them.
#pragma once

#include "platform/user/messages.h"

#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

// An entry matches on its key together with the FSHIFT, FCONTROL and FALT bits in fVirt. FVIRTKEY
// makes key a virtual-key code; without it key is a character code.
struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
using LPACCEL = ACCEL*;

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
HACCEL CreateAcceleratorTable(LPACCEL entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
int CopyAcceleratorTable(HACCEL table, LPACCEL entries, int count);
int TranslateAccelerator(HWND hwnd, HACCEL table, LPMSG msg);
