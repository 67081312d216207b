/*
 * Prints a graph, or just its selected symbols, over a grid of pages. PrintDiagram opens the
 * printer context, makes a view port on a copy of it, works out the grid and runs the dialog,
 * which fills in the print options through the shared g_dialog. Between StartPrintJob and
 * EndPrintJob, PrintDiagramPages moves the view from page to page and PrintPageBands draws each
 * page, marks first and then the clipped symbols. A cancelled or failed job is noticed after each
 * abort call and travels back up as a result of 0.
 */
#include "diagram/diagram_printing.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "diagram/page_chooser.h"
#include "diagram/page_grid.h"
#include "diagram/symbol.h"
#include "diagram/symbols/symbol_sets.h"
#include "diagram/views/view_drawing.h"
#include "diagram/views/view_port.h"
#include "foundation/brush_pen_tables.h"
#include "foundation/dialogs/dialog_controls.h"
#include "foundation/font_table.h"
#include "foundation/memory_block.h"
#include "foundation/message_boxes.h"
#include "foundation/modal_dialogs.h"
#include "foundation/printer_state.h"
#include "foundation/string_resources.h"
#include "foundation/three_d_look.h"
#include "platform/windows.h"
#include "printing/print_jobs.h"
#include "resources/diagram_printing_ids.h"
#include "resources/printing_ids.h"

