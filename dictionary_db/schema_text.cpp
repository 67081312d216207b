/*
 * Turns the schema text, an embedded resource, into lists of tables, data sets and views kept in
 * one static state, and looks items up in them by name. A lookup first makes sure that its kind of
 * section is loaded, which may start a parse; the line reader feeds the parser cleaned lines, and
 * the parser appends straight to the state. A load replaces everything held before, so pointers
 * and references handed out earlier hold only until the next load, free or reset. The plain list
 * accessors do not load anything, so a caller loads the sections first.
 */
#include "dictionary_db/schema_text.h"

#include <cctype>
#include <cstring>
#include <optional>

#include "dictionary_db/db_services.h"
#include "foundation/ini_profile.h"
#include "foundation/string_utils.h"
#include "platform/kernel/ascii_case.h"
#include "platform/windows.h"
#include "resources/schema_ids.h"

namespace {

// The schema text is parsed once and kept for the run.
// Used on the one UI thread only; tests start over with tq::ResetSchemaTextState().
struct SchemaTextState {
    std::vector<SchemaTable> tables;
    std::vector<SchemaDataSet> dataSets;
    std::vector<SchemaView> views;
    // The sections asked for in the last successful load, 0 when nothing is loaded. A section
    // asked for but absent from the text still counts as loaded, with an empty list.
    SchemaSectionMask loadedMask = 0;
    int parseCount = 0;  // parses since the start, kept by FreeSchemaText
};

SchemaTextState& State() {
    static SchemaTextState state;
    return state;
}

std::string Cut(std::string_view text, std::size_t max) {
    return std::string(text.substr(0, max));
}

// The folding works in place on the characters, so the length is then set again from the
// terminator.
std::string UpperFolded(std::string text) {
    UpperCaseFolded(text.data());
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Reads the text's lines as the schema wants them: 49 characters at most, blanks
// normalised, comments and empty lines skipped, upper-cased unless raw.
class SchemaLineReader {
public:
    explicit SchemaLineReader(std::string_view text) : text_(text) {}

    std::optional<std::string> Next(bool raw) {
        while (pos_ < text_.size()) {
            std::size_t end = text_.find_first_of("\r\n", pos_);
            if (end == std::string_view::npos) {
                end = text_.size();
            }
            std::string line(text_.substr(pos_, std::min<std::size_t>(end - pos_, 49)));
            // Reading resumes at the real end of the line, so a line of 60 characters loses its
            // last 11 instead of passing them on as a line of their own. The cut comes before the
            // blanks are normalised, so surplus blanks use up part of the 49.
            pos_ = end;
            // CR LF counts as one line end, and a CR or an LF alone also ends a line.
            if (pos_ < text_.size() && text_[pos_] == '\r') {
                ++pos_;
            }
            if (pos_ < text_.size() && text_[pos_] == '\n') {
                ++pos_;
            }
            NormalizeBlanks(line.data());
            line.resize(std::strlen(line.c_str()));
            if (line.empty() || line[0] == '#') {
                continue;
            }
            return raw ? line : UpperFolded(std::move(line));
        }
        return std::nullopt;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Runs of separators give no empty words: "A,, B" split on blank and comma gives A and B. The
// words point into the given line and must not outlive it.
std::vector<std::string_view> SplitWords(std::string_view line, std::string_view separators) {
    std::vector<std::string_view> words;
    std::size_t pos = 0;
    while (pos < line.size()) {
        std::size_t end = line.find_first_of(separators, pos);
        if (end == std::string_view::npos) {
            end = line.size();
        }
        if (end > pos) {
            words.push_back(line.substr(pos, end - pos));
        }
        pos = end + 1;
    }
    return words;
}

std::int32_t DecimalWord(std::string_view word) {
    // The copy gives the conversion a terminated string, which a view into the line does not have;
    // only the first 10 characters count.
    std::string digits(word.substr(0, 10));
    return tq::DecimalPrefixToLong(digits.c_str());
}

// Reads name, type and optional length. The first letter of the type picks the kind and its
// default length, an N after it forbids nulls, and a positive third word replaces the default.
// "CODE AN 30" gives a text column of 30 that is not nullable; "QTY I" gives a nullable integer of
// 10. A line without a blank is ignored.
void ParseColumnLine(SchemaTable& table, std::string_view line) {
    std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) {
        return;
    }
    std::vector<std::string_view> words = SplitWords(line, " ");
    SchemaColumn c{Cut(words[0], 11), kSchemaTypeText, 10, 0, 1};
    std::string_view type = words.size() > 1 ? words[1] : std::string_view();
    char letter = type.empty() ? 'A' : static_cast<char>(std::toupper(static_cast<unsigned char>(type[0])));
    switch (letter) {
        case 'I':
            c.type = kSchemaTypeInteger;
            c.length = 10;
            break;
        case 'S':
            c.type = kSchemaTypeShort;
            c.length = 5;
            break;
        case 'D':
            c.type = kSchemaTypeDateTime;
            c.length = 0;
            break;
        default:
            c.type = kSchemaTypeText;
            c.length = 10;
            break;
    }
    if (type.size() > 1 && (type[1] == 'N' || type[1] == 'n')) {
        c.nullable = 0;
    }
    if (words.size() > 2) {
        std::int32_t length = DecimalWord(words[2]);
        // A missing, zero or negative length leaves the default of the type in place.
        if (length > 0) {
            c.length = length;
        }
    }
    table.columns.push_back(std::move(c));
}

// Reads name, kind and columns, parted by blanks or commas: "I1 UX A,B" gives a unique index on A
// and B. X stands for an index that is not unique; a line with another kind, or without a column,
// is ignored. Columns after the sixth are dropped.
void ParseIndexLine(SchemaTable& table, std::string_view line) {
    std::vector<std::string_view> words = SplitWords(line, " ,");
    if (words.size() < 3) {
        return;
    }
    SchemaIndex index{Cut(words[0], 19), 0, {}};
    if (tq::EqualsNoCase(words[1], "UX")) {
        index.unique = 1;
    } else if (!tq::EqualsNoCase(words[1], "X")) {
        return;
    }
    for (std::size_t i = 2; i < words.size() && index.columns.size() < 6; ++i) {
        index.columns.push_back(Cut(words[i], 10));
    }
    table.indexes.push_back(std::move(index));
}

// Appends to the state without clearing it, so it relies on its caller to empty the lists before
// and after a failure. False means a wrong start or release; a text that ends in the middle of a
// section is accepted with what was read so far.
bool Parse(HWND hwnd, std::string_view text, SchemaSectionMask mask) {
    ++State().parseCount;
    SchemaLineReader reader(text);
    std::optional<std::string> line = reader.Next(false);
    if (!line || *line != ".RELS") {
        return false;
    }
    std::optional<std::string> release = reader.Next(false);
    if (!release || DecimalWord(*release) != 4202) {
        auto message = tq::DbLoadString(IDS_INVALID_RELEASE);
        auto caption = tq::DbLoadString(IDS_INTERNAL_ERROR);
        // The built-in English texts serve when the string resources cannot be loaded.
        tq::DbShowMessageBox(hwnd, message.value_or("Invalid release of the metamodel"),
                             caption.value_or("Internal error"));
        return false;
    }
    reader.Next(false);  // the section's ".."
    // A leading dot marks both a subsection and the closing "..", so one test ends the loops over
    // content lines.
    auto startsWithDot = [](const std::optional<std::string>& l) {
        return l && !l->empty() && (*l)[0] == '.';
    };
    line = reader.Next(false);
    while (line) {
        if (*line == ".TABL" && (mask & kSchemaTables)) {
            std::optional<std::string> name = reader.Next(false);
            if (!name) {
                break;
            }
            State().tables.push_back(SchemaTable{Cut(*name, 10), {}, {}});
            // The reference stays valid through the section because no other table is appended
            // before its "..".
            SchemaTable& table = State().tables.back();
            line = reader.Next(false);
            while (line && *line != "..") {
                if (*line == ".COLN" || *line == ".INDX") {
                    bool columns = *line == ".COLN";
                    line = reader.Next(false);
                    while (line && !startsWithDot(line)) {
                        columns ? ParseColumnLine(table, *line) : ParseIndexLine(table, *line);
                        line = reader.Next(false);
                    }
                } else {
                    // Reads at least one line before testing, since the current line may itself
                    // start with a dot and would otherwise stop the loop at once without any
                    // progress.
                    do {
                        line = reader.Next(false);
                    } while (line && !startsWithDot(line));
                }
            }
        } else if (*line == ".DATA" && (mask & kSchemaData)) {
            std::optional<std::string> name = reader.Next(false);
            if (!name) {
                break;
            }
            State().dataSets.push_back(SchemaDataSet{Cut(*name, 10), {}});
            SchemaDataSet& data = State().dataSets.back();
            line = reader.Next(false);
            while (line && *line != "..") {
                if (*line == ".CSV") {
                    // Rows are read raw to keep the case of their values. Even so, a row starting
                    // with "#" is skipped as a comment and one starting with a dot ends the rows.
                    line = reader.Next(true);
                    while (line && !startsWithDot(line)) {
                        data.rows.push_back(Cut(*line, 254));
                        line = reader.Next(true);
                    }
                    if (line) {
                        // The line that ended the rows was read raw, so it is upper-cased here
                        // before being compared with the section keywords.
                        line = UpperFolded(*line);
                    }
                } else {
                    do {
                        line = reader.Next(false);
                    } while (line && !startsWithDot(line));
                }
            }
        } else if (*line == ".VIEW" && (mask & kSchemaViews)) {
            std::optional<std::string> name = reader.Next(false);
            if (!name) {
                break;
            }
            State().views.push_back(SchemaView{Cut(*name, 10), {}, {}});
            SchemaView& view = State().views.back();
            line = reader.Next(false);
            while (line && *line != "..") {
                if (*line == ".COLN" || *line == ".EXPR") {
                    auto& target = *line == ".COLN" ? view.columnLines : view.expressionLines;
                    line = reader.Next(false);
                    while (line && !startsWithDot(line)) {
                        target.push_back(Cut(*line, 80));
                        line = reader.Next(false);
                    }
                } else {
                    do {
                        line = reader.Next(false);
                    } while (line && !startsWithDot(line));
                }
            }
        } else {
            // A section not recognised or not asked for: skipped up to its "..".
            while (line && *line != "..") {
                line = reader.Next(false);
            }
        }
        if (line) {
            line = reader.Next(false);  // past ".."
        }
    }
    return true;
}

// Empties the state before parsing, and again on failure so that no half-read schema remains and
// the next request tries anew. The mask is replaced, not added to: after a load of tables alone, a
// request for views parses again and leaves only the views.
bool LoadFrom(HWND hwnd, std::string_view text, SchemaSectionMask mask) {
    FreeSchemaText();
    if (!Parse(hwnd, text, mask)) {
        FreeSchemaText();
        return false;
    }
    State().loadedMask = mask;
    return true;
}

template <typename T>
const T* FindByName(const std::vector<T>& list, const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    // The first match wins when a name occurs twice. Stored names were cut while parsing, so a
    // longer name given in full does not match.
    for (const T& item : list) {
        if (CompareStringsNoCase(item.name.c_str(), name) == 0) {
            return &item;
        }
    }
    return nullptr;
}

}  // namespace

BOOL LoadSchemaText(SchemaSectionMask mask) {
    // An empty request succeeds without loading, and so does one whose sections are all loaded
    // already; if even one is lacking, the text is parsed again for exactly the sections in this
    // request.
    if (mask == 0 || (State().loadedMask != 0 && (State().loadedMask & mask) == mask)) {
        return TRUE;
    }
    HRSRC found = FindResource(nullptr, MAKEINTRESOURCE(IDR_SCHEMA_TEXT), "TEXT");
    if (found == nullptr) {
        return FALSE;
    }
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
    if (bytes == nullptr) {
        return FALSE;
    }
    // The resource has no terminator to rely on, so its size bounds the view. The parser copies
    // what it keeps, and nothing in the state points into the resource.
    return LoadFrom(nullptr, std::string_view(bytes, SizeofResource(nullptr, found)), mask);
}

// The parse count is left alone, so it goes on counting across loads.
void FreeSchemaText() {
    State().tables.clear();
    State().dataSets.clear();
    State().views.clear();
    State().loadedMask = 0;
}

const SchemaTable* FindSchemaTable(const char* name) {
    if (!LoadSchemaText(kSchemaTables)) {
        return nullptr;
    }
    return FindByName(State().tables, name);
}

// Null when either the table or the column is unknown, or when the schema text cannot be loaded.
const SchemaColumn* FindSchemaColumn(const char* table, const char* column) {
    const SchemaTable* t = FindSchemaTable(table);
    return t ? FindByName(t->columns, column) : nullptr;
}

namespace tq {

const std::vector<SchemaTable>& SchemaTables() {
    return State().tables;
}
const std::vector<SchemaDataSet>& SchemaDataSets() {
    return State().dataSets;
}
const std::vector<SchemaView>& SchemaViews() {
    return State().views;
}

const SchemaDataSet* FindSchemaDataSet(const char* name) {
    return LoadSchemaText(kSchemaData) ? FindByName(State().dataSets, name) : nullptr;
}

const SchemaView* FindSchemaView(const char* name) {
    return LoadSchemaText(kSchemaViews) ? FindByName(State().views, name) : nullptr;
}

bool LoadSchemaTextFrom(std::string_view text, SchemaSectionMask mask) {
    return LoadFrom(nullptr, text, mask);
}

int SchemaParseCount() {
    return State().parseCount;
}

// Gives these two names in capitals and double quotes whatever case they come in, so cmin becomes
// "CMIN" with its quotes; other names pass unchanged. A quoted name keeps its case in SQL, so
// statements that create and use such a column need the same spelling.
std::string SqlColumnName(std::string_view name) {
    if (tq::EqualsNoCase(name, "CMIN")) {
        return "\"CMIN\"";
    }
    if (tq::EqualsNoCase(name, "CMAX")) {
        return "\"CMAX\"";
    }
    return std::string(name);
}

// Unlike freeing the text, this also sets the parse count back to 0.
void ResetSchemaTextState() {
    State() = {};
}

}  // namespace tq
