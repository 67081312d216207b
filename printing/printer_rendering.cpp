// Report pages on the printer: a print job per report, each page drawn from its items in
// twips turned into the printer's dots, the fonts of the three roles held one at a time, and
// the measures the layout asks of the printer.

#include "printing/printer_rendering.h"

#include <cstring>
#include <string>

#include "foundation/brush_pen_tables.h"
#include "foundation/context_text.h"
#include "foundation/font_table.h"
#include "foundation/memory_block.h"
#include "foundation/pictures.h"
#include "foundation/printer_state.h"
#include "foundation/template_expansion.h"
#include "platform/gdi/gdi.h"
#include "printing/print_jobs.h"

namespace {

// Alive from the output's begin (or the measuring context's opening) to its end.
struct PrinterOutput {
    HPEN pen = nullptr;
    HFONT bodyFont = nullptr, headerFont = nullptr, footerFont = nullptr;
    // At most one role is on at a time; with both off, GetRunFont works for the body. Whoever sets
    // a flag clears it right after drawing or loading.
    bool headerRole = false, footerRole = false;
    int savedWysiwyg = 0;
};

PrinterOutput g_out;

ReportState& S() {
    return tq::Report();
}

// The inverse of Transform's tx: at 360 dpi a twip is 0.25 dot, so 1440 twips make 360 dots.
double DotsPerTwipX() {
    return GetPrinterDpiX() / 1440.0;
}

// The page's twips are measured from inside its margins; the printer's dots from the corner
// of what it can print.
struct Transform {
    // Twips per dot in each direction, then the origin in twips. With a margin of 1440 and a
    // printing offset worth 360 twips, ox is 1080; at 360 dpi tx is 4, so X(0) is dot 270.
    double tx, ty;
    LONG ox, oy;
    Transform() {
        tx = 1440.0f / static_cast<float>(GetPrinterDpiX());
        ty = 1440.0f / static_cast<float>(GetPrinterDpiY());
        const PageSetup& p = tq::ReportPage();
        ox = p.marginLeft - static_cast<LONG>(GetPrintingOffsetXMm() * 1440 / 25.4);
        oy = p.marginTop - static_cast<LONG>(GetPrintingOffsetYMm() * 1440 / 25.4);
    }
    int X(LONG x) const { return static_cast<int>((ox + x) / tx); }
    int Y(LONG y) const { return static_cast<int>((oy + y) / ty); }
    // Lengths take no origin. Like the positions, they are cut to whole dots, not rounded.
    int W(LONG w) const { return static_cast<int>(w / tx); }
    int H(LONG h) const { return static_cast<int>(h / ty); }
};

// The product is formed in 64 bits, since 32 bits would overflow from about 1.49 million dots. 600
// dots at 300 dpi are 2880 twips.
LONG DotsToTwipsX(int dots) {
    return static_cast<LONG>(static_cast<long long>(dots) * 1440 / GetPrinterDpiX());
}
LONG DotsToTwipsY(int dots) {
    return static_cast<LONG>(static_cast<long long>(dots) * 1440 / GetPrinterDpiY());
}

// A run's text as printed: templates of 3 to 131 characters are expanded unless the run is
// literal; false when the expansion leaves the run out.
bool RunText(const std::string& text, DWORD flags, std::string* out) {
    if ((flags & RUN_LITERAL) || text.size() < 3 || text.size() > 131) {
        *out = text;
        return true;
    }
    LPSTR expanded = ExpandTemplate(text.c_str());
    if (expanded == nullptr)
        return false;
    *out = expanded;
    // The block can go now because out holds its own copy of the text.
    FreeBlock(expanded);
    return true;
}

// The height of one line of the font, in dots, for texts that measure as nothing.
int LineHeightDots(DrawingContext* ctx, HFONT font) {
    int line = 0;
    GetContextTextMetrics(ctx, font, nullptr, &line, nullptr, nullptr, nullptr);
    return line;
}

}  // namespace

// Opens the job and takes what drawing needs for its whole length: one pen and the fonts of the
// three roles. On false nothing is held, and EndPrinterOutput then has nothing to undo.
bool BeginPrinterOutput() {
    ReportState& s = S();
    s.output = OpenPrinterJob(s.owner, s.name);
    if (s.output == nullptr)
        return false;
    g_out.pen = AcquirePen(1, 0, 0);
    AddPenReference(g_out.pen);
    AcquireReportFonts();
    SetPrintCopies(s.output, tq::ReportOpts().copies);
    return true;
}

