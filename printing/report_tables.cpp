// Report tables: columns, their stretching over the body, and rows laid into pages.

#include "printing/report_tables.h"

#include <algorithm>
#include <cstring>

#include "printing/report_layout.h"

namespace {

// On text pages (output kind 2) StretchTableColumns rounds the free width and each gain down to
// this step, so 1000 twips become 6 * 144 = 864.
constexpr LONG kTextColumn = 144;
constexpr std::size_t kTitleChars = 30;
constexpr std::size_t kCellChars = 255;

// Indexes into borderWidths; the RTF writer reads the same order as plain 0 to 3, so the two must
// change together.
enum { kLeft, kRight, kTop, kBottom };

ReportState& S() {
    return tq::Report();
}
int Kind() {
    return tq::ReportOpts().outputKind;
}

// Null until BeginReportTable has succeeded and again after EndReportTable, which is how the row
// functions refuse calls outside a table.
ReportTable* OpenTable() {
    ReportBlock* b = S().currentBlock;
    return b != nullptr && b->kind == BLOCK_TABLE ? b : nullptr;
}

// One row's room: its own line between the top and bottom borders.
LONG RowStep(const ReportTable* t) {
    return t->borderWidths[kTop] + t->borderWidths[kBottom] + t->lineHeight;
}

// Every row is brought to the column count, missing cells as empty strings, so {"a"} in a
// three-column table is stored as "a", "", "". The page position and the table height grow by the
// same step.
bool AppendRow(ReportTable* t, std::vector<std::string> cells) {
    cells.resize(t->columns.size());
    ReportState& s = S();
    ++t->lineCount;
    s.lineContent = 0;
    s.currentY += RowStep(t);
    t->height += RowStep(t);
    s.pageStart = 0;
    t->rows.push_back(std::move(cells));
    return true;
}

}  // namespace

// Has to come first: the other functions that build a table refuse one whose kind is not yet
// BLOCK_TABLE.
bool InitReportTable(ReportTable* t) {
    if (t == nullptr)
        return false;
    t->kind = BLOCK_TABLE;
    InitBlock(t);
    SetBlockBorders(t, 31);
    t->rowRules = 0;
    t->columnRules = 1;
    t->titleFlags = RUN_BOLD;
    t->bodyFlags = 0;
    t->columns.clear();
    t->rows.clear();
    return true;
}

bool AddReportTableColumn(ReportTable* t, LPCSTR title, LONG displayWidth, LONG width, int leftSpacing,
                          int rightSpacing) {
    if (t == nullptr || t->kind != BLOCK_TABLE || title == nullptr)
        return false;
    t->columns.push_back(ReportColumn{std::string(title, strnlen(title, kTitleChars)), displayWidth, width, 0,
                                      leftSpacing, rightSpacing});
    return true;
}

