// The selection as a metafile picture: for the clipboard, export and printed pages.
#include <algorithm>
#include <vector>

#include "diagram/groups.h"
#include "diagram/picture_symbols.h"
#include "diagram/symbols/symbol_sets.h"
#include "diagram/views/view_pictures.h"
#include "foundation/bitmaps.h"

namespace {

// Display flags are single bits; naming several in one call asks whether at least one of them is
// set.
bool Has(const SymbolInstance* symbol, DWORD flag) {
    return (symbol->display & flag) != 0;
}

// Pictures and bitmaps never go into a picture of the selection.
bool IsTaken(ViewPort* view, SymbolInstance* child, int selectedOnly, const LogRect* clip) {
    if (child->kind & (SYMBOL_KIND_METAFILE | SYMBOL_KIND_BITMAP))
        return false;
    // With selectedOnly the selected bit alone decides, so a hidden symbol that is selected is
    // still taken. Without it every child that is not hidden qualifies.
    if (selectedOnly ? !Has(child, SYMBOL_SELECTED) : Has(child, SYMBOL_HIDDEN))
        return false;
    return clip == nullptr || SymbolMeetsArea(view, child, clip);
}

// Drawing leaves bitmaps out of a recording; one asked for on its own is copied into it, over
// the device pixels its rectangle covers as the picture's frame counts them (ends included).
void RecordBitmap(ViewPort* view, SymbolInstance* symbol) {
    LogRect d;
    TransformRectToDevice(&d, &symbol->rect, &view->toDevice);
    // The corners are sorted because the transform can flip an axis, and a RECT leaves out its
    // right and bottom edges. Device columns 10 to 20 give left 10 and right 21, which is 11
    // pixels wide.
    const RECT dest{std::min(d.x1, d.x2), std::min(d.y1, d.y2), std::max(d.x1, d.x2) + 1,
                    std::max(d.y1, d.y2) + 1};
    BlitBitmapWithPalette(nullptr, view->context.dc, GetBitmapSymbolBitmap(symbol),
                          GetBitmapSymbolPalette(symbol), &dest, nullptr, 1, 1);
}

HGLOBAL RecordPicture(ViewPort* view, const std::vector<SymbolInstance*>& symbols, const LogRect& frame,
                      const LogRect* clip) {
    if (!BeginPictureRecording(view, nullptr))
        return nullptr;
    // The frame comes before any use of toDevice: the clip rectangle here and the bitmaps in
    // RecordBitmap are placed in the device units of this picture. Once recording has begun, every
    // path leads to EndPictureRecording.
    SetPictureFrame(view, &frame);
    if (clip != nullptr) {
        LogRect device;
        TransformRectToDevice(&device, clip, &view->toDevice);
        NormalizeLogRect(&device);
        IntersectClipRect(view->context.dc, device.x1, device.y1, device.x2 + 1, device.y2 + 1);
    }
    for (SymbolInstance* symbol : symbols) {
        if (symbol->kind & SYMBOL_KIND_BITMAP)
            RecordBitmap(view, symbol);
        else
            DrawSymbolZoomed(view, symbol);
    }
    return EndPictureRecording(view);
}

}  // namespace

HGLOBAL MakeSelectionPicture(ViewPort* view, SymbolInstance* group, int selectedOnly, const LogRect* clip) {
    GroupSymbol* g = AsGroupSymbol(group);
    if (view == nullptr || g == nullptr)
        return nullptr;
    // A metafile selected on its own is copied as it stands, whatever selectedOnly and clip say.
    // It could not be recorded below, since IsTaken refuses metafiles.
    if (SymbolInstance* only = GetOnlySelectedChild(group);
        only != nullptr && (only->kind & SYMBOL_KIND_METAFILE))
        return CopyPicture(GetMetafileSymbolPicture(only));
    std::vector<SymbolInstance*> taken;
    LogRect frame{0, 0, 0, 0};
    for (LONG i = 0; i < g->children.count; ++i) {
        auto* child = static_cast<SymbolInstance*>(GetPointerAt(&g->children, i));
        if (!IsTaken(view, child, selectedOnly, clip))
            continue;
        LogRect bounds;
        GetSymbolBounds(child, &bounds);
        // The first symbol taken sets the frame. Starting from the zero rectangle would stretch
        // the frame to the origin: a symbol from 500 to 900 would give 0 to 900.
        if (taken.empty())
            frame = bounds;
        else
            UnionLogRects(&frame, &frame, &bounds);
        taken.push_back(child);
    }
    if (taken.empty())
        return nullptr;
    // The clip becomes the frame even where the symbols cover less or reach beyond it, so the
    // picture has exactly the size asked for.
    if (clip != nullptr)
        frame = *clip;
    return RecordPicture(view, taken, frame, clip);
}

// IsTaken is not consulted here, so this is the way a bitmap symbol gets recorded, through
// RecordBitmap.
HGLOBAL tq::MakeSymbolPicture(ViewPort* view, SymbolInstance* symbol) {
    if (view == nullptr || symbol == nullptr)
        return nullptr;
    LogRect frame;
    GetSymbolBounds(symbol, &frame);
    return RecordPicture(view, {symbol}, frame, nullptr);
}
