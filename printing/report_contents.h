// The table of contents of a report: headings of four levels recorded while the report is
// built, each with its numbering and the printed number of its page, and laid out at the
// end as a contents page under a boxed title. The list lives from the report's opening to
// its closing.
#pragma once

#include <string>
#include <vector>

#include "platform/win_types.h"

struct TocEntry {
    char title[133];  // the expanded heading, at most 132 characters
    int levels[4];    // the level counters when the heading was recorded
    int page;         // printed page number
};

bool CreateContentsList();
int FreeContentsList();
// level 1 to 4; another level records nothing and answers 1.
bool AddContentsEntry(LPCSTR titleTemplate, int level);
bool WriteContentsPage();
// I to X, then one X per ten; ". " follows a numeral; 0 and below give an empty text.
int FormatRomanNumber(std::string* buffer, int number);

namespace tq {

// The recorded headings (none when no list exists), for the contents page and tests.
const std::vector<TocEntry>* ContentsEntries();
// The numbering and the left indent of a contents line.
std::string FormatContentsNumber(const TocEntry& entry, LONG* indent);
void ResetContentsState();

}  // namespace tq
