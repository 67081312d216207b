// The graph editor's exchange of pictures and text through the clipboard. Formats are
// asked for by a mask (bits below), tried in the order picture, DIB, bitmap, palette,
// text; a value of 0xC000 or more is a registered format id passed through unchanged.
#pragma once

#include "platform/win_types.h"

struct GraphWindowDocument;

#define CLIP_MASK_PICTURE 1
#define CLIP_MASK_DIB 2
#define CLIP_MASK_BITMAP 4
#define CLIP_MASK_PALETTE 8
#define CLIP_MASK_TEXT 16
// What a mask of 0 stands for: everything but the palette.
#define CLIP_MASK_DEFAULT 23

int OpenClipboardForWindow(HWND window);
int CloseClipboardNow();
int EmptyClipboardNow();
// Whether putting data empties the clipboard first (process-wide, on at start).
void SetClipboardEmptyFirst(int flag);
int GetClipboardEmptyFirst();

int HasClipboardDataOfFormats(HWND window, UINT maskOrFormat);
// A handle the caller owns (a copy), or 0; *mask becomes the bit of the format found.
HANDLE GetClipboardDataOfFormats(HWND window, UINT* mask);
// The clipboard owns the handle once this returns 1; on 0 the caller still owns it.
int PutClipboardData(HWND window, UINT maskOrFormat, HANDLE handle, int emptyFirst);

// Copy (and with cut, delete what reached the clipboard) of the editor's selection.
int CopySelectionToClipboard(HWND window, GraphWindowDocument* document, int cut);
// A picture, bitmap or text symbol made from the clipboard, added in the window's middle.
int PasteClipboardAsSymbol(HWND window, GraphWindowDocument* document);

namespace tq {
void ResetDiagramClipboardState();
}  // namespace tq
