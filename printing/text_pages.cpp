// Character pages: the report's page items placed on a grid of cells, boxes merged where
// their lines meet, and the grid written as OEM text lines ending with a form-feed line.

#include "printing/text_pages.h"

#include <cstring>
#include <new>
#include <vector>

#include "foundation/files/file_io.h"
#include "foundation/memory_block.h"
#include "foundation/message_boxes.h"
#include "foundation/template_expansion.h"
#include "foundation/text_scanner.h"
#include "platform/kernel/text.h"

namespace {

// One cell in twips. Positions are divided by these and rounded down: a y of 2500 falls in row 10,
// and an area 11520 wide gives 80 columns.
constexpr LONG kColumn = 144;
constexpr LONG kRow = 240;
// Compared with the length argument, not with the text's size. A length of -1 is below it, so a
// text passed whole is expanded however long it is, while a table cell given 132 or more
// characters of room is not.
constexpr int kExpandBelow = 132;  // longer texts are written as they stand

// Indexes into the borderWidths arrays of paragraphs and tables.
enum { kLeft, kRight, kTop, kBottom };

bool InGrid(const TextPageGrid& g, int column, int row) {
    return column >= 0 && row >= 0 && column < g.columns && row < g.rows;
}

// Cells lie row after row in one string. There is no bounds check here, so callers test InGrid
// first or clip their range beforehand.
char& Cell(TextPageGrid& g, int column, int row) {
    return g.cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(g.columns) +
                   static_cast<std::size_t>(column)];
}

// Control characters become blanks: a form feed or a line end inside a cell would break the
// file's pages and lines.
std::string ToOem(const std::string& ansi) {
    // The conversion maps byte to byte and so can run in place. The size stays the same, which
    // lets callers work out lengths before converting.
    std::string oem = ansi;
    if (!oem.empty())
        CharToOemBuff(oem.data(), oem.data(), static_cast<DWORD>(oem.size()));
    for (char& c : oem) {
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    }
    return oem;
}

// The anchor of a run at a tab stop: centre stops centre, right stops end at the stop.
int TabAlignment(LONG tabKind) {
    return tabKind == 1 ? 1 : tabKind == 2 ? 2 : 0;
}

}  // namespace

// Must run before anything is drawn, since merging both reads and writes through this table. The
// table is indexed by the directions in which a cell's lines leave it: 3 is a horizontal piece, 12
// a vertical one, 5 the corner that goes right and down.
void SelectBoxCharacterSet(TextPageGrid& g, int style) {
    static const unsigned char kSingle[16] = {0, 0,    0,    0xC4, 0,    0xDA, 0xBF, 0xC2,
                                              0, 0xC0, 0xD9, 0xC1, 0xB3, 0xC3, 0xB4, 0xC5};
    static const unsigned char kDouble[16] = {0, 0,    0,    0xCD, 0,    0xC9, 0xBB, 0xCB,
                                              0, 0xC8, 0xBC, 0xCA, 0xBA, 0xCC, 0xB9, 0xCE};
    for (int mask = 0; mask < 16; ++mask) {
        char c = ' ';
        if (style == 16 || style == 128)
            c = static_cast<char>(kSingle[mask]);
        else if (style == 32)
            c = static_cast<char>(kDouble[mask]);
        else if (style == 64)
            c = mask == 3 ? '-' : mask == 12 ? '|' : '+';
        // A mask with fewer than two directions is no line piece. Its entry is 0, which the search
        // in MergeBoxCharacter skips, so such an entry is never taken for a cell's present
        // content.
        const bool single = mask == 0 || mask == 1 || mask == 2 || mask == 4 || mask == 8;
        g.boxes[mask] = single ? 0 : c;
    }
}

// Negative sizes count as 0. When memory runs out the grid is left with no columns and no rows, so
// InGrid refuses every position in it.
bool ClearTextPage(TextPageGrid& g, int columns, int rows) {
    g.columns = columns > 0 ? columns : 0;
    g.rows = rows > 0 ? rows : 0;
    try {
        g.cells.assign(static_cast<std::size_t>(g.columns) * static_cast<std::size_t>(g.rows), ' ');
    } catch (const std::bad_alloc&) {
        g.columns = g.rows = 0;
        return false;
    }
    return true;
}

