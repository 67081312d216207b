// Commands of the editor's options and of the view: zoom, page scale, the tool box, scroll
// bars, bars of the frame, the page grid and the display colours.
#include "diagram/diagram_option_dialogs.h"
#include "diagram/graph_editor/graph_editor_command_context.h"
#include "diagram/graph_editor/graph_editor_commands.h"
#include "diagram/group_operations.h"
#include "diagram/groups.h"
#include "diagram/symbols/symbol_sets.h"
#include "diagram/tool_box.h"
#include "diagram/views/view_page_grid.h"
#include "foundation/application.h"
#include "foundation/color_chooser.h"
#include "foundation/colors.h"
#include "foundation/frame_bars.h"
#include "foundation/ini_profile.h"
#include "foundation/three_d_look.h"

namespace {

// 21251 to 21260; the percentage is 3200 / zoom.
constexpr float kZooms[] = {4266.6665f, 4848.4849f, 6400.0f,    9696.9697f, 12800.0f,
                            2560.0f,    2133.3333f, 1828.5714f, 1600.0f,    800.0f};

// Shared by command 21247 and a confirmed page scale dialog: the bounds of the graph are snapped
// to the page grid and the result is zoomed to. When the snap returns 0 the zoom stays as it is.
void ZoomToPagesInUse(const GraphCommand& c) {
    LogRect bounds{}, pages{};
    GetGroupBounds(c.graph, &bounds);
    if (SnapRectToPageGrid(&pages, c.view, &bounds))
        ZoomViewToRect(c.view, &pages, 1, 1);
}

// Returns 1 for an id it knows and 0 otherwise, which makes RunViewCommand try the next group.
int RunOptionCommand(const GraphCommand& c) {
    GraphWindowDocument* d = c.document;
    switch (c.id) {
        case 21221:
            // The flag is flipped first because the sharing, the refresh and the ini entry below
            // need the new value in d. Unlike the next two options, this one is also written to
            // the ini file here.
            d->autoAdjust = d->autoAdjust ? 0 : 1;
            ShareEditorOptions(d);
            tq::ToggleCommandCheck(c);
            CommitUndoRecords(&d->undo);
            RefreshRelatedGraphWindows(d, d->autoAdjust, 1);
            WriteAppIniBool("AutoAdjust", d->autoAdjust);
            return 1;
        case 21222:
            d->centredOption = d->centredOption ? 0 : 1;
            ShareEditorOptions(d);
            tq::ToggleCommandCheck(c);
            return 1;
        case 21223:
            d->constrainOption = d->constrainOption ? 0 : 1;
            ShareEditorOptions(d);
            tq::ToggleCommandCheck(c);
            return 1;
        case 21225:
            // Only a result of 1 changes the zoom; with another result the command still counts as
            // handled.
            if (OpenPageScaleDialog(c.window, d) == 1)
                ZoomToPagesInUse(c);
            return 1;
        default:
            return 0;
    }
}

int RunZoomCommand(const GraphCommand& c) {
    // The range must match the ten entries of kZooms, as the id is turned into an index: 21255
    // gives kZooms[4], 12800, and 3200 / 12800 is 25 percent.
    if (c.id >= 21251 && c.id <= 21260) {
        SetViewZoom(c.view, kZooms[c.id - 21251], nullptr, 1);
        return 1;
    }
    switch (c.id) {
        case 21241:
            // By the rule of the table above, 3200 / 3200 is 100 percent.
            SetViewZoom(c.view, 3200.0f, nullptr, 1);
            return 1;
        case 21242:
            ZoomViewIn(c.view, nullptr);
            return 1;
        case 21243:
            ZoomViewOut(c.view, nullptr);
            return 1;
        case 21244: {
            LogRect bounds{};
            // Without a selection nothing is zoomed, yet 1 is returned so that the id is not
            // offered to RunDisplayCommand.
            if (HasSelectedChild(c.graph) && GetSelectionBounds(c.graph, &bounds))
                ZoomViewToRect(c.view, &bounds, 1, 1);
            return 1;
        }
        case 21245:
            ZoomViewToGroup(c.view, c.graph);
            return 1;
        case 21246: {
            LogRect page{};
            if (SnapRectToPages(&page, c.view, nullptr))
                ZoomViewToRect(c.view, &page, 1, 1);
            return 1;
        }
        case 21247:
            ZoomToPagesInUse(c);
            return 1;
        case 21248:
            ZoomViewToRect(c.view, &c.view->pageGridRect, 1, 1);
            return 1;
        case 21249:
            PopViewHistory(c.view);
            return 1;
        case 21250:
            InvalidateView(c.view);
            return 1;
        default:
            return 0;
    }
}

int RunDisplayCommand(const GraphCommand& c) {
    // The wanted state is the opposite of the check mark the command came with; the mark itself is
    // flipped after the switch.
    const BOOL show = c.checked ? FALSE : TRUE;
    switch (c.id) {
        case 21281:
            ShowToolBox(c.document->toolBoxWindow, show);
            break;
        case 21282:
            ShowBothScrollBars(c.document->viewWindow, show);
            break;
        case 21283:
        case 21284:
            if (show)
                c.id == 21283 ? ShowFrameToolBar() : ShowFrameStatusBar();
            else
                c.id == 21283 ? HideFrameToolBar() : HideFrameStatusBar();
            WriteAppIniBool(c.id == 21283 ? "ShowToolBar" : "ShowStatBar", show);
            break;
        case 21285:
            SetViewShowGrid(c.view, show);
            WriteAppIniBool("ShowGrid", show);
            break;
        case 21286:
            SetViewDisplayColorMode(show);
            InvalidateView(c.view);
            break;
        case 21287: {
            // The dialog starts from the current colour. If it returns 0, the view, the display
            // colour and the setting stay untouched. The case returns instead of breaking, so no
            // check mark is toggled.
            DWORD colour = c.view->viewPort.backColor;
            if (ChooseColorDialog(c.window, &colour)) {
                SetViewBackgroundColor(c.view, colour, 1);
                SetDisplayBackColor(colour);
                WriteColorSetting("Back_Color", colour);
            }
            return 1;
        }
        case 21288:
            Set3DLook(show);
            // The look is not set for one view, so the main window is redrawn with all its
            // children rather than c.view alone.
            RedrawWindow(GetMainWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
            break;
        default:
            return 0;
    }
    tq::ToggleCommandCheck(c);
    return 1;
}

}  // namespace

int tq::RunViewCommand(const GraphCommand& c) {
    // The || stops at the first group that returns 1, so a command runs once; 0 means that no
    // group knew the id.
    return RunOptionCommand(c) || RunZoomCommand(c) || RunDisplayCommand(c) ? 1 : 0;
}
