// The RTF writer: document head (fonts, colours, styles, page), pages as sections or page
// breaks, and paragraphs with their runs; every piece goes through WriteRtf onto the report
// file.

#include "printing/rtf_output.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "foundation/date_time.h"
#include "foundation/files/file_io.h"
#include "foundation/font_table.h"
#include "foundation/memory_block.h"
#include "foundation/pictures.h"
#include "foundation/template_expansion.h"
#include "printing/printer_rendering.h"

namespace {

constexpr std::size_t kLineChars = 252;  // what the line writer takes at once
// Runs and cells of this length or more are escaped as they stand, without template expansion.
constexpr std::size_t kExpandBelow = 132;
// Escaping stops after 255 characters, so a run from 256 on would lose its end if escaped in one
// go. It is cut into slices instead, and a slice must stay within kEscapeChars.
constexpr std::size_t kSliceFrom = 256;
constexpr std::size_t kSliceChars = 80;
constexpr std::size_t kEscapeChars = 255;

tq::RtfWriterState& W() {
    static tq::RtfWriterState state;
    return state;
}

int Kind() {
    return tq::ReportOpts().outputKind;
}

// The format must hold exactly one conversion, for a long; results beyond 127 characters are cut.
std::string Format(const char* format, long a) {
    char text[128];
    std::snprintf(text, sizeof text, format, a);
    return text;
}

// The length of the RTF token at i: a control word with its parameter and delimiting blank, a
// control symbol or \'xx, or one character.
std::size_t TokenLength(std::string_view t, std::size_t i) {
    // For example "\fs24 x" gives 6, blank included, "\'e9" gives 4 and "\{" gives 2. A lone
    // backslash at the end counts as one character, and a hex escape cut off by the end of the
    // text is limited to what is there.
    if (t[i] != '\\' || i + 1 >= t.size())
        return 1;
    const unsigned char c = static_cast<unsigned char>(t[i + 1]);
    if (c == '\'')
        return std::min<std::size_t>(4, t.size() - i);
    if (!std::isalpha(c))
        return 2;
    std::size_t j = i + 1;
    while (j < t.size() && std::isalpha(static_cast<unsigned char>(t[j])))
        ++j;
    if (j < t.size() && t[j] == '-')
        ++j;
    while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j])))
        ++j;
    if (j < t.size() && t[j] == ' ')
        ++j;
    return j - i;
}

void WriteLine(std::string_view piece, int lineEnd) {
    // A view into a longer text has no terminator at its end, so the line is copied before it is
    // passed on as a C string.
    const std::string line(piece);
    WriteTextLine(line.c_str(), tq::Report().stream, 0, lineEnd);
}

const char* BorderStyleWord(LONG flags) {
    // The first matching bit wins: 32 before 64 before 128. With none of them set, as in 31, the
    // border is a single line. The blank at the end closes the control word.
    if (flags & 32)
        return "\\brdrdb ";
    if (flags & 64)
        return "\\brdrdot ";
    if (flags & 128)
        return "\\brdrsh ";
    return "\\brdrs ";
}

// The lookup runs with the WYSIWYG flag set to 1, and the caller's value is put back straight
// after. The high four bits of pitchAndFamily hold the Windows font family; an unknown face gives
// "fnil ". The words lack their backslash because the format in WriteDocumentHead ends with it.
const char* FontFamilyWord(LPCSTR face) {
    FontFaceRecord record{};
    const int wysiwyg = GetWysiwygFlag();
    SetWysiwygFlag(1);
    const int found = FindFontFace(face, &record);
    SetWysiwygFlag(wysiwyg);
    switch (found ? record.pitchAndFamily & 0xF0 : 0) {
        case 16:
            return "froman ";
        case 32:
            return "fswiss ";
        case 48:
            return "fmodern ";
        case 64:
            return "fscript ";
        case 80:
            return "fdecor ";
        default:
            return "fnil ";
    }
}

std::string Escaped(std::string_view text) {
    std::string out;
    EscapeRtfText(&out, std::string(text).c_str());
    return out;
}