// The fill runs on into the following rows and stops only at the end of the grid. With 80 columns,
// 5 cells from column 78 cover 78 and 79 and then columns 0 to 2 of the next row.
void FillTextPageCells(TextPageGrid& g, int column, int row, char character, int count) {
    if (!InGrid(g, column, row))
        return;
    std::size_t at = static_cast<std::size_t>(row) * static_cast<std::size_t>(g.columns) +
                     static_cast<std::size_t>(column);
    for (; count > 0 && at < g.cells.size(); --count, ++at)
        g.cells[at] = character;
}

// Adds line directions to a cell. If the cell already shows a box character, its mask is found
// again from the table and joined with the new one: a horizontal piece (3) met by a vertical one
// (12) becomes 15, a crossing. Anything else in the cell, text included, is replaced by the plain
// piece.
void MergeBoxCharacter(TextPageGrid& g, int column, int row, int mask) {
    if (!InGrid(g, column, row))
        return;
    char& cell = Cell(g, column, row);
    // The lowest mask showing this character wins. In style 64 all corners and junctions are '+',
    // so the search stops at 5; joining more directions to it still gives '+', so the ambiguity
    // does no harm.
    for (int i = 1; i < 16; ++i) {
        if (g.boxes[i] != 0 && g.boxes[i] == cell) {
            cell = g.boxes[i | mask];
            return;
        }
    }
    cell = g.boxes[mask & 15];
}

// Cells left of the grid or on a row outside it are skipped by the merge; the loop itself stops at
// the right edge.
void DrawTextPageHorizontalLine(TextPageGrid& g, int column, int row, int length) {
    for (int i = 0; i < length && column + i < g.columns; ++i)
        MergeBoxCharacter(g, column + i, row, 3);
}

void DrawTextPageVerticalLine(TextPageGrid& g, int column, int row, int length) {
    for (int i = 0; i < length && row + i < g.rows; ++i)
        MergeBoxCharacter(g, column, row + i, 12);
}

// A box reaching past the grid is narrowed to it, so its right or bottom side moves to the last
// column or row and the box stays closed. At column 70 of 80, a width of 20 becomes 10 and the
// right side stands in column 79.
void DrawTextPageBox(TextPageGrid& g, int column, int row, int width, int height) {
    if (width > g.columns - column)
        width = g.columns - column;
    if (height > g.rows - row)
        height = g.rows - row;
    // A box needs two columns and two rows to have corners; anything smaller is not drawn.
    if (width < 2 || height < 2)
        return;
    const int right = column + width - 1, bottom = row + height - 1;
    MergeBoxCharacter(g, column, row, 5);
    MergeBoxCharacter(g, right, row, 6);
    MergeBoxCharacter(g, column, bottom, 9);
    MergeBoxCharacter(g, right, bottom, 10);
    // The sides leave out the corner cells. Drawn over them, a vertical piece would turn corner 5
    // into 13, a junction.
    DrawTextPageVerticalLine(g, column, row + 1, height - 2);
    DrawTextPageVerticalLine(g, right, row + 1, height - 2);
    DrawTextPageHorizontalLine(g, column + 1, row, width - 2);
    DrawTextPageHorizontalLine(g, column + 1, bottom, width - 2);
}

// Only the low four bits of flags name sides. All four together go through DrawTextPageBox, the
// only way to get true corners; single sides are drawn at full length, and where two of them share
// a cell their masks join to 15.
void DrawTextPageBorders(TextPageGrid& g, LONG flags, int column, int row, int width, int height) {
    if (!InGrid(g, column, row))
        return;
    const LONG sides = flags & 15;
    if (sides == 15) {
        DrawTextPageBox(g, column, row, width, height);
        return;
    }
    if (sides & BORDER_LEFT)
        DrawTextPageVerticalLine(g, column, row, height);
    if (sides & BORDER_RIGHT)
        DrawTextPageVerticalLine(g, column + width - 1, row, height);
    if (sides & BORDER_TOP)
        DrawTextPageHorizontalLine(g, column, row, width);
    if (sides & BORDER_BOTTOM)
        DrawTextPageHorizontalLine(g, column, row + height - 1, width);
}

