// The report engine's model: options, the page setup with its areas, blocks made of runs,
// the item list of the page being laid out, and the open report's state. Lengths are twips
// (1/1440 inch); x runs from the area's left edge, y down from its top edge. One report is
// open at a time; its output goes to an output kind (1 the printer).
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/drawing_context.h"
#include "platform/win_types.h"

struct FileStream;

// Run flags: low byte a colour index.
#define RUN_BOLD 0x100
#define RUN_ITALIC 0x200
#define RUN_UNDERLINE 0x400
#define RUN_LITERAL 0x800  // printed as written, never %NAME%-expanded
#define RUN_TAB 0x1000     // starts at the next tab stop
#define RUN_BREAK 0x2000   // a line break follows
#define RUN_WRAP 0x4000    // word-wrapped over the block width

// Border flags.
#define BORDER_LEFT 1
#define BORDER_RIGHT 2
#define BORDER_TOP 4
#define BORDER_BOTTOM 8
#define BORDER_SINGLE 16

#define BLOCK_PARAGRAPH 0
#define BLOCK_TABLE 1
#define BLOCK_PICTURE 2

struct ReportRun {
    std::string text;
    DWORD flags;
};

// A table column: its title, the most characters shown on text pages, its width and its x
// inside the table in twips, and one character cell kept free on its left or right on text
// pages.
struct ReportColumn {
    std::string title;  // at most 30 characters
    LONG displayWidth;
    LONG width;
    LONG offset;
    int leftSpacing;
    int rightSpacing;
};

namespace tq {
// A picture handle owned by the block and by every page item copied from it: the picture
// goes when the last of them lets it go.
using SharedPicture = std::shared_ptr<std::remove_pointer_t<HGLOBAL>>;
SharedPicture TakePicture(HGLOBAL picture);
}  // namespace tq

// Every block is one record: the common head, then the part of its kind (the runs of a
// paragraph, the columns and rows of a table, the picture of a picture block). Page items
// are copies of finished blocks; the layout moves a table's rows and a picture into the item
// that prints them.
struct ReportBlock {
    SHORT kind;      // BLOCK_...
    LONG alignment;  // 0 left, 1 right, 2 centre, 3 justified
    LONG left;
    LONG rightIndent;
    LONG width;
    LONG spaceBefore;
    LONG borderFlags;
    LONG tabCount;
    LONG tabPositions[8];
    LONG tabKinds[8];  // 0 left, 1 centre, 2 right, 3 decimal
    LONG top;
    LONG height;
    LONG lineCount;        // lines; rows of a table
    LONG lineHeight;       // one line; a table's row; the box a picture is centred in
    LONG borderWidths[4];  // left, right, top, bottom

    // Paragraph.
    std::vector<ReportRun> runs;

    // Table.
    LONG rowRules;     // RTF: top and bottom borders on every cell
    LONG columnRules;  // RTF: left and right borders on every cell
    DWORD titleFlags;  // run flags of the title row
    DWORD bodyFlags;   // run flags of the other rows
    std::vector<ReportColumn> columns;
    std::vector<std::vector<std::string>> rows;  // a cell per column, at most 255 characters

    // Picture.
    tq::SharedPicture picture;
    LONG pictureWidth;  // twips
    LONG pictureHeight;
};

using ReportParagraph = ReportBlock;
using ReportTable = ReportBlock;
using ReportPicture = ReportBlock;
using ReportItem = ReportBlock;

struct PageSetup {
    LONG first;
    LONG pageWidth, pageHeight;
    LONG orientation;
    LONG fifth;
    LONG marginLeft, marginRight, marginTop, marginBottom;
    LONG headerGap, footerGap;
    LONG areaWidth, areaHeight;
    LONG areaLeft, areaRight, areaTop, areaBottom;
    LONG headerHeight;
    LONG headerLeft, headerTop, headerRight, headerBottom;
    LONG bodyHeight;
    LONG bodyLeft, bodyTop, bodyRight, bodyBottom;
    LONG footerHeight;
    LONG footerLeft, footerTop, footerRight, footerBottom;
};

