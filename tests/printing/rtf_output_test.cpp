// RTF reports of kinds 3 to 6, read back by a real RTF reader (unrtf) and by a small
// scanner here that checks what a reader cannot show: balanced groups, sections, fields and
// how text was escaped and sliced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/date_time.h"
#include "foundation/pictures.h"
#include "foundation/template_variables.h"
#include "platform/gdi/gdi.h"
#include "printing/report_tables.h"
#include "tests/printing/report_file_support.h"

namespace tq::test {
namespace {

// What the scanner finds: whether every group closes and none closes too early, and the
// number of times a text occurs outside escapes.
struct RtfScan {
    // Stays false once a group has closed too early, even if later braces bring the depth back:
    // "}{" ends at depth 0 and is still unbalanced.
    bool balanced = true;
    int depth = 0;
};

RtfScan Scan(const std::string& rtf) {
    RtfScan scan;
    for (size_t i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '\\') {
            ++i;  // an escaped character or the first letter of a control word
        } else if (c == '{') {
            ++scan.depth;
        } else if (c == '}') {
            if (--scan.depth < 0)
                scan.balanced = false;
        }
    }
    // A depth above zero here is a group that was never closed.
    scan.balanced = scan.balanced && scan.depth == 0;
    return scan;
}

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    // The search goes on one character after each find, so overlapping occurrences count too.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The group that starts at the first occurrence of `opening`, braces included.
std::string GroupAt(const std::string& rtf, const std::string& opening) {
    // `opening` has to begin with the brace of the group, since the depth is counted from that
    // character on. For "{\header " the nested field groups raise the depth to 2 and more, and the
    // brace that brings it back to 0 ends the result.
    const size_t start = rtf.find(opening);
    if (start == std::string::npos)
        return {};
    int depth = 0;
    for (size_t i = start; i < rtf.size(); ++i) {
        // Skips the character after a backslash, so an escaped brace in the text does not end the
        // group early.
        if (rtf[i] == '\\')
            ++i;
        else if (rtf[i] == '{')
            ++depth;
        else if (rtf[i] == '}' && --depth == 0)
            return rtf.substr(start, i - start + 1);
    }
    // A group that is never closed gives an empty string, the same as one that was not found.
    return {};
}

std::string UnRtf(const std::string& path) {
    // The reader writes the document's own code page.
    return Shell("unrtf --text '" + path + "' 2>/dev/null | iconv -f cp1252 -t utf-8 -c");
}

class RtfOutputTest : public ReportFileTest {
protected:
    // Two pages in one section, then a second section of one page.
    void WriteReport(int kind) {
        // A failed assertion in a helper returns from the helper alone; the test goes on with
        // whatever file there is.
        ASSERT_TRUE(Open(kind, "report.rtf"));
        StartReportSection(1);
        // The braces in {model} are plain text, there to show that headers are escaped like the
        // body.
        SetPageHeader("\\tQuarterly {model}\\tPage %PAGE%");
        SetPageFooter("\\t%DATE%\\tPage %PAGE%");
        Paragraph("First page with {braces} and back\\slash");
        NewReportPage();
        Paragraph("Second page caf\xE9");
        // Header and footer are not set again. The kinds that write section headers must repeat
        // them for this section by themselves.
        StartReportSection(1);
        Paragraph("Second section");
        ASSERT_TRUE(Close());
    }
};

TEST_F(RtfOutputTest, EveryKindReadsBackAsTheReportsText) {
    for (const int kind : {3, 4, 5, 6}) {
        WriteReport(kind);
        const std::string rtf = Output();
        EXPECT_TRUE(Scan(rtf).balanced) << kind;
        EXPECT_EQ(rtf.substr(0, 12), "{\\rtf1\\ansi ") << kind;
        // The writer breaks its lines in the file; 252 is the longest line accepted, whatever the
        // length of a paragraph.
        for (const std::string& line : Lines(rtf))
            EXPECT_LE(line.size(), 252u) << kind;
        const std::string text = UnRtf(path);
        for (const char* part :
             {"First page with {braces} and back\\slash", "Second page caf\xC3\xA9", "Second section"})
            EXPECT_NE(text.find(part), std::string::npos) << kind << ": " << part << "\n" << text;
        // The reader shows headers written as paragraphs; section headers are not its text.
        const bool sectionHeaders = kind == 3 || kind == 6;
        EXPECT_EQ(text.find("Quarterly {model}") == std::string::npos, sectionHeaders) << kind << text;
        if (sectionHeaders) {
            EXPECT_NE(GroupAt(rtf, "{\\header ").find("Quarterly \\{model\\}"), std::string::npos) << kind;
        }
        // The byte E9 goes out as a four-character escape, so the file itself needs no accented
        // bytes.
        EXPECT_NE(rtf.find("caf\\'e9"), std::string::npos) << kind;
        EXPECT_NE(rtf.find("with \\{braces\\} and back\\\\slash"), std::string::npos) << kind;
        // Report state outlives a document, so it is reset before the next kind is opened.
        ResetReportState();
    }
}

TEST_F(RtfOutputTest, SectionsCarryTheirHeadersAndFootersAsFields) {
    // WriteReport makes two breaks, one page and one section. Kinds 3 and 6 write them as one
    // \page and one \sect; kinds 4 and 5 have no sections and write \page twice. Kind 6 writes the
    // header for both sections but the footer once.
    const struct {
        int kind;
        int headers, footers, sects, pages;
        bool fields;
    } cases[] = {
        {3, 2, 2, 1, 1, true},
        {6, 2, 1, 1, 1, true},
        {4, 0, 0, 0, 2, false},
        {5, 0, 0, 0, 2, false},
    };
    for (const auto& c : cases) {
        const DateOfRun date;
        WriteReport(c.kind);
        const std::string rtf = Output();
        EXPECT_EQ(Count(rtf, "{\\header "), c.headers) << c.kind;
        EXPECT_EQ(Count(rtf, "{\\footer "), c.footers) << c.kind;
        // The space at the end keeps \sectd out of this count.
        EXPECT_EQ(Count(rtf, "\\sect "), c.sects) << c.kind;
        EXPECT_EQ(Count(rtf, "\\sectd "), c.fields ? 2 : 0) << c.kind;
        EXPECT_EQ(Count(rtf, "\\page \\par "), c.pages) << c.kind;
        if (c.fields) {
            const std::string footer = GroupAt(rtf, "{\\footer ");
            EXPECT_NE(footer.find("{\\field{\\*\\fldinst date}{\\fldrslt "), std::string::npos) << footer;
            // The 1 is the field's stored result; a reader that updates fields puts the actual
            // page number in its place.
            EXPECT_NE(footer.find("Page {\\field{\\*\\fldinst page}{\\fldrslt 1}}"), std::string::npos)
                << footer;
            EXPECT_EQ(rtf.rfind("\\sect "), rtf.find("\\sect ")) << c.kind;
            // Order matters as well as number: the page break lies inside the first section, so it
            // comes before the section's end.
            EXPECT_LT(rtf.find("\\page \\par "), rtf.find("\\sect ")) << c.kind;
        } else {
            // Without fields the date and the page numbers are fixed text, worked out as the
            // report was written.
            EXPECT_EQ(rtf.find("\\field"), std::string::npos) << c.kind;
            EXPECT_TRUE(date.FoundIn(rtf)) << c.kind;
            EXPECT_NE(rtf.find("Page 2"), std::string::npos) << c.kind;
        }
        ResetReportState();
        ResetRtfWriterState();
    }
}

TEST_F(RtfOutputTest, ValuesAreEscapedAfterExpansion) {
    // The value holds the three characters RTF gives a meaning to. Escaping before expansion would
    // let them through raw: the braces would open a group and the backslash would start a control
    // word.
    SetVariable("RPTITEM", VAR_TEXT, "Sales {2026} \\ Q1");
    ASSERT_TRUE(Open(3, "values.rtf"));
    StartReportSection(1);
    Paragraph("Item %RPTITEM% done");
    // A literal run is not expanded, so the name stays with its percent signs.
    Paragraph("Literal %RPTITEM%", RUN_LITERAL);
    ASSERT_TRUE(Close());
    const std::string rtf = Output();
    EXPECT_NE(rtf.find("Item Sales \\{2026\\} \\\\ Q1 done"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("Literal %RPTITEM%"), std::string::npos);
    EXPECT_TRUE(Scan(rtf).balanced);
    EXPECT_NE(UnRtf(path).find("Item Sales {2026} \\ Q1 done"), std::string::npos) << UnRtf(path);
}

TEST_F(RtfOutputTest, LongTextsGoOutInSlicesAndShortLines) {
    ASSERT_TRUE(Open(4, "long.rtf"));
    StartReportSection(1);
    std::string slices;
    // Letters alone, so no escape changes the length and the slices can be measured in the file.
    for (int i = 0; i < 300; ++i)
        slices += static_cast<char>('a' + i % 26);
    Paragraph(slices.c_str());
    // 200 accented characters: four times as long once escaped, with a brace and a bold group.
    const std::string accents = std::string(199, '\xE9') + "}";
    // 199 escapes of four characters and an escaped brace make 798 characters, so the run must be
    // split over several lines, and no split may fall inside an escape.
    Paragraph(accents.c_str(), RUN_BOLD);
    ASSERT_TRUE(Close());
    const std::string rtf = Output();
    const auto lines = Lines(rtf);
    std::vector<size_t> sliceLengths;
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 252u);
        // An empty line has to be left out first, because an empty string is found in any text. A
        // line with a control word holds a backslash and does not match.
        if (!line.empty() && slices.find(line) != std::string::npos)
            sliceLengths.push_back(line.size());
    }
    // 300 letters in slices of 80 leave 60 for the last one.
    EXPECT_EQ(sliceLengths, (std::vector<size_t>{80, 80, 80, 60}));
    EXPECT_TRUE(Scan(rtf).balanced);
    // The line ends inside a paragraph must not show: the reader has to join the slices into one
    // unbroken text.
    const std::string text = UnRtf(path);
    EXPECT_NE(text.find(slices), std::string::npos) << text;
    std::string accentsUtf8;
    for (int i = 0; i < 199; ++i)
        accentsUtf8 += "\xC3\xA9";
    EXPECT_NE(text.find(accentsUtf8 + "}"), std::string::npos) << text;
}

