// The contents list: headings numbered by level as they are recorded, and the contents page
// laid out through the report layout like any other text.

#include "printing/report_contents.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "foundation/memory_block.h"
#include "foundation/template_expansion.h"
#include "foundation/template_variables.h"
#include "printing/report_layout.h"
#include "printing/report_model.h"

namespace {

constexpr LONG kColumn = 144;
// Windows-1252, as every text inside the program.
constexpr const char* kContentsTitle = "Table des mati\xE8res";

struct ContentsState {
    // Unset means that no list exists and entries are refused, which differs from an existing list
    // without headings.
    std::optional<std::vector<TocEntry>> entries;
    int counters[4] = {};
};

ContentsState& C() {
    static ContentsState state;
    return state;
}

}  // namespace

namespace tq {

const std::vector<TocEntry>* ContentsEntries() {
    // The pointer stays good while entries are added, but dangles once the list is freed or
    // created anew.
    return C().entries ? &*C().entries : nullptr;
}

void ResetContentsState() {
    C() = ContentsState{};
}

std::string FormatContentsNumber(const TocEntry& e, LONG* indent) {
    char text[16] = "";
    LONG at = 4 * kColumn;
    // The deepest counter that is set decides the style: {2, 3, 0, 0} is a level 2 line and gives
    // "C. " at 1152 twips. With no counter set the text stays empty, at 576.
    if (e.levels[3] != 0) {
        std::snprintf(text, sizeof text, "%c. ", 'a' - 1 + e.levels[3]);
        at = 16 * kColumn;
    } else if (e.levels[2] != 0) {
        std::snprintf(text, sizeof text, "%d. ", e.levels[2]);
        at = 12 * kColumn;
    } else if (e.levels[1] != 0) {
        std::snprintf(text, sizeof text, "%c. ", 'A' - 1 + e.levels[1]);
        at = 8 * kColumn;
    } else if (e.levels[0] != 0) {
        std::string roman;
        FormatRomanNumber(&roman, e.levels[0]);
        std::snprintf(text, sizeof text, "%s", roman.c_str());
    }
    if (indent != nullptr)
        *indent = at;
    return text;
}

}  // namespace tq

bool CreateContentsList() {
    // Freeing first also sets the counters back to 0, so a new list numbers its headings from the
    // start.
    FreeContentsList();
    C().entries.emplace();
    return true;
}

int FreeContentsList() {
    C() = ContentsState{};
    return 1;
}

bool AddContentsEntry(LPCSTR titleTemplate, int level) {
    ContentsState& c = C();
    if (!c.entries || titleTemplate == nullptr)
        return false;
    if (level < 1 || level > 4)
        return true;
    // Expanded before any counter moves, so a failed expansion leaves the numbering as it was.
    LPSTR expanded = ExpandTemplate(titleTemplate);
    if (expanded == nullptr)
        return false;
    ++c.counters[level - 1];
    // A heading restarts the levels below it: after {1, 2, 3, 0} a level 2 heading gives {1, 3, 0,
    // 0}.
    for (int deeper = level; deeper < 4; ++deeper)
        c.counters[deeper] = 0;
    // The zeroed entry supplies the final null that strncpy leaves out when it cuts a title at 132
    // characters.
    TocEntry entry{};
    std::strncpy(entry.title, expanded, sizeof entry.title - 1);
    FreeBlock(expanded);
    std::memcpy(entry.levels, c.counters, sizeof entry.levels);
    // The page is the one open now, so a heading recorded before a page break keeps the earlier
    // number.
    entry.page = GetPrintedPageNumber();
    c.entries->push_back(entry);
    return true;
}

int FormatRomanNumber(std::string* buffer, int number) {
    if (buffer == nullptr)
        return 0;
    static const char* const kUnits[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"};
    buffer->clear();
    if (number <= 0)
        return 1;
    if (number <= 10) {
        *buffer = kUnits[number];
    } else {
        buffer->assign(static_cast<std::size_t>(number / 10), 'X');
        *buffer += kUnits[number % 10];
    }
    *buffer += ". ";
    return 1;
}

bool WriteContentsPage() {
    const std::vector<TocEntry>* entries = tq::ContentsEntries();
    if (entries == nullptr)
        return false;
    NewReportPage();
    // The page is already empty here, so the section start adds no blank page.
    if (GetPageBreakFlag() && !StartReportSection(1))
        return false;
    SetVariable("RPTTYPE", VAR_TEXT, kContentsTitle);
    SetVariable("RPTITEM", VAR_TEXT, "");
    // The header and footer are ignored once the page holds text, so they come before the first
    // empty line.
    SetPageHeader(tq::ReportOpts().reportHeader);
    SetPageFooter(tq::ReportOpts().reportFooter);
    AddEmptyLines(3);
    const std::string title = std::string("\n") + kContentsTitle + "\n\n";
    AddParagraph(title.c_str(), 1440, 1440, 0, 2, RUN_BOLD, 0x8F);
    AddEmptyLines(3);
    const LONG stop = tq::ReportPage().areaWidth - 4 * kColumn;
    for (const TocEntry& e : *entries) {
        if (e.levels[0] != 0 || e.levels[1] != 0)
            AddEmptyLines(1);
        LONG indent = 0;
        const std::string number = tq::FormatContentsNumber(e, &indent);
        ReportParagraph p{};
        InitParagraph(&p);
        SetParagraphTabs(&p, {stop, 2, -1});
        // InitParagraph has filled in the full width, so it is cleared below for BeginParagraph to
        // derive it again from this indent.
        p.left = indent;
        p.width = 0;  // what the indent leaves
        BeginParagraph(&p);
        // The title was expanded when recorded: literal, so that no "%" in it is read again.
        const std::string line = number + e.title + "\t" + std::to_string(e.page);
        AddReportText(line.c_str(), RUN_BOLD | RUN_LITERAL, -1);
        EndParagraph();
    }
    return GetPageBreakFlag() ? FlushReportPage() : true;
}