struct ReportOptions {
    int outputKind;
    int destination;
    int borderOptions;
    char bodyFace[32];
    int bodySize;
    char headerFace[32];
    int headerSize;
    char footerFace[32];
    int footerSize;
    int pageBreak;
    int withHeader;
    int withFooter;
    int listMode;
    int sortByName;
    char reportHeader[132];
    char reportFooter[132];
    char outputFile[1024];  // a path is never cut: as long as any the file layer takes
    int copies;
    int allPages;
    int fromPage, toPage;
    int firstPageNumber;
    int onePicturePerGraph;
    int presetWidths[6];
};

struct ReportState {
    int defaultsApplied;
    int open;
    HWND owner;
    char name[61];
    DrawingContext* output;
    FileStream* stream;  // the report file of kinds 2 to 6
    int pageCounter;
    int sectionCounter;
    int newSection;
    int failed;
    LONG currentY;
    int lineContent;
    int pageStart;
    int pageNumbered;
    ReportBlock* currentBlock;
    std::vector<ReportItem> items;
    ReportParagraph header;
    int headerDefined;
    ReportParagraph footer;
    int footerDefined;
};

// The entry the rest of the program prints through.
bool PrintTextDocument(HWND window, LPCSTR text, LPCSTR title, int wrap);

int ApplyReportDefaults();
bool OpenReport(HWND owner, LPCSTR name);
bool CloseReport(HWND owner);
// Asks for the file of a text (kind 2) or RTF (kinds 3 to 6) report, starting in the folder
// of the last one; false for the printer, a cancel or a refused overwrite.
bool ChooseReportFile(HWND window, LPCSTR proposed);
void ComputePageAreas();
void ResetPageSetup();
DrawingContext* OpenPrinterJob(HWND window, LPCSTR name);
bool ClosePrinterJob(HWND window, DrawingContext* ctx);

PageSetup GetPageSetup();
int SetPageSetup(const PageSetup* setup);
int GetTextRowHeight();
int GetTextColumnWidth();
LPCSTR GetBodyFontFace();
void SetBodyFontFace(LPCSTR face);
int GetBodyFontSize();
void SetBodyFontSize(int size);
LPCSTR GetHeaderFontFace();
void SetHeaderFontFace(LPCSTR face);
int GetHeaderFontSize();
void SetHeaderFontSize(int size);
LPCSTR GetFooterFontFace();
void SetFooterFontFace(LPCSTR face);
int GetFooterFontSize();
void SetFooterFontSize(int size);
int GetReportOutputKind();
void SetReportOutputKind(int kind);
int GetReportDestination();
void SetDestinationFile();
void SetDestinationPrinter();
int GetPageCounter();
void SetPageCounter(int counter);
int GetPrintedPageNumber();
int GetPageBreakFlag();
void SetPageBreakFlag(int flag);
int GetWithHeaderFlag();
void SetWithHeaderFlag(int flag);
int GetWithFooterFlag();
void SetWithFooterFlag(int flag);
int IsReportFailed();
// The page header and footer of the table of contents, at most 131 characters each.
void SetReportHeaderText(LPCSTR text);
LPCSTR GetReportHeaderText();
void SetReportFooterText(LPCSTR text);
LPCSTR GetReportFooterText();
void SetOnePicturePerGraph(int flag);
int GetOnePicturePerGraph();
int GetListMode();
void SetListMode(int mode);
int GetSortByName();
void SetSortByName(int flag);

LONG MeasureReportText(LPCSTR text, int length);
LONG TwipsToMm(LONG twips);
LONG MmToTwips(LONG mm);
// Each adds 0.5 before it truncates.
LONG RoundDivide2_54(LONG value);
LONG RoundMultiply2_54(LONG value);
LONG RoundDivide4_233(LONG value);
LONG RoundMultiply4_233(LONG value);

bool AddPageItem(const ReportParagraph* block);
bool FreePageItems(int keepLast);

// The output kind's three steps, chosen by the output kind at each call.
bool BeginReportOutput();
bool OutputReportPage();
bool EndReportOutput();

namespace tq {

// The engine's state and options, for the layout and the output kinds.
ReportState& Report();
ReportOptions& ReportOpts();
PageSetup& ReportPage();
// Forgets the options, the page setup and any report (its output is not ended), for tests.
void ResetReportState();

}  // namespace tq
