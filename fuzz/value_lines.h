// The whole value lines of a model file, and the copies of it that lose or repeat one: the
// damage a line-by-line transfer or an editor does most. The sweep test runs each copy through
// a consolidation, and the fuzz target is seeded with them.
//
// A whole value line is the line of a one-line value, or of a long value (text, block) written
// on one line. The lines of a long value that spans several are not: a text short of one of them
// is still a text.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace tq::fuzz {

struct ValueLine {
    std::size_t begin = 0, end = 0;  // the line with its CR LF
    std::string table;
};

// The whole value lines of every table's data, in file order.
inline std::vector<ValueLine> WholeValueLines(const std::string& file) {
    std::vector<ValueLine> lines;
    enum { kOutside, kColumns, kData } state = kOutside;
    std::string table, shapes;
    std::size_t slot = 0;
    std::size_t at = 0;
    auto endsInMark = [](std::string line) {
        while (!line.empty() && static_cast<unsigned char>(line.back()) <= ' ') {
            line.pop_back();
        }
        return !line.empty() && line.back() == '\\';
    };
    while (at < file.size()) {
        const std::size_t eol = std::min(file.find("\r\n", at), file.size());
        const std::size_t next = eol == file.size() ? eol : eol + 2;
        const std::string line = file.substr(at, eol - at);
        const std::size_t begin = at;
        at = next;
        if (state != kData && line.starts_with("/BEGIN_TABLE")) {
            state = kColumns;
            table = line.size() > 13 ? line.substr(13) : "";
            shapes.clear();
        } else if (state == kColumns && line.starts_with("/BEGIN_DATA")) {
            state = shapes.empty() ? kOutside : kData;
            slot = 0;
        } else if (state == kColumns && !line.empty()) {
            std::string kind = line.find(' ') == std::string::npos ? "" : line.substr(line.find(' '));
            kind.erase(0, kind.find_first_not_of(' '));
            const bool long_ = kind == "TXT" || kind == "BIN" || kind == "PIC" || kind == "BMP";
            shapes += long_ ? 'L' : '1';
        } else if (state == kData) {
            if (slot == 0 && line.starts_with("/END_TABLE")) {
                state = kOutside;
                continue;
            }
            bool whole = true;
            if (shapes[slot] == 'L' && endsInMark(line)) {
                whole = false;
                while (at < file.size()) {
                    std::size_t more = file.find("\r\n", at);
                    more = more == std::string::npos ? file.size() : more + 2;
                    const std::string rest = file.substr(at, more - at);
                    at = more;
                    if (!endsInMark(rest)) {
                        break;
                    }
                }
            }
            if (whole) {
                lines.push_back({begin, next, table});
            }
            slot = (slot + 1) % shapes.size();
        }
    }
    return lines;
}

// The copy of `file` with the line deleted, or repeated.
inline std::string WithValueLine(const std::string& file, const ValueLine& l, bool repeated) {
    std::string copy = file;
    const std::string line = file.substr(l.begin, l.end - l.begin);
    copy.replace(l.begin, l.end - l.begin, repeated ? line + line : "");
    return copy;
}

}  // namespace tq::fuzz
