#include "diagram/picture_symbols.h"

#include "diagram/symbol_attributes.h"
#include "diagram/view_pictures.h"

namespace {

MetafileSymbol* AsMetafileSymbol(SymbolInstance* symbol) {
    if (symbol == nullptr || symbol->classId != SYMBOL_CLASS_METAFILE ||
        !(symbol->kind & SYMBOL_KIND_METAFILE))
        return nullptr;
    return reinterpret_cast<MetafileSymbol*>(symbol);
}

}  // namespace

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
    if (view == nullptr || metafile == nullptr || metafile->picture == nullptr || IsViewShadowPass(view))
        return;
    PlayPictureInView(view, metafile->picture, &symbol->rect);
}

SymbolInstance* MetafileCopyConstruct(GraphWindowDocument*, SymbolInstance* symbol, SymbolInstance*,
                                      SymbolInstance*, int) {
    MetafileSymbol* metafile = AsMetafileSymbol(symbol);
    if (metafile == nullptr)
        return nullptr;
    SymbolInstance* copy = CreateMetafileSymbol(&symbol->rect, CopyPicture(metafile->picture));
    if (copy != nullptr)
        CopySymbolAttributes(copy, symbol);
    return copy;
}

SymbolInstance* CreateBitmapSymbol(const LogRect*, HBITMAP, HPALETTE) {
    return nullptr;
}
HBITMAP GetBitmapSymbolBitmap(SymbolInstance*) {
    return nullptr;
}
HPALETTE GetBitmapSymbolPalette(SymbolInstance*) {
    return nullptr;
}
void BitmapFreeData(SymbolInstance*) {}
void BitmapDrawShape(ViewPort*, SymbolInstance*) {}
int BitmapNaturalSize(ViewPort*, SymbolInstance*, LogRect*) {
    return 0;
}
SymbolInstance* BitmapCopyConstruct(GraphWindowDocument*, SymbolInstance*, SymbolInstance*, SymbolInstance*,
                                    int) {
    return nullptr;
}
int MetafileNaturalSize(ViewPort*, SymbolInstance*, LogRect*) {
    return 0;
}