namespace {

// 5 mm in diagram units (1/7200 inch), truncated.
constexpr LONG kFiveMm = 1417;

// What the dialog works on while it is open.
struct PrintDialogArgs {
    HWND window = nullptr;
    DiagramPrintOptions* options = nullptr;
    SymbolInstance* graph = nullptr;
    LogRect* pagesRect = nullptr;
    LogRect* pageRect = nullptr;
    int rows = 0;
    int columns = 0;
    int selectedOnly = 0;
};
// The dialog procedure finds its arguments here, so only one of these dialogs can be open at a
// time. RunPrintGraphicsDialog fills it before the dialog opens and clears it afterwards; the
// pointers stay the caller's.
PrintDialogArgs g_dialog;

bool IsNaturalScale(float pageScale) {
    return pageScale == 1.0f;
}

// The rectangle scaled by 1 / pageScale about its own centre.
LogRect UnscaledAboutCentre(const LogRect& rect, float pageScale) {
    if (IsNaturalScale(pageScale))
        return rect;
    POINT centre;
    GetLogRectCentre(&centre, &rect);
    Matrix2x3 scale;
    // At a page scale of 0.5 the factor is 2, so a side from 0 to 100 becomes -50 to 150. The
    // scale must not be 0; PrintDiagram replaces any scale that is not positive with 1 before it
    // gets here.
    SetScaleAboutPointMatrix(&scale, &centre, 1.0f / pageScale, 1.0f / pageScale);
    LogRect out;
    TransformRectToDevice(&out, &rect, &scale);
    return out;
}

bool JobStopped() {
    return IsPrintJobCancelled() || IsPrintJobFailed();
}

// Gives the context embedded in the view port, not the one PrintDiagram opened, so copies, bands
// and page ends are all handled on the view's own context.
DrawingContext* PrinterOf(ViewPort* viewPort) {
    return viewPort != nullptr ? &viewPort->context : nullptr;
}

// A symbol that crosses a page border is drawn on both pages, each part cut at the
// page's printable area, so that trimmed sheets join without overlap.
void DrawClippedToArea(HWND window, ViewPort* viewPort, SymbolInstance* graph, const LogRect& clip,
                       int selectedOnly) {
    HDC dc = viewPort->context.dc;
    // SaveDC returns 0 when it fails; the graph is then drawn without the extra clip and there is
    // nothing to restore.
    const int saved = dc != nullptr ? SaveDC(dc) : 0;
    if (saved != 0) {
        LogRect device;
        TransformRectToDevice(&device, &clip, &viewPort->toDevice);
        // The mapping to device units can swap edges, so they are put in order before GDI gets
        // them.
        NormalizeLogRect(&device);
        // GDI leaves the right and bottom edges out of a clip rectangle, hence the + 1: device
        // columns 10 to 20 need a rectangle from 10 to 21.
        IntersectClipRect(dc, device.x1, device.y1, device.x2 + 1, device.y2 + 1);
    }
    DrawGraphInArea(window, viewPort, graph, &clip, selectedOnly);
    if (saved != 0)
        RestoreDC(dc, saved);
}

// The marks' pen, held only while they are drawn: a print run holds it for the whole run,
// so that it outlives each page's selection of it.
struct BlackPen {
    HPEN pen = AcquirePen(1, 0, 0);
    explicit BlackPen(ViewPort* viewPort) { SelectViewPen(viewPort, pen); }
    BlackPen() = default;
    ~BlackPen() {
        if (pen != nullptr)
            ReleasePen(pen);
    }
    // A copy would release the same pen a second time.
    BlackPen(const BlackPen&) = delete;
    BlackPen& operator=(const BlackPen&) = delete;
};

// --- the dialog -----------------------------------------------------------------------

void SetFormattedText(HWND dialog, int id, UINT formatId, auto... values) {
    char format[128];
    char text[256];
    // The values must match the placeholders of the string resource in number, type and order. A
    // string that cannot be loaded leaves the control as it was, and text beyond 255 characters is
    // cut.
    if (LoadString(nullptr, formatId, format, sizeof format) <= 0)
        return;
    std::snprintf(text, sizeof text, format, values...);
    SetDlgItemText(dialog, id, text);
}

BOOL OnPrintDialogInit(HWND dialog) {
    const PrintDialogArgs& a = g_dialog;
    HWND chooser = GetDlgItem(dialog, IDC_PRINT_PAGE_CHOOSER);
    // The chooser gets its page grid first, because the selection on the next line applies to the
    // pages set up here.
    SetUpSelPage(chooser, a.window, a.graph, a.pagesRect, a.pageRect, a.rows, a.columns, a.selectedOnly);
    SelectAllSelPages(chooser);
    SetDlgItemInt(dialog, IDC_PRINT_PAGE_COUNT, static_cast<UINT>(a.rows * a.columns), FALSE);
    SetDlgItemInt(dialog, IDC_PRINT_COPIES, static_cast<UINT>(a.options->copies), FALSE);
    CheckRadioButton(dialog, IDC_PRINT_ALL_PAGES, IDC_PRINT_SELECTED_PAGES,
                     a.options->allPages ? IDC_PRINT_ALL_PAGES : IDC_PRINT_SELECTED_PAGES);
    CheckDlgButton(dialog, IDC_PRINT_SORTED, a.options->sorted ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_PRINT_REVERSED, a.options->reversed ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_PRINT_FRAME, a.options->frame ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_PRINT_CORNERS, a.options->cornerMarks ? BST_CHECKED : BST_UNCHECKED);
    CheckRadioButton(dialog, IDC_PRINT_BLACK_WHITE, IDC_PRINT_COLOUR,
                     a.options->colour ? IDC_PRINT_COLOUR : IDC_PRINT_BLACK_WHITE);
    char name[200];
    SetDlgItemText(dialog, IDC_PRINT_PRINTER_NAME, GetPrinterDisplayName(name));
    SetFormattedText(dialog, IDC_PRINT_RESOLUTION, IDS_PRINT_DPI, GetPrinterGraphicsDpiX() & 0xFFFF);
    char orientation[64];
    SetFormattedText(dialog, IDC_PRINT_PAPER, IDS_PRINT_PAPER_FORMAT, GetPaperWidthMm(), GetPaperHeightMm(),
                     GetPaperOrientationText(orientation));
    // Four digits are enough for 9999, the highest count OnPrintDialogOk accepts.
    SendDlgItemMessage(dialog, IDC_PRINT_COPIES, EM_LIMITTEXT, 4, 0);
    return TRUE;
}

// Copies the controls into the caller's options. A copy count outside 1 to 9999 returns early,
// which leaves the dialog open and the options untouched.
void OnPrintDialogOk(HWND dialog) {
    if (!ValidateIntField(dialog, IDC_PRINT_COPIES, FCF_RANGE, 1, 9999))
        return;
    DiagramPrintOptions* o = g_dialog.options;
    LONG copies = 1;
    ReadIntField(dialog, IDC_PRINT_COPIES, &copies, 1);
    o->copies = copies;
    o->allPages = IsDlgButtonChecked(dialog, IDC_PRINT_ALL_PAGES) == BST_CHECKED;
    o->sorted = IsDlgButtonChecked(dialog, IDC_PRINT_SORTED) == BST_CHECKED;
    o->reversed = IsDlgButtonChecked(dialog, IDC_PRINT_REVERSED) == BST_CHECKED;
    o->frame = IsDlgButtonChecked(dialog, IDC_PRINT_FRAME) == BST_CHECKED;
    o->cornerMarks = IsDlgButtonChecked(dialog, IDC_PRINT_CORNERS) == BST_CHECKED;
    o->colour = IsDlgButtonChecked(dialog, IDC_PRINT_COLOUR) == BST_CHECKED;
    // Fills the caller's flag array, which must have room for rows * columns elements. With no
    // page chosen the dialog ends with 0 just as Cancel does, although the options have been
    // written by then.
    const int chosen = GetSelPageFlags(GetDlgItem(dialog, IDC_PRINT_PAGE_CHOOSER), o->pageFlags);
    EndDialog(dialog, chosen > 0 ? 1 : 0);
}

// Acts on the control id alone. The notification code is dropped by the caller, so any command
// from a control counts as its being used.
void OnPrintDialogCommand(HWND dialog, int id) {
    HWND chooser = GetDlgItem(dialog, IDC_PRINT_PAGE_CHOOSER);
    switch (id) {
        case IDOK:
            OnPrintDialogOk(dialog);
            break;
        case IDCANCEL:
            EndDialog(dialog, 0);
            break;
        case IDC_PRINT_ALL_PAGES:
            SelectAllSelPages(chooser);
            CheckRadioButton(dialog, IDC_PRINT_ALL_PAGES, IDC_PRINT_SELECTED_PAGES, IDC_PRINT_ALL_PAGES);
            break;
        case IDC_PRINT_SELECTED_PAGES:
            SetSelPageSelectedMode(chooser);
            CheckRadioButton(dialog, IDC_PRINT_ALL_PAGES, IDC_PRINT_SELECTED_PAGES, IDC_PRINT_SELECTED_PAGES);
            break;
        // Picking pages in the chooser means printing a selection, so the radio button follows.
        case IDC_PRINT_PAGE_CHOOSER:
            CheckRadioButton(dialog, IDC_PRINT_ALL_PAGES, IDC_PRINT_SELECTED_PAGES, IDC_PRINT_SELECTED_PAGES);
            break;
        case IDC_PRINT_BLACK_WHITE:
        case IDC_PRINT_COLOUR:
            // This changes only how the chooser shows its pages; the colour option itself is read
            // from the radio buttons on OK.
            SetSelPageColorMode(chooser, id == IDC_PRINT_COLOUR ? 1 : 0);
            CheckRadioButton(dialog, IDC_PRINT_BLACK_WHITE, IDC_PRINT_COLOUR, id);
            break;
        default:
            break;
    }
}

INT_PTR CALLBACK PrintGraphicsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    // The filter sees each message first and can answer it, in which case the code below never
    // runs.
    if (DialogPreFilter(dialog, message, wParam, lParam, &filtered))
        return filtered;
    switch (message) {
        case WM_INITDIALOG:
            return OnPrintDialogInit(dialog);
        case WM_COMMAND:
            OnPrintDialogCommand(dialog, LOWORD(wParam));
            return TRUE;
        default:
            return FALSE;
    }
}

