// Metafile picture symbols as far as the selection needs them: the record that owns its
// picture, creation, drawing and copying. Bitmaps and the rest of pictures come with the
// picture symbols themselves.
#pragma once

#include "diagram/symbol.h"

struct MetafileSymbol {
    SymbolInstance head;
    HGLOBAL picture;  // owned; none for an empty symbol
};

// The symbol takes the picture over; none without a rect.
SymbolInstance* CreateMetafileSymbol(const LogRect* rect, HGLOBAL picture);
// The picture of a metafile symbol, or none.
HGLOBAL GetMetafileSymbolPicture(SymbolInstance* symbol);
void MetafileFreeData(SymbolInstance* symbol);
void MetafileDrawShape(ViewPort* view, SymbolInstance* symbol);
SymbolInstance* MetafileCopyConstruct(GraphWindowDocument* document, SymbolInstance* symbol,
                                      SymbolInstance* newSource, SymbolInstance* newTarget, int flag);