// Expanded, then escaped; false when the expansion leaves the text out.
bool ExpandEscaped(const std::string& text, std::string* out) {
    if (text.empty())
        return true;
    LPSTR expanded = ExpandTemplate(text.c_str());
    if (expanded == nullptr)
        return false;
    *out += Escaped(expanded);
    FreeBlock(expanded);
    return true;
}

// In a section's header and footer the date, time and page are fields that the reader
// keeps up to date; their values are escaped like any other.
std::string FieldFor(std::string_view name) {
    char value[64] = "";
    const char* instruction = nullptr;
    if (name == "DATE") {
        FormatCurrentDate(value);
        instruction = "date";
    } else if (name == "TIME") {
        FormatCurrentTime(value);
        instruction = "time";
    } else if (name == "PAGE") {
        std::snprintf(value, sizeof value, "%d", GetPrintedPageNumber());
        instruction = "page";
    } else {
        return {};
    }
    return std::string("{\\field{\\*\\fldinst ") + instruction + "}{\\fldrslt " + Escaped(value) + "}}";
}

// Text between fields gathers in pending and is expanded in one go when a field or the end is
// reached. "Page %page% of %TITLE%" expands "Page ", appends the page field, then passes " of
// %TITLE%" to the template expansion, since FieldFor knows no such name.
bool ExpandWithFields(const std::string& text, std::string* out) {
    std::string pending;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') {
            // A doubled percent sign goes on unchanged, and both characters are skipped so that
            // the second cannot start a field name.
            pending += "%%";
            ++i;
            continue;
        }
        if (text[i] == '%') {
            const std::size_t end = text.find('%', i + 1);
            if (end != std::string::npos) {
                std::string name = text.substr(i + 1, end - i - 1);
                for (char& c : name)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                const std::string field = FieldFor(name);
                if (!field.empty()) {
                    // The text before the field has to go out first to keep the order. On false,
                    // out may already hold earlier parts, so the caller must drop it.
                    if (!ExpandEscaped(pending, out))
                        return false;
                    pending.clear();
                    *out += field;
                    i = end;
                    continue;
                }
            }
        }
        pending += text[i];
    }
    return ExpandEscaped(pending, out);
}

// A group for the run's bold, italic, underline and colour; false when it needs none.
bool OpenRunGroup(std::string* piece, DWORD flags) {
    // The low byte is a colour number for the document's colour table: bold with colour 2 opens
    // "{\b\cf2 ". When this returns true the caller owes the closing brace.
    if (!(flags & (RUN_BOLD | RUN_ITALIC | RUN_UNDERLINE | RUN_LITERAL | 0xFF)))
        return false;
    *piece += '{';
    if (flags & RUN_BOLD)
        *piece += "\\b";
    if (flags & RUN_ITALIC)
        *piece += "\\i";
    if (flags & RUN_UNDERLINE)
        *piece += "\\ul";
    if (flags & 0xFF)
        *piece += Format("\\cf%ld", static_cast<long>(flags & 0xFF));
    *piece += ' ';
    return true;
}

bool InBand() {
    return W().inHeader || W().inFooter;
}

// The property line of a paragraph: font, indents, alignment and tab stops.
std::string ParagraphProperties(const ReportParagraph& p) {
    const ReportOptions& o = tq::ReportOpts();
    const int kind = Kind();
    std::string line = "\\pard\\plain ";
    // RTF font sizes are in half points, so a size of 10 is written as \fs20. In kind 6 the header
    // and footer refer to styles 1 and 2 of the style sheet instead.
    if (W().inHeader)
        line += kind == 6 ? "\\s1" : Format("\\f1\\fs%ld", o.headerSize * 2L);
    else if (W().inFooter)
        line += kind == 6 ? "\\s2" : Format("\\f2\\fs%ld", o.footerSize * 2L);
    else
        line += Format("\\fs%ld", o.bodySize * 2L);
    if (p.left != 0)
        line += Format("\\li%ld", p.left);
    if (p.rightIndent != 0)
        line += Format("\\ri%ld", p.rightIndent);
    // Styles 1 and 2 already carry the tab stops, so in kind 6 a header or footer line ends here
    // without alignment or tabs of its own.
    if (kind == 6 && InBand())
        return line;
    static const char* const kAlign[] = {"", "\\qr", "\\qc", "\\qj"};
    if (p.alignment >= 0 && p.alignment <= 3)
        line += kAlign[p.alignment];
    const int tabs = p.tabCount < 8 ? static_cast<int>(p.tabCount) : 8;
    for (int i = 0; i < tabs; ++i) {
        const LONG at = p.tabPositions[i];
        switch (p.tabKinds[i]) {
            case 1:
                line += Format("\\tqc\\tx%ld", at);
                break;
            case 2:
                // Kind 6 moves right tabs 300 twips to the left, 9000 to 8700, as the Header and
                // Footer styles do with theirs.
                line += Format("\\tqr\\tx%ld", kind == 6 ? at - 300 : at);
                break;
            case 3:
                line += Format("\\tqdec\\tx%ld", at);
                break;
            default:
                line += Format("\\tx%ld", at);
        }
    }
    if (tabs > 0)
        line += ' ';
    return line;
}