// --- one print run's resources ---------------------------------------------------------

struct PrinterContextDeleter {
    void operator()(DrawingContext* ctx) const { ReleasePrinterContext(ctx); }
};
// A view port made on a copy of a context is one plain block.
struct ViewPortBlockDeleter {
    void operator()(ViewPort* view) const { FreeBlock(view); }
};

}  // namespace

int RunPrintGraphicsDialog(HWND window, DiagramPrintOptions* options, SymbolInstance* graph,
                           LogRect* pagesRect, LogRect* pageRect, int rows, int columns, int selectedOnly) {
    g_dialog = PrintDialogArgs{window, options, graph, pagesRect, pageRect, rows, columns, selectedOnly};
    const INT_PTR result = RunModalDialog(window, PrintGraphicsDlgProc, IDD_PRINT_GRAPHICS);
    g_dialog = PrintDialogArgs{};
    // Every result other than 1 counts as cancelled.
    return result == 1 ? 1 : 0;
}

int PrintDiagram(HWND window, const char* title, SymbolInstance* graph, float pageScale, int selectedOnly) {
    if (title == nullptr || graph == nullptr)
        return 0;
    if (!RegisterSelPageClass(nullptr))
        return 0;
    const BlackPen marksPen;  // released after the printer context, which may still select it
    std::unique_ptr<DrawingContext, PrinterContextDeleter> printer(CreatePrinterContext(1));
    if (!printer) {
        // No printer, or one that would not open: said as it is.
        ShowErrorBox(window, IsPrinterMissing() ? IDS_PRINT_NO_PRINTER : IDS_PRINT_NOT_STARTED);
        return 0;
    }
    // Locals are destroyed in reverse order: the view port first, then the printer context, then
    // the pen. Keep these three declarations in this order.
    std::unique_ptr<ViewPort, ViewPortBlockDeleter> view(CreateViewPort(window, printer.get()));
    if (!view)
        return 0;
    view->ownerWindow = window;
    printer->window = window;
    LogRect pageRect;
    if (!IsNaturalScale(pageScale) && pageScale > 0.0f) {
        // The two zooms move in opposite directions: at a page scale of 0.5 the view's zoom
        // becomes 6400 and the context's zoom is halved.
        view->zoom = 3200.0f / pageScale;
        SetContextZoom(&view->context, view->context.zoom * pageScale);
        // The matrices have to be rebuilt after both zooms are set, because the page rectangle is
        // computed from toLogical right below.
        RebuildViewMatrices(view.get());
        TransformRectToDevice(&pageRect, &view->deviceRect, &view->toLogical);
        NormalizeLogRect(&pageRect);
    } else {
        // A scale of 0, a negative one or NaN also ends up here and prints at 1, which keeps the
        // later divisions by pageScale defined.
        pageScale = 1.0f;
        pageRect = view->logicalWindow;
        NormalizeLogRect(&pageRect);
    }
    LogRect pagesRect;
    LONG rows = 0;
    LONG columns = 0;
    GetPagesBounds(&pagesRect, &rows, &columns, &pageRect, graph, selectedOnly);
    if (rows < 1 || columns < 1)
        return 0;
    const int pageCount = static_cast<int>(rows * columns);
    // The trailing parentheses zero the flags, so no page counts as chosen until the dialog writes
    // them.
    std::unique_ptr<INT[]> flags(new INT[static_cast<std::size_t>(pageCount)]());
    // The dialog starts with one copy of all pages, unsorted, first page first, in black and
    // white. A single page gets a frame and several get corner marks: a grid of 2 by 3 starts with
    // frame 0 and cornerMarks 1.
    DiagramPrintOptions options{1, 1, 0, 0, pageCount == 1, pageCount > 1, 0, pageCount, flags.get()};
    int result = 0;
    if (RunPrintGraphicsDialog(window, &options, graph, &pagesRect, &pageRect, rows, columns, selectedOnly)) {
        if (StartPrintJob(window, printer.get(), title))
            result = PrintDiagramPages(window, view.get(), &options, graph, &pagesRect, &pageRect, rows,
                                       columns, pageScale, selectedOnly);
        // A refused document is ended too: the windows come back and the progress dialog goes.
        EndPrintJob(window, printer.get());
    }
    // The copy of the printer's context made zoomed fonts of its own while it drew.
    if (view->context.zoomedFonts != nullptr && view->context.zoomedFonts != printer->zoomedFonts)
        DestroyZoomedFontList(view->context.zoomedFonts);
    // By now the list is either destroyed or the printer context's own, so the view must not keep
    // a pointer to it.
    view->context.zoomedFonts = nullptr;
    return result;
}

