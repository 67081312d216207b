/*
 * Implements symbols that show a bitmap or a metafile picture: creating, drawing, sizing, copying
 * and freeing them. Operations on an existing symbol first pass it through a checked cast, so a
 * null symbol or one of another class does nothing or yields null or 0. Creation hands the handles
 * to the symbol when it succeeds; when it fails they stay with the caller, which is why the copy
 * operations delete their duplicates on that path. Both kinds share one shadow drawing, chosen by
 * asking the view whether it is in its shadow pass.
 */
#include "diagram/picture_symbols.h"

#include "diagram/graph_window_document.h"
#include "diagram/symbols/symbol_attributes.h"
#include "diagram/views/view_drawing.h"
#include "diagram/views/view_pictures.h"
#include "foundation/bitmaps.h"
#include "foundation/colors.h"
#include "platform/gdi/gdi.h"

namespace {

// Both the class number and the kind bit must match before the cast, because the picture field
// lies behind the common head and exists in this record type alone.
MetafileSymbol* AsMetafileSymbol(SymbolInstance* symbol) {
    if (symbol == nullptr || symbol->classId != SYMBOL_CLASS_METAFILE ||
        !(symbol->kind & SYMBOL_KIND_METAFILE))
        return nullptr;
    return reinterpret_cast<MetafileSymbol*>(symbol);
}

BitmapSymbol* AsBitmapSymbol(SymbolInstance* symbol) {
    if (symbol == nullptr || symbol->classId != SYMBOL_CLASS_BITMAP || !(symbol->kind & SYMBOL_KIND_BITMAP))
        return nullptr;
    return reinterpret_cast<BitmapSymbol*>(symbol);
}

// A picture's shadow is a plain rectangle in the symbol's pen and brush.
void DrawShadowRect(ViewPort* view, SymbolInstance* symbol) {
    SelectViewPen(view, symbol->pen);
    SelectViewBrush(view, symbol->brush);
    DrawViewRectangle(view, &symbol->rect);
}

}  // namespace

// Takes ownership on success only: a null result leaves bitmap and palette with the caller, which
// must delete them. The palette may be null.
SymbolInstance* CreateBitmapSymbol(const LogRect* rect, HBITMAP bitmap, HPALETTE palette) {
    if (rect == nullptr || bitmap == nullptr)
        return nullptr;
    SymbolInstance* symbol = CreateSymbol(SYMBOL_CLASS_BITMAP, rect);
    if (symbol == nullptr)
        return nullptr;
    // The kind bit is what the checked cast looks for; without it drawing, freeing and the getters
    // would ignore this symbol.
    symbol->kind |= SYMBOL_KIND_BITMAP;
    BitmapSymbol* picture = reinterpret_cast<BitmapSymbol*>(symbol);
    picture->bitmap = bitmap;
    picture->palette = palette;
    return symbol;
}

// The handle is lent: the symbol still owns it, so the caller must not delete it.
HBITMAP GetBitmapSymbolBitmap(SymbolInstance* symbol) {
    BitmapSymbol* picture = AsBitmapSymbol(symbol);
    return picture != nullptr ? picture->bitmap : nullptr;
}

HPALETTE GetBitmapSymbolPalette(SymbolInstance* symbol) {
    BitmapSymbol* picture = AsBitmapSymbol(symbol);
    return picture != nullptr ? picture->palette : nullptr;
}

void BitmapFreeData(SymbolInstance* symbol) {
    BitmapSymbol* picture = AsBitmapSymbol(symbol);
    if (picture == nullptr)
        return;
    if (picture->bitmap != nullptr)
        DeleteObject(picture->bitmap);
    if (picture->palette != nullptr)
        DeleteObject(picture->palette);
    // With the handles cleared, a second call finds nothing to delete.
    picture->bitmap = nullptr;
    picture->palette = nullptr;
}

void BitmapDrawShape(ViewPort* view, SymbolInstance* symbol) {
    BitmapSymbol* picture = AsBitmapSymbol(symbol);
    if (view == nullptr || picture == nullptr)
        return;
    if (IsViewShadowPass(view)) {
        DrawShadowRect(view, symbol);
        return;
    }
    DrawViewBitmap(view, picture->bitmap, picture->palette, &symbol->rect, nullptr, 1);
}

