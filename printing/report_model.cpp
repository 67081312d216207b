// The report's options, page setup and lifecycle: defaults applied once per process, the
// page areas computed from the paper and the flags, a report opened on its output and closed
// with its last page, and the one entry the program prints text through.

#include "printing/report_model.h"

#include <cstring>

#include "foundation/application.h"
#include "foundation/date_time.h"
#include "foundation/directories.h"
#include "foundation/files/file_dialogs.h"
#include "foundation/files/file_io.h"
#include "foundation/message_boxes.h"
#include "foundation/pictures.h"
#include "foundation/printer_state.h"
#include "foundation/string_utils.h"
#include "foundation/template_variables.h"
#include "printing/print_jobs.h"
#include "printing/printer_rendering.h"
#include "printing/report_contents.h"
#include "printing/report_layout.h"
#include "printing/report_settings.h"
#include "printing/rtf_output.h"
#include "printing/text_pages.h"
#include "resources/printing_ids.h"
#include "resources/reports_ids.h"

namespace {

// The engine is not re-entrant: one report, one set of options, on the UI thread.
struct Engine {
    ReportOptions options{};
    PageSetup page{};
    ReportState state{};
};

Engine& E() {
    // One object for the whole process, built on first use; a reset assigns into it, so references
    // handed out stay valid.
    static Engine engine;
    return engine;
}

constexpr int kTextRowHeight = 240;
constexpr int kTextColumnWidth = 144;

template <std::size_t N>
void CopyText(char (&to)[N], LPCSTR from) {
    const char* text = from != nullptr ? from : "";
    // A missing text becomes an empty one and a long one is cut to N - 1, so the result is
    // terminated.
    const std::size_t length = strnlen(text, N - 1);
    std::memcpy(to, text, length);
    to[length] = 0;
}

LONG RoundTwips(double v) {
    // Adding 0.5 before the cast rounds to the nearest for values from 0 up: 11905.53 becomes
    // 11906.
    return static_cast<LONG>(v + 0.5);
}

void SetPageVariable() {
    const int page = GetPrintedPageNumber();
    SetVariable("PAGE", VAR_INT, &page);
}

void SetTimeVariables() {
    // Read once, so that the three variables give the same moment even across midnight.
    const TimeValue now = GetCurrentTimeValue();
    char text[kDateTimeTextSize];
    FormatDateTimeText(text, now, DATETIME_DATE);
    SetVariable("DATE", VAR_TEXT, text);
    FormatDateTimeText(text, now, DATETIME_HHMM);
    SetVariable("TIME", VAR_TEXT, text);
    FormatDateTimeText(text, now, DATETIME_DATE | DATETIME_HHMM);
    SetVariable("DATETIME", VAR_TEXT, text);
}

void ClearReportState(ReportState& s) {
    s.output = nullptr;
    s.stream = nullptr;
    s.pageCounter = 0;
    s.failed = 0;
    s.sectionCounter = 0;
    s.newSection = 1;
    s.headerDefined = 0;
    s.footerDefined = 0;
    // Nothing is on the page yet, so the first NewReportPage sends nothing out.
    s.pageStart = 1;
    s.pageNumbered = 0;
    s.lineContent = 0;
    s.currentBlock = nullptr;
    s.items.clear();
}

// Kinds 2 to 6 write a file; it replaces an old one only once the report is complete.
bool OpenReportFile(ReportState& s, const ReportOptions& o) {
    if (o.outputKind < 2 || o.outputKind > 6 || o.outputFile[0] == 0)
        return false;
    char path[tq::kPathChars];
    CopyText(path, o.outputFile);
    s.stream = OpenFileStream(s.owner, path, o.outputKind == 2 ? kFileCreate : kFileCreate | kFileBinary);
    if (s.stream == nullptr)
        return false;
    SetVariable("FILENAME", VAR_TEXT, path);
    return true;
}

void CloseReportFile(ReportState& s) {
    if (s.stream == nullptr)
        return;
    // A failed close marks the report too, so CloseReport has to look at the failed flag after
    // this call.
    if (s.failed)
        tq::AbandonFileStream(s.stream);
    else if (!CloseFileStream(s.stream))
        s.failed = 1;
    s.stream = nullptr;
}

void ApplyOptionDefaults(ReportOptions& o) {
    o = ReportOptions{};
    // Without a printer the report goes to a file as kind 2, with one to the printer as kind 1.
    o.outputKind = IsPrinterMissing() ? 2 : 1;
    o.destination = IsPrinterMissing() ? 2 : 1;
    o.borderOptions = 31;
    CopyText(o.bodyFace, "Arial");
    CopyText(o.headerFace, "Arial");
    CopyText(o.footerFace, "Arial");
    o.bodySize = o.headerSize = o.footerSize = 10;
    o.pageBreak = 1;
    o.withHeader = 1;
    o.withFooter = 1;
    o.listMode = 1;
    o.sortByName = 1;
    o.copies = 1;
    o.allPages = 1;
    o.fromPage = 1;
    o.toPage = 9999;
    o.firstPageNumber = 1;
    o.onePicturePerGraph = 1;
    const int widths[6] = {30, 30, 20, 40, 20, 40};
    std::memcpy(o.presetWidths, widths, sizeof widths);
}

}  // namespace

