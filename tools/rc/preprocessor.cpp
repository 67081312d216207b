// The preprocessor in front of the resource compiler: a lexer, directives, macro expansion
// and a small evaluator for #if. Headers contribute only their directives, so a program
// header can be included for its ids without its C declarations reaching the parser.

#include "tools/rc/preprocessor.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/rc/codepage.h"

namespace tqrc {

namespace fs = std::filesystem;

// Script text becomes one flat token list, with macros expanded and includes followed on the way.
// AddScript enters ProcessFile at depth 0, which hands lines starting with # to Directive and
// sends other active text through LexToken and Expand. Directive calls ProcessFile again for an
// include, so the included tokens land where the include stood. Macros, tokens and the set of read
// files are shared across files and scripts, so a script that defines names must be added before
// one that uses them; the stack of open conditionals belongs to one file. Errors leave through
// Fail as a thrown CompileError.
void Fail(const Location& where, const std::string& message) {
    throw CompileError{where, message};
}

// The error is reported at `from`, so the caller chooses which place the user sees. Binary mode
// keeps the bytes as they are on disk; carriage returns therefore stay in the text and the lexer
// has to treat them as blanks.
std::string ReadWholeFile(const std::string& path, const Location& from) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Fail(from, "cannot open file \"" + path + "\"");
    std::ostringstream buf;
    // For an empty file this sets the fail bit on buf, not on in, so an empty file yields an empty
    // string and no error.
    buf << in.rdbuf();
    if (in.bad())
        Fail(from, "cannot read file \"" + path + "\"");
    return buf.str();
}