// Each style names itself as its successor. Normal at size 10 in kind 6 comes out as
// "{\s0\f0\fs20\sb0\snext0 Normal;}".
void WriteStyle(std::string* sheet, int number, int font, int size, const char* name,
                const std::string& extra) {
    char text[256];
    std::snprintf(text, sizeof text, "{\\s%d\\f%d\\fs%d%s\\snext%d %s;}", number, font, size * 2,
                  extra.c_str(), number, name);
    *sheet += text;
}

// Sets up the numbers the rest of the writer refers to: fonts 0, 1 and 2 for body, header and
// footer, the colours and the styles. The group opened here with "{\rtf1" stays open for the whole
// document and is closed by EndRtfDocument.
void WriteDocumentHead() {
    const ReportOptions& o = tq::ReportOpts();
    const PageSetup& page = tq::ReportPage();
    const int kind = Kind();
    WriteRtf("{\\rtf1\\ansi ", 1);
    std::string fonts = "\\deff0{\\fonttbl";
    const char* faces[] = {o.bodyFace, o.headerFace, o.footerFace};
    for (int n = 0; n < 3; ++n)
        fonts += Format("{\\f%ld\\", n) + FontFamilyWord(faces[n]) + Escaped(faces[n]) + ";}";
    WriteRtf((fonts + "}").c_str(), 1);
    // The empty first entry is colour 0, the reader's default, so \cf1 is black, \cf2 blue, \cf6
    // red and \cf8 white. Reordering the entries would recolour existing runs.
    WriteRtf(
        "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green255\\blue255;"
        "\\red0\\green255\\blue0;\n\\red255\\green0\\blue255;\\red255\\green0\\blue0;"
        "\\red255\\green255\\blue0;\\red255\\green255\\blue255;}",
        1);
    std::string sheet = "{\\stylesheet";
    const std::string sb0 = kind == 6 ? "\\sb0" : "";
    WriteStyle(&sheet, 0, 0, o.bodySize, "Normal", sb0);
    if (kind == 6) {
        char band[96];
        // Centre tab halfway between the header edges, right tab 320 twips inside the right one:
        // edges 1440 and 10440 give 5940 and 10120.
        std::snprintf(band, sizeof band, "\\b\\tqc\\tx%ld\\tqr\\tx%ld\\sb0",
                      static_cast<long>((page.headerLeft + page.headerRight) >> 1),
                      static_cast<long>(page.headerRight - 20 - 300));
        WriteStyle(&sheet, 1, 1, o.headerSize, "Header", band);
        WriteStyle(&sheet, 2, 2, o.footerSize, "Footer", band);
    }
    WriteRtf((sheet + "}").c_str(), 1);
    char setup[256];
    std::snprintf(
        setup, sizeof setup,
        "\\paperw%ld\\paperh%ld\\margl%ld\\margr%ld\\margt%ld\\margb%ld\\deftab708\\widowctrl\\ftnbj"
        "\\hyphhotz425 ",
        static_cast<long>(page.pageWidth), static_cast<long>(page.pageHeight),
        static_cast<long>(page.marginLeft), static_cast<long>(page.marginRight),
        static_cast<long>(page.marginTop), static_cast<long>(page.marginBottom));
    WriteRtf(setup, 1);
}

