/*
 * Moves symbols between a diagram and the Windows clipboard. A copy turns the selection into one
 * picture, or a lone bitmap symbol into a bitmap with its palette, and hands the handle to the
 * clipboard. A paste takes its own copy of the first format found, builds a symbol from it and
 * leaves that symbol selected in the graph. The reading and putting functions open and close the
 * clipboard themselves, so they are called while it is closed. The one piece of state kept between
 * calls is the flag that says whether a copy empties the clipboard first.
 */
#include "diagram/diagram_clipboard.h"

#include <cstddef>
#include <cstring>

#include "diagram/graph_window_document.h"
#include "diagram/groups.h"
#include "diagram/picture_symbols.h"
#include "diagram/qel_view.h"
#include "diagram/symbols/symbol_deletion.h"
#include "diagram/symbols/symbol_row_checks.h"
#include "diagram/symbols/symbol_sets.h"
#include "diagram/text_symbol.h"
#include "diagram/undo.h"
#include "foundation/application.h"
#include "foundation/bitmaps.h"
#include "foundation/colors.h"
#include "foundation/font_table.h"
#include "foundation/input_queries.h"
#include "foundation/memory_block.h"
#include "foundation/pictures.h"
#include "foundation/string_utils.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/clipboard.h"

// The clipboard's picture block is read and written as the program's picture record.
static_assert(sizeof(PictureRecord) == sizeof(METAFILEPICT));
// Equal sizes alone would not show a moved field, so the place of the metafile handle is checked
// as well.
static_assert(offsetof(PictureRecord, metafile) == offsetof(METAFILEPICT, hMF));

namespace {

struct DiagramClipboardState {
    // Non-zero makes a copy replace what the clipboard holds; zero makes it add to it.
    int emptyFirst = 1;
};
DiagramClipboardState g_clip;

// Windows numbers registered formats from 0xC000 up while the mask bits add up to 31 at most, so
// one UINT can carry either kind.
constexpr UINT kFirstRegisteredFormat = 0xC000;
// Left, top, and kept as typed: what pasted text starts with.
constexpr DWORD kPastedTextFlags = 529;

struct MaskFormat {
    UINT bit;
    UINT format;
};
// The order in which a mask's formats are tried.
constexpr MaskFormat kFormats[] = {{CLIP_MASK_PICTURE, CF_METAFILEPICT},
                                   {CLIP_MASK_DIB, CF_DIB},
                                   {CLIP_MASK_BITMAP, CF_BITMAP},
                                   {CLIP_MASK_PALETTE, CF_PALETTE},
                                   {CLIP_MASK_TEXT, CF_TEXT}};

// Takes one mask bit or a format id, not a combination: 4 gives CF_BITMAP, while 0xC010 matches no
// bit and comes back as it is.
UINT FormatOfBit(UINT value) {
    for (const MaskFormat& f : kFormats) {
        if (f.bit == value)
            return f.format;
    }
    return value;
}

// Frees a handle that did not reach the clipboard, as the kind its mask bit names.
void FreeUnput(UINT bit, HANDLE handle) {
    if (handle == nullptr)
        return;
    // A picture's block holds a metafile handle that freeing the memory alone would leave behind,
    // and bitmaps and palettes are GDI objects, so each kind needs its own call.
    switch (bit) {
        case CLIP_MASK_PICTURE:
            DeletePicture(handle);
            break;
        case CLIP_MASK_BITMAP:
        case CLIP_MASK_PALETTE:
            DeleteObject(static_cast<HGDIOBJ>(handle));
            break;
        default:
            FreeGlobalHandle(handle);
    }
}

// Puts a handle the caller made; on failure it is freed here.
int PutOwned(HWND window, UINT bit, HANDLE handle, int emptyFirst) {
    // Null means the copy could not be made, which lets callers pass the result of a copying call
    // straight in.
    if (handle == nullptr)
        return 0;
    if (PutClipboardData(window, bit, handle, emptyFirst))
        return 1;
    // Windows takes over a handle only when the put succeeds, so after a failure it is still ours
    // to free.
    FreeUnput(bit, handle);
    return 0;
}

// Pasted data is checked like file data: another program put it there.
HANDLE CopyPastedPicture(HANDLE block) {
    return tq::IsPictureBlockSound(block) ? CopyPicture(block) : nullptr;
}

// Header, colour table and bits of a DIB lie in one block, so copying GlobalSize bytes carries all
// of it.
HANDLE CopyPastedDib(HANDLE block) {
    if (!tq::IsDibBlockSound(block))
        return nullptr;
    const SIZE_T size = GlobalSize(block);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    void* to = copy != nullptr ? GlobalLock(copy) : nullptr;
    const void* from = GlobalLock(block);
    if (to != nullptr && from != nullptr)
        std::memcpy(to, from, size);
    if (from != nullptr)
        GlobalUnlock(block);
    if (to != nullptr)
        GlobalUnlock(copy);
    // Both locks are undone by now, so a copy that could not be filled can be freed and null
    // reported.
    if (to == nullptr || from == nullptr) {
        if (copy != nullptr)
            GlobalFree(copy);
        return nullptr;
    }
    return copy;
}

// Text without its terminator ends at its block's end.
HANDLE CopyPastedText(HANDLE block) {
    const auto* from = static_cast<const char*>(GlobalLock(block));
    if (from == nullptr)
        return nullptr;
    // The block's size bounds the search. Five bytes "abcde" without a zero give length 5 and a
    // copy of 6 bytes; "ab" followed by a zero and more bytes gives 2 and 3.
    const SIZE_T length = strnlen(from, GlobalSize(block));
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, length + 1);
    if (auto* to = copy != nullptr ? static_cast<char*>(GlobalLock(copy)) : nullptr) {
        std::memcpy(to, from, length);
        to[length] = '\0';
        GlobalUnlock(copy);
    }
    GlobalUnlock(block);
    return copy;
}