namespace {

// Plain ranges keep the answer independent of the locale, and bytes of a UTF-8 sequence are never
// part of a name.
bool IsIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsIdentChar(char c) {
    return IsIdentStart(c) || (c >= '0' && c <= '9');
}
// The newline is left out on purpose: it ends a directive and drives the line count, so callers
// must see it. The carriage return is in, which lets files with CRLF line ends work.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}
// Returns -1 for anything that is not a hexadecimal digit, so callers test for >= 0 before using
// the value.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Pads to at least four digits, so 0x41 gives U+0041 while 0x1F600 gives U+1F600. The longest
// 32-bit value needs 11 bytes with its terminator, which fits the buffer.
std::string HexCodePoint(std::uint32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

// A string literal; text[pos] is the opening quote.
std::string LexString(std::string_view text, std::size_t& pos, const Location& where) {
    std::string out;
    ++pos;
    for (;;) {
        // A string may not cross a line end, not even with a backslash before it. This is why the
        // function never has to touch the line count.
        if (pos >= text.size() || text[pos] == '\n')
            Fail(where, "unterminated string");
        char c = text[pos];
        if (c == '"') {
            // A doubled quote stands for one quote and does not end the string: "a""b" holds a"b.
            // The second quote has to be checked before the first is taken as the end.
            if (pos + 1 < text.size() && text[pos + 1] == '"') {
                out.push_back('"');
                pos += 2;
                continue;
            }
            ++pos;
            return out;
        }
        if (c == '\\' && pos + 1 < text.size()) {
            char e = text[pos + 1];
            // Both characters of the escape are consumed before the switch, so the numeric cases
            // start reading at the first character after e. Each continue below resumes the outer
            // for loop, not the switch.
            pos += 2;
            switch (e) {
                case 'n':
                    out.push_back('\n');
                    continue;
                case 't':
                    out.push_back('\t');
                    continue;
                case 'r':
                    out.push_back('\r');
                    continue;
                case 'a':
                    out.push_back('\b');
                    continue;  // menu texts: right-aligned rest
                case 'b':
                    out.push_back('\b');
                    continue;
                case 'f':
                    out.push_back('\f');
                    continue;
                case 'v':
                    out.push_back('\v');
                    continue;
                case '\\':
                    out.push_back('\\');
                    continue;
                case '"':
                    out.push_back('"');
                    continue;
                case '\'':
                    out.push_back('\'');
                    continue;
                case '?':
                    out.push_back('?');
                    continue;
                case 'x':
                case 'X': {
                    int value = 0, digits = 0;
                    // At most two digits are taken, so \x414 gives the byte 0x41 followed by the
                    // character 4. The byte goes out as it is, without the code page conversion
                    // applied to literal characters.
                    while (digits < 2 && pos < text.size() && HexDigit(text[pos]) >= 0) {
                        value = value * 16 + HexDigit(text[pos++]);
                        ++digits;
                    }
                    if (digits == 0)
                        Fail(where, "\\x without hexadecimal digits");
                    out.push_back(static_cast<char>(value));
                    continue;
                }
                default:
                    if (e >= '0' && e <= '7') {
                        int value = e - '0', digits = 1;
                        // The first digit is already in value, hence digits starts at 1 and at
                        // most two more follow: \101 gives 65. Three digits can reach 511, so the
                        // mask below keeps the low byte and \777 gives 255.
                        while (digits < 3 && pos < text.size() && text[pos] >= '0' && text[pos] <= '7') {
                            value = value * 8 + (text[pos++] - '0');
                            ++digits;
                        }
                        out.push_back(static_cast<char>(value & 0xFF));
                        continue;
                    }
                    // Unknown escapes stand as written.
                    out.push_back('\\');
                    // Steps back onto the character after the backslash so the loop handles it
                    // normally. A newline there is still caught as an unterminated string, and a
                    // non-ASCII character is still converted.
                    pos -= 1;
                    continue;
            }
        }
        if (static_cast<unsigned char>(c) < 0x80) {
            out.push_back(c);
            ++pos;
            continue;
        }
        // Literal non-ASCII text is UTF-8 in the file but one Windows-1252 byte in the token: the
        // euro sign, U+20AC, becomes 0x80. Nothing in this loop moves pos past the sequence, so it
        // relies on DecodeUtf8 to do that.
        auto cp = DecodeUtf8(text, pos);
        if (!cp)
            Fail(where, "malformed UTF-8 in string");
        auto b = CodePointTo1252(*cp);
        if (!b)
            Fail(where, "character " + HexCodePoint(*cp) + " cannot be held in Windows-1252");
        out.push_back(static_cast<char>(*b));
    }
}

}  // namespace

// Stops at a newline without consuming it and returns Tok::End, so the caller does the counting of
// line ends. Only newlines inside block comments advance where.line here. Blanks and comments are
// skipped in a loop because they can follow one another in any order.
Token LexToken(std::string_view text, std::size_t& pos, Location& where) {
    for (;;) {
        while (pos < text.size() && IsBlank(text[pos]))
            ++pos;
        if (pos + 1 < text.size() && text[pos] == '/' && text[pos + 1] == '/') {
            while (pos < text.size() && text[pos] != '\n')
                ++pos;
            continue;
        }
        if (pos + 1 < text.size() && text[pos] == '/' && text[pos + 1] == '*') {
            // The start is kept because where moves on with each newline; an unterminated comment
            // is then reported where it opens and not at the end of the text.
            Location start = where;
            pos += 2;
            while (pos + 1 < text.size() && !(text[pos] == '*' && text[pos + 1] == '/')) {
                if (text[pos] == '\n')
                    ++where.line;
                ++pos;
            }
            if (pos + 1 >= text.size())
                Fail(start, "unterminated comment");
            pos += 2;
            continue;
        }
        break;
    }
    Token t;
    t.where = where;
    if (pos >= text.size() || text[pos] == '\n')
        return t;
    char c = text[pos];
    // Must come before the identifier test, which would otherwise take the L as a name and leave a
    // separate narrow string behind.
    if ((c == 'L' || c == 'l') && pos + 1 < text.size() && text[pos + 1] == '"') {
        ++pos;
        t.kind = Tok::String;
        t.wide = true;
        t.text = LexString(text, pos, where);
        return t;
    }
    if (c == '"') {
        t.kind = Tok::String;
        t.text = LexString(text, pos, where);
        return t;
    }
    if (c >= '0' && c <= '9') {
        t.kind = Tok::Number;
        std::uint64_t value = 0;
        if (c == '0' && pos + 1 < text.size() && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
            pos += 2;
            if (pos >= text.size() || HexDigit(text[pos]) < 0)
                Fail(where, "bad hexadecimal number");
            while (pos < text.size() && HexDigit(text[pos]) >= 0) {
                value = value * 16 + HexDigit(text[pos++]);
                // Checking after each digit keeps value within 32 bits before the next
                // multiplication, so the 64-bit accumulator cannot wrap however many digits
                // follow. The decimal branch relies on the same check.
                if (value > 0xFFFFFFFFull)
                    Fail(where, "number too large");
            }
        } else {
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                value = value * 10 + (text[pos++] - '0');
                if (value > 0xFFFFFFFFull)
                    Fail(where, "number too large");
            }
        }
        // Suffix letters may come in any number and order. L is remembered in is_long, while U is
        // accepted and leaves no trace in the token.
        while (pos < text.size() &&
               (text[pos] == 'L' || text[pos] == 'l' || text[pos] == 'U' || text[pos] == 'u')) {
            if (text[pos] == 'L' || text[pos] == 'l')
                t.is_long = true;
            ++pos;
        }
        // Without this, 12abc would split silently into the number 12 and the name abc.
        if (pos < text.size() && IsIdentChar(text[pos]))
            Fail(where, "bad number");
        t.value = static_cast<std::int64_t>(value);
        return t;
    }
    if (IsIdentStart(c)) {
        std::size_t start = pos;
        while (pos < text.size() && IsIdentChar(text[pos]))
            ++pos;
        t.kind = Tok::Ident;
        t.text = std::string(text.substr(start, pos - start));
        return t;
    }
    if (c == '\'') {
        // A character constant: its Windows-1252 code.
        std::size_t close = text.find('\'', pos + 1);
        if (close == std::string_view::npos || close == pos + 1)
            Fail(where, "bad character constant");
        // The constant is wrapped in double quotes so that LexString can apply the same escapes
        // and code page conversion as for strings: 'A' gives 65 and '\n' gives 10. It must come
        // out as exactly one byte.
        std::string quoted = "\"" + std::string(text.substr(pos + 1, close - pos - 1)) + "\"";
        std::size_t p = 0;
        std::string bytes = LexString(quoted, p, where);
        if (bytes.size() != 1)
            Fail(where, "bad character constant");
        t.kind = Tok::Number;
        // The cast through unsigned char keeps bytes from 0x80 up positive: 0x80 becomes 128
        // rather than a negative number where char is signed.
        t.value = static_cast<unsigned char>(bytes[0]);
        pos = close + 1;
        return t;
    }
    static constexpr const char* kTwo[] = {"&&", "||", "==", "!=", "<=", ">=", "<<", ">>"};
    t.kind = Tok::Punct;
    // Two-character operators are tried first, as << would otherwise come out as two separate <
    // tokens. At the end of the text substr returns a single character, which matches none of
    // them.
    for (const char* two : kTwo) {
        if (text.substr(pos, 2) == two) {
            t.text = two;
            pos += 2;
            return t;
        }
    }
    if (std::string_view(",|&+-*/%()~{}!<>^?:=").find(c) == std::string_view::npos) {
        Fail(where, std::string("unexpected character '") + c + "'");
    }
    t.text = std::string(1, c);
    ++pos;
    return t;
}