// Prints the chosen pages in passes. Unsorted, a page is repeated for all its copies and one pass
// is enough; sorted, each pass yields one sheet per page. For 3 pages and 2 copies sheetsTotal is
// 6: unsorted gives 1 1 2 2 3 3 in one pass, sorted gives 1 2 3 twice. With no page chosen the
// loop is skipped and the result is 1.
int PrintDiagramPages(HWND window, ViewPort* viewPort, DiagramPrintOptions* options, SymbolInstance* graph,
                      const LogRect* pagesRect, const LogRect* pageRect, int rows, int columns,
                      float pageScale, int selectedOnly) {
    if (viewPort == nullptr || options == nullptr || pagesRect == nullptr || pageRect == nullptr)
        return 0;
    DrawingContext* printer = PrinterOf(viewPort);
    viewPort->context.color = static_cast<DWORD>(options->colour);
    const int total = rows * columns;
    int selected = 0;
    // The condition groups as (allPages || flag) ? 1 : 0, so the flag array is not read when
    // allPages is set.
    for (int n = 1; n <= total; ++n)
        selected += options->allPages || options->pageFlags[n - 1] ? 1 : 0;
    const int copies = options->copies;
    const int sheetsTotal = copies * selected;
    int sheetsLeft = sheetsTotal;
    int pass = 1;
    int ok = 1;
    while (sheetsLeft > 0) {
        if (JobStopped() || !ok) {
            ok = 0;
            break;
        }
        const bool back = options->reversed != 0;
        int row = back ? rows : 1;
        int column = back ? columns : 1;
        const int before = sheetsLeft;
        // n, row and column must move together, with n equal to (row - 1) * columns + column. On 2
        // rows by 3 columns the backward walk starts at n 6 in row 2, column 3, and the step from
        // n 4 to 3 goes to row 1, column 3.
        for (int n = back ? total : 1; n >= 1 && n <= total;) {
            if (JobStopped() || !ok) {
                ok = 0;
                break;
            }
            if (options->allPages || options->pageFlags[n - 1]) {
                LogRect page;
                GetPageRect(&page, pagesRect, pageRect, row, column);
                POINT centre;
                GetLogRectCentre(&centre, &page);
                // PrintPageBands reads the page's area from the view's logicalWindow, so the view
                // has to be centred on the page first.
                SetViewOrigin(viewPort, &centre);
                int want = options->sorted ? 1 : copies;
                // The answer is taken as the number of copies that one drawing of the page
                // produces.
                int got = SetPrintCopies(printer, want);
                UpdatePrintProgress(sheetsTotal, sheetsLeft - want, total, n, copies, pass);
                while (want > 0 && ok) {
                    // An answer outside 1 to want is taken as 1, so the loop always advances. For
                    // 3 copies, an answer of 3 means one drawing, while answers of 1 mean three.
                    if (got < 1 || got > want)
                        got = 1;
                    sheetsLeft -= got;
                    want -= got;
                    ok = PrintPageBands(window, viewPort, options, graph, &page, pageScale, selectedOnly);
                    // Asks again for the copies still owed. In sorted order want is already 0
                    // after the single drawing.
                    if (!options->sorted)
                        got = SetPrintCopies(printer, want);
                }
            }
            if (back) {
                if (--column < 1) {
                    column = columns;
                    --row;
                }
                --n;
            } else {
                if (++column > columns) {
                    column = 1;
                    ++row;
                }
                ++n;
            }
        }
        // A pass that printed nothing would repeat for ever.
        if (sheetsLeft == before)
            break;
        ++pass;
    }
    // Runs after a stopped job as well, so the context is not left set to several copies.
    SetPrintCopies(printer, 1);
    return ok;
}