// Safe to call without an open output, which answers true.
bool EndPrinterOutput() {
    ReportState& s = S();
    if (s.output == nullptr)
        return true;
    // The copy count is put back while the context still exists.
    SetPrintCopies(s.output, 1);
    // The job is closed before the pen and fonts are released, because GDI does not delete an
    // object still selected into a device context.
    const bool result = ClosePrinterJob(s.owner, s.output);
    s.output = nullptr;
    if (g_out.pen != nullptr)
        ReleasePen(g_out.pen);
    g_out.pen = nullptr;
    ReleaseReportFonts();
    return result;
}

// Loads each role's plain font by calling GetRunFont with that role switched on. Each call needs
// its ReleaseReportFonts: a second one in between would save the flag value 1 set here and lose
// the original.
int AcquireReportFonts() {
    g_out.savedWysiwyg = GetWysiwygFlag();
    SetWysiwygFlag(1);
    GetRunFont(0);
    g_out.headerRole = true;
    GetRunFont(0);
    g_out.headerRole = false;
    g_out.footerRole = true;
    GetRunFont(0);
    g_out.footerRole = false;
    return 1;
}

int ReleaseReportFonts() {
    SetWysiwygFlag(g_out.savedWysiwyg);
    // The slots are emptied as they are released, so a repeated call releases no font twice.
    for (HFONT* font : {&g_out.bodyFont, &g_out.headerFont, &g_out.footerFont}) {
        if (*font != nullptr)
            ReleaseFont(*font);
        *font = nullptr;
    }
    return 1;
}

// Picks face and size by the current role and style by the run's flags. The font stays in the
// role's slot, which holds only the latest one, so callers neither release the result nor keep it
// past a run in another style.
HFONT GetRunFont(DWORD flags) {
    DWORD style = 0;
    if (flags & RUN_BOLD)
        style |= FONT_STYLE_BOLD;
    if (flags & RUN_ITALIC)
        style |= FONT_STYLE_ITALIC;
    if (flags & RUN_UNDERLINE)
        style |= FONT_STYLE_UNDERLINE;
    FontDescriptor desc{};
    HFONT* held = &g_out.bodyFont;
    LPCSTR face = GetBodyFontFace();
    int size = GetBodyFontSize();
    if (g_out.headerRole) {
        held = &g_out.headerFont;
        face = GetHeaderFontFace();
        size = GetHeaderFontSize();
    } else if (g_out.footerRole) {
        held = &g_out.footerFont;
        face = GetFooterFontFace();
        size = GetFooterFontSize();
    }
    // The descriptor starts as zeros and one byte is left over, so a face name cut short is still
    // terminated.
    std::strncpy(desc.face, face, sizeof desc.face - 1);
    desc.size = size;
    desc.style = style;
    HFONT font = AcquireFont(&desc);
    // When no font could be had, the slot keeps its old one and the caller gets none.
    if (font != nullptr && font != *held)
        *held = ReplaceFontReference(*held, font);
    return font;
}

// Line height in twips. Without a context it is estimated from the point size at 20 twips a point:
// 10 points with factor 1.5 give 300. With one it is measured: 50 dots at 300 dpi and factor 1
// give 240.
LONG GetBodyLineHeight(float factor) {
    DrawingContext* ctx = S().output;
    if (ctx == nullptr)
        return static_cast<LONG>(GetBodyFontSize() * factor * 20);
    const int line = LineHeightDots(ctx, GetRunFont(0));
    return static_cast<LONG>(line * factor * 1440 / GetPrinterDpiY());
}

// Width in twips of the first length characters, or of the whole text for a negative length. A
// length beyond the terminator is harmless, since strnlen stops there. Without a context there is
// no estimate and the answer is 0.
LONG MeasureBodyTextWidth(LPCSTR text, int length) {
    DrawingContext* ctx = S().output;
    if (text == nullptr || ctx == nullptr)
        return 0;
    const std::string part = length < 0 ? std::string(text) : std::string(text, strnlen(text, length));
    // The allowance is shared by all text measuring, so it is switched off for the bare width and
    // restored straight after.
    const int allowance = GetTextWidthAllowance();
    SetTextWidthAllowance(0);
    int width = 0, height = 0;
    GetContextTextExtent(ctx, GetRunFont(0), part.c_str(), &width, &height);
    SetTextWidthAllowance(allowance);
    return DotsToTwipsX(width);
}

