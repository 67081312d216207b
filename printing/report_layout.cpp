// The layout of paragraphs into pages: blocks sized for the output kind, text split into runs
// at tabs and line ends and wrapped against the body width, page breaks by the room left
// below the current y, and the page header and footer built from templates.

#include "printing/report_layout.h"

#include <cstring>

#include "foundation/template_variables.h"
#include "foundation/text_scanner.h"
#include "printing/printer_rendering.h"

namespace {

// A row is 240 twips, so a block asks for more than three rows and a line for more than two; with
// exactly 720 left a block already breaks.
constexpr LONG kBlockRoom = 720;  // a block starts on a new page unless more is left
constexpr LONG kLineRoom = 480;   // a line likewise
constexpr LONG kTextRow = 240;
constexpr LONG kTextColumn = 144;

ReportState& S() {
    return tq::Report();
}
const PageSetup& P() {
    return tq::ReportPage();
}
int Kind() {
    return tq::ReportOpts().outputKind;
}

enum { kLeft, kRight, kTop, kBottom };

// Border widths by output kind for the left, right, top and bottom flags.
void SetBorderWidths(ReportParagraph* b) {
    const int kind = Kind();
    const LONG flags = b->borderFlags;
    const LONG bits[4] = {BORDER_LEFT, BORDER_RIGHT, BORDER_TOP, BORDER_BOTTOM};
    LONG widths[4];
    if (kind == 1) {
        const LONG w[4] = {70, 70, 40, 20};
        std::memcpy(widths, w, sizeof w);
        std::memset(b->borderWidths, 0, sizeof b->borderWidths);
    } else if (kind == 2) {
        const LONG w[4] = {2 * kTextColumn, 2 * kTextColumn, kTextRow, kTextRow};
        std::memcpy(widths, w, sizeof w);
    } else {
        const LONG side = b->kind == BLOCK_TABLE ? 70 : 20;
        const LONG w[4] = {side, side, 20, 20};
        std::memcpy(widths, w, sizeof w);
    }
    // A side without its flag keeps the width it had, 0 after InitBlock; kind 1 has cleared all
    // four above.
    for (int i = 0; i < 4; ++i) {
        if (flags & bits[i])
            b->borderWidths[i] = widths[i];
    }
}

void FinishLine(ReportParagraph* p) {
    ++p->lineCount;
    // At 0 this tells EndParagraph that no line is left open, so the line is not counted twice.
    S().lineContent = 0;
    S().currentY += p->lineHeight;
    p->height += p->lineHeight;
}

LONG RoomLeft() {
    return P().bodyBottom - S().currentY;
}

}  // namespace

bool InitBlock(ReportParagraph* b) {
    if (b == nullptr)
        return false;
    b->alignment = 0;
    b->left = 0;
    b->rightIndent = 0;
    b->width = 0;
    b->spaceBefore = 0;
    b->borderFlags = 0;
    b->tabCount = 0;
    b->top = 0;
    b->height = 240;
    b->lineCount = 1;
    b->lineHeight = 240;
    std::memset(b->borderWidths, 0, sizeof b->borderWidths);
    // Fills in the width for a left of 0; a caller that sets an indent afterwards must also set
    // the width, or clear it to 0.
    return LayoutBlock(b);
}

bool InitParagraph(ReportParagraph* p) {
    if (p == nullptr)
        return false;
    // Set before InitBlock because the border widths depend on whether the block is a table.
    p->kind = BLOCK_PARAGRAPH;
    p->runs.clear();
    return InitBlock(p);
}

void SetBlockBorders(ReportParagraph* b, LONG flags) {
    if (b == nullptr)
        return;
    b->borderFlags = flags;
    LayoutBlock(b);
}

