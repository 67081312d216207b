/*
 * Brings picture files into a graph as symbols and writes the selection back out to a file. Import
 * and export both run a file dialog and then choose the reader or writer from the extension of the
 * path it gives, so the dialog's filter does not decide the format. On import the picture handles
 * pass from the reader to the new symbol, and the symbol then passes to the document's graph. On
 * export a metafile picture is built, written and deleted here, while a bitmap is written straight
 * from the handles its symbol owns.
 */
#include "diagram/picture_exchange.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "diagram/groups.h"
#include "diagram/picture_symbols.h"
#include "diagram/qel_view.h"
#include "diagram/symbols/symbol_sets.h"
#include "diagram/views/view_pictures.h"
#include "foundation/bitmaps.h"
#include "foundation/directories.h"
#include "foundation/files/file_dialogs.h"
#include "foundation/files/file_io.h"
#include "foundation/pictures.h"
#include "resources/graph_editor_commands_ids.h"

namespace {

enum class PictureKind { kOther, kMetafile, kBitmap };

// Told by the whole extension, in any case: "x.wmf" is a metafile, "x.wmfx" is not.
PictureKind KindOfPath(const char* path) {
    const std::string name = path;
    // The last slash guards against a dot in a folder name: in "a.bmp/readme" the dot lies before
    // the slash, so the path counts as having no extension.
    const size_t slash = name.find_last_of('/');
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return PictureKind::kOther;
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
    if (ext == "WMF")
        return PictureKind::kMetafile;
    if (ext == "BMP" || ext == "DIB" || ext == "RLE")
        return PictureKind::kBitmap;
    return PictureKind::kOther;
}

bool IsBitmapSymbol(const SymbolInstance* s) {
    return s != nullptr && (s->kind & SYMBOL_KIND_BITMAP) != 0;
}

// Reads the file and wraps it in a symbol sized by the picture, or gives null. Until the symbol
// exists the handles belong to this function, so a failed creation must delete them here.
SymbolInstance* ReadPictureSymbol(HWND window, ViewPort* port, const char* path) {
    // The size calls below keep the rectangle's centre, so starting from the view's logical window
    // puts the picture in the middle of the view.
    LogRect rect = port->logicalWindow;
    switch (KindOfPath(path)) {
        case PictureKind::kMetafile: {
            HGLOBAL picture = ReadPlaceableMetafile(window, path);
            if (picture == nullptr)
                return nullptr;
            GetPictureSizeRect(picture, &rect);
            SymbolInstance* symbol = CreateMetafileSymbol(&rect, picture);
            if (symbol == nullptr)
                DeletePicture(picture);
            return symbol;
        }
        case PictureKind::kBitmap: {
            HPALETTE palette = nullptr;
            HBITMAP bitmap = ReadBmpFile(window, path, &palette);
            if (bitmap == nullptr)
                return nullptr;
            GetBitmapDeviceSize(port, bitmap, &rect);
            SymbolInstance* symbol = CreateBitmapSymbol(&rect, bitmap, palette);
            if (symbol == nullptr) {
                DeleteObject(bitmap);
                if (palette != nullptr)
                    DeleteObject(palette);
            }
            return symbol;
        }
        case PictureKind::kOther:
            break;
    }
    return nullptr;
}

}  // namespace

int ImportPicture(HWND window, GraphWindowDocument* document) {
    ViewData* view = document != nullptr ? document->viewData : nullptr;
    if (view == nullptr || document->graph == nullptr)
        return 0;
    // This comes before the dialog, so a cancelled or failed import has committed the records as
    // well.
    CommitUndoRecords(&document->undo);
    char path[tq::kPathChars] = {};
    if (!RunFileDialog(window, IDS_IMPORT_PICTURE_TITLE, PICTURE_IMPORT_FILTER, path) || path[0] == '\0')
        return 0;
    AcquireViewDC(view);
    ViewPort* port = &view->viewPort;
    SymbolInstance* symbol = ReadPictureSymbol(window, port, path);
    if (symbol != nullptr) {
        // The old selection is cleared after the file has been read, so a failed read leaves it as
        // it was. The new symbol joins the graph before it is selected and drawn.
        ApplyOperationToObjects(document->graph, port, FILTER_SELECTED, OPERATION_UNSELECT, 0, nullptr);
        AddGroupChild(document->graph, symbol);
        SelectSymbol(port, symbol);
        DrawSymbolIfVisible(port, symbol);
    }
    ReleaseViewDC(view);
    return symbol != nullptr ? 1 : 0;
}

int ExportSelectionPicture(HWND window, GraphWindowDocument* document) {
    ViewPort* port = GetDocumentViewPort(document);
    if (port == nullptr || document->graph == nullptr)
        return 0;
    SymbolInstance* only = GetOnlySelectedChild(document->graph);
    // This decides both the filter offered and the formats accepted: a lone bitmap can go to
    // either kind of file, other selections to a metafile only.
    const bool bitmapOnly = IsBitmapSymbol(only);
    char path[tq::kPathChars] = {};
    if (!RunFileDialog(window, IDS_EXPORT_PICTURE_TITLE,
                       bitmapOnly ? PICTURE_BITMAP_FILTER : PICTURE_METAFILE_FILTER, path) ||
        path[0] == '\0')
        return 0;
    if (!ConfirmOverwrite(window, path))
        return 0;
    switch (KindOfPath(path)) {
        case PictureKind::kMetafile: {
            // A lone bitmap is no part of a selection picture: it gets a picture of its own.
            HGLOBAL picture = bitmapOnly ? tq::MakeSymbolPicture(port, only)
                                         : MakeSelectionPicture(port, document->graph, 1, nullptr);
            if (picture == nullptr)
                return 0;
            const int written = WritePlaceableMetafile(window, picture, path);
            DeletePicture(picture);
            return written;
        }
        case PictureKind::kBitmap:
            if (!bitmapOnly)
                return 0;
            return WriteBmpFile(window, path, GetBitmapSymbolBitmap(only), GetBitmapSymbolPalette(only));
        case PictureKind::kOther:
            break;
    }
    return 0;
}