// Height in twips of the text wrapped to a width given in twips, estimated when no printer context
// is open.
LONG MeasureBodyTextHeight(LPCSTR text, LONG width) {
    if (text == nullptr)
        return 0;
    DrawingContext* ctx = S().output;
    if (ctx == nullptr) {
        if (width <= 0)
            return 0;
        // Each character counts as 14 twips per point of size, and the resulting lines are not
        // rounded up: 100 characters at 10 points over 7000 twips make 2 lines of 200, so 400.
        return static_cast<LONG>(GetBodyFontSize() * static_cast<double>(std::strlen(text)) * 14.0 / width *
                                 GetBodyLineHeight(1.0f));
    }
    const int widthDots = static_cast<int>(static_cast<long long>(GetPrinterDpiX()) * width / 1440);
    int w = 0, h = 0;
    LayoutContextText(ctx, GetRunFont(0), text, widthDots, &w, &h);
    return DotsToTwipsY(h);
}

// Uses the same output slot as a print job, so measuring has to be closed before
// BeginPrinterOutput, which would overwrite the context. After a failure the slot is empty and the
// height functions fall back on their estimates.
bool OpenMeasuringContext() {
    S().output = CreatePrinterContext(1);
    if (S().output == nullptr)
        return false;
    AcquireReportFonts();
    return true;
}

// The counterpart of OpenMeasuringContext; there is no job to end and no pen to release.
bool CloseMeasuringContext() {
    if (S().output == nullptr)
        return false;
    ReleasePrinterContext(S().output);
    S().output = nullptr;
    ReleaseReportFonts();
    return true;
}

bool PrintReportPage() {
    const ReportOptions& o = tq::ReportOpts();
    ReportState& s = S();
    // Both ends of the range are printed: 3 to 5 gives three pages. A page outside it counts as
    // success, so that the caller goes on to the next one.
    if (!o.allPages && (s.pageCounter < o.fromPage || s.pageCounter > o.toPage))
        return true;
    if (s.output == nullptr)
        return false;
    RECT page{};
    GetContextBounds(s.output, &page);
    // The bounds may come with either axis reversed; the drawing gets an ordered rectangle.
    if (page.left > page.right)
        std::swap(page.left, page.right);
    if (page.top > page.bottom)
        std::swap(page.top, page.bottom);
    return PrintPageBands(s.owner, s.output, &page);
}

// Prints one page, whole or band by band, and is true only if the job was neither cancelled nor
// failed.
bool PrintPageBands(HWND window, DrawingContext* ctx, const RECT* page) {
    // The total of 0 asks for the short display with nothing but the page number.
    UpdatePrintProgress(0, 0, 0, S().pageCounter, tq::ReportOpts().copies, 0);
    const auto stopped = [] { return IsPrintJobCancelled() || IsPrintJobFailed(); };
    if (PrinterNeedsBanding()) {
        RECT band{};
        // The loop ends both at the page's last band and on failure or cancellation; the test at
        // the end of the function tells these apart.
        while (NextPrintBand(ctx, &band)) {
            // Waiting messages are served before and after each drawing, so that a click on Cancel
            // is noticed without waiting for the next page.
            CallPrintAbortProc(ctx);
            if (stopped())
                return false;
            DrawReportPage(window, ctx, &band);
            CallPrintAbortProc(ctx);
            if (stopped())
                return false;
        }
    } else {
        CallPrintAbortProc(ctx);
        if (stopped())
            return false;
        DrawReportPage(window, ctx, page);
        CallPrintAbortProc(ctx);
        if (stopped())
            return false;
        // Only the unbanded way ends the page here, as NEXTBAND does so itself. The result need
        // not be looked at: a failure sets the flag tested below.
        EndPrintPage(ctx);
    }
    return !stopped();
}