namespace tq {

ReportState& Report() {
    return E().state;
}
ReportOptions& ReportOpts() {
    return E().options;
}
PageSetup& ReportPage() {
    return E().page;
}
void ResetReportState() {
    E() = Engine{};
}

SharedPicture TakePicture(HGLOBAL picture) {
    // The deleter would run even for a null handle, so that case returns an empty pointer.
    // Otherwise the picture is deleted with its last holder.
    if (picture == nullptr)
        return {};
    return SharedPicture(picture, [](HGLOBAL p) { DeletePicture(p); });
}

}  // namespace tq

int ApplyReportDefaults() {
    Engine& e = E();
    // Later calls change nothing and answer 0, so options chosen since the first call survive.
    if (e.state.defaultsApplied)
        return 0;
    ApplyOptionDefaults(e.options);
    e.state.name[0] = 0;
    ClearReportState(e.state);
    e.state.defaultsApplied = 1;
    // Comes after the options, whose output kind and header and footer flags decide the page
    // areas.
    ResetPageSetup();
    SetDefaultReportSettings();
    e.state.currentY = e.page.bodyTop;
    return 1;
}

void ResetPageSetup() {
    PageSetup& p = E().page;
    p = PageSetup{};
    p.first = 1;
    // Paper sizes come in millimetres: 210 gives 11906 twips, which less the side margins of 510
    // and 680 leaves an area 10716 wide.
    p.pageWidth = MmToTwips(GetPaperWidthMm());
    p.pageHeight = MmToTwips(GetPaperHeightMm());
    p.orientation = IsPaperLandscape() ? 2 : 1;
    p.fifth = 1;
    p.marginLeft = 510;
    p.marginRight = 680;
    p.marginTop = 566;
    p.marginBottom = 566;
    p.headerGap = 240;
    p.footerGap = 240;
    p.headerHeight = 720;
    p.footerHeight = 720;
    ComputePageAreas();
}

void ComputePageAreas() {
    PageSetup& p = E().page;
    const int kind = E().options.outputKind;
    // These two kinds reserve the header and footer gaps whatever the flags say, and their y
    // counts from the top of the body, at 0.
    const bool rtfSections = kind == 3 || kind == 6;
    p.areaWidth = p.pageWidth - p.marginLeft - p.marginRight;
    p.areaHeight = p.pageHeight - p.marginTop - p.marginBottom;
    // The areas are measured from the corner inside the margins, not from the paper's edge.
    p.areaLeft = 0;
    p.areaRight = p.areaWidth;
    p.areaTop = 0;
    p.areaBottom = p.areaHeight;
    const bool header = E().options.withHeader || rtfSections;
    const bool footer = E().options.withFooter || rtfSections;
    const LONG hh = header ? p.headerHeight : 0;
    LONG hg = header ? p.headerGap : 0;
    // One more row below the header in text pages, added even when there is no header.
    if (kind == 2)
        hg += kTextRowHeight;
    const LONG fh = footer ? p.footerHeight : 0;
    const LONG fg = footer ? p.footerGap : 0;
    p.headerLeft = 0;
    p.headerTop = 0;
    p.headerRight = p.areaWidth;
    p.headerBottom = hh;
    p.bodyLeft = 0;
    p.bodyRight = p.areaWidth;
    if (rtfSections) {
        p.bodyTop = 0;
        p.bodyHeight = p.areaHeight - hg - fg;
    } else {
        // For kind 1 on paper 297 mm high the default area is 15706: the body runs from 960 to
        // 14746 and the footer from 14986 to 15706, the very end of the area.
        p.bodyTop = hh + hg;
        p.bodyHeight = p.areaHeight - hh - fh - hg - fg;
    }
    p.bodyBottom = p.bodyTop + p.bodyHeight;
    p.footerLeft = 0;
    p.footerRight = p.areaWidth;
    p.footerTop = p.bodyBottom + fg;
    p.footerBottom = p.footerTop + fh;
}