bool LayoutBlock(ReportParagraph* b) {
    if (b == nullptr)
        return false;
    const LONG w = P().areaWidth;
    // A width or right indent of 0 means derived from the rest: in an area of 10000 with 1440 on
    // each side the width becomes 7120.
    if (b->width == 0)
        b->width = w - b->left - b->rightIndent;
    if (b->rightIndent == 0)
        b->rightIndent = w - b->width - b->left;
    b->top = S().currentY;
    b->height = 240;
    b->lineCount = 1;
    b->lineHeight = 240;
    SetBorderWidths(b);
    const int kind = Kind();
    if (kind >= 3) {
        // The left border shifts the block while its left is still 0, so a second layout does not
        // move it again.
        if (b->left == 0) {
            b->left += b->borderWidths[kLeft];
            b->width -= b->borderWidths[kLeft];
        }
        b->rightIndent += b->borderWidths[kRight];
        b->width -= b->borderWidths[kRight];
    }
    if (kind != 2)
        b->lineHeight = b->height = GetBodyLineHeight(1.0f);
    // In kind 2 a bordered side adds its own 240 and one more row, so a block of one line with top
    // and bottom borders is 1200 high.
    if (b->borderFlags & BORDER_TOP)
        b->height += b->borderWidths[kTop] + (kind == 2 ? kTextRow : 0);
    if (b->borderFlags & BORDER_BOTTOM)
        b->height += b->borderWidths[kBottom] + (kind == 2 ? kTextRow : 0);
    return true;
}

bool FreeParagraphRuns(ReportParagraph* p) {
    if (p == nullptr)
        return false;
    p->runs.clear();
    return true;
}

bool SetParagraphTabs(ReportParagraph* p, std::initializer_list<LONG> pairs) {
    if (p == nullptr)
        return false;
    bool position = true;
    for (const LONG value : pairs) {
        if (value == -1)
            break;
        if (position) {
            if (p->tabCount < 8)
                p->tabPositions[p->tabCount] = value;
        } else if (p->tabCount < 8) {
            p->tabKinds[p->tabCount] = value;
            // A stop counts once its kind has arrived; a position without one is left out.
            ++p->tabCount;
        }
        position = !position;
    }
    return true;
}

bool BeginParagraph(ReportParagraph* p) {
    if (p == nullptr || S().failed)
        return false;
    LayoutBlock(p);
    S().lineContent = 0;
    if (p->spaceBefore > 0)
        S().currentY += p->spaceBefore;
    S().currentY += p->borderWidths[kTop];
    p->lineCount = 0;
    if (!EnsureBlockRoom())
        return false;
    // Made current after the room check, so that a page going out there does not take the empty
    // block with it.
    S().currentBlock = p;
    return true;
}

bool AddReportText(LPCSTR text, DWORD flags, int limit) {
    ReportState& s = S();
    ReportParagraph* p = s.currentBlock;
    if (s.failed || p == nullptr || p->kind != BLOCK_PARAGRAPH || text == nullptr)
        return false;
    if (!EnsureLineRoom(nullptr))
        return false;
    std::string copy;
    // Both flags become characters of the text, so that the loop below treats them like tabs and
    // line ends inside it; the limit counts them too.
    if (flags & RUN_TAB)
        copy += '\t';
    copy += text;
    if (flags & RUN_BREAK)
        copy += "\r\n";
    if (limit >= 1 && static_cast<std::size_t>(limit) < copy.size())
        copy.resize(static_cast<std::size_t>(limit));
    const DWORD base = flags & ~static_cast<DWORD>(RUN_TAB | RUN_BREAK);
    std::string segment;
    bool tabPending = false;
    for (std::size_t i = 0; i < copy.size(); ++i) {
        const char c = copy[i];
        // A tab marks the run that follows it. "a\tb\n" gives the run "a", then "b" with tab and
        // break; a second tab in a row stores an empty run for the first.
        if (c == '\t' && segment.empty() && !tabPending) {
            tabPending = true;
            continue;
        }
        if (c != '\t' && c != '\r' && c != '\n') {
            segment += c;
            continue;
        }
        const bool lineEnd = c != '\t';
        const DWORD runFlags = base | (tabPending ? RUN_TAB : 0) | (lineEnd ? RUN_BREAK : 0);
        if (!AddParagraphRun(p, std::move(segment), runFlags))
            return false;
        segment.clear();
        s.pageStart = 0;
        if (lineEnd) {
            if (c == '\r' && i + 1 < copy.size() && copy[i + 1] == '\n')
                ++i;
            // A wrapped run's lines were counted as it was split; this is its last one.
            FinishLine(p);
            if (!EnsureLineRoom(nullptr))
                return false;
        }
        tabPending = !lineEnd;
    }
    if (segment.empty() && !tabPending)
        return true;
    const std::size_t length = segment.size();
    if (!AddParagraphRun(p, std::move(segment), base | (tabPending ? RUN_TAB : 0)))
        return false;
    // A non-zero count tells EndParagraph that the last line is still open.
    s.lineContent += static_cast<int>(length);
    s.pageStart = 0;
    return true;
}

