/*
 * Brings up and takes down what all diagram windows share, as one ordered chain of steps. The full
 * start runs the editor components first, then the title block class, the object class registry
 * and naming, and finally hands the font chooser and the page printing functions to the code that
 * calls them through hooks. The stop clears those hooks and frees shared tables in an order that
 * lets users of a table go before the table.
 */
#include "diagram/diagram_library.h"

#include "diagram/arrow_symbols.h"
#include "diagram/font_choice_dialog.h"
#include "diagram/graph_editor.h"
#include "diagram/groups.h"
#include "diagram/object_classes.h"
#include "diagram/object_names.h"
#include "diagram/page_grid.h"
#include "diagram/qel_view.h"
#include "diagram/symbols/symbol_class.h"
#include "diagram/symbols/symbol_sets.h"
#include "diagram/title_block.h"
#include "diagram/tool_box.h"
#include "diagram/views/view_drawing.h"
#include "diagram/views/view_page_grid.h"
#include "foundation/bitmaps.h"
#include "foundation/brush_pen_tables.h"
#include "foundation/dialogs/dialog_options.h"
#include "foundation/font_table.h"
#include "foundation/name_code_rules.h"
#include "foundation/recent_files.h"
#include "foundation/script_font.h"
#include "foundation/small_block_heap.h"
#include "foundation/status_bar.h"
#include "foundation/three_d_frames.h"
#include "foundation/tool_bar.h"
#include "foundation/window_framework.h"
#include "foundation/wmf_button.h"
#include "printing/graphics_pages.h"

namespace {

struct DiagramLibraryState {
    // Set as the last step of a full start, so after a failed one the next call runs the whole
    // chain again.
    bool started = false;
};
DiagramLibraryState gLibrary;

}  // namespace

int StartDiagramEditorComponents(HINSTANCE instance) {
    // The block heaps come first here and are destroyed last in the stop, so they outlive the
    // steps between.
    InitSmallBlockHeaps();
    if (!CreateWindowClassRegistry())
        return 0;
    if (!InitFontTables() || !EnsureSymbolClassTable())
        return 0;
    if (!StartSymbolClasses())
        return 0;
    if (!InitViewPortModule())
        return 0;
    // The chain ends at the first registration that fails; the ones after it are not tried.
    if (!RegisterViewClass(instance) || !RegisterToolBoxClass(instance) ||
        !RegisterWmfButtonClass(instance) || !RegisterFrameClass(instance) ||
        !RegisterToolBarClass(instance) || !RegisterStatusBarClass(instance) || !CreateRecentFileLists())
        return 0;
    InitButtonFaceDrawing();
    LoadDialogOptions();
    return 1;
}

int StopDiagramEditorComponents(HINSTANCE) {
    // The shared arrow shapes hold pens and brushes of the tables freed next.
    FreeArrowShapes();
    FreeFontTables();
    // The page borders' pen lives in the pen table freed next.
    tq::ResetViewPageGridState();
    FreePenTable();
    FreeBrushTable();
    FreeBitmapCache();
    FreeRecentFileLists();
    FreeButtonFaceDrawing();
    EndDialogOptions();
    FreeSymbolClassTable();
    FreeWindowClassRegistry();
    FreeViewPortModule();
    DestroySmallBlockHeaps();
    return 1;
}

namespace {

// What a report needs to print a graph window's diagram as graphics pages.
const tq::GraphPageOperations kGraphPageOperations = {
    GetGraphEdtData,
    [](GraphWindowDocument* document) { return document != nullptr ? document->viewData : nullptr; },
    GetDocumentViewPort,
    CountGraphChildren,
    MakeSelectionPicture,
    SnapRectToPages,
    GetPagesBounds,
    GetPageRect,
};

}  // namespace

int StartDiagramLibrary(HINSTANCE instance) {
    if (gLibrary.started)
        return 1;
    // Each step that can fail comes before the hooks are set, so a failed start installs neither
    // of them.
    if (!StartDiagramEditorComponents(instance))
        return 0;
    if (!RegisterTitleBlockClass())
        return 0;
    if (!StartObjectClassRegistry())
        return 0;
    if (!StartObjectNaming())
        return 0;
    LoadNameCodeRules();
    tq::SetFontChooser(OpenFontChoiceDialog);
    tq::SetGraphPageOperations(&kGraphPageOperations);
    gLibrary.started = true;
    return 1;
}

int StopDiagramLibrary(HINSTANCE instance) {
    // Runs whether or not the library was started, so the calls below it must cope with a start
    // that never happened or broke off.
    StopDiagramEditorComponents(instance);
    StopObjectClassRegistry();
    // Null takes the hooks back, so no caller reaches the editor through them after the stop.
    tq::SetFontChooser(nullptr);
    tq::SetGraphPageOperations(nullptr);
    gLibrary.started = false;
    return 1;
}

int IsDiagramLibraryStarted() {
    return gLibrary.started ? 1 : 0;
}

void tq::ResetDiagramLibraryState() {
    gLibrary = DiagramLibraryState{};
}