// Draws header, items and footer from their stored positions and changes nothing in the report, so
// it can run again for each band.
bool DrawReportPage(HWND, DrawingContext* ctx, const RECT* band) {
    if (ctx == nullptr || band == nullptr)
        return false;
    ReportState& s = S();
    const PageSetup& p = tq::ReportPage();
    if (s.headerDefined) {
        // The role covers just this call; left on, the body would come out in the header's font.
        g_out.headerRole = true;
        DrawParagraphItem(ctx, band, s.header, p.headerTop);
        g_out.headerRole = false;
    }
    // Each item returns the y below itself, where the next begins. Header and footer have places
    // of their own and do not move it.
    LONG y = p.bodyTop;
    for (const ReportItem& item : s.items) {
        if (item.kind == BLOCK_TABLE)
            y = DrawTableItem(ctx, band, item, y);
        else if (item.kind == BLOCK_PICTURE)
            y = DrawPictureItem(ctx, band, item, y);
        else
            y = DrawParagraphItem(ctx, band, item, y);
    }
    if (s.footerDefined) {
        g_out.footerRole = true;
        DrawParagraphItem(ctx, band, s.footer, p.footerTop);
        g_out.footerRole = false;
    }
    return true;
}

// Lays the runs out from left to right, starting a new line after a wrapped run or a break, and
// returns the y below the paragraph. All positions are in twips from inside the margins.
LONG DrawParagraphItem(DrawingContext* ctx, const RECT* band, const ReportParagraph& p, LONG y) {
    const LONG w = tq::ReportPage().areaWidth;
    // Border widths are stored in the order left, right, top, bottom.
    const LONG lbw = p.borderWidths[0], rbw = p.borderWidths[1];
    if (p.spaceBefore > 0)
        y += p.spaceBefore;
    const LONG boxTop = y;
    const LONG lineStartX = p.left + lbw;
    LONG x = lineStartX;
    int tab = 0;
    if (p.borderFlags)
        y += p.borderWidths[2];
    bool lineOpen = false, wrappedAny = false;
    LONG lastHeight = 0;
    for (const ReportRun& run : p.runs) {
        int alignment = 0;
        // A tab run starts at the next unused stop of the line, and kinds 1 and 2 centre or
        // right-align it there. Once the stops are used up, it just follows the previous run.
        if ((run.flags & RUN_TAB) && tab < p.tabCount) {
            x = p.tabPositions[tab];
            alignment = p.tabKinds[tab] == 1 || p.tabKinds[tab] == 2 ? p.tabKinds[tab] : 0;
            ++tab;
        }
        // The two codes are crossed: paragraph alignment 2 is centred, which is 1 for DrawRunText,
        // and 1 is right-aligned, which is 2. Either overrides a tab stop.
        if (p.alignment == 2) {
            alignment = 1;
            x = p.left + p.width / 2;
        } else if (p.alignment == 1) {
            alignment = 2;
            x = p.left + p.width - rbw;
        }
        std::string text;
        // A run left out by its template is skipped entirely, including the line break it may
        // carry.
        if (!RunText(run.text, run.flags, &text))
            continue;
        HFONT font = GetRunFont(run.flags);
        const bool wrapped = (run.flags & RUN_WRAP) != 0;
        int widthDots = 0, heightDots = 0;
        LONG width = 0;
        if (wrapped) {
            // A wrapped run gets the full width between the paragraph's left and the right border,
            // and its height comes from laying out the lines.
            width = w - (p.left + rbw);
            int laid = 0;
            LayoutContextText(ctx, font, text.c_str(), static_cast<int>(width * DotsPerTwipX()), &laid,
                              &heightDots);
        } else {
            GetContextTextExtent(ctx, font, text.c_str(), &widthDots, &heightDots);
            width = DotsToTwipsX(widthDots);
            // Text running past the area is cut to end 20 twips inside it: with an area of 9000, x
            // at 8000 and a width of 1500, the width becomes 980. Right-aligned text grows to the
            // left and is exempt.
            if (alignment != 2 && x + width > w)
                width = w - x - 20;
        }
        // Gives an empty run with a break the height of a line, so that it still moves the text
        // down.
        if (text.empty())
            heightDots = LineHeightDots(ctx, font);
        const LONG height = DotsToTwipsY(heightDots);
        DrawRunText(ctx, band, x, y, width, height, font, text.c_str(), static_cast<int>(text.size()),
                    alignment, wrapped ? 1 : 0);
        lastHeight = height;
        wrappedAny = wrappedAny || wrapped;
        if (!wrapped && !(run.flags & RUN_BREAK)) {
            x += width;
            lineOpen = true;
        } else {
            // The next line starts over with the first tab stop, and y moves by the height of the
            // run that ended the line.
            x = lineStartX;
            tab = 0;
            y += height;
            lineOpen = false;
        }
    }
    // A last line without a break has not been counted yet. It takes the height of its last run,
    // and is skipped if nothing moved x.
    if (lineOpen && !wrappedAny && x != lineStartX)
        y += lastHeight;
    if (p.borderFlags) {
        y += p.borderWidths[3];
        // The box comes last because its height is known only now; it starts below the space
        // before the paragraph.
        DrawBlockBox(ctx, band, p.borderFlags, p.left, boxTop, p.width, y - boxTop);
    }
    return y;
}

