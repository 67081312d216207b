// The picture button: a child window showing a bitmap, as a flat tool button that latches
// when pressed, a raised push button or a toggle button. It reports presses, clicks and
// double clicks to its parent as WM_COMMAND with codes of its own, and keeps its state in
// its style bits.
#pragma once

#include "platform/windows.h"

#define BMPBTN_KIND_MASK 0x000F
#define BMPBTN_TOOL 0
#define BMPBTN_PUSH 1
#define BMPBTN_TOGGLE 2
#define BMPBTN_BORDER 0x0040
#define BMPBTN_STRETCH 0x0080
#define BMPBTN_HOVER 0x0100
#define BMPBTN_FACE 0x0200
#define BMPBTN_CAPTURED 0x1000
#define BMPBTN_CHECKED 0x2000
#define BMPBTN_INSIDE 0x4000

// Notification codes (the high word of wParam).
#define BMPBTN_HOVERED 0x200
#define BMPBTN_PRESSED 0x201
#define BMPBTN_CLICKED 0x202
#define BMPBTN_DOUBLE_CLICKED 0x203

struct BitmapButtonData {
    COLORREF background;
    COLORREF fill;
    COLORREF line;
    HPEN pen;
    HBITMAP bitmap;
    HPALETTE palette;
    short bitmapWidth, bitmapHeight;
    short insetX, insetY;
    LONG controlId;
    BOOL bitmapOwned;
};

struct BitmapButtonCreateRecord {
    COLORREF background;
    COLORREF fill;
    COLORREF line;
    short insetX, insetY;
};

BOOL RegisterBitmapButtonClass(HINSTANCE instance);
HWND CreateBitmapButton(const char* bitmapText, int id, const BitmapButtonCreateRecord* record, DWORD style,
                        int x, int y, int width, int height, HWND parent);
BitmapButtonData* GetBitmapButtonData(HWND button);
int GetBitmapButtonKind(HWND button);
void SetBitmapButtonStyleBits(HWND button, DWORD bits);
void ClearBitmapButtonStyleBits(HWND button, DWORD bits);
BOOL HasBitmapButtonStyle(HWND button, DWORD bits);
BOOL SetBitmapButtonImage(HWND button, const char* bitmapText);
BOOL SetBitmapButtonBitmap(HWND button, HBITMAP bitmap);
void CheckBitmapButton(HWND button);
void UncheckBitmapButton(HWND button);
BOOL SetBitmapButtonSize(HWND button, WORD width, WORD height);
void SetBitmapButtonColours(HWND button, COLORREF colour);
COLORREF GetBitmapButtonColour(HWND button);
void InvalidateBitmapButton(HWND button);
void InvertBitmapButtonFrame(HWND button, BitmapButtonData* data);
LRESULT CALLBACK BitmapButtonWindowProc(HWND button, UINT msg, WPARAM wParam, LPARAM lParam);