void PutTextOnTextPage(TextPageGrid& g, int column, int row, LPCSTR text, int length, int alignment,
                       DWORD runFlags) {
    // Text ending left of its anchor may be anchored just past the last column: a right-aligned
    // line at the body's right edge.
    const bool anchored =
        InGrid(g, column, row) || (alignment == 2 && column == g.columns && InGrid(g, 0, row));
    if (text == nullptr || !anchored)
        return;
    std::string value(text);
    // The expansion is a separate block, copied into value and freed at once. A null result counts
    // as empty text.
    if (length < kExpandBelow && !(runFlags & RUN_LITERAL)) {
        LPSTR expanded = ExpandTemplate(text);
        value = expanded != nullptr ? expanded : "";
        FreeBlock(expanded);
    }
    // Measured after the expansion, so centring and right alignment use the text that is really
    // shown.
    if (length < 0)
        length = static_cast<int>(value.size());
    // With column 40 and length 5, centred text starts at 38 and covers 38 to 42; text ending at
    // the anchor starts at 34 and covers 34 to 38.
    int start = column;
    if (alignment == 1)
        start = column - (length >> 1);
    else if (alignment == 2)
        start = column - (length + 1);
    // Text that would begin left of the grid is moved right to column 0 instead of losing its
    // start. What then passes the right edge is cut.
    if (start < 0)
        start = 0;
    if (start + length > g.columns)
        length = g.columns - start;
    const std::string oem = ToOem(value);
    for (int i = 0; i < length && static_cast<std::size_t>(i) < oem.size(); ++i)
        Cell(g, start + i, row) = oem[static_cast<std::size_t>(i)];
}

// The column may be negative and then counts as 0, but the starting row must lie in the grid. Rows
// added below the grid are still counted although nothing is written there, so the caller's y
// keeps moving by the text's full height.
int PutWrappedTextOnTextPage(TextPageGrid& g, int column, int row, LPCSTR text, int length) {
    if (text == nullptr || column >= g.columns || row < 0 || row >= g.rows)
        return 0;
    const int margin = column < 0 ? 0 : column;
    const std::string oem = ToOem(
        length < 0 ? std::string(text) : std::string(text, strnlen(text, static_cast<std::size_t>(length))));
    int x = margin, added = 0;
    const auto newRow = [&] {
        x = margin;
        ++row;
        ++added;
    };
    // The scanner walks this buffer and hands back pointers into it, so oem must stay alive and
    // unchanged until the loop ends.
    SetTextScanPointer(oem.c_str());
    int n = 0, endOfLine = 0;
    while (const char* word = ScanNextWord(&n, &endOfLine)) {
        if (n > 0) {
            // The last cell a word may use is columns - 2. With 80 columns and x at 70, a word of
            // 9 fills 70 to 78, while one of 10 goes to the next row.
            if (x + n > g.columns - 1)
                newRow();
            for (int i = 0; i < n; ++i) {
                if (InGrid(g, x, row))
                    Cell(g, x, row) = word[i];
                ++x;
                // The last column stays free; a word longer than the line breaks there.
                if (x >= g.columns - 1 && i + 1 < n)
                    newRow();
            }
        }
        if (endOfLine)
            newRow();
    }
    return added;
}