// Draws a row of title boxes, then the rows, then one box per column around all rows. With line
// height 240, borders of 20, no space before and y at 1000, the titles' box runs from 1000 to
// 1280, two rows start at 1300 and 1540, and the bottom returned is 1800.
LONG DrawTableItem(DrawingContext* ctx, const RECT* band, const ReportTable& t, LONG y) {
    const LONG lbw = t.borderWidths[0], rbw = t.borderWidths[1];
    const LONG tbw = t.borderWidths[2], bbw = t.borderWidths[3];
    const LONG y0 = y + (t.spaceBefore > 0 ? t.spaceBefore : 0);
    const LONG titleY = y0 + tbw;
    const int columns = static_cast<int>(t.columns.size());
    LONG x = t.left + lbw, boxX = t.left;
    for (int c = 0; c < columns; ++c) {
        DrawTableCell(ctx, band, t, nullptr, c, x, titleY);
        // A column's share is its text width plus both side borders, so neighbouring boxes meet
        // edge to edge while the text starts one left border further in.
        const LONG share = rbw + t.columns[static_cast<std::size_t>(c)].width + lbw;
        DrawBlockBox(ctx, band, t.borderFlags, boxX, y0, share, tbw + bbw + t.lineHeight);
        x += share;
        boxX += share;
    }
    const LONG y1 = titleY + bbw + t.lineHeight;
    LONG rowY = y1 + tbw;
    for (const std::vector<std::string>& row : t.rows) {
        x = t.left + lbw;
        for (int c = 0; c < columns; ++c) {
            DrawTableCell(ctx, band, t, &row, c, x, rowY);
            x += rbw + t.columns[static_cast<std::size_t>(c)].width + lbw;
        }
        rowY += t.lineHeight;
    }
    const LONG bottom = rowY + bbw;
    boxX = t.left;
    for (const ReportColumn& column : t.columns) {
        const LONG share = rbw + column.width + lbw;
        // The body boxes start where the title boxes end; without rows they are still drawn, as
        // high as the two borders.
        DrawBlockBox(ctx, band, t.borderFlags, boxX, y1, share, bottom - y1);
        boxX += share;
    }
    return bottom;
}

// No row means the title cell. A row shorter than the column list leaves its missing cells empty,
// and a body cell is cut to 255 characters before its template is expanded.
bool DrawTableCell(DrawingContext* ctx, const RECT* band, const ReportTable& t,
                   const std::vector<std::string>* row, int column, LONG x, LONG y) {
    if (column < 0 || static_cast<std::size_t>(column) >= t.columns.size())
        return false;
    const ReportColumn& def = t.columns[static_cast<std::size_t>(column)];
    const DWORD flags = row == nullptr ? t.titleFlags : t.bodyFlags;
    std::string cell;
    if (row == nullptr)
        cell = def.title;
    else if (static_cast<std::size_t>(column) < row->size())
        cell = (*row)[static_cast<std::size_t>(column)].substr(0, 255);
    std::string text;
    if (!RunText(cell, flags, &text))
        return false;
    HFONT font = GetRunFont(flags);
    int widthDots = 0, heightDots = 0;
    GetContextTextExtent(ctx, font, text.c_str(), &widthDots, &heightDots);
    if (text.empty())
        heightDots = LineHeightDots(ctx, font);
    // The measured text gives only the height; the width is the column's, less the right border,
    // so long text does not widen the cell.
    DrawRunText(ctx, band, x, y, def.width - t.borderWidths[1], DotsToTwipsY(heightDots), font, text.c_str(),
                static_cast<int>(text.size()), 0, 0);
    return true;
}