bool InPageRange() {
    const ReportOptions& o = tq::ReportOpts();
    const int page = tq::Report().pageCounter;
    return o.allPages || (page >= o.fromPage && page <= o.toPage);
}

}  // namespace

namespace tq {

const RtfWriterState& GetRtfWriterState() {
    return W();
}

void ResetRtfWriterState() {
    W() = RtfWriterState{};
}

}  // namespace tq

// Appends to the destination without clearing it, and returns 1 even when the text was cut at 255
// characters.
int EscapeRtfText(std::string* destination, LPCSTR source) {
    if (destination == nullptr || source == nullptr)
        return 0;
    for (std::size_t i = 0; source[i] != 0 && i < kEscapeChars; ++i) {
        // Without the cast a byte such as 0xE9 could be negative and print as more than the two
        // hex digits that RTF expects after \'.
        const unsigned char c = static_cast<unsigned char>(source[i]);
        if (c == '\\' || c == '{' || c == '}') {
            *destination += '\\';
            *destination += static_cast<char>(c);
        } else if (c == '\t') {
            *destination += "\\tab ";
        } else if (c >= 0x80 || c < 0x20) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\'%02x", c);
            *destination += hex;
        } else {
            *destination += static_cast<char>(c);
        }
    }
    return 1;
}

int WriteRtf(LPCSTR text, int lineEnd) {
    if (text == nullptr)
        return 1;
    const std::string_view t(text);
    std::size_t start = 0, at = 0;
    while (at < t.size()) {
        const std::size_t length = TokenLength(t, at);
        // A line is closed before the token that would overrun it: with 250 characters gathered, a
        // token of 6 moves whole to the next line, since a break inside a control word would
        // change its meaning. A token longer than a line is left in one piece, which the second
        // condition ensures.
        if (at + length - start > kLineChars && at > start) {
            // Readers pass over line ends between tokens, so the piece goes on on the next line.
            WriteLine(t.substr(start, at - start), 1);
            start = at;
        }
        at += length;
    }
    // The caller's lineEnd applies to the last piece only; the pieces before it end their lines
    // regardless.
    WriteLine(t.substr(start), lineEnd);
    return 1;
}

bool StartRtfDocument() {
    // The reset brings the section count back to 0, on which the footer rule for kind 6 in
    // StartRtfPage depends.
    tq::ResetRtfWriterState();
    OpenMeasuringContext();  // without one, heights come from the font size
    WriteDocumentHead();
    return true;
}

int EndRtfDocument() {
    WriteRtf("}", 1);
    CloseMeasuringContext();
    return 1;
}

// In kinds 3 and 6 a pending section start writes a section with its header and footer; otherwise
// a page break is written. Either way the first printed page gets no break before it: with
// fromPage 3, page 3 has none and page 4 has one.
int StartRtfPage() {
    ReportState& s = tq::Report();
    const ReportOptions& o = tq::ReportOpts();
    const PageSetup& page = tq::ReportPage();
    const int kind = Kind();
    if ((kind == 3 || kind == 6) && s.newSection) {
        s.newSection = 0;
        if (s.sectionCounter > 1 && s.pageCounter > o.fromPage)
            WriteRtf("\\sect ", 0);
        WriteRtf("\\sectd \\linex0\\headery709\\footery709\\colsx709\\endnhere ", 1);
        if (s.headerDefined) {
            // While this flag is set, WriteRtfParagraph uses the header's font or style and writes
            // date, time and page as fields. It must be cleared before any body text follows.
            W().inHeader = 1;
            WriteRtf("{\\header ", 0);
            WriteRtfParagraph(&s.header, page.headerTop);
            WriteRtf("\\par }", 1);
            W().inHeader = 0;
        }
        // Kind 6 writes the footer with the first section only, whereas the header goes out with
        // each one.
        if (s.footerDefined && !(kind == 6 && W().sectionsWritten > 0)) {
            W().inFooter = 1;
            WriteRtf("{\\footer ", 0);
            WriteRtfParagraph(&s.footer, page.footerTop);
            WriteRtf("}", 1);
            W().inFooter = 0;
        }
        ++W().sectionsWritten;
        return 1;
    }
    if (s.pageCounter > o.fromPage)
        WriteRtf("\\page \\par ", 1);
    return 1;
}

