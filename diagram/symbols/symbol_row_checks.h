// The checks a symbol row of a model file passes before anything is made from it. Model
// files come from other users: a count must fit its block, a text must end inside its
// block, a picture or bitmap must decode, and no coordinate or id may be large enough to
// overflow the geometry's arithmetic or use up the symbol-id counter.
#pragma once

#include <vector>

#include "platform/win_types.h"
#include "repository/graphic_sections.h"

namespace tq {

// Coordinates beyond this (about 1 km in 1/7200 inch) are refused: sums of two rectangles'
// sizes and centres stay far inside 32 bits.
inline constexpr LONG kMaxFileCoordinate = 1L << 28;
// Symbol ids above this are refused, so that the counter keeps room for new symbols.
inline constexpr LONG kMaxFileSymbolId = 0x3FFFFFFF;

// 1 when the row's numbers and blocks hold together; then `points` holds its NBPT points
// (none when NBPT is 0 or the row has no point block).
int CheckSymbolRow(const SymbolRowRecord& row, std::vector<POINT>* points);

// A text block that ends inside its block; the text is then safe to read as a C string.
int IsTextBlockTerminated(HGLOBAL text);
// A packed DIB whose header, colour table and bits lie inside its block.
int IsDibBlockSound(HGLOBAL dib);
// A picture record with a metafile.
int IsPictureBlockSound(HGLOBAL picture);

}  // namespace tq