// The picture is centred in its box both ways: 4000 wide in a box of 6000, it starts 1000 in. A
// larger picture gets a negative offset and sticks out equally on both sides.
LONG DrawPictureItem(DrawingContext* ctx, const RECT* band, const ReportPicture& b, LONG y) {
    if (b.spaceBefore > 0)
        y += b.spaceBefore;
    const LONG box = b.lineHeight;
    DrawBlockBox(ctx, band, b.borderFlags, b.left, y, b.width, box);
    DrawReportPicture(ctx, band, b.picture.get(), b.left + (b.width - b.pictureWidth) / 2,
                      y + (box - b.pictureHeight) / 2, b.pictureWidth, b.pictureHeight);
    return y + box;
}

void DrawReportPicture(DrawingContext* ctx, const RECT* band, HGLOBAL picture, LONG x, LONG y, LONG width,
                       LONG height) {
    if (ctx == nullptr || picture == nullptr)
        return;
    const Transform t;
    // Both corners are converted as positions rather than adding a converted width, so edges that
    // coincide in twips fall on the same dot.
    RECT r{t.X(x), t.Y(y), t.X(x + width), t.Y(y + height)};
    if (!IsInBand(band, r.left, r.top, r.right - r.left, r.bottom - r.top))
        return;
    PlayPictureInRect(ctx->dc, picture, &r);
}

// Takes twips and draws in dots. The meaning of x depends on the alignment: the left edge for 0,
// the middle for 1, the right end for 2.
void DrawRunText(DrawingContext* ctx, const RECT* band, LONG x, LONG y, LONG width, LONG height, HFONT font,
                 LPCSTR text, int length, int alignment, int wrapped) {
    if (ctx == nullptr || text == nullptr)
        return;
    const Transform t;
    int dx = t.X(x), dy = t.Y(y), dw = t.W(width), dh = t.H(height);
    if (!IsInBand(band, dx, dy, dw, dh))
        return;
    // With x at dot 500 and a width of 200, centred text starts at 400 and right-aligned text at
    // 300. This comes before the widening below, so the extra room lies only to the right.
    if (alignment == 1)
        dx -= dw / 2;
    else if (alignment == 2)
        dx -= dw;
    // Going from dots to twips and back cuts off fractions; a blank's width and half its height
    // keep the last character inside the rectangle. Wrapped text keeps its width, as widening
    // could move the line breaks its height was measured with.
    if (!wrapped) {
        int blankW = 0, blankH = 0;
        GetContextTextExtent(ctx, font, " ", &blankW, &blankH);
        dw += blankW;
        dh += blankH / 2;
    }
    if (length < 0)
        length = static_cast<int>(std::strlen(text));
    RECT r{dx, dy, dx + dw, dy + dh};
    SelectContextPen(ctx, g_out.pen);
    SelectContextFont(ctx, font);
    if (wrapped)
        DrawContextTextLines(ctx, &r, text, length, 0x1611);
    else
        DrawContextText(ctx, &r, text, length, 0x111);
}

// Whether a box is drawn depends on the low four bits of the report's border options: any of them
// gives all four sides. The item's own flags are not consulted here.
void DrawBlockBox(DrawingContext* ctx, const RECT* band, LONG, LONG x, LONG y, LONG width, LONG height) {
    if (ctx == nullptr || !(tq::ReportOpts().borderOptions & 15))
        return;
    const Transform t;
    const int left = t.X(x), top = t.Y(y), right = t.X(x + width), bottom = t.Y(y + height);
    if (!IsInBand(band, left, top, right - left, bottom - top))
        return;
    SelectContextPen(ctx, g_out.pen);
    // The first corner is repeated at the end so that four lines close the rectangle.
    const POINT corners[5] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
    for (int i = 0; i < 4; ++i)
        DrawContextLine(ctx, &corners[i], &corners[i + 1]);
}

// Every rectangle counts as inside, so a banding printer gets the whole page drawn for each band.
int IsInBand(const RECT*, int, int, int, int) {
    return 1;
}

namespace tq {

void ResetPrinterOutputState() {
    // Forgets the handles without releasing them.
    g_out = PrinterOutput{};
}

}  // namespace tq