// Returns the y below the paragraph. Runs with a break and the closing line add the line height,
// and long runs add their measured height; WriteRtfPage needs the sum to place a footer in kinds 4
// and 5.
LONG WriteRtfParagraph(const ReportParagraph* p, LONG y) {
    if (p == nullptr)
        return y;
    const ReportOptions& o = tq::ReportOpts();
    const int kind = Kind();
    WriteRtf(ParagraphProperties(*p).c_str(), 1);
    if (kind != 4 && kind != 6 && (o.borderOptions & 15) && p->borderFlags != 0)
        WriteRtf((std::string("\\box\\brsp20") + BorderStyleWord(p->borderFlags)).c_str(), 1);
    bool closed = false;
    const std::size_t count = p->runs.size();
    for (std::size_t n = 0; n < count; ++n) {
        const ReportRun& run = p->runs[n];
        std::string piece;
        const DWORD flags = run.flags;
        // In the header and footer of kind 6 the style does the formatting, so runs get no group
        // there.
        const bool group = !(kind == 6 && InBand()) && OpenRunGroup(&piece, flags);
        if (flags & RUN_TAB)
            piece += "\\tab ";
        const std::string& text = run.text;
        if (text.size() >= kSliceFrom) {
            // The opening brace and tab must reach the file before the slices, which bypass piece.
            // The text after them then starts from an empty piece.
            WriteRtf(piece.c_str(), 0);
            piece.clear();
            // Slices each on a line of their own: line ends between text are nothing to RTF.
            for (std::size_t at = 0; at < text.size(); at += kSliceChars)
                WriteRtf(Escaped(std::string_view(text).substr(at, kSliceChars)).c_str(), 1);
            y += MeasureBodyTextHeight(text.c_str(), tq::ReportPage().areaWidth - p->borderWidths[0]);
        } else if (text.size() >= kExpandBelow || (flags & RUN_LITERAL)) {
            piece += Escaped(text);
        } else {
            const bool expanded = InBand() ? ExpandWithFields(text, &piece) : ExpandEscaped(text, &piece);
            // The opening brace is still only in piece, so skipping the run here drops it as well
            // and the groups stay balanced. The run's break goes too; if it was the last run, the
            // code after the loop ends the paragraph.
            if (!expanded)
                continue;  // a template that names nothing leaves its run out
        }
        if (flags & RUN_BREAK) {
            // A break on the last run ends the paragraph, earlier ones only the line: two runs
            // with breaks give "\line " after the first and "\par \pard " after the second.
            if (n + 1 == count) {
                piece += "\\par \\pard ";
                closed = true;
            } else {
                piece += "\\line ";
            }
            y += p->lineHeight;
        }
        if (group)
            piece += '}';
        WriteRtf(piece.c_str(), 0);
    }
    if (!closed) {
        WriteRtf("\\par \\pard ", 1);
        y += p->lineHeight;
    }
    return y;
}

// Must precede the row's cells. Right edges add up from the row's left: with left 1440, side
// borders of 60 and widths 2000 and 3000, the row starts at 1380 and the cells end at 3500 and
// 6620.
LONG WriteRtfRowDefinition(const ReportTable* t, LONG y, int titleRow, int rowIndex) {
    const int kind = Kind();
    const LONG lbw = t->borderWidths[0], rbw = t->borderWidths[1];
    char text[160];
    std::snprintf(text, sizeof text, "\\trowd \\trgaph%ld\\trleft%ld ", static_cast<long>(lbw),
                  static_cast<long>(t->left - lbw));
    WriteRtf(text, 0);
    const bool borders = kind != 5 && (tq::ReportOpts().borderOptions & 15) != 0 && t->borderFlags != 0;
    const std::string style = BorderStyleWord(t->borderFlags);
    const bool last = !titleRow && static_cast<std::size_t>(rowIndex) + 1 == t->rows.size();
    LONG edge = t->left - lbw;
    for (const ReportColumn& c : t->columns) {
        std::string line;
        if (borders) {
            // Without row rules, top borders appear on the title and the first row, bottom borders
            // on the title and the last row; with them each row has both.
            if (titleRow || rowIndex == 0 || t->rowRules)
                line += "\\clbrdrt" + style;
            if (t->columnRules)
                line += "\\clbrdrl" + style;
            if (titleRow || last || t->rowRules)
                line += "\\clbrdrb" + style;
            if (t->columnRules)
                line += "\\clbrdrr" + style;
        }
        // A column narrower than a row is as wide as one.
        const LONG width = c.width < t->lineHeight ? t->lineHeight : c.width;
        edge += width + rbw + lbw;
        line += Format("\\cellx%ld", edge);
        WriteRtf(line.c_str(), 1);
    }
    y += t->lineHeight;
    // Only rows with rules above and below take the border height; the rest count as one line.
    if (kind != 5 && (titleRow || t->rowRules))
        y += t->borderWidths[2] + t->borderWidths[3];
    return y;
}