// Works in twips throughout and turns to cells only when placing. Each run starts where the last
// one ended, at the next tab stop, or at the anchor of the paragraph's alignment, which overrides
// both.
LONG PutParagraphOnTextPage(const ReportParagraph* p, TextPageGrid& g, LONG y) {
    if (p == nullptr || p->kind != BLOCK_PARAGRAPH)
        return y;
    const PageSetup& page = tq::ReportPage();
    if (p->spaceBefore > 0)
        y += p->spaceBefore;
    const LONG top = y;
    const LONG home = p->left + p->borderWidths[kLeft];
    const bool boxed = (p->borderFlags & 15) != 0;
    // A border takes a row of its own, so the text starts one line lower. With line height 240,
    // top at 2400 and one line of text, the text is in row 11, y ends at 3120 and the box is 3
    // rows high, 10 to 12.
    if (boxed)
        y += p->lineHeight;
    const LONG first = y;
    LONG x = home;
    int tab = 0;
    bool lineEnded = false;
    for (const ReportRun& run : p->runs) {
        int anchor = 0;
        if ((run.flags & RUN_TAB) && tab < p->tabCount) {
            x = p->tabPositions[tab];
            anchor = TabAlignment(p->tabKinds[tab]);
            ++tab;
        }
        // The paragraph's codes are the reverse of PutTextOnTextPage's: here 2 is centred and 1 is
        // right-aligned, hence the anchors 1 and 2.
        if (p->alignment == 2) {
            x = (p->left + page.bodyLeft + page.bodyRight - p->rightIndent) >> 1;
            anchor = 1;
        } else if (p->alignment == 1) {
            x = page.bodyRight - p->rightIndent - p->borderWidths[kRight];
            anchor = 2;
        }
        // Wrapped text starts at the paragraph's left edge whatever the tab or alignment chose
        // above.
        if (run.flags & RUN_WRAP) {
            x = home;
            const int added = PutWrappedTextOnTextPage(g, static_cast<int>(x / kColumn),
                                                       static_cast<int>(y / kRow), run.text.c_str(), -1);
            y += added * p->lineHeight;
        } else {
            PutTextOnTextPage(g, static_cast<int>(x / kColumn), static_cast<int>(y / kRow), run.text.c_str(),
                              -1, anchor, run.flags);
        }
        if (run.flags & RUN_BREAK) {
            x = home;
            tab = 0;
            y += p->lineHeight;
            lineEnded = true;
        } else {
            x += static_cast<LONG>(run.text.size()) * kColumn;
            lineEnded = false;
        }
    }
    // Closes the last line. An empty paragraph or a single open line still has y at first and
    // takes one line. A text that ended with a break has already moved down and takes no more.
    if (y == first || (!lineEnded && x != home))
        y += p->lineHeight;
    if (boxed) {
        y += p->lineHeight;
        // Drawn last because the height is known only now.
        DrawTextPageBorders(g, p->borderFlags, static_cast<int>(p->left / kColumn),
                            static_cast<int>(top / kRow), static_cast<int>(p->width / kColumn),
                            static_cast<int>((y - top) / kRow));
    }
    return y;
}