// Picks the copy routine by kind; text is the one bit of the format table left to the default
// case. The clipboard's own block is only read.
HANDLE CopyPasted(HWND window, UINT bit, HANDLE block) {
    switch (bit) {
        case CLIP_MASK_PICTURE:
            return CopyPastedPicture(block);
        case CLIP_MASK_DIB:
            return CopyPastedDib(block);
        case CLIP_MASK_BITMAP:
            return CopyBitmap(window, static_cast<HBITMAP>(block));
        case CLIP_MASK_PALETTE:
            return CopyPalette(static_cast<HPALETTE>(block));
        default:
            return CopyPastedText(block);
    }
}

// The view's device context for the length of a paste.
class HeldViewDC {
public:
    // A null view, or a failed acquire, leaves held_ false, and the destructor then releases
    // nothing. Otherwise the release happens on whichever return ends the paste.
    explicit HeldViewDC(ViewData* view) : view_(view), held_(view != nullptr && AcquireViewDC(view)) {}
    ~HeldViewDC() {
        if (held_)
            ReleaseViewDC(view_);
    }
    // A copied holder would release the same device context twice.
    HeldViewDC(const HeldViewDC&) = delete;
    HeldViewDC& operator=(const HeldViewDC&) = delete;

private:
    ViewData* view_;
    bool held_;
};

// Takes over the bitmap and the palette: they go into the symbol, or both are deleted here. Null
// for the palette is allowed, null for the bitmap means failure.
SymbolInstance* MakeBitmapSymbol(ViewPort* view, const LogRect& visible, HBITMAP bitmap, HPALETTE palette) {
    SymbolInstance* symbol = bitmap != nullptr ? CreateBitmapSymbol(&visible, bitmap, palette) : nullptr;
    if (symbol == nullptr) {
        if (bitmap != nullptr)
            DeleteObject(bitmap);
        if (palette != nullptr)
            DeleteObject(palette);
        return nullptr;
    }
    LogRect rect = visible;
    // The natural size is asked of the finished symbol, so it starts with the visible rectangle
    // and keeps it when no size can be told.
    if (BitmapNaturalSize(view, symbol, &rect))
        symbol->rect = rect;
    return symbol;
}

// Takes over data: it ends up in the new symbol or is freed on the way, so the caller must not
// touch it afterwards, even when null comes back.
SymbolInstance* SymbolFromClipboard(HWND window, ViewPort* view, const LogRect& visible, UINT mask,
                                    HANDLE data) {
    LogRect rect = visible;
    switch (mask) {
        case CLIP_MASK_PICTURE: {
            GetPictureSizeRect(data, &rect);
            SymbolInstance* symbol = CreateMetafileSymbol(&rect, data);
            if (symbol == nullptr)
                DeletePicture(data);
            return symbol;
        }
        case CLIP_MASK_DIB: {
            // The palette comes first because the conversion to a bitmap uses it. If the
            // conversion fails, MakeBitmapSymbol deletes the palette.
            HPALETTE palette = CreateDibPalette(data);
            HBITMAP bitmap = CreateBitmapFromDib(data, palette);
            // The DIB was copied for this paste: the bitmap holds what it needs.
            FreeGlobalHandle(data);
            return MakeBitmapSymbol(view, visible, bitmap, palette);
        }
        case CLIP_MASK_BITMAP: {
            // The palette is a clipboard format of its own, so it takes a second read. That works
            // because the first read has closed the clipboard again.
            UINT paletteMask = CLIP_MASK_PALETTE;
            auto* palette = static_cast<HPALETTE>(GetClipboardDataOfFormats(window, &paletteMask));
            return MakeBitmapSymbol(view, visible, static_cast<HBITMAP>(data), palette);
        }
        case CLIP_MASK_TEXT: {
            HFONT font = GetDefaultTextFont();
            // Measured with the same font the symbol gets, so that the rectangle fits the text as
            // drawn.
            FitRectToTextBlockExtent(view, data, font, &rect);
            SymbolInstance* symbol = CreateTextSymbolFromBlock(&rect, data, font, kPastedTextFlags);
            if (symbol == nullptr)
                FreeGlobalHandle(data);
            return symbol;
        }
        default:
            // A kind that makes no symbol by itself, such as a palette, is still owned here and
            // has to be freed.
            FreeUnput(mask, data);
            return nullptr;
    }
}

