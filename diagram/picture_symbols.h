// Picture symbols: bitmaps (class 10) with an optional palette and metafile pictures
// (class 11). Each owns its picture from creation until its data is freed, is drawn
// stretched into its rect (a plain rectangle in the shadow pass), takes its natural size from
// the picture, and is copied by duplicating the picture.
#pragma once

#include "diagram/symbol.h"

struct BitmapSymbol {
    SymbolInstance head;
    HBITMAP bitmap;    // owned
    HPALETTE palette;  // owned, or none
};

struct MetafileSymbol {
    SymbolInstance head;
    HGLOBAL picture;  // owned; none for an empty symbol
};

// The symbol takes bitmap and palette over; none without a rect or bitmap.
SymbolInstance* CreateBitmapSymbol(const LogRect* rect, HBITMAP bitmap, HPALETTE palette);
HBITMAP GetBitmapSymbolBitmap(SymbolInstance* symbol);
HPALETTE GetBitmapSymbolPalette(SymbolInstance* symbol);
void BitmapFreeData(SymbolInstance* symbol);
void BitmapDrawShape(ViewPort* view, SymbolInstance* symbol);
// The bitmap's device size in the view's units, about the rectangle's centre.
int BitmapNaturalSize(ViewPort* view, SymbolInstance* symbol, LogRect* rect);
SymbolInstance* BitmapCopyConstruct(GraphWindowDocument* document, SymbolInstance* symbol,
                                    SymbolInstance* newSource, SymbolInstance* newTarget, int flag);

// The symbol takes the picture over; none without a rect.
SymbolInstance* CreateMetafileSymbol(const LogRect* rect, HGLOBAL picture);
// The picture of a metafile symbol, or none.
HGLOBAL GetMetafileSymbolPicture(SymbolInstance* symbol);
void MetafileFreeData(SymbolInstance* symbol);
void MetafileDrawShape(ViewPort* view, SymbolInstance* symbol);
// The picture's extent (hundredths of millimetres) in logical units, about the centre.
int MetafileNaturalSize(ViewPort* view, SymbolInstance* symbol, LogRect* rect);
SymbolInstance* MetafileCopyConstruct(GraphWindowDocument* document, SymbolInstance* symbol,
                                      SymbolInstance* newSource, SymbolInstance* newTarget, int flag);