int PrintPageBands(HWND window, ViewPort* viewPort, DiagramPrintOptions* options, SymbolInstance* graph,
                   const LogRect* page, float pageScale, int selectedOnly) {
    if (viewPort == nullptr || options == nullptr || page == nullptr)
        return 0;
    DrawingContext* printer = PrinterOf(viewPort);
    const LogRect area = viewPort->logicalWindow;
    // Both paths below use this. With banding it runs once per band, since each band must receive
    // its own part of the marks.
    auto marks = [&] {
        if (options->frame)
            DrawPageFrame(viewPort, &area, pageScale);
        if (options->cornerMarks)
            DrawPageCornerMarks(viewPort, &area, pageScale);
    };
    if (PrinterNeedsBanding()) {
        RECT band;
        while (NextPrintBand(printer, &band) && !IsRectEmpty(&band)) {
            LogRect clip{band.left, band.top, band.right, band.bottom};
            // Bands arrive in device units, while symbols are picked and clipped in logical ones.
            TransformRectToDevice(&clip, &clip, &viewPort->toLogical);
            NormalizeLogRect(&clip);
            ClipToPrintableArea(&clip, &area, pageScale);
            InflateLogRect(&clip, 1, 1);
            CallPrintAbortProc(printer);
            if (JobStopped())
                return 0;
            marks();
            CallPrintAbortProc(printer);
            if (JobStopped())
                return 0;
            DrawClippedToArea(window, viewPort, graph, clip, selectedOnly);
            CallPrintAbortProc(printer);
            if (JobStopped())
                return 0;
        }
        // The job can also stop while the next band is being fetched, which ends the loop without
        // passing the checks inside it.
        return JobStopped() ? 0 : 1;
    }
    CallPrintAbortProc(printer);
    if (JobStopped())
        return 0;
    marks();
    CallPrintAbortProc(printer);
    if (JobStopped())
        return 0;
    LogRect clip = *page;
    NormalizeLogRect(&clip);
    ClipToPrintableArea(&clip, &area, pageScale);
    InflateLogRect(&clip, 1, 1);
    DrawClippedToArea(window, viewPort, graph, clip, selectedOnly);
    CallPrintAbortProc(printer);
    if (JobStopped())
        return 0;
    // Needed only without banding; a banded page is finished once NextPrintBand has no further
    // band to give.
    EndPrintPage(printer);
    return JobStopped() ? 0 : 1;
}

