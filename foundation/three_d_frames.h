// The library's own three-dimensional look: button faces with raised or pressed edges and
// disabled or indeterminate images; etched, bumped, sunken and raised lines, frames and
// group boxes; and the QelFrame control, whose style picks one of these decorations.
#pragma once

#include "platform/windows.h"

// Button states of DrawButtonFace.
#define BUTTON_FACE_DOWN 1
#define BUTTON_FACE_IMAGE 2
#define BUTTON_FACE_DISABLED 4
#define BUTTON_FACE_DITHERED 8
#define BUTTON_FACE_NO_IMAGE 16

// Looks of lines, frames and group boxes (bits 8 to 11 of a QelFrame style).
#define LOOK_ETCHED 0
#define LOOK_BUMPED 256
#define LOOK_SUNKEN 512
#define LOOK_RAISED 768
#define LOOK_FLAT 1024
#define LOOK_NONE 1280
#define LOOK_BLACK_DARK 0x1000  // the dark lines in black instead of the shadow colour

// Kinds of QelFrame (the low four bits of its style).
#define FRAME_KIND_TOP_LINE 1
#define FRAME_KIND_LEFT_LINE 2
#define FRAME_KIND_FRAME 3
#define FRAME_KIND_FILLED_FRAME 4
#define FRAME_KIND_GROUP_BOX 5
#define FRAME_KIND_TOP_LINE_B 6
#define FRAME_KIND_BOTTOM_LINE 7

int InitButtonFaceDrawing();
int FreeButtonFaceDrawing();
int InitButtonFaceModule(HINSTANCE instance);
bool CreateButtonFaceObjects();
void DeleteButtonFaceObjects();
// An 8 x 8 checkerboard, rows alternately 0xAA and 0x55: bit 0 in color0, bit 1 in color1.
HBITMAP CreateDitherBitmap(COLORREF color0, COLORREF color1);
int DrawButtonFace(HDC dc, int x, int y, int width, int height, HBITMAP strip, int imageWidth,
                   int imageHeight, int imageIndex, UINT state);
int CreateButtonImageMask(int imageIndex, int width, int height, int imageWidth, int imageHeight, int xOffset,
                          int yOffset, UINT state);
int FillRectWithColor(HDC dc, int x, int y, int width, int height, COLORREF color);
int DrawSunkenRectFrame(HDC dc, RECT* rect);

int Get3DToolsMode();
void Set3DToolsMode(int flag);
HBRUSH GetFaceBrush3D();
HPEN GetLightPen3D();
HPEN GetShadowPen3D();
int Create3DTools();
int Delete3DTools();
void Draw3DHorizontalLine(HWND window, HDC dc, const RECT* rect, int look);
void Draw3DVerticalLine(HWND window, HDC dc, const RECT* rect, int look);
void Draw3DFrame(HWND window, HDC dc, const RECT* rect, int look);
void Draw3DGroupBox(HWND window, HDC dc, const RECT* rect, int look);

int RegisterFrameClass(HINSTANCE instance);
HWND CreateFrameWindow(HINSTANCE instance, HWND parent, DWORD style, int x, int y, int width, int height);
int PaintFrameWindow(HWND frame);
LRESULT CALLBACK FrameWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
