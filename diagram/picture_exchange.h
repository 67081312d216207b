// Picture files in and out of a graph editor window: a placeable metafile or a bitmap file
// imported as a symbol, and the selection exported as a placeable metafile, or one bitmap
// symbol as a bitmap file. The kind of file is told by its extension.
#pragma once

#include "diagram/graph_editor.h"

#define PICTURE_IMPORT_FILTER "Metafile (*.wmf)|*.wmf|Bitmap (*.bmp;*.dib)|*.bmp;*.dib;*.rle|"
#define PICTURE_METAFILE_FILTER "Metafile (*.wmf)|*.wmf|"
#define PICTURE_BITMAP_FILTER "Bitmap (*.bmp;*.dib)|*.bmp;*.dib;*.rle|"

// 1 when a symbol was made; it is then the only selected symbol.
int ImportPicture(HWND window, GraphWindowDocument* document);
// 1 when a file was written; an existing file is replaced only once the new one is whole.
int ExportSelectionPicture(HWND window, GraphWindowDocument* document);