bool OpenReport(HWND owner, LPCSTR name) {
    Engine& e = E();
    if (e.state.open)
        return false;
    SetTimeVariables();
    // Runs before the name is stored, since its first run empties the name; ClearReportState below
    // leaves it alone.
    ApplyReportDefaults();
    ReportState& s = e.state;
    s.owner = owner;
    if (name != nullptr) {
        CopyText(s.name, name);
        SetVariable("RPTNAME", VAR_TEXT, s.name);
    }
    ClearReportState(s);
    SetPageVariable();
    // The header and footer flags may have changed since; their setters do not compute the areas
    // again.
    ComputePageAreas();
    s.currentY = e.page.bodyTop;
    if (e.options.destination == 1) {
        e.options.outputKind = 1;
    } else if (!OpenReportFile(s, e.options)) {
        return false;
    }
    CreateContentsList();
    // Set before the output begins, because CloseReport does nothing for a report that is not
    // open.
    s.open = 1;
    if (!BeginReportOutput()) {
        s.failed = 1;  // so that no empty file takes the place of an old one
        CloseReport(owner);
        return false;
    }
    // The empty page is not sent out; the call counts page 1 and sets PAGE.
    return NewReportPage();
}

bool CloseReport(HWND) {
    ReportState& s = E().state;
    if (!s.open)
        return false;
    // The order matters: the last page goes out, the output kind finishes its work, then the
    // stream closes. The header, footer and items have to last until the page is out.
    FlushReportPage();
    EndReportOutput();
    CloseReportFile(s);
    FreePageHeader();
    FreePageFooter();
    FreePageItems(0);
    // The headings go here, so a contents page has to be written before closing.
    FreeContentsList();
    s.currentBlock = nullptr;
    // A file says whether it is complete; a printed report shows it on paper.
    if (E().options.outputKind != 1)
        ShowInfoBox(s.owner, s.failed ? IDS_REPORT_FAILED : IDS_REPORT_WRITTEN);
    // Cleared after the box, so a report started while it is shown is refused.
    s.open = 0;
    return true;
}

bool ChooseReportFile(HWND window, LPCSTR proposed) {
    ApplyReportDefaults();
    ReportOptions& o = E().options;
    UINT title = 0;
    const char* filter = nullptr;
    if (o.outputKind == 2) {
        title = IDS_REPORT_TEXT_FILE_TITLE;
        filter = "*.txt|*.txt|";
    } else if (o.outputKind >= 3 && o.outputKind <= 6) {
        title = IDS_REPORT_RTF_FILE_TITLE;
        filter = "*.rtf|*.rtf|";
    } else {
        return false;
    }
    char path[sizeof o.outputFile] = "";
    CopyText(path, proposed != nullptr && proposed[0] != 0 ? proposed : o.outputFile);
    RestoreLastDirectory("RptPath");
    // Cancelling, an empty name or a refused overwrite all leave the stored file name as it was.
    if (!RunFileDialog(window, title, filter, path) || path[0] == 0 || !ConfirmOverwrite(window, path))
        return false;
    CopyText(o.outputFile, path);
    SaveLastDirectory(path, "RptPath");
    if (window != nullptr)
        UpdateWindow(window);
    return true;
}