bool AddParagraphRun(ReportParagraph* p, std::string text, DWORD flags) {
    ReportState& s = S();
    if (p == nullptr)
        return false;
    if (!(flags & RUN_WRAP) || text.empty()) {
        p->runs.push_back(ReportRun{std::move(text), flags});
        ++s.lineContent;
        s.pageStart = 0;
        return true;
    }
    const DWORD breakFlag = flags & RUN_BREAK;
    const DWORD runFlags = flags & ~static_cast<DWORD>(RUN_BREAK);
    const int kind = Kind();
    const LONG w = P().areaWidth;
    LONG reserved = p->borderWidths[kLeft];
    // Kind 2 keeps three columns and the odd part of a column free: an area of 10000 twips leaves
    // 9504, which is 66 whole columns.
    if (kind == 2)
        reserved = 432 + (w % kTextColumn);
    else if (kind == 1)
        reserved = p->borderWidths[kLeft] + p->borderWidths[kRight];
    const char* start = text.c_str();
    const char* lineStart = start;
    // lineStart is where the measured line begins, pending where the text not yet stored begins.
    // Wrapping does not cut the run at each line; it counts the lines and cuts where a page ends.
    const char* pending = start;
    SetTextScanPointer(start);
    int length = 0, endOfLine = 0;
    while (const char* word = ScanNextWord(&length, &endOfLine)) {
        if (length < 1)
            continue;
        s.pageStart = 0;
        // Measured from the line's start to the end of this word, so the blanks between words
        // count.
        const LONG width = MeasureReportText(lineStart, static_cast<int>(word + length - lineStart));
        if (w - reserved >= width)
            continue;
        FinishLine(p);
        lineStart = word;
        if (RoomLeft() > kLineRoom)
            continue;
        // The lines so far end this page; the rest starts the next one.
        if (word > pending)
            p->runs.push_back(ReportRun{std::string(pending, word), runFlags});
        pending = word;
        // The scan position is shared, so it is saved while the page goes out and restored before
        // the result is tested.
        PushTextScanPointer();
        const bool paged = NewReportPage();
        PopTextScanPointer();
        if (!paged)
            return false;
    }
    if (*pending == 0)
        return true;
    // The break was held back for this last piece; on an earlier one it would end the line too
    // soon.
    p->runs.push_back(ReportRun{std::string(pending), runFlags | breakFlag});
    ++s.lineContent;
    s.pageStart = 0;
    return true;
}

bool EndParagraph() {
    ReportState& s = S();
    ReportParagraph* p = s.currentBlock;
    if (p == nullptr)
        return false;
    if (!p->runs.empty()) {
        if (s.lineContent != 0) {
            s.currentY += p->lineHeight;
            ++p->lineCount;
        }
        s.currentY += p->borderWidths[kBottom];
        // The page keeps a copy, so a caller's local block may go once currentBlock is cleared.
        AddPageItem(p);
    } else {
        // An empty block adds no item and gives back its top border, though not its space before.
        s.currentY -= p->borderWidths[kTop];
    }
    s.currentBlock = nullptr;
    return true;
}