TEST_F(RtfOutputTest, ParagraphWordsFollowTheKind) {
    // Kinds 3 and 5 write the box, 4 and 6 leave it out although the paragraph asks for the same
    // borders. In kind 6 the right tab moves 300 to the left, from 5000 to 4700, while the centred
    // tab stays at 2000.
    const struct {
        int kind;
        bool box;
        const char* rightTab;
    } cases[] = {{3, true, "\\tqr\\tx5000 "},
                 {4, false, "\\tqr\\tx5000 "},
                 {5, true, "\\tqr\\tx5000 "},
                 {6, false, "\\tqr\\tx4700 "}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Open(c.kind, "words.rtf"));
        StartReportSection(1);
        ReportParagraph p{};
        InitParagraph(&p);
        p.alignment = 2;
        // Pairs of position and type, ended by -1: type 1 comes out as a centred tab (\tqc) and
        // type 2 as a right one (\tqr).
        SetParagraphTabs(&p, {2000, 1, 5000, 2, -1});
        SetBlockBorders(&p, 31);
        BeginParagraph(&p);
        // The 6 shares the flags word with bold and italic and comes out as colour \cf6.
        AddReportText("Red", RUN_BOLD | RUN_ITALIC | 6, -1);
        AddReportText("\tplain", 0, -1);
        EndParagraph();
        ASSERT_TRUE(Close());
        const std::string rtf = Output();
        EXPECT_EQ(rtf.find("\\box\\brsp20\\brdrs ") != std::string::npos, c.box) << c.kind;
        EXPECT_NE(rtf.find(std::string("\\qc\\tqc\\tx2000") + c.rightTab), std::string::npos)
            << c.kind << rtf;
        // The group closes right after "Red", so bold, italic and colour do not reach the tab and
        // the plain text.
        EXPECT_NE(rtf.find("{\\b\\i\\cf6 Red}\\tab plain"), std::string::npos) << c.kind << rtf;
        EXPECT_TRUE(Scan(rtf).balanced);
        ResetReportState();
        ResetRtfWriterState();
    }
}