int BitmapNaturalSize(ViewPort* view, SymbolInstance* symbol, LogRect* rect) {
    BitmapSymbol* picture = AsBitmapSymbol(symbol);
    if (view == nullptr || picture == nullptr || rect == nullptr)
        return 0;
    return GetBitmapDeviceSize(view, picture->bitmap, rect);
}

SymbolInstance* BitmapCopyConstruct(GraphWindowDocument* document, SymbolInstance* symbol, SymbolInstance*,
                                    SymbolInstance*, int) {
    BitmapSymbol* picture = AsBitmapSymbol(symbol);
    if (picture == nullptr)
        return nullptr;
    // The bitmap is duplicated because two symbols sharing one handle would both delete it when
    // freed. The document's window is passed when there is a document, otherwise null.
    HBITMAP bitmap = CopyBitmap(document != nullptr ? document->viewWindow : nullptr, picture->bitmap);
    if (bitmap == nullptr)
        return nullptr;
    HPALETTE palette = picture->palette != nullptr ? CopyPalette(picture->palette) : nullptr;
    SymbolInstance* copy = CreateBitmapSymbol(&symbol->rect, bitmap, palette);
    if (copy == nullptr) {
        DeleteObject(bitmap);
        if (palette != nullptr)
            DeleteObject(palette);
        return nullptr;
    }
    CopySymbolAttributes(copy, symbol);
    return copy;
}

// Unlike a bitmap symbol, this one may be made with a null picture; it then draws nothing outside
// the shadow pass and has no natural size.
SymbolInstance* CreateMetafileSymbol(const LogRect* rect, HGLOBAL picture) {
    if (rect == nullptr)
        return nullptr;
    SymbolInstance* symbol = CreateSymbol(SYMBOL_CLASS_METAFILE, rect);
    if (symbol == nullptr)
        return nullptr;
    symbol->kind = SYMBOL_KIND_METAFILE;
    reinterpret_cast<MetafileSymbol*>(symbol)->picture = picture;
    return symbol;
}

HGLOBAL GetMetafileSymbolPicture(SymbolInstance* symbol) {
    MetafileSymbol* metafile = AsMetafileSymbol(symbol);
    return metafile != nullptr ? metafile->picture : nullptr;
}

void MetafileFreeData(SymbolInstance* symbol) {
    if (MetafileSymbol* metafile = AsMetafileSymbol(symbol)) {
        if (metafile->picture != nullptr)
            DeletePicture(metafile->picture);
        metafile->picture = nullptr;
    }
}

void MetafileDrawShape(ViewPort* view, SymbolInstance* symbol) {
    MetafileSymbol* metafile = AsMetafileSymbol(symbol);
    if (view == nullptr || metafile == nullptr)
        return;
    if (IsViewShadowPass(view)) {
        DrawShadowRect(view, symbol);
        return;
    }
    if (metafile->picture != nullptr)
        PlayPictureInView(view, metafile->picture, &symbol->rect);
}

int MetafileNaturalSize(ViewPort*, SymbolInstance* symbol, LogRect* rect) {
    MetafileSymbol* metafile = AsMetafileSymbol(symbol);
    if (metafile == nullptr || metafile->picture == nullptr || rect == nullptr)
        return 0;
    return GetPictureSizeRect(metafile->picture, rect);
}

SymbolInstance* MetafileCopyConstruct(GraphWindowDocument*, SymbolInstance* symbol, SymbolInstance*,
                                      SymbolInstance*, int) {
    MetafileSymbol* metafile = AsMetafileSymbol(symbol);
    if (metafile == nullptr)
        return nullptr;
    // A null picture can mean two things, and the test keeps them apart: an original without a
    // picture yields an empty copy, while a failed duplication gives up with null.
    HGLOBAL picture = nullptr;
    if (metafile->picture != nullptr) {
        picture = CopyPicture(metafile->picture);
        if (picture == nullptr)
            return nullptr;
    }
    SymbolInstance* copy = CreateMetafileSymbol(&symbol->rect, picture);
    if (copy == nullptr) {
        if (picture != nullptr)
            DeletePicture(picture);
        return nullptr;
    }
    CopySymbolAttributes(copy, symbol);
    return copy;
}