Preprocessor::Preprocessor(std::vector<std::string> include_dirs) : include_dirs_(std::move(include_dirs)) {}

// May be called repeatedly. Macros left by earlier scripts stay defined and new tokens are
// appended after the existing ones.
void Preprocessor::AddScript(const std::string& path) {
    ProcessFile(path, 0);
}

// Replaces a name by its macro body, recursively. The names being replaced are held in
// `expanding`, so a name met again inside its own expansion is left as it stands: with A defined
// as B and B as A, A expands to B, then to A, and stops. Bodies are stored unexpanded, so the
// definitions in force at the point of use count.
void Preprocessor::Expand(const Token& ident, std::set<std::string>& expanding, std::vector<Token>& out) {
    auto it = macros_.find(ident.text);
    if (it == macros_.end() || expanding.count(ident.text)) {
        out.push_back(ident);
        return;
    }
    // Raised on use and not on definition, so a header may define such macros as long as no script
    // or condition expands one.
    if (it->second.function_like)
        Fail(ident.where, "macro " + ident.text + " takes arguments, which scripts cannot use");
    expanding.insert(ident.text);
    for (Token t : it->second.body) {
        // Tokens take the place of the macro's use, so later errors point at the script line and
        // not at the #define.
        t.where = ident.where;
        if (t.kind == Tok::Ident) {
            Expand(t, expanding, out);
        } else {
            out.push_back(t);
        }
    }
    // Removing the name again lets a second, unnested use of the same macro in the enclosing body
    // expand too.
    expanding.erase(ident.text);
}