// Each cell first closes the one before it with \cell, and EndRtfRow closes the last, so cells
// must be written in order from column 0.
int WriteRtfCell(const ReportTable* t, const std::vector<std::string>* row, int column, int titleRow) {
    const int kind = Kind();
    std::string piece = column == 0 ? "\\pard\\plain " : "\\cell \\pard ";
    if (kind == 6)
        piece += "\\s0\\ql";
    piece += Format("\\intbl \\fs%ld ", tq::ReportOpts().bodySize * 2L);
    DWORD flags = titleRow ? t->titleFlags : t->bodyFlags;
    // Kind 5 draws no cell borders; the underline sets its title row off instead.
    if (titleRow && kind == 5)
        flags |= RUN_UNDERLINE;
    const bool group = OpenRunGroup(&piece, flags);
    const ReportColumn& c = t->columns[static_cast<std::size_t>(column)];
    std::string text;
    if (titleRow)
        text = c.title;
    else if (row != nullptr && static_cast<std::size_t>(column) < row->size())
        text = (*row)[static_cast<std::size_t>(column)];
    // The limit applies to body cells only and is off at 0 or less. It is taken before expansion,
    // so it counts the characters of the template and not of its result.
    if (!titleRow && c.displayWidth > 0 && text.size() > static_cast<std::size_t>(c.displayWidth))
        text.resize(static_cast<std::size_t>(c.displayWidth));
    std::string value;
    if (text.size() >= kExpandBelow)
        value = Escaped(text);
    else if (!ExpandEscaped(text, &value))
        value.clear();  // a template that names nothing leaves the cell empty, never the row short
    if (kind == 6 && value.empty())
        value = " ";
    piece += value;
    if (group)
        piece += '}';
    WriteRtf(piece.c_str(), 0);
    return 1;
}

int EndRtfRow(const ReportTable*) {
    WriteRtf(Format("\\cell \\intbl \\pard \\plain \\fs%ld\\row ", tq::ReportOpts().bodySize * 2L).c_str(),
             1);
    return 1;
}

// Writes no \trowd, so the row keeps the definition of the row before it, which for WriteRtfTable
// is the title row.
LONG WriteRtfEmptyRow(const ReportTable* t, int columns, LONG y) {
    for (int c = 0; c < columns; ++c) {
        std::string piece = c == 0 ? "\\pard\\plain " : "\\cell ";
        piece += Format("\\fs%ld", tq::ReportOpts().bodySize * 2L) + "\\intbl ";
        WriteRtf(piece.c_str(), 0);
    }
    EndRtfRow(t);
    return y + t->lineHeight;
}

LONG WriteRtfTable(const ReportTable* t, LONG y) {
    if (t == nullptr || t->kind != BLOCK_TABLE || t->columns.empty())
        return y;
    const int columns = static_cast<int>(t->columns.size());
    WriteRtf("\\pard\\plain ", 0);
    y = WriteRtfRowDefinition(t, y, 1, 0);
    for (int c = 0; c < columns; ++c)
        WriteRtfCell(t, nullptr, c, 1);
    EndRtfRow(t);
    if (Kind() == 5)
        y = WriteRtfEmptyRow(t, columns, y);
    int index = 0;
    for (const std::vector<std::string>& row : t->rows) {
        // The index tells the row definition which row is first and which is last, for the outer
        // borders.
        y = WriteRtfRowDefinition(t, y, 0, index++);
        for (int c = 0; c < columns; ++c)
            WriteRtfCell(t, &row, c, 0);
        EndRtfRow(t);
    }
    return y;
}