// Cuts rect down to the area as enlarged by the page scale; its corners may come in any order. At
// a scale of 0.5 an area from 40 to 60 grows to 30 to 70, so a side from 0 to 100 is cut to 30 to
// 70.
void ClipToPrintableArea(LogRect* rect, const LogRect* area, float pageScale) {
    if (rect == nullptr || area == nullptr)
        return;
    LogRect a = UnscaledAboutCentre(*area, pageScale);
    NormalizeLogRect(&a);
    const LogRect r = *rect;
    const LONG left = std::max(std::min(r.x1, r.x2), a.x1);
    const LONG right = std::min(std::max(r.x1, r.x2), a.x2);
    const LONG bottom = std::max(std::min(r.y1, r.y2), a.y1);
    const LONG top = std::min(std::max(r.y1, r.y2), a.y2);
    SetLogRect(rect, left, bottom, right, top);
}

int DrawPageFrame(ViewPort* viewPort, const LogRect* area, float pageScale) {
    if (viewPort == nullptr || area == nullptr)
        return 0;
    LogRect r = *area;
    NormalizeLogRect(&r);
    InflateLogRect(&r, kFiveMm, kFiveMm);
    // Scaling after the widening keeps the margin at 5 mm on paper: at 0.5 the 1417 units become
    // 2834, which then print at half size.
    r = UnscaledAboutCentre(r, pageScale);
    NormalizeLogRect(&r);
    const BlackPen black(viewPort);
    // The first corner is repeated at the end, so that four lines close the frame.
    const POINT corners[] = {{r.x1, r.y1}, {r.x1, r.y2}, {r.x2, r.y2}, {r.x2, r.y1}, {r.x1, r.y1}};
    for (int i = 0; i + 1 < 5; ++i)
        DrawViewLine(viewPort, &corners[i], &corners[i + 1]);
    return 1;
}

int DrawPageCornerMarks(ViewPort* viewPort, const LogRect* area, float pageScale) {
    if (viewPort == nullptr || area == nullptr)
        return 0;
    LogRect r = UnscaledAboutCentre(*area, pageScale);
    NormalizeLogRect(&r);
    // Divided by the scale so that the arms measure 5 mm on paper: 1417 / 0.5 gives 2834 units.
    const LONG d = IsNaturalScale(pageScale) ? kFiveMm : static_cast<LONG>(kFiveMm / pageScale);
    const BlackPen black(viewPort);
    struct Stroke {
        POINT from, to;
    };
    // Two strokes leave each corner, and the signs of d turn them inwards. That holds only while
    // x1 <= x2 and y1 <= y2, which NormalizeLogRect has just ensured.
    const Stroke strokes[] = {
        {{r.x1, r.y2}, {r.x1 + d, r.y2}}, {{r.x1, r.y2}, {r.x1, r.y2 - d}}, {{r.x2, r.y2}, {r.x2 - d, r.y2}},
        {{r.x2, r.y2}, {r.x2, r.y2 - d}}, {{r.x1, r.y1}, {r.x1 + d, r.y1}}, {{r.x1, r.y1}, {r.x1, r.y1 + d}},
        {{r.x2, r.y1}, {r.x2 - d, r.y1}}, {{r.x2, r.y1}, {r.x2, r.y1 + d}},
    };
    for (const Stroke& s : strokes)
        DrawViewLine(viewPort, &s.from, &s.to);
    return 1;
}

int DrawGraphInArea(HWND, ViewPort* viewPort, SymbolInstance* graph, const LogRect* clip, int selectedOnly) {
    if (viewPort == nullptr || graph == nullptr || clip == nullptr)
        return 0;
    // The drawing calls get a copy, so the caller's clip cannot change.
    LogRect area = *clip;
    if (selectedOnly)
        ApplyOperationToObjects(graph, viewPort, FILTER_SELECTED, OPERATION_PAINT_IN_AREA, 0, &area);
    else
        DrawSymbolInArea(viewPort, graph, &area);
    return 1;
}