TEST_F(RtfOutputTest, TablesAreRowsOfCellsWithTheirKindsBorders) {
    const struct {
        int kind;
        int rows;  // title, the empty row of kind 5, data
        bool borders;
        const char* title;
        const char* emptyCell;
    } cases[] = {
        {3, 2, true, "{\\b Entity}", "\\cell \\pard \\intbl \\fs20 \\cell"},
        {4, 2, true, "{\\b Entity}", "\\cell \\pard \\intbl \\fs20 \\cell"},
        {5, 3, false, "{\\b\\ul Entity}", "\\cell \\pard \\intbl \\fs20 \\cell"},
        {6, 2, true, "{\\b Entity}", "\\cell \\pard \\s0\\ql\\intbl \\fs20  \\cell"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Open(c.kind, "table.rtf"));
        StartReportSection(1);
        // The columns are added between InitReportTable and BeginReportTable, as the title row is
        // made from them; rows follow with one text per column.
        ReportTable t{};
        InitReportTable(&t);
        AddReportTableColumn(&t, "Entity", 20, 2880, 1, 1);
        AddReportTableColumn(&t, "Code {x}", 8, 1440, 1, 1);
        AddReportTableColumn(&t, "Note", 8, 1440, 1, 1);
        BeginReportTable(&t);
        AddReportTableRow({"Customer", "CU\xC9", ""});
        EndReportTable();
        ASSERT_TRUE(Close());
        const std::string rtf = Output();
        EXPECT_TRUE(Scan(rtf).balanced) << c.kind;
        EXPECT_EQ(Count(rtf, "\\row "), c.rows) << c.kind;
        // The empty row of kind 5 ends with \row but has no \trowd of its own: three rows, two
        // definitions.
        EXPECT_EQ(Count(rtf, "\\trowd "), c.rows - (c.kind == 5 ? 1 : 0)) << c.kind;
        // Three columns in two rows, the title and the data, give six top borders; kind 5 has none
        // and underlines its title instead.
        EXPECT_EQ(Count(rtf, "\\clbrdrt\\brdrs "), c.borders ? 3 * 2 : 0) << c.kind;
        EXPECT_NE(rtf.find(c.title), std::string::npos) << c.kind << rtf;
        EXPECT_NE(rtf.find("Code \\{x\\}"), std::string::npos) << c.kind;
        EXPECT_NE(rtf.find("CU\\'c9"), std::string::npos) << c.kind;
        // The row's last text is empty. Its cell still has to be written, or the row would have
        // fewer cells than columns.
        EXPECT_NE(rtf.find(c.emptyCell), std::string::npos) << c.kind << rtf;
        const std::string text = UnRtf(path);
        for (const char* part : {"Entity", "Code {x}", "Customer", "CU\xC3\x89"})
            EXPECT_NE(text.find(part), std::string::npos) << c.kind << ": " << part << "\n" << text;
        ResetReportState();
        ResetRtfWriterState();
    }
}

