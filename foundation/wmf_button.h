// The picture button that plays a metafile picture: tool, push and toggle kinds like the
// bitmap button, built on the window-class framework and painted through its drawing
// context. Presses, clicks and double clicks reach the parent as WM_COMMAND whose code is
// the number of the mouse message that caused them.
#pragma once

#include "foundation/window_framework.h"
#include "platform/windows.h"

#define WMFBTN_KIND_MASK 0x000F
#define WMFBTN_TOOL 0
#define WMFBTN_PUSH 1
#define WMFBTN_TOGGLE 2
#define WMFBTN_BORDER 0x0040
#define WMFBTN_FACE 0x0100
#define WMFBTN_CAPTURED 0x1000
#define WMFBTN_CHECKED 0x2000
#define WMFBTN_INSIDE 0x4000

// Notification codes (the high word of wParam).
#define WMFBTN_PRESSED 513
#define WMFBTN_CLICKED 514
#define WMFBTN_DOUBLE_CLICKED 515

struct WmfButtonData {
    WindowDataHeader header;
    DWORD faceColour;   // 0x00RRGGBB
    DWORD frameColour;  // 0x00RRGGBB
    HBRUSH brush;
    HPEN pen;
    HGLOBAL picture;  // owned
    short insetX, insetY;
    LONG controlId;
};

struct WmfButtonCreateRecord {
    DWORD faceColour;
    DWORD frameColour;
    short insetX, insetY;
};

BOOL RegisterWmfButtonClass(HINSTANCE instance);
HWND CreateWmfButton(const char* pictureText, int id, const WmfButtonCreateRecord* record, DWORD style, int x,
                     int y, int width, int height, HWND parent);
void WmfButtonClassInit(HWND window);
WmfButtonData* GetWmfButtonData(HWND button);
int GetWmfButtonKind(HWND button);
void SetWmfButtonStyleBits(HWND button, DWORD bits);
void ClearWmfButtonStyleBits(HWND button, DWORD bits);
BOOL HasWmfButtonStyle(HWND button, DWORD bits);
BOOL SetWmfButtonPicture(HWND button, const char* pictureText);
BOOL SetWmfButtonPictureHandle(HWND button, HGLOBAL picture);
void CheckWmfButton(HWND button);
void UncheckWmfButton(HWND button);
void InvertWmfButtonFace(HWND button, WmfButtonData* data);
void InvalidateWmfButton(HWND button);