int AddParagraph(LPCSTR text, LONG left, LONG rightIndent, LONG width, LONG alignment, DWORD runFlags,
                 LONG borderFlags) {
    ReportParagraph p{};
    InitParagraph(&p);
    p.left = left;
    p.rightIndent = rightIndent;
    p.width = width;
    p.alignment = alignment;
    SetBlockBorders(&p, borderFlags);
    BeginParagraph(&p);
    AddReportText(text, runFlags, -1);
    EndParagraph();
    return 1;
}

bool AddLineBreak(int flag) {
    return flag ? AddReportText("", RUN_BREAK, -1) : true;
}

int AddEmptyLines(int count) {
    // Kind 2 without page breaks gets no empty lines. Elsewhere each one is a block of its own and
    // may start a page.
    if ((Kind() == 2 && !tq::ReportOpts().pageBreak) || count < 1)
        return 1;
    for (int i = 0; i < count; ++i) {
        ReportParagraph p{};
        InitParagraph(&p);
        BeginParagraph(&p);
        AddReportText("", RUN_BREAK, -1);
        EndParagraph();
    }
    return 1;
}

bool ConvertHeaderEscapes(std::string* destination, LPCSTR source) {
    if (destination == nullptr || source == nullptr)
        return false;
    destination->clear();
    for (const char* c = source; *c != 0; ++c) {
        // c[1] is at worst the final null, so a backslash at the end is copied as it stands, like
        // one before another letter.
        if (c[0] == '\\' && (c[1] == 't' || c[1] == 'T')) {
            *destination += '\t';
            ++c;
        } else if (c[0] == '\\' && (c[1] == 'l' || c[1] == 'L')) {
            *destination += '\n';
            ++c;
        } else {
            *destination += *c;
        }
    }
    return true;
}

namespace {

// The header and footer templates: a bold paragraph with a centre and a right stop.
void SetPageBand(LPCSTR templateText, LONG left, LONG right, bool header) {
    const LONG centre = (left + right) / 2;
    std::string converted;
    ConvertHeaderEscapes(&converted, templateText);
    ReportParagraph p{};
    InitParagraph(&p);
    SetBlockBorders(&p, 31);
    // The right stop depends on the widths SetBlockBorders has just set. From 10000 a border of 70
    // gives 9910; in kind 2 a border of 288 gives 9856.
    LONG rightStop = right - p.borderWidths[kRight];
    rightStop += Kind() == 2 ? kTextColumn : -20;
    SetParagraphTabs(&p, {centre, 1, rightStop, 2, -1});
    if (header) {
        BeginPageHeader(&p);
        AddReportText(converted.c_str(), RUN_BOLD, -1);
        EndPageHeader();
    } else {
        BeginPageFooter(&p);
        AddReportText(converted.c_str(), RUN_BOLD, -1);
        EndPageFooter();
    }
}

}  // namespace

int SetPageHeader(LPCSTR templateText) {
    // Has no effect once the page holds text, because ending a header or footer puts the current y
    // back to the top of the body.
    if (tq::ReportOpts().withHeader && S().pageStart && templateText != nullptr)
        SetPageBand(templateText, P().headerLeft, P().headerRight, true);
    return 1;
}

int SetPageFooter(LPCSTR templateText) {
    if (tq::ReportOpts().withFooter && S().pageStart && templateText != nullptr)
        SetPageBand(templateText, P().footerLeft, P().footerRight, false);
    return 1;
}

void BeginPageHeader(ReportParagraph* p) {
    if (p == nullptr || !tq::ReportOpts().withHeader || !S().pageStart)
        return;
    FreePageHeader();
    LayoutBlock(p);
    S().currentBlock = p;
    p->top = P().areaTop;
    S().currentY = p->top + p->borderWidths[kTop];
    S().headerDefined = 1;
}