bool PrintTextDocument(HWND window, LPCSTR text, LPCSTR title, int wrap) {
    if (window == nullptr || text == nullptr)
        return false;
    ApplyReportDefaults();
    // This choice stays after the call: the next report also goes to the printer until the
    // destination is set again.
    SetDestinationPrinter();
    char caption[80] = "";
    GetWindowTextChecked(window, caption, sizeof caption);
    NormalizeBlanks(caption);
    if (caption[0] == 0)
        CopyText(caption, "T-Quorvane - Document");
    // The report's name is cut to 60 characters, while a header without a title takes the whole
    // caption.
    char name[61];
    CopyText(name, caption);
    if (!OpenReport(window, name))
        return false;
    HCURSOR cursor = SetWaitCursor();
    StartReportSection(1);
    SetPageHeader(title != nullptr && title[0] != 0 ? title : caption);
    SetPageFooter("\\t%DATE%\\tPage %PAGE%");
    // A local block, so EndParagraph has to run before this returns: until then the report points
    // at it.
    ReportParagraph body{};
    InitParagraph(&body);
    SetBlockBorders(&body, 31);
    BeginParagraph(&body);
    // The body is printed as the user sees it: "%" signs in it are text, not variables.
    AddReportText(text, RUN_LITERAL | (wrap ? RUN_WRAP : 0), -1);
    // Where the text has no final line end, this one closes its last line and the next leaves an
    // empty line.
    AddReportText("", RUN_BREAK, -1);
    AddReportText("", RUN_BREAK, -1);
    EndParagraph();
    RestoreCursor(cursor);
    // A cancelled or failed job is no printed document.
    return CloseReport(window) && !IsReportFailed();
}

DrawingContext* OpenPrinterJob(HWND window, LPCSTR name) {
    DrawingContext* ctx = CreatePrinterContext(1);
    if (ctx == nullptr) {
        // Said as it is: no printer, or one that would not open; no memory ran out.
        ShowErrorBox(window, IsPrinterMissing() ? IDS_PRINT_NO_PRINTER : IDS_PRINT_NOT_STARTED);
        return nullptr;
    }
    ctx->window = window;
    if (!StartPrintJob(window, ctx, name)) {
        // Ends and releases the context here, so the caller gets either a started job to close
        // itself or null.
        ClosePrinterJob(window, ctx);
        return nullptr;
    }
    return ctx;
}

bool ClosePrinterJob(HWND window, DrawingContext* ctx) {
    if (ctx == nullptr)
        return false;
    // The job ends first because it still needs the context.
    EndPrintJob(window, ctx);
    ReleasePrinterContext(ctx);
    return true;
}

PageSetup GetPageSetup() {
    return E().page;
}

int SetPageSetup(const PageSetup* setup) {
    if (setup == nullptr)
        return 0;
    E().page = *setup;
    // The areas in the given setup are overwritten; its sizes, margins, gaps and heights are what
    // counts.
    ComputePageAreas();
    return 1;
}

int GetTextRowHeight() {
    return kTextRowHeight;
}
int GetTextColumnWidth() {
    return kTextColumnWidth;
}
LPCSTR GetBodyFontFace() {
    return E().options.bodyFace;
}
void SetBodyFontFace(LPCSTR face) {
    if (face != nullptr)
        CopyText(E().options.bodyFace, face);
}
int GetBodyFontSize() {
    return E().options.bodySize;
}
void SetBodyFontSize(int size) {
    E().options.bodySize = size;
}
LPCSTR GetHeaderFontFace() {
    return E().options.headerFace;
}
void SetHeaderFontFace(LPCSTR face) {
    if (face != nullptr)
        CopyText(E().options.headerFace, face);
}
int GetHeaderFontSize() {
    return E().options.headerSize;
}
void SetHeaderFontSize(int size) {
    E().options.headerSize = size;
}
LPCSTR GetFooterFontFace() {
    return E().options.footerFace;
}
void SetFooterFontFace(LPCSTR face) {
    if (face != nullptr)
        CopyText(E().options.footerFace, face);
}
int GetFooterFontSize() {
    return E().options.footerSize;
}
void SetFooterFontSize(int size) {
    E().options.footerSize = size;
}
int GetReportOutputKind() {
    return E().options.outputKind;
}
void SetReportOutputKind(int kind) {
    E().options.outputKind = kind;
}
int GetReportDestination() {
    return E().options.destination;
}
void SetDestinationFile() {
    // The output kind is left alone; it has to be 2 to 6, with a file name, before OpenReport,
    // which refuses others.
    E().options.destination = 2;
}
void SetDestinationPrinter() {
    E().options.destination = 1;
}
int GetPageCounter() {
    return E().state.pageCounter;
}
void SetPageCounter(int counter) {
    E().state.pageCounter = counter;
}
int GetPrintedPageNumber() {
    // With a first page number of 5 the third page prints as 7; before page 1 the result is one
    // below the first number.
    return E().state.pageCounter + E().options.firstPageNumber - 1;
}
int GetPageBreakFlag() {
    return E().options.pageBreak;
}
void SetPageBreakFlag(int flag) {
    E().options.pageBreak = flag;
}
int GetWithHeaderFlag() {
    return E().options.withHeader;
}
void SetWithHeaderFlag(int flag) {
    E().options.withHeader = flag;
}
int GetWithFooterFlag() {
    return E().options.withFooter;
}
void SetWithFooterFlag(int flag) {
    E().options.withFooter = flag;
}
int IsReportFailed() {
    // Stays readable after CloseReport, until the next OpenReport clears it.
    return E().state.failed;
}
void SetReportHeaderText(LPCSTR text) {
    if (text != nullptr)
        CopyText(E().options.reportHeader, text);
}
LPCSTR GetReportHeaderText() {
    return E().options.reportHeader;
}
void SetReportFooterText(LPCSTR text) {
    if (text != nullptr)
        CopyText(E().options.reportFooter, text);
}
LPCSTR GetReportFooterText() {
    return E().options.reportFooter;
}
void SetOnePicturePerGraph(int flag) {
    E().options.onePicturePerGraph = flag;
}
int GetOnePicturePerGraph() {
    return E().options.onePicturePerGraph;
}
int GetListMode() {
    return E().options.listMode;
}
void SetListMode(int mode) {
    E().options.listMode = mode;
}
int GetSortByName() {
    return E().options.sortByName;
}
void SetSortByName(int flag) {
    E().options.sortByName = flag;
}