// Two passes: the first sums what all columns and the chosen ones take, the second hands out the
// difference to the body width and sets the offsets. Widths 1000, 2000 and 3000 without borders in
// a 9000 body leave 3000 free, so all three chosen become 1500, 3000 and 4500 at offsets 0, 1500
// and 4500. A table wider than the body has negative free width and shrinks.
bool StretchTableColumns(ReportTable* t, int first, int count) {
    if (count < 1)
        count = 1;
    if (first < 0 || t == nullptr || t->kind != BLOCK_TABLE || first >= static_cast<int>(t->columns.size()))
        return false;
    const int columns = static_cast<int>(t->columns.size());
    count = std::min(count, columns - first);
    const int last = first + count - 1;
    const bool textPage = Kind() == 2;
    const LONG sides = t->borderWidths[kLeft] + t->borderWidths[kRight];
    long long total = 0, chosen = 0;
    for (int i = 0; i < columns; ++i) {
        ReportColumn& c = t->columns[static_cast<std::size_t>(i)];
        if (!textPage)
            c.width = std::max(c.width, t->lineHeight);
        LONG share = sides + c.width;
        if (textPage) {
            // On text pages each column after the first counts one step less, and so does each
            // side without spacing: 1440 twips in the second column, with no spacing and no
            // borders, count as 1008.
            share -= (i > 0 ? kTextColumn : 0) + (c.leftSpacing ? 0 : kTextColumn) +
                     (c.rightSpacing ? 0 : kTextColumn);
        }
        total += share;
        if (i >= first && i <= last)
            chosen += share;
    }
    long long free = tq::ReportPage().areaWidth - total;
    if (textPage)
        free = free / kTextColumn * kTextColumn;
    long long left = free;
    LONG x = 0;
    for (int i = 0; i < columns; ++i) {
        ReportColumn& c = t->columns[static_cast<std::size_t>(i)];
        c.offset = x;
        if (i >= first && i < last && chosen != 0) {
            long long gain = c.width * free / chosen;
            if (textPage)
                gain = gain / kTextColumn * kTextColumn;
            c.width += static_cast<LONG>(gain);
            left -= gain;
        } else if (i == last) {
            // The last chosen column takes whatever the others left, so rounding loses nothing; it
            // also takes everything when chosen is 0 and no proportion can be formed.
            c.width += static_cast<LONG>(left);
        }
        if (!textPage)
            c.width = std::max(c.width, t->lineHeight);
        x += c.width;
    }
    return true;
}

bool BeginReportTable(ReportTable* t) {
    ReportState& s = S();
    if (t == nullptr || t->kind != BLOCK_TABLE || s.failed)
        return false;
    LayoutBlock(t);
    s.currentY += t->borderWidths[kTop];
    if (t->spaceBefore > 0)
        s.currentY += t->spaceBefore;
    if (!EnsureBlockRoom())
        return false;
    // The title row.
    ++t->lineCount;
    // The top border was added before the room test, so border, line and bottom border together
    // make one RowStep.
    s.currentY += t->borderWidths[kBottom] + t->lineHeight;
    t->height += t->lineHeight;
    // Set last, so a table that found no room does not become the open one and takes no rows.
    s.currentBlock = t;
    return true;
}

bool AddReportTableRow(std::initializer_list<LPCSTR> cells) {
    ReportState& s = S();
    ReportTable* t = OpenTable();
    if (s.failed || t == nullptr)
        return false;
    int newPage = 0;
    if (!EnsureLineRoom(&newPage))
        return false;
    if (newPage) {
        // The title row repeats at the top of the new page.
        s.lineContent = 0;
        s.currentY += RowStep(t);
    }
    std::vector<std::string> row;
    // Cells beyond the column count are dropped. A list that starts with null yields no row; a
    // blank one comes from AddReportTableEmptyRow.
    for (LPCSTR cell : cells) {
        if (cell == nullptr || row.size() == t->columns.size())
            break;
        row.emplace_back(cell, strnlen(cell, kCellChars));
    }
    if (row.empty())
        return false;
    return AppendRow(t, std::move(row));
}

bool AddReportTableEmptyRow() {
    ReportTable* t = OpenTable();
    if (S().failed || t == nullptr)
        return false;
    return AppendRow(t, {});
}

// The item must be added before the rows are cleared. A table with rows keeps its columns and can
// be begun again; one without rows adds no item and loses its columns too.
bool EndReportTable() {
    ReportState& s = S();
    ReportTable* t = OpenTable();
    if (t == nullptr)
        return false;
    if (!t->rows.empty()) {
        AddPageItem(t);
        s.currentY += t->borderWidths[kBottom];
        t->rows.clear();  // they print from the item now
    } else {
        FreeReportTable(t);
    }
    s.currentBlock = nullptr;
    return true;
}

int FreeReportTable(ReportTable* t) {
    if (t != nullptr) {
        t->columns.clear();
        t->rows.clear();
    }
    return 1;
}