// An absolute name is tried as it stands and nowhere else. A quoted name is tried beside the
// including file first, then in the include directories in their order; a name in angle brackets
// skips the first step. An empty result means not found. The error_code overload of exists keeps
// file system errors from being thrown.
std::string Preprocessor::FindInclude(const std::string& name, bool quoted, const std::string& dir) const {
    std::error_code ec;
    if (fs::path(name).is_absolute())
        return fs::exists(name, ec) ? name : std::string();
    if (quoted) {
        fs::path p = fs::path(dir) / name;
        if (fs::exists(p, ec))
            return p.lexically_normal().string();
    }
    for (const auto& inc : include_dirs_) {
        fs::path p = fs::path(inc) / name;
        if (fs::exists(p, ec))
            return p.lexically_normal().string();
    }
    return {};
}

void Preprocessor::ProcessFile(const std::string& path, int depth) {
    // The script itself is depth 0, so 32 levels of includes are accepted and the next fails. This
    // also ends a file that includes itself without a guard.
    if (depth > 32)
        Fail(Location{path, 0}, "#include nested too deeply");
    Location where{path, 1};
    std::string text = ReadWholeFile(path, Location{path, 0});
    files_read_.insert(path);
    std::size_t pos = 0;
    // The UTF-8 byte order mark has to be stepped over, since LexToken would reject its first byte
    // as an unexpected character.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        pos = 3;
    std::string ext = fs::path(path).extension().string();
    // Lowering the extension makes IDS.H count as a header just like ids.h.
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool directives_only = ext == ".h" || ext == ".hpp" || ext == ".hh" || ext == ".c";
    const std::string dir = fs::path(path).parent_path().string();

    // Starts empty for each file, so an #if must be closed in the file that opened it. An include
    // is reached only from active code, which makes starting as active correct.
    std::vector<Conditional> conds;
    // Blanks and comments leave this flag alone, so a # after a leading comment still opens a
    // directive, while one after other text on the line does not.
    bool line_start = true;
    while (pos < text.size()) {
        char c = text[pos];
        if (c == '\n') {
            ++where.line;
            ++pos;
            line_start = true;
            continue;
        }
        if (IsBlank(c)) {
            ++pos;
            continue;
        }
        if (c == '/' && pos + 1 < text.size() && (text[pos + 1] == '/' || text[pos + 1] == '*')) {
            if (text[pos + 1] == '/') {
                while (pos < text.size() && text[pos] != '\n')
                    ++pos;
                continue;
            }
            std::size_t end = text.find("*/", pos + 2);
            if (end == std::string::npos)
                Fail(where, "unterminated comment");
            for (std::size_t i = pos; i < end; ++i) {
                if (text[i] == '\n')
                    ++where.line;
            }
            pos = end + 2;
            continue;
        }
        if (line_start && c == '#') {
            // The directive runs to the end of the line; a backslash continues it.
            Location at = where;
            std::string line;
            ++pos;
            while (pos < text.size() && text[pos] != '\n') {
                if (text[pos] == '\\' && pos + 1 < text.size() &&
                    (text[pos + 1] == '\n' ||
                     (text[pos + 1] == '\r' && pos + 2 < text.size() && text[pos + 2] == '\n'))) {
                    // Skips the backslash with its LF, or with its CR and LF. The space put in its
                    // place keeps the words on both sides apart, and block comments below are
                    // replaced the same way.
                    pos += text[pos + 1] == '\n' ? 2 : 3;
                    ++where.line;
                    line.push_back(' ');
                    continue;
                }
                if (text[pos] == '/' && pos + 1 < text.size() && text[pos + 1] == '*') {
                    std::size_t end = text.find("*/", pos + 2);
                    if (end == std::string::npos)
                        Fail(where, "unterminated comment");
                    for (std::size_t i = pos; i < end; ++i) {
                        if (text[i] == '\n')
                            ++where.line;
                    }
                    pos = end + 2;
                    line.push_back(' ');
                    continue;
                }
                line.push_back(text[pos++]);
            }
            // `at` still holds the line of the #, although where has moved on over continued
            // lines, so directive errors name the line where it starts.
            Directive(line, at, dir, depth, conds);
            continue;
        }
        line_start = false;
        // This text never reaches LexToken, so C declarations with characters it rejects, such as
        // a semicolon, do no harm. The scan stops at a newline, at the end, or at the slash that
        // opens a block comment.
        if (!Active(conds) || directives_only) {
            // Skipped text: only comments that could hide a line's end matter.
            while (pos < text.size() && text[pos] != '\n') {
                if (text[pos] == '/' && pos + 1 < text.size() && text[pos + 1] == '*')
                    break;
                if (text[pos] == '"') {
                    // A comment mark inside a string is no comment.
                    ++pos;
                    while (pos < text.size() && text[pos] != '"' && text[pos] != '\n')
                        ++pos;
                    if (pos < text.size() && text[pos] == '"')
                        ++pos;
                    continue;
                }
                ++pos;
            }
            // A slash here can only be the start of a block comment, since the loop above steps
            // over other slashes. The comment is skipped whole so that a # inside it is not taken
            // for a directive, and its newlines are counted.
            if (pos < text.size() && text[pos] == '/') {
                std::size_t end = text.find("*/", pos + 2);
                if (end == std::string::npos)
                    Fail(where, "unterminated comment");
                for (std::size_t i = pos; i < end; ++i) {
                    if (text[i] == '\n')
                        ++where.line;
                }
                pos = end + 2;
            }
            continue;
        }
        Token t = LexToken(text, pos, where);
        if (t.kind == Tok::End)
            continue;
        if (t.kind == Tok::Ident) {
            std::set<std::string> expanding;
            Expand(t, expanding, tokens_);
        } else {
            tokens_.push_back(std::move(t));
        }
    }
    if (!conds.empty())
        Fail(conds.back().where, "#if without #endif");
}

