// Reads any bytes as the diagram and sub-graph tables of a model file, into a graph whose
// model has objects and two sub-models; object rows become plain symbols. Then pastes the
// same bytes as a DIB, a metafile and text another program left on the clipboard. Model
// files and the clipboard come from others: nothing may crash or over-read, no file id may
// run the symbol-id counter to its end, and a paste of bytes that do not decode gives 0.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <cstring>

#include "diagram/diagram_clipboard.h"
#include "diagram/diagram_library.h"
#include "diagram/diagram_model.h"
#include "diagram/diagram_sections.h"
#include "diagram/graph_calls.h"
#include "diagram/groups.h"
#include "diagram/model_objects.h"
#include "diagram/object_classes.h"
#include "diagram/symbols/symbol_row_checks.h"
#include "foundation/files/file_io.h"
#include "foundation/hash_table.h"
#include "fuzz/fuzz_support.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/clipboard.h"

namespace {

// The symbol factory passed to the section readers. It uses only the row's rectangle and ignores
// the object, the related symbols and the points.
SymbolInstance* PlainSymbol(HWND, GraphWindowDocument*, TableRecord*, int, const LogRect* rect,
                            GraphicObject*, SymbolInstance*, SymbolInstance*, POINT*, int) {
    return CreateRectangleSymbol(rect);
}

// The graph factory for ReadSubGraphSections; FreeGraphs frees the graphs that end up on the
// sub-models.
SymbolInstance* NewGraph(GraphWindowDocument*) {
    return CreateGraph(0);
}

// Registers class 1, the class ReadAsDiagram gives its model objects. If this fails, every input
// is skipped.
bool Start() {
    if (!StartDiagramLibrary(nullptr))
        return false;
    ObjectClassRecord record;
    InitObjectClassRecord(&record);
    record.classId = 1;
    return RegisterObjectClass(&record) != 0;
}

// Each sub-graph is unlinked from the main graph before it is freed, so the main graph keeps no
// pointer to it. Must run before FreeModel, which frees the sub-models walked here.
void FreeGraphs(DiagramModel* root, SymbolInstance* graph) {
    for (LONG i = 0; i < root->subModels.count; ++i) {
        auto* sub = static_cast<DiagramModel*>(GetPointerAt(&root->subModels, i));
        if (sub->graph != nullptr) {
            RemoveRelatedGraph(graph, sub->graph);
            tq::FreeGraphWithSymbols(sub->graph);
            sub->graph = nullptr;
        }
    }
    tq::FreeGraphWithSymbols(graph);
    root->graph = nullptr;
}

// Always takes element 0, because each removal shortens the array; stepping an index would skip
// every other sub-model.
void FreeModel(DiagramModel* root) {
    while (root->subModels.count > 0) {
        auto* sub = static_cast<DiagramModel*>(GetPointerAt(&root->subModels, 0));
        RemoveArrayElement(&root->subModels, 0);
        FreeDiagramModel(sub);
    }
    UnloadDiagramModel(root);
    FreeDiagramModel(root);
}

void ReadAsDiagram(char* path, int update, int merge) {
    DiagramModel* root = CreateDiagramModel(0, 0, 1);
    SymbolInstance* graph = CreateGraph(0);
    FileStream* stream = OpenFileStream(nullptr, path, kFileRead);
    // The id maps are created last in the chain, so they exist only when this branch runs, and it
    // frees them at its end.
    if (root != nullptr && graph != nullptr && stream != nullptr && CreateLoadIdMaps()) {
        GraphWindowDocument document{};
        document.owningDocument = &document;
        document.graph = graph;
        document.model = root;
        root->graph = graph;
        AsGraphSymbol(graph)->model = root;
        AsGraphSymbol(graph)->document = &document;
        // Puts file ids 1 to 4 in the load map, so rows naming them find an object while other ids
        // test the lookup that fails.
        for (LONG oid = 1; oid <= 4; ++oid) {
            GraphicObject* object = CreateModelObject(root, 1);
            object->fileNumber = oid;
            PutLoadIdObject1(oid, object);
        }
        // Two sub-models with fixed ids for the sub-graph tables to refer to; FreeModel frees them
        // through the root.
        for (LONG id : {900L, 901L}) {
            DiagramModel* sub = CreateDiagramModel(0, 0, 1);
            sub->id = id;
            AddSubModelToRoot(root, sub);
        }
        ReadDiagramSections(nullptr, stream, &document, graph, update, merge, PlainSymbol);
        ReadSubGraphSections(nullptr, stream, &document, graph, update, merge, PlainSymbol, NewGraph);
        // A negative value means the counter wrapped. The upper limit leaves a margin of 100000
        // above the highest id accepted from a file, and aborting makes the fuzzer report the
        // input.
        if (GetLastSymbolId() < 0 || GetLastSymbolId() > tq::kMaxFileSymbolId + 100000) {
            std::fprintf(stderr, "diagram sections fuzz: a file id ran the symbol counter up\n");
            std::abort();
        }
        FreeLoadIdMaps();
    }
    if (stream != nullptr)
        CloseFileStream(stream);
    // Also runs when only some of the objects were created, so each case is tested separately.
    // Graphs go before models.
    if (root != nullptr && graph != nullptr)
        FreeGraphs(root, graph);
    else if (graph != nullptr)
        tq::FreeGraphWithSymbols(graph);
    if (root != nullptr)
        FreeModel(root);
    // Clears shared state so that the next pass depends on its input alone and a failing input can
    // be replayed.
    tq::ResetDiagramSectionsState();
    tq::ResetSymbolState();
}

HGLOBAL Block(const uint8_t* data, size_t size) {
    // Empty input still gets one byte, because a movable block of size 0 is created discarded and
    // cannot be locked.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size == 0 ? 1 : size);
    if (block != nullptr && size > 0) {
        std::memcpy(GlobalLock(block), data, size);
        GlobalUnlock(block);
    }
    return block;
}

// The bytes as what another program put on the clipboard, pasted into an empty graph.
void Paste(UINT format, HANDLE handle) {
    if (handle == nullptr)
        return;
    if (!OpenClipboard(nullptr)) {
        return;
    }
    EmptyClipboard();
    SetClipboardData(format, handle);
    CloseClipboard();
    GraphWindowDocument document{};
    document.owningDocument = &document;
    document.graph = CreateGraph(0);
    document.undo.owner = &document;
    if (document.graph != nullptr) {
        PasteClipboardAsSymbol(nullptr, &document);
        tq::FreeGraphWithSymbols(document.graph);
    }
    // Emptying the clipboard frees the block it took over and keeps this format out of the next
    // paste.
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

// Each paste gets its own block, since the clipboard takes over the handle it is given. Bytes that
// make no metafile skip the third paste.
void PasteAll(const uint8_t* data, size_t size) {
    Paste(CF_DIB, Block(data, size));
    Paste(CF_TEXT, Block(data, size));
    if (HMETAFILE metafile = SetMetaFileBitsEx(static_cast<UINT>(size), data)) {
        // Mapping mode 8 is MM_ANISOTROPIC, whose extents are in hundredths of a millimetre: 2540
        // is 25.4 mm, one inch each way. If the wrapper cannot be allocated, nothing else owns the
        // metafile, so it is deleted here.
        HGLOBAL picture = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
        if (picture == nullptr) {
            DeleteMetaFile(metafile);
            return;
        }
        *static_cast<METAFILEPICT*>(GlobalLock(picture)) = METAFILEPICT{8, 2540, 2540, metafile};
        GlobalUnlock(picture);
        Paste(CF_METAFILEPICT, picture);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The statics are set up once per process, on the first input; later inputs overwrite the same
    // scratch file.
    static const bool started = Start();
    static const std::string path = tq::fuzz::ScratchPath("diagram.txt");
    if (!started || !tq::fuzz::WriteBytes(path, data, size))
        return 0;
    // ReadAsDiagram takes a writable char*, so the path is copied out of the constant string.
    char buf[tq::kPathChars];
    std::snprintf(buf, sizeof buf, "%s", path.c_str());
    // Plain reading, and the two ways into existing symbols.
    ReadAsDiagram(buf, 0, 0);
    ReadAsDiagram(buf, 1, 0);
    ReadAsDiagram(buf, 0, 1);
    PasteAll(data, size);
    // The pastes create symbols after the last reset in ReadAsDiagram, so the state is cleared
    // once more for the next input.
    tq::ResetSymbolState();
    return 0;
}