LONG MeasureReportText(LPCSTR text, int length) {
    if (text == nullptr)
        return 0;
    const int count = length < 0 ? static_cast<int>(std::strlen(text)) : length;
    if (E().options.outputKind == 2)
        return static_cast<LONG>(kTextColumnWidth) * count;
    const LONG width = MeasureBodyTextWidth(text, count);
    // If the measured width is 0, 14 twips per point and character stand in: 8 characters at size
    // 10 give 1120.
    return width != 0 ? width : static_cast<LONG>(E().options.bodySize) * count * 14;
}

LONG TwipsToMm(LONG twips) {
    // 56.693 is the number of twips in a millimetre, 1440 / 25.4; 510 twips give 9 mm.
    return RoundTwips(twips / 56.693);
}

LONG MmToTwips(LONG mm) {
    return RoundTwips(mm * 56.693);
}

LONG RoundDivide2_54(LONG value) {
    // Rounded to a whole number, so the way back may differ: 100 gives 39, and 39 times 2.54 gives
    // 99.
    return RoundTwips(value / 2.54);
}
LONG RoundMultiply2_54(LONG value) {
    return RoundTwips(value * 2.54);
}
LONG RoundDivide4_233(LONG value) {
    return RoundTwips(value / 4.233);
}
LONG RoundMultiply4_233(LONG value) {
    return RoundTwips(value * 4.233);
}

bool AddPageItem(const ReportParagraph* block) {
    if (block == nullptr)
        return false;
    // Stored as a copy, so the caller may clear its block or go on filling it.
    E().state.items.push_back(*block);
    return true;
}

bool FreePageItems(int) {
    // Items are copies: the open block keeps its own parts whatever the flag.
    E().state.items.clear();
    return true;
}

bool BeginReportOutput() {
    const int kind = E().options.outputKind;
    if (kind == 1)
        return BeginPrinterOutput();
    if (kind == 2)
        return true;
    // Any other kind answers false, and OpenReport then closes the report as failed.
    return kind >= 3 && kind <= 6 && StartRtfDocument();
}

bool OutputReportPage() {
    ReportState& s = E().state;
    const int kind = E().options.outputKind;
    bool ok = false;
    // A page sent to a cancelled or failed job counts as lost although it was drawn.
    if (kind == 1)
        ok = PrintReportPage() && !IsPrintJobFailed() && !IsPrintJobCancelled();
    else if (kind == 2)
        ok = WriteTextPage();
    else if (kind >= 3 && kind <= 6)
        ok = WriteRtfPage();
    // From here on text, new pages and flushes are refused until the next report is opened.
    if (!ok)
        s.failed = 1;
    return ok && !s.failed;
}

bool EndReportOutput() {
    const int kind = E().options.outputKind;
    if (kind == 1)
        return EndPrinterOutput();
    if (kind >= 3 && kind <= 6)
        return EndRtfDocument();
    return true;
}