TEST_F(RtfOutputTest, APictureIsCentredInItsBox) {
    // Half of the room left over goes to each side: (9000 - 2000) / 2 = 3500 across and (1500 -
    // 1000) / 2 = 250 down. Kind 3 widens the picture by negative cropping, the others use an
    // indent and space before it.
    const struct {
        int kind;
        const char* centring;
    } cases[] = {{3, "\\brdrs\\piccropl-3500\\piccropt-250\\piccropr-3500\\piccropb-250\r\n"},
                 {4, "\\li3500\\sb250\r\n"},
                 {5, "\\li3500\\sb250\r\n"},
                 {6, "\\li3500\\sb250\r\n"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Open(c.kind, "picture.rtf"));
        StartReportSection(1);
        ReportPicture b{};
        b.kind = BLOCK_PICTURE;
        b.width = 9000;
        b.lineHeight = 1500;
        b.pictureWidth = 2000;
        b.pictureHeight = 1000;
        // A metafile without a file name is kept in memory; CloseMetaFile turns the drawing
        // context into the handle the picture record takes.
        HDC dc = CreateMetaFile(nullptr);
        Rectangle(dc, 0, 0, 100, 100);
        b.picture = TakePicture(NewPictureRecord(3528, 1764, CloseMetaFile(dc)));
        // The result is the position below the box: 100 + 1500, the line height and not the
        // picture's own 1000.
        EXPECT_EQ(WriteRtfPicture(&b, 100), 1600);
        ASSERT_TRUE(Close());
        const std::string rtf = Output();
        const std::string head =
            "{\\par\\pard\\plain {\\pict\\wmetafile8\\picw2000\\pich1000\\picwgoal2000\\pichgoal1000";
        const size_t at = rtf.find(head + c.centring);
        ASSERT_NE(at, std::string::npos) << c.kind << rtf;
        // The metafile's bytes follow as lowercase hexadecimal, starting with its header.
        const size_t bits = at + head.size() + std::strlen(c.centring);
        EXPECT_EQ(rtf.substr(bits, 8), "01000900") << c.kind;
        EXPECT_NE(rtf.find("}\\par\\pard }", bits), std::string::npos) << c.kind;
        EXPECT_TRUE(Scan(rtf).balanced) << c.kind;
        ResetReportState();
        ResetRtfWriterState();
    }
}

TEST_F(RtfOutputTest, ALastRunWithABreakClosesTheParagraph) {
    ASSERT_TRUE(Open(5, "breaks.rtf"));
    StartReportSection(1);
    // The first break is inside the paragraph and becomes \line; the last one coincides with the
    // paragraph's end and adds nothing to it.
    Paragraph("one\r\ntwo\r\n");
    ASSERT_TRUE(Close());
    const std::string rtf = Output();
    EXPECT_NE(rtf.find("one\\line two\\par \\pard "), std::string::npos) << rtf;
    // A second \par would show as an empty line below the text.
    EXPECT_EQ(rtf.find("two\\par \\pard \\par \\pard "), std::string::npos) << rtf;
}

}  // namespace
}  // namespace tq::test