namespace {

// A small C expression evaluator for #if.
class CondEval {
public:
    // Keeps a reference to the tokens, not a copy, so the vector must outlive the evaluator.
    // Parsing and computing are one step: reading an operand moves i_ and returns its value.
    CondEval(const std::vector<Token>& t, const Location& where) : t_(t), where_(where) {}
    std::int64_t Run() {
        std::int64_t v = Ternary();
        // Leftover tokens are an error, so 1 2 does not pass as 1.
        if (i_ != t_.size())
            Fail(where_, "bad #if expression");
        return v;
    }

private:
    bool Is(const char* p) const { return i_ < t_.size() && t_[i_].kind == Tok::Punct && t_[i_].text == p; }
    // Both arms are parsed whichever is chosen, since that is what moves past their tokens. The
    // third operand is itself a Ternary, so a ? b : c ? d : e groups to the right.
    std::int64_t Ternary() {
        std::int64_t c = Binary(0);
        if (Is("?")) {
            ++i_;
            std::int64_t a = Ternary();
            if (!Is(":"))
                Fail(where_, "bad #if expression");
            ++i_;
            std::int64_t b = Ternary();
            return c ? a : b;
        }
        return c;
    }
    // Index 0 binds loosest and 9 tightest. Rows shorter than four are filled with null pointers,
    // hence the test of o. Punctuators outside the table give -1, which matches no level and so
    // ends the loops in Binary. The row count must stay in step with the 10 here and in Binary.
    static int Precedence(const std::string& op) {
        static const char* levels[][4] = {
            {"||"},       {"&&"},     {"|"},          {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="},
            {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"}};
        for (int l = 0; l < 10; ++l) {
            for (const char* o : levels[l]) {
                if (o && op == o)
                    return l;
            }
        }
        return -1;
    }
    // Handles the operators of one level and leaves tighter ones to level + 1. For 1 + 2 * 3,
    // level 8 reads 1, sees +, and gets 6 for its right side from level 9, which makes 7. The
    // right side is read one level tighter, so equal operators group to the left: 10 - 4 - 3 is 3.
    std::int64_t Binary(int level) {
        if (level == 10)
            return Unary();
        std::int64_t v = Binary(level + 1);
        while (i_ < t_.size() && t_[i_].kind == Tok::Punct && Precedence(t_[i_].text) == level) {
            std::string op = t_[i_++].text;
            std::int64_t r = Binary(level + 1);
            if (op == "||")
                v = v || r;
            else if (op == "&&")
                v = v && r;
            else if (op == "|")
                v |= r;
            else if (op == "^")
                v ^= r;
            else if (op == "&")
                v &= r;
            else if (op == "==")
                v = v == r;
            else if (op == "!=")
                v = v != r;
            else if (op == "<")
                v = v < r;
            else if (op == ">")
                v = v > r;
            else if (op == "<=")
                v = v <= r;
            else if (op == ">=")
                v = v >= r;
            else if (op == "<<")
                v = (r < 0 || r > 62) ? 0 : static_cast<std::int64_t>(static_cast<std::uint64_t>(v) << r);
            else if (op == ">>")
                v = (r < 0 || r > 62) ? 0 : v >> r;
            else if (op == "+")
                v += r;
            else if (op == "-")
                v -= r;
            else if (op == "*")
                v *= r;
            else {
                if (r == 0)
                    Fail(where_, "division by zero in #if");
                v = op == "/" ? v / r : v % r;
            }
        }
        return v;
    }
    // Calls itself for the operand, so prefixes stack, as in !!3, which is 1, and bind tighter
    // than any binary operator. Parentheses start again at Ternary, the loosest level.
    std::int64_t Unary() {
        if (Is("!")) {
            ++i_;
            return !Unary();
        }
        if (Is("-")) {
            ++i_;
            return -Unary();
        }
        if (Is("+")) {
            ++i_;
            return Unary();
        }
        if (Is("~")) {
            ++i_;
            return ~Unary();
        }
        if (Is("(")) {
            ++i_;
            std::int64_t v = Ternary();
            if (!Is(")"))
                Fail(where_, "missing ) in #if");
            ++i_;
            return v;
        }
        if (i_ < t_.size() && t_[i_].kind == Tok::Number)
            return t_[i_++].value;
        if (i_ < t_.size() && t_[i_].kind == Tok::Ident) {
            ++i_;
            return 0;  // an undefined name counts as 0
        }
        Fail(where_, "bad #if expression");
    }

    const std::vector<Token>& t_;
    Location where_;
    std::size_t i_ = 0;
};

}  // namespace

// Works in two passes: the raw tokens are expanded into a new list, then CondEval computes it. A
// defined test has to be settled in the first pass, before its name could be replaced: with X
// defined as 5, defined(X) would otherwise turn into defined(5).
std::int64_t Preprocessor::EvaluateCondition(const std::vector<Token>& raw, const Location& where) {
    std::vector<Token> expanded;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const Token& t = raw[i];
        if (t.kind == Tok::Ident && t.text == "defined") {
            bool paren = i + 1 < raw.size() && raw[i + 1].kind == Tok::Punct && raw[i + 1].text == "(";
            // n is the index of the tested name. For defined ( X ) at i = 0 it is 2, and moves to
            // 3 for the closing parenthesis; the loop's own increment then steps past it.
            std::size_t n = i + (paren ? 2 : 1);
            if (n >= raw.size() || raw[n].kind != Tok::Ident)
                Fail(where, "bad defined() in #if");
            Token v;
            v.kind = Tok::Number;
            v.value = macros_.count(raw[n].text) ? 1 : 0;
            v.where = where;
            expanded.push_back(v);
            if (paren) {
                if (n + 1 >= raw.size() || raw[n + 1].text != ")")
                    Fail(where, "bad defined() in #if");
                ++n;
            }
            i = n;
            continue;
        }
        if (t.kind == Tok::Ident) {
            std::set<std::string> expanding;
            Expand(t, expanding, expanded);
        } else {
            expanded.push_back(t);
        }
    }
    return CondEval(expanded, where).Run();
}

// `text` is the joined directive line without its #. The conditional directives come first and run
// even in skipped code, because nesting must be tracked there to find the matching #endif.
void Preprocessor::Directive(std::string_view text, const Location& at, const std::string& dir, int depth,
                             std::vector<Conditional>& conds) {
    Location where = at;
    std::size_t pos = 0;
    Token name = LexToken(text, pos, where);
    if (name.kind == Tok::End)
        return;  // a lone '#'
    if (name.kind != Tok::Ident)
        Fail(at, "bad preprocessor directive");
    const std::string& d = name.text;
    // Lexes whatever is left from the current pos, so a name before it must already have been
    // read.
    auto rest = [&]() {
        std::vector<Token> out;
        for (;;) {
            Token t = LexToken(text, pos, where);
            if (t.kind == Tok::End)
                break;
            out.push_back(std::move(t));
        }
        return out;
    };

    if (d == "if" || d == "ifdef" || d == "ifndef") {
        bool parent = Active(conds);
        bool value = false;
        // Inside skipped code the condition is not evaluated, so an expression that would fail
        // there raises no error. The entry is pushed all the same, to pair with its #endif.
        if (parent) {
            if (d == "if") {
                value = EvaluateCondition(rest(), at) != 0;
            } else {
                Token id = LexToken(text, pos, where);
                if (id.kind != Tok::Ident)
                    Fail(at, "#" + d + " needs a name");
                // Comparing the two truths covers both directives: #ifdef holds when the name is
                // defined, #ifndef when it is not.
                value = (macros_.count(id.text) != 0) == (d == "ifdef");
            }
        }
        conds.push_back({parent && value, parent && value, parent, false, at});
        return;
    }
    if (d == "elif") {
        if (conds.empty() || conds.back().seen_else)
            Fail(at, "#elif without #if");
        Conditional& c = conds.back();
        // Once a branch has been taken, later conditions are not evaluated. With #if 0, #elif 1,
        // #elif 1, only the second branch is read.
        if (c.parent_active && !c.taken) {
            c.active = EvaluateCondition(rest(), at) != 0;
            c.taken = c.active;
        } else {
            c.active = false;
        }
        return;
    }
    if (d == "else") {
        if (conds.empty() || conds.back().seen_else)
            Fail(at, "#else without #if");
        Conditional& c = conds.back();
        c.seen_else = true;
        // Must be computed before taken is set on the next line, or the #else branch could never
        // become active.
        c.active = c.parent_active && !c.taken;
        c.taken = true;
        return;
    }
    if (d == "endif") {
        if (conds.empty())
            Fail(at, "#endif without #if");
        conds.pop_back();
        return;
    }
    // From here on directives act only in active code, so an #error or an unknown directive in a
    // skipped branch passes silently.
    if (!Active(conds))
        return;

    if (d == "define") {
        Token id = LexToken(text, pos, where);
        if (id.kind != Tok::Ident)
            Fail(at, "#define needs a name");
        Macro m;
        m.where = at;
        // Only a parenthesis directly after the name starts a parameter list: #define A(x) takes
        // arguments, while #define A (1) is a plain macro with three body tokens.
        m.function_like = pos < text.size() && text[pos] == '(';
        if (m.function_like) {
            std::size_t close = text.find(')', pos);
            if (close == std::string_view::npos)
                Fail(at, "bad macro parameters");
            pos = close + 1;
        }
        m.body = rest();
        // A second #define of the same name replaces the first without an error.
        macros_[id.text] = std::move(m);
    } else if (d == "undef") {
        Token id = LexToken(text, pos, where);
        if (id.kind != Tok::Ident)
            Fail(at, "#undef needs a name");
        macros_.erase(id.text);
    } else if (d == "include") {
        while (pos < text.size() && IsBlank(text[pos]))
            ++pos;
        if (pos >= text.size())
            Fail(at, "#include needs a file name");
        // The file name is cut from the raw text and not lexed, because LexString would read the
        // backslash in "res\new.h" as the start of an escape.
        char open = text[pos];
        char close = open == '<' ? '>' : open == '"' ? '"' : 0;
        if (!close)
            Fail(at, "#include needs \"file\" or <file>");
        std::size_t end = text.find(close, pos + 1);
        if (end == std::string_view::npos)
            Fail(at, "#include file name is not closed");
        std::string file(text.substr(pos + 1, end - pos - 1));
        std::string found = FindInclude(file, open == '"', dir);
        // The built-in list is consulted only after the search fails, so a file of the same name
        // found on disk is read instead. A match returns without defining anything in macros_.
        if (found.empty()) {
            // The system's own headers carry nothing a script needs: their names are built in.
            std::string lower = file;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            static const char* kSystem[] = {"windows.h", "winres.h",   "winresrc.h", "afxres.h",
                                            "winuser.h", "commctrl.h", "windef.h",   "winnt.h"};
            for (const char* s : kSystem) {
                if (lower == s)
                    return;
            }
            Fail(at, "cannot find #include file \"" + file + "\"");
        }
        ProcessFile(found, depth + 1);
    } else if (d == "error") {
        // The remaining text still begins with the blank after the word error, so the message
        // keeps its spacing.
        Fail(at, "#error" + std::string(text.substr(pos)));
    } else if (d == "pragma" || d == "line" || d == "warning") {
        // Nothing for a resource script.
    } else {
        Fail(at, "unknown preprocessor directive #" + d);
    }
}

}  // namespace tqrc