LONG WriteRtfPicture(const ReportPicture* b, LONG y) {
    if (b == nullptr || b->kind != BLOCK_PICTURE)
        return y;
    if (b->spaceBefore > 0)
        y += b->spaceBefore;
    const LONG top = y;
    // Margins that centre the picture in its block: a width of 9000 around a picture of 5000 gives
    // dx 2000. Kind 3 writes them as negative cropping, which widens the frame around the picture;
    // the other kinds use a left indent and space above.
    const LONG dx = (b->width - b->pictureWidth) / 2, dy = (b->lineHeight - b->pictureHeight) / 2;
    char text[200];
    WriteRtf("{\\par\\pard\\plain ", 0);
    std::snprintf(text, sizeof text, "{\\pict\\wmetafile8\\picw%ld\\pich%ld\\picwgoal%ld\\pichgoal%ld",
                  static_cast<long>(b->pictureWidth), static_cast<long>(b->pictureHeight),
                  static_cast<long>(b->pictureWidth), static_cast<long>(b->pictureHeight));
    WriteRtf(text, 0);
    if (Kind() == 3)
        std::snprintf(text, sizeof text, "\\brdrs\\piccropl%ld\\piccropt%ld\\piccropr%ld\\piccropb%ld",
                      static_cast<long>(-dx), static_cast<long>(-dy), static_cast<long>(-dx),
                      static_cast<long>(-dy));
    else
        std::snprintf(text, sizeof text, "\\li%ld\\sb%ld", static_cast<long>(dx), static_cast<long>(dy));
    WriteRtf(text, 1);
    // The hex digits go to the stream directly, not through WriteRtf, so the picture's control
    // words must be written by now. The string after them closes both the picture group and the
    // outer one.
    WritePictureBitsAsHex(tq::Report().stream, b->picture.get(), 0);
    WriteRtf("}\\par\\pard }", 0);
    // The block's own line height decides the next position, not the height of the picture in it.
    return top + b->lineHeight;
}

bool WriteRtfPage() {
    const ReportState& s = tq::Report();
    const PageSetup& page = tq::ReportPage();
    const int kind = Kind();
    // A page outside the range counts as success. StartRtfPage is not reached for it, so a pending
    // section start is not used up by a page that is not printed.
    if (!InPageRange())
        return true;
    StartRtfPage();
    // Kinds 4 and 5 write header and footer as ordinary paragraphs on every page, without setting
    // the band flags, so their texts get plain template expansion and no fields.
    const bool plainBands = kind == 4 || kind == 5;
    if (plainBands && s.headerDefined) {
        WriteRtfParagraph(&s.header, page.headerTop);
        WriteRtf("\\par \\pard ", 1);
    }
    LONG y = page.bodyTop;
    for (const ReportItem& item : s.items) {
        if (item.kind == BLOCK_PARAGRAPH)
            y = WriteRtfParagraph(&item, y);
        else if (item.kind == BLOCK_TABLE)
            y = WriteRtfTable(&item, y);
        else if (item.kind == BLOCK_PICTURE)
            y = WriteRtfPicture(&item, y);
    }
    if (plainBands && s.footerDefined) {
        // Empty body-sized paragraphs push the footer to the foot of the page.
        const LONG h = GetBodyLineHeight(1.0f);
        LONG gap = page.bodyBottom - y + h;
        std::string filler;
        // With bodyBottom 14000, y 12500 and a line height of 240 the gap starts at 1740, and
        // seven paragraphs bring it down to 60. The test for h > 0 keeps a zero height from
        // looping forever.
        while (h > 0 && gap > h) {
            gap -= h;
            filler += Format("\\par \\pard \\fs%ld", tq::ReportOpts().bodySize * 2L);
            if (filler.size() > 200) {
                WriteRtf(filler.c_str(), 1);
                filler.clear();
            }
        }
        if (!filler.empty())
            WriteRtf(filler.c_str(), 1);
        WriteRtfParagraph(&s.footer, page.footerTop);
        WriteRtf("\\par \\pard ", 1);
    }
    return true;
}
