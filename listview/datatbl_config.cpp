/*
 * Turns the text description of a grid into a Config: the column list with each column's place in
 * the packed row buffer, and optional row and header heights. ParseConfig goes through the text
 * line by line, Words cuts a line into settings, and ParseColumn fills one Column from them, with
 * Number, KindOf, SplitChoices and CheckedLength judging single values. Columns are laid out in
 * the order their lines appear, so reordering lines changes the row buffer. The first bad line
 * ends the parse, with its number in the error text.
 */
#include "listview/datatbl_config.h"

#include <charconv>

#include "listview/datatbl.h"

namespace tq::datatbl {
namespace {

// Splits a line into words; a double-quoted value may hold blanks ("" is a quote).
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        std::string word;
        bool quoted = false;
        // Quotes may open in the middle of a word and are dropped from it: title="Row height"
        // becomes the one word title=Row height. Inside quotes a doubled quote gives one, so
        // title="a ""b""" yields title=a "b".
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            if (line[i] == '"') {
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    word += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            word += line[i++];
        }
        // A lone pair of quotes outside a word gives an empty word, so a word in the result may
        // have no characters.
        words.push_back(std::move(word));
    }
    return words;
}

// Takes decimal, or hexadecimal after 0x, and is true only when the whole text is one number that
// fits an int. A minus sign passes here, so callers check the range themselves.
bool Number(std::string_view text, int& value) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        // from_chars does not accept the 0x prefix even in base 16, so it is cut off first.
        text.remove_prefix(2);
        base = 16;
    }
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The end test refuses trailing characters: 12px stops at p and fails.
    return ec == std::errc() && end == text.data() + text.size();
}

bool KindOf(std::string_view word, ColumnKind& kind) {
    static const std::pair<std::string_view, ColumnKind> kinds[] = {
        {"text", ColumnKind::Text},   {"number", ColumnKind::Number}, {"float", ColumnKind::Float},
        {"check", ColumnKind::Check}, {"choice", ColumnKind::Choice}, {"char", ColumnKind::Character}};
    for (const auto& [name, k] : kinds)
        if (word == name) {
            kind = k;
            return true;
        }
    return false;
}

// Empty choices between bars are kept but a trailing bar adds none: "a||b" gives three choices,
// "a|" gives one.
std::vector<std::string> SplitChoices(std::string_view text) {
    std::vector<std::string> out;
    while (!text.empty()) {
        auto bar = text.find('|');
        out.emplace_back(text.substr(0, bar));
        if (bar == std::string_view::npos)
            break;
        text.remove_prefix(bar + 1);
    }
    return out;
}

// The byte length a kind allows; 0 when the configured one does not fit the kind.
int CheckedLength(ColumnKind kind, int length) {
    switch (kind) {
        case ColumnKind::Text:
        case ColumnKind::Choice:
            // The shortest text is one character and its terminating 0.
            return length >= 2 ? length : 0;
        case ColumnKind::Number:
            return length == 2 || length == 4 ? length : 0;
        case ColumnKind::Float:
        case ColumnKind::Check:
            // Length 0 means that the line gave none; kinds with a single possible size then take
            // that size.
            return length == 4 || length == 0 ? 4 : 0;
        case ColumnKind::Character:
            return length == 1 || length == 0 ? 1 : 0;
    }
    return 0;
}

bool ParseColumn(const std::vector<std::string>& words, Column& column, std::string& why) {
    bool haveKind = false;
    int length = 0;
    // Word 0 is the line's own "column". Each later word is split at its first equals sign, so a
    // value may itself contain one.
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        auto equal = word.find('=');
        std::string_view name = std::string_view(word).substr(0, equal);
        std::string_view value =
            equal == std::string::npos ? std::string_view() : std::string_view(word).substr(equal + 1);
        int number = 0;
        // The word "code" has two forms: alone it marks the column as the code column, while
        // code=148 sets the column's number.
        if (equal == std::string::npos) {
            if (name == "readonly")
                column.readOnly = true;
            else if (name == "name")
                column.isName = true;
            else if (name == "code")
                column.isCode = true;
            else if (name == "upper")
                column.upper = true;
            else {
                why = "unknown word '" + word + "'";
                return false;
            }
        } else if (name == "title") {
            column.title = value;
        } else if (name == "key") {
            column.key = value;
        } else if (name == "kind") {
            if (!KindOf(value, column.kind)) {
                why = "unknown kind '" + std::string(value) + "'";
                return false;
            }
            haveKind = true;
        } else if (name == "choices") {
            column.choices = SplitChoices(value);
        } else if (name == "length" || name == "width" || name == "code" || name == "style" ||
                   name == "flags") {
            if (!Number(value, number) || number < 0) {
                why = "bad number in '" + word + "'";
                return false;
            }
            if (name == "length")
                length = number;
            else if (name == "width")
                column.width = number;
            else if (name == "code")
                column.code = number;
        } else {
            why = "unknown setting '" + word + "'";
            return false;
        }
    }
    if (!haveKind || column.key.empty()) {
        why = "a column needs a key and a kind";
        return false;
    }
    // Checked only after the loop, because length may stand before kind on the line.
    column.length = CheckedLength(column.kind, length);
    if (column.length == 0) {
        why = "length " + std::to_string(length) + " does not suit the column's kind";
        return false;
    }
    return true;
}

}  // namespace

// Config is reset first and filled as lines are read, so after a false return it may hold the
// columns before the bad line. The error text is written only on failure.
bool ParseConfig(std::string_view text, Config& config, std::string& error) {
    config = Config{};
    int lineNumber = 0;
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::vector<std::string> words = Words(line);
        if (words.empty() || words[0][0] == '#')
            continue;
        std::string why;
        if (words[0] == "table") {
            for (std::size_t i = 1; i < words.size(); ++i) {
                auto equal = words[i].find('=');
                std::string name = words[i].substr(0, equal);
                int number = 0;
                if (equal == std::string::npos ||
                    !Number(std::string_view(words[i]).substr(equal + 1), number) || number <= 0 ||
                    (name != "rowheight" && name != "headerheight")) {
                    why = "bad table setting '" + words[i] + "'";
                    break;
                }
                (name == "rowheight" ? config.rowHeight : config.headerHeight) = number;
            }
        } else if (words[0] == "column") {
            Column column;
            if (ParseColumn(words, column, why)) {
                // The offset is the sum of the lengths before it: a text of 32, a number of 4 and
                // a check get offsets 0, 32 and 36, and rowBytes ends at 40.
                column.offset = config.rowBytes;
                config.rowBytes += column.length;
                config.columns.push_back(std::move(column));
                if (config.rowBytes > kDataTblMaxRowBytes)
                    why = "the columns need more than a row buffer holds";
            }
        } else {
            why = "unknown line";
        }
        // Both line kinds report through why, so the line number is added in one place; blank and
        // # lines are counted too, which keeps it equal to the line in the text.
        if (!why.empty()) {
            error = "line " + std::to_string(lineNumber) + ": " + why;
            return false;
        }
    }
    if (config.columns.empty()) {
        error = "no columns";
        return false;
    }
    return true;
}

}  // namespace tq::datatbl