// Symbols a selection's picture leaves out stay in the diagram when the selection is cut.
void KeepSymbolsLeftOutOfPicture(ViewPort* view, SymbolInstance* graph) {
    // A graph that is no group gives null here, and the loop does not run. Unselecting is enough
    // to keep a symbol, since the cut deletes what is still selected.
    GroupSymbol* group = AsGroupSymbol(graph);
    for (LONG i = 0; group != nullptr && i < group->children.count; ++i) {
        auto* child = static_cast<SymbolInstance*>(GetPointerAt(&group->children, i));
        if ((child->display & SYMBOL_SELECTED) && (child->kind & (SYMBOL_KIND_METAFILE | SYMBOL_KIND_BITMAP)))
            UnselectSymbol(view, child);
    }
}

}  // namespace

namespace tq {
void ResetDiagramClipboardState() {
    g_clip = DiagramClipboardState{};
}
}  // namespace tq

int OpenClipboardForWindow(HWND window) {
    return OpenClipboard(window) ? 1 : 0;
}

int CloseClipboardNow() {
    return CloseClipboard() ? 1 : 0;
}

int EmptyClipboardNow() {
    return EmptyClipboard() ? 1 : 0;
}

// Reaches the clipboard through CopySelectionToClipboard; PutClipboardData goes by its own
// argument instead.
void SetClipboardEmptyFirst(int flag) {
    g_clip.emptyFirst = flag;
}

int GetClipboardEmptyFirst() {
    return g_clip.emptyFirst;
}

// A 0 can also mean that the clipboard could not be opened, for instance while another program has
// it open.
int HasClipboardDataOfFormats(HWND window, UINT mask) {
    if (!OpenClipboardForWindow(window))
        return 0;
    int found = 0;
    if (mask >= kFirstRegisteredFormat) {
        found = IsClipboardFormatAvailable(mask) ? 1 : 0;
    } else {
        if (mask == 0)
            mask = CLIP_MASK_DEFAULT;
        for (const MaskFormat& f : kFormats) {
            if ((mask & f.bit) && IsClipboardFormatAvailable(f.format)) {
                found = 1;
                break;
            }
        }
    }
    CloseClipboardNow();
    return found;
}

// The mask works both ways: it goes in as the wanted formats and comes out as the single bit
// found. After a null result it names no format, and a 0 may have become the default mask.
HANDLE GetClipboardDataOfFormats(HWND window, UINT* mask) {
    if (mask == nullptr || !OpenClipboardForWindow(window))
        return nullptr;
    HANDLE result = nullptr;
    if (*mask >= kFirstRegisteredFormat) {
        // Registered formats are copied as text, and *mask keeps the id.
        if (HANDLE block = GetClipboardData(*mask))
            result = DuplicateGlobalText(block);
        CloseClipboardNow();
        return result;
    }
    if (*mask == 0)
        *mask = CLIP_MASK_DEFAULT;
    UINT wanted = *mask;
    // Shift and Ctrl ask for what lies under the picture.
    if (IsShiftKeyDown() && IsCtrlKeyDown()) {
        // The picture is dropped only if one of these others is there, so a clipboard with nothing
        // but a picture still pastes it. With text present, the default mask 23 becomes 22.
        for (UINT format : {CF_DIB, CF_BITMAP, CF_PALETTE, CF_TEXT}) {
            if (IsClipboardFormatAvailable(format)) {
                wanted &= ~static_cast<UINT>(CLIP_MASK_PICTURE);
                break;
            }
        }
    }
    for (const MaskFormat& f : kFormats) {
        if (!(wanted & f.bit))
            continue;
        HANDLE block = GetClipboardData(f.format);
        if (block == nullptr)
            continue;
        // Copied while the clipboard is open: the next program's put frees its block.
        result = CopyPasted(window, f.bit, block);
        if (result != nullptr)
            *mask = f.bit;
        // The first format with data settles the search: if its copy fails, the result is null and
        // later formats are not tried.
        break;
    }
    CloseClipboardNow();
    return result;
}