// Text is placed before the boxes around it, so a border replaces any text that reaches its
// column. With line height and border widths of 240 and top at 0, the titles are in row 1 and
// their box covers rows 0 to 2; two rows of data go in rows 3 and 4, their box covers 2 to 5, and
// the answer is 1440, row 6.
LONG PutTableOnTextPage(const ReportTable* t, TextPageGrid& g, LONG y) {
    if (t == nullptr || t->kind != BLOCK_TABLE)
        return y;
    if (t->spaceBefore > 0)
        y += t->spaceBefore;
    const LONG top = y;
    const bool bordered = (t->borderFlags & 15) != 0;
    if (bordered)
        y += t->lineHeight;
    // Each column's box is one column wider on each side than its text, and neighbouring boxes
    // share their border column.
    const auto boxWidth = [](const ReportColumn& c) {
        return 2 * kColumn + c.width + (c.leftSpacing ? kColumn : 0) + (c.rightSpacing ? kColumn : 0);
    };
    const auto textWidth = [](const ReportColumn& c) {
        const LONG room =
            (2 * kColumn + c.width - (c.leftSpacing ? kColumn : 0) - (c.rightSpacing ? kColumn : 0)) /
            kColumn;
        return static_cast<int>(c.displayWidth < room ? c.displayWidth : room);
    };
    // For a column 1440 wide at left 0 without spacing, the box covers cells 0 to 11 and the next
    // box starts at 11, where the merge joins the two borders.
    const auto boxes = [&](LONG boxTop, LONG height) {
        LONG x = t->left + kColumn, boxLeft = t->left;
        for (const ReportColumn& c : t->columns) {
            if (c.leftSpacing)
                x += kColumn;
            DrawTextPageBorders(g, t->borderFlags, static_cast<int>(boxLeft / kColumn),
                                static_cast<int>(boxTop / kRow), static_cast<int>(boxWidth(c) / kColumn),
                                static_cast<int>(height / kRow));
            x += c.width + (c.rightSpacing ? kColumn : 0);
            boxLeft = x;
            x += kColumn;
        }
    };
    // Reads y by reference, so it writes on whatever line the table has reached.
    const auto cells = [&](const std::vector<std::string>* row) {
        LONG x = t->left + kColumn;
        for (std::size_t i = 0; i < t->columns.size(); ++i) {
            const ReportColumn& c = t->columns[i];
            if (c.leftSpacing)
                x += kColumn;
            // A row with fewer cells than the table has columns gets empty text for the rest.
            const std::string& text =
                row != nullptr ? (i < row->size() ? (*row)[i] : std::string()) : c.title;
            PutTextOnTextPage(g, static_cast<int>(x / kColumn), static_cast<int>(y / kRow), text.c_str(),
                              textWidth(c), 0, 0);
            x += kColumn + c.width + (c.rightSpacing ? kColumn : 0);
        }
    };
    cells(nullptr);
    boxes(top, t->borderWidths[kTop] + t->borderWidths[kBottom] + t->lineHeight);
    y += t->lineHeight;
    // The lower box starts on the row of the title box's bottom line, so both share that line.
    const LONG rowsTop = y;
    if (bordered)
        y += t->lineHeight;
    for (const std::vector<std::string>& row : t->rows) {
        cells(&row);
        y += t->lineHeight;
    }
    boxes(rowsTop, y - rowsTop + t->borderWidths[kBottom]);
    if (bordered)
        y += t->lineHeight;
    return y;
}

// Trailing blanks are dropped, and a blank row still gives an empty line, which keeps the page's
// row count. Lines are passed as C strings, so a NUL in a cell would cut its row short.
bool WriteTextPageLines(const TextPageGrid& g, FileStream* stream) {
    if (stream == nullptr || g.columns <= 0)
        return false;
    for (int row = 0; row < g.rows; ++row) {
        std::string line = g.cells.substr(static_cast<std::size_t>(row) * static_cast<std::size_t>(g.columns),
                                          static_cast<std::size_t>(g.columns));
        const std::size_t end = line.find_last_not_of(' ');
        line.resize(end == std::string::npos ? 0 : end + 1);
        WriteTextLine(line.c_str(), stream, 0, 1);
    }
    WriteTextLine("\f", stream, 0, 1);
    return true;
}

bool WriteTextPage() {
    const ReportOptions& o = tq::ReportOpts();
    const ReportState& s = tq::Report();
    const PageSetup& page = tq::ReportPage();
    // A page outside the chosen range is skipped and counts as success; false would make the
    // report fail.
    if (!o.allPages && (s.pageCounter < o.fromPage || s.pageCounter > o.toPage))
        return true;
    TextPageGrid grid;
    if (!ClearTextPage(grid, static_cast<int>(page.areaWidth / kColumn),
                       static_cast<int>(page.areaHeight / kRow))) {
        ShowOutOfMemoryBox();
        return false;
    }
    // Has to come before the first paragraph or table, whose borders use the table it fills.
    SelectBoxCharacterSet(grid, o.borderOptions & 0xF0);
    if (s.headerDefined)
        PutParagraphOnTextPage(&s.header, grid, page.headerTop);
    // Header and footer have fixed places and their answers are ignored. Only the body's items
    // pass y on, each starting where the one before it ended.
    LONG y = page.bodyTop;
    for (const ReportItem& item : s.items) {
        if (item.kind == BLOCK_PARAGRAPH)
            y = PutParagraphOnTextPage(&item, grid, y);
        else if (item.kind == BLOCK_TABLE)
            y = PutTableOnTextPage(&item, grid, y);
    }
    if (s.footerDefined)
        PutParagraphOnTextPage(&s.footer, grid, page.footerTop);
    return WriteTextPageLines(grid, s.stream);
}