void EndPageHeader() {
    ReportState& s = S();
    if (!tq::ReportOpts().withHeader || !s.headerDefined || s.currentBlock == nullptr)
        return;
    s.currentBlock->top = P().headerTop;
    s.header = *s.currentBlock;
    s.currentY = P().bodyTop;
    // The header's own text has cleared this; set again, the page counts as empty and is not sent
    // out for its header alone.
    s.pageStart = 1;
    s.currentBlock = nullptr;
}

bool FreePageHeader() {
    const bool defined = S().headerDefined != 0;
    S().header.runs.clear();
    S().headerDefined = 0;
    return defined;
}

void BeginPageFooter(ReportParagraph* p) {
    if (p == nullptr || !tq::ReportOpts().withFooter)
        return;
    FreePageFooter();
    LayoutBlock(p);
    S().currentBlock = p;
    // Laid out at the body's top because the room checks measure against the body's bottom; at its
    // real place below that, the first text would start a new page. EndPageFooter sets the real
    // place.
    p->top = P().bodyTop;
    S().currentY = P().bodyTop + p->borderWidths[kTop];
    S().footerDefined = 1;
}

void EndPageFooter() {
    ReportState& s = S();
    if (!tq::ReportOpts().withFooter || !s.footerDefined || s.currentBlock == nullptr)
        return;
    s.currentBlock->top = P().footerTop;
    s.footer = *s.currentBlock;
    s.currentY = P().bodyTop;
    s.pageStart = 1;
    s.currentBlock = nullptr;
}

bool FreePageFooter() {
    const bool defined = S().footerDefined != 0;
    S().footer.runs.clear();
    S().footerDefined = 0;
    return defined;
}

bool StartReportSection(int flag) {
    if (!flag)
        return true;
    if (!NewReportPage())
        return false;
    // Set after the break, so that the page just sent out is not taken for part of the new
    // section.
    S().newSection = 1;
    ++S().sectionCounter;
    return true;
}

bool NewReportPage() {
    ReportState& s = S();
    // An empty page is not sent out, so repeated calls give no blank pages.
    if (s.failed || !FlushReportPage())
        return false;
    s.pageStart = 1;
    s.lineContent = 0;
    s.currentY = P().bodyTop;
    // A block still open goes on at the top of the new page, again below its top border.
    if (ReportParagraph* open = s.currentBlock) {
        open->top = s.currentY;
        s.currentY += open->borderWidths[kTop];
    }
    // Counted once per page, however often this is called before the page goes out.
    if (!s.pageNumbered) {
        s.pageNumbered = 1;
        ++s.pageCounter;
        const int page = GetPrintedPageNumber();
        SetVariable("PAGE", VAR_INT, &page);
    }
    return true;
}

bool EnsureBlockRoom() {
    return RoomLeft() > kBlockRoom ? true : NewReportPage();
}

bool EnsureLineRoom(int* newPage) {
    if (newPage != nullptr)
        *newPage = 0;
    if (RoomLeft() > kLineRoom)
        return true;
    if (!NewReportPage())
        return false;
    if (newPage != nullptr)
        *newPage = 1;
    return true;
}

bool FlushReportPage() {
    ReportState& s = S();
    if (s.failed)
        return false;
    if (s.pageStart)
        return true;
    ReportParagraph* open = s.currentBlock;
    // The open block goes out with what it holds so far; it is stored as a copy and can be filled
    // further afterwards.
    if (open != nullptr)
        AddPageItem(open);
    if (!OutputReportPage()) {
        FreePageItems(0);
        // With no current block, text added later is refused.
        s.currentBlock = nullptr;
        return false;
    }
    FreePageItems(open != nullptr ? 1 : 0);
    if (open != nullptr) {
        // What went out with this page is the item's now; a table keeps its columns.
        open->runs.clear();
        open->rows.clear();
        open->picture.reset();
    }
    s.pageStart = 1;
    s.pageNumbered = 0;
    return true;
}