int PutClipboardData(HWND window, UINT maskOrFormat, HANDLE handle, int emptyFirst) {
    const UINT format = FormatOfBit(maskOrFormat);
    // Windows reads a null handle in SetClipboardData as a promise to deliver the data later, so
    // null is refused before the clipboard is opened.
    if (format == 0 || handle == nullptr || !OpenClipboardForWindow(window))
        return 0;
    // Emptying drops every format present, so a caller adding a second format to its first passes
    // 0 here.
    if (emptyFirst)
        EmptyClipboardNow();
    const bool taken = SetClipboardData(format, handle) != nullptr;
    CloseClipboardNow();
    return taken ? 1 : 0;
}

int CopySelectionToClipboard(HWND window, GraphWindowDocument* document, int cut) {
    if (document == nullptr || document->graph == nullptr)
        return 0;
    SymbolInstance* graph = document->graph;
    ViewPort* view = GetDocumentViewPort(document);
    const LONG count = CountSelectedChildren(graph);
    tq::WaitCursor wait;
    int put = 0;
    // Holds for any selection at first; a single metafile or bitmap symbol clears it below, as it
    // is copied in its own format. Without a selection nothing is put and the result is 0.
    bool asPicture = count >= 1;
    if (count == 1) {
        SymbolInstance* only = GetOnlySelectedChild(graph);
        if (only != nullptr && (only->kind & SYMBOL_KIND_METAFILE)) {
            put = PutOwned(window, CLIP_MASK_PICTURE, CopyPicture(GetMetafileSymbolPicture(only)),
                           g_clip.emptyFirst);
            asPicture = false;
        } else if (only != nullptr && (only->kind & SYMBOL_KIND_BITMAP)) {
            put = PutOwned(window, CLIP_MASK_BITMAP, CopyBitmap(window, GetBitmapSymbolBitmap(only)),
                           g_clip.emptyFirst);
            if (put) {
                // Put with 0, because emptying now would throw away the bitmap just placed. A
                // palette that fails to arrive does not undo the copy.
                if (HPALETTE palette = GetBitmapSymbolPalette(only))
                    PutOwned(window, CLIP_MASK_PALETTE, CopyPalette(palette), 0);
            }
            asPicture = false;
        }
    }
    if (asPicture)
        put = PutOwned(window, CLIP_MASK_PICTURE, MakeSelectionPicture(view, graph, 1, nullptr),
                       g_clip.emptyFirst);
    if (cut && put) {
        // Only what reached the clipboard leaves the diagram.
        if (asPicture)
            KeepSymbolsLeftOutOfPicture(view, graph);
        // With two bitmaps selected, for example, both were just unselected, the count is 0 and
        // nothing is deleted.
        if (CountSelectedChildren(graph) > 0)
            DeleteSelectedSymbols(window, document, 1, 1, 1);
    }
    return put;
}

int PasteClipboardAsSymbol(HWND window, GraphWindowDocument* document) {
    if (document == nullptr || document->graph == nullptr)
        return 0;
    // Comes before the clipboard is read, so it happens even when there turns out to be nothing to
    // paste.
    CommitUndoRecords(&document->undo);
    tq::WaitCursor wait;
    // Held until the function returns, so measuring the text and drawing the symbol both happen
    // with it.
    HeldViewDC dc(document->viewData);
    // 0 asks for the default formats; the bit that comes back decides which kind of symbol is
    // made.
    UINT mask = 0;
    HANDLE data = GetClipboardDataOfFormats(window, &mask);
    if (data == nullptr)
        return 0;
    ViewPort* view = GetDocumentViewPort(document);
    LogRect visible{0, 0, 0, 0};
    if (document->viewData != nullptr)
        GetViewVisibleRect(&visible, document->viewData);
    SymbolInstance* symbol = SymbolFromClipboard(window, view, visible, mask, data);
    if (symbol == nullptr)
        return 0;
    SymbolInstance* graph = document->graph;
    // The old selection goes only once a symbol exists, so a failed paste leaves it alone, and the
    // pasted symbol ends up as the only one selected.
    ApplyOperationToObjects(graph, view, FILTER_SELECTED, OPERATION_UNSELECT, 0, nullptr);
    AddGroupChild(graph, symbol);
    DrawSymbolZoomed(view, symbol);
    SelectSymbol(view, symbol);
    return 1;
}
