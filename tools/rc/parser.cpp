// The resource script parser: a recursive-descent parser over the preprocessed tokens, with
// one method per kind of statement (string tables, dialogs and their controls, menus,
// accelerators, files and raw data) and a small evaluator for numeric expressions. Ids live
// in one space per resource type, so a duplicate is caught where it is written.

#include "tools/rc/parser.h"

#include <filesystem>
#include <limits>

#include "tools/rc/codepage.h"
#include "tools/rc/names.h"

namespace tqrc {

namespace fs = std::filesystem;

namespace {

// Turns a token list into entries of the caller's ResourceMap in one forward pass. Run calls
// Statement until the cursor i_ has passed the last token; Statement reads a name and a type, then
// moves a partly filled Resource into the method for that type, which completes it and hands it to
// Add(Resource), the one place that writes the map. The methods share the cursor: Peek and the Is
// tests look without moving it, Next and the Accept calls move it, and it never goes back. A
// choice must therefore be made by looking ahead before anything is consumed. Errors end in Fail
// and do not return.
constexpr std::uint32_t kWsChild = 0x40000000, kWsVisible = 0x10000000, kWsPopup = 0x80000000,
                        kWsBorder = 0x00800000, kWsSysMenu = 0x00080000, kWsCaption = 0x00C00000,
                        kWsGroup = 0x00020000, kWsTabStop = 0x00010000, kDsSetFont = 0x40;

// Menu item flags, Windows' MF_ values.
constexpr std::uint32_t kMfGrayed = 0x1, kMfDisabled = 0x2, kMfChecked = 0x8, kMfPopup = 0x10,
                        kMfMenuBarBreak = 0x20, kMfMenuBreak = 0x40, kMfSeparator = 0x800, kMfHelp = 0x4000;

// Accelerator flags, Windows' F values.
constexpr std::uint8_t kFVirtKey = 0x01, kFNoInvert = 0x02, kFShift = 0x04, kFControl = 0x08, kFAlt = 0x10;

// A number on its way through the evaluator. is_long matters only for inline data in Bytes, where
// it selects four bytes instead of two; the other callers use just the value.
struct Value {
    std::int64_t value = 0;
    bool is_long = false;
};

// Only a is folded to upper case, so b must be written in capitals: "begin" matches "BEGIN", but
// no text can match a b of "begin". The cast to unsigned char is needed because toupper is
// undefined for negative char values.
bool Same(const std::string& a, const char* b) {
    std::size_t n = std::char_traits<char>::length(b);
    if (a.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != static_cast<unsigned char>(b[i]))
            return false;
    }
    return true;
}

// Used for the wording of the duplicate message. Numeric types without a case here, such as
// kRtFont, appear as "type" and their number.
std::string TypeText(const ResName& type) {
    if (type.is_name)
        return type.name;
    switch (type.id) {
        case kRtCursor:
            return "CURSOR";
        case kRtBitmap:
            return "BITMAP";
        case kRtIcon:
            return "ICON";
        case kRtMenu:
            return "MENU";
        case kRtDialog:
            return "DIALOG";
        case kRtString:
            return "STRING";
        case kRtAccelerator:
            return "ACCELERATORS";
        case kRtRcdata:
            return "RCDATA";
        default:
            return "type " + std::to_string(type.id);
    }
}

std::string NameText(const ResName& name) {
    return name.is_name ? name.name : std::to_string(name.id);
}

// Leaves is_name as ResName starts it; the helpers above read id only when is_name is false.
ResName Ordinal(std::uint16_t id) {
    ResName n;
    n.id = id;
    return n;
}

// Every name that becomes a map key as text passes through here, so keys hold the one form
// UpperName gives. The comparison with "TEXT" and "LONGSTRING" in Bytes relies on that too.
ResName Named(const std::string& text) {
    ResName n;
    n.is_name = true;
    n.name = UpperName(text);
    return n;
}

// Good for one run over one token list. It keeps references to all four constructor arguments, so
// the caller's objects must outlive it.
class Parser {
public:
    Parser(const std::vector<Token>& tokens, const std::vector<std::string>& include_dirs, ResourceMap& out,
           std::set<std::string>& files_read)
        : t_(tokens), include_dirs_(include_dirs), out_(out), files_read_(files_read) {
        end_.kind = Tok::End;
        if (!t_.empty())
            end_.where = t_.back().where;
    }

    void Run() {
        while (!AtEnd())
            Statement();
    }

private:
    // --- token access -----------------------------------------------------------------
    bool AtEnd() const { return i_ >= t_.size(); }
    // The reference points into the token vector or at end_, neither of which changes during
    // parsing. Callers may thus hold it while the cursor moves on, as Statement does with the type
    // token.
    const Token& Peek(std::size_t ahead = 0) const { return i_ + ahead < t_.size() ? t_[i_ + ahead] : end_; }
    // At the end this returns end_ again and again without moving, so a loop that only calls Next
    // needs its own AtEnd test to stop.
    const Token& Next() {
        const Token& t = Peek();
        if (!AtEnd())
            ++i_;
        return t;
    }
    bool IsPunct(const char* p, std::size_t ahead = 0) const {
        const Token& t = Peek(ahead);
        return t.kind == Tok::Punct && t.text == p;
    }
    // Keywords match in any letter case through Same, so w must be given in capitals. A quoted
    // string never counts as a keyword, because its kind is not Ident.
    bool IsWord(const char* w, std::size_t ahead = 0) const {
        const Token& t = Peek(ahead);
        return t.kind == Tok::Ident && Same(t.text, w);
    }
    // Consumes the token only on a match. The increment needs no bounds test, since end_ is not a
    // Punct and can't match.
    bool Accept(const char* p) {
        if (!IsPunct(p))
            return false;
        ++i_;
        return true;
    }
    bool AcceptWord(const char* w) {
        if (!IsWord(w))
            return false;
        ++i_;
        return true;
    }
    // Reports the token under the cursor, so the cursor must stand on the offending token when
    // this is called. For a token already consumed, or for a value found out of range, the callers
    // save the position and call Fail instead.
    [[noreturn]] void Error(const std::string& message) const {
        const Token& t = Peek();
        std::string got = t.kind == Tok::End      ? "end of file"
                          : t.kind == Tok::String ? "a string"
                          : t.kind == Tok::Number ? std::to_string(t.value)
                                                  : "'" + t.text + "'";
        Fail(t.where, message + " (found " + got + ")");
    }
    void Expect(const char* p) {
        if (!Accept(p))
            Error(std::string("expected '") + p + "'");
    }
    void Comma() { Expect(","); }
    // BEGIN and { are interchangeable, as are END and }, and the pair need not match: a block
    // opened with BEGIN may be closed with }.
    bool IsBegin() const { return IsWord("BEGIN") || IsPunct("{"); }
    bool IsEnd() const { return IsWord("END") || IsPunct("}"); }
    void ExpectBegin() {
        if (!IsBegin())
            Error("expected BEGIN");
        ++i_;
    }
    bool AcceptEnd() {
        if (!IsEnd())
            return false;
        ++i_;
        return true;
    }

    // --- values -----------------------------------------------------------------------
    Value Primary() {
        // The tightest level of the expression grammar: parentheses, unary operators, numbers and
        // known constants. The unary operators call Primary again, so they bind before any binary
        // operator and can be stacked, as in -~1, which gives 2.
        const Token& t = Peek();
        if (Accept("(")) {
            Value v = Expr();
            Expect(")");
            return v;
        }
        if (Accept("-")) {
            Value v = Primary();
            v.value = -v.value;
            return v;
        }
        if (Accept("+"))
            return Primary();
        if (Accept("~")) {
            // The complement is taken in 64 bits, so ~1 is -2 here. It becomes 0xFFFFFFFE once
            // Dword or Style cuts it to 32 bits.
            Value v = Primary();
            v.value = ~v.value;
            return v;
        }
        if (Accept("!")) {
            Value v = Primary();
            v.value = !v.value;
            return v;
        }
        if (t.kind == Tok::Number) {
            ++i_;
            return {t.value, t.is_long};
        }
        // The one place where a name inside an expression gets a value. Constants from the table
        // are never long, so inline data stores them in two bytes unless another operand is long.
        if (t.kind == Tok::Ident) {
            if (auto c = LookupConstant(t.text)) {
                ++i_;
                return {*c, false};
            }
            Fail(t.where, "undefined name " + t.text);
        }
        Error("expected a number");
    }
    Value Mul() {
        Value v = Primary();
        while (IsPunct("*") || IsPunct("/") || IsPunct("%")) {
            std::string op = Next().text;
            // Taken after the operator is consumed, so a division by zero is reported at the
            // divisor and not at the operator.
            Location where = Peek().where;
            Value r = Primary();
            if (op == "*") {
                v.value *= r.value;
            } else {
                if (r.value == 0)
                    Fail(where, "division by zero");
                v.value = op == "/" ? v.value / r.value : v.value % r.value;
            }
            // One long operand makes the whole result long, at this level and in the levels above
            // it.
            v.is_long |= r.is_long;
            // Keeps the result of each step to its low 32 bits: 0x10000 * 0x10000 gives 0. A lone
            // operand doesn't enter the loop and keeps its sign, which is how a plain -5 reaches
            // Coordinate as a negative number.
            v.value &= 0xFFFFFFFFll;
        }
        return v;
    }
    // Shares its name with the Add that stores a Resource; the argument list tells them apart.
    // Sums stay in 64 bits, so 3 - 5 is -2, and the range checks of the callers see the true
    // value.
    Value Add() {
        Value v = Mul();
        while (IsPunct("+") || IsPunct("-")) {
            bool plus = Next().text == "+";
            Value r = Mul();
            v.value = plus ? v.value + r.value : v.value - r.value;
            v.is_long |= r.is_long;
        }
        return v;
    }
    Value And() {
        Value v = Add();
        while (IsPunct("&")) {
            ++i_;
            Value r = Add();
            v.value &= r.value;
            v.is_long |= r.is_long;
        }
        return v;
    }
    Value Xor() {
        Value v = And();
        while (IsPunct("^")) {
            ++i_;
            Value r = And();
            v.value ^= r.value;
            v.is_long |= r.is_long;
        }
        return v;
    }
    // The loosest level. Each level calls the next tighter one for its operands, so the order is
    // |, ^, &, + and -, then * / %. For 6 | 1 ^ 3 & 2 the steps are 3 & 2 = 2, 1 ^ 2 = 3 and 6 | 3
    // = 7.
    Value Expr() {
        Value v = Xor();
        while (IsPunct("|")) {
            ++i_;
            Value r = Xor();
            v.value |= r.value;
            v.is_long |= r.is_long;
        }
        return v;
    }
    std::int64_t Number() { return Expr().value; }
    // Cuts to 32 bits without a range check, so -1 becomes 0xFFFFFFFF.
    std::uint32_t Dword() { return static_cast<std::uint32_t>(Number()); }
    // The position is saved before the expression is read, because the cursor has already passed
    // the value when the range is tested.
    std::int16_t Coordinate() {
        Location where = Peek().where;
        std::int64_t v = Number();
        if (v < -32768 || v > 32767)
            Fail(where, "coordinate out of range");
        return static_cast<std::int16_t>(v);
    }
    // Accepts both the signed and the unsigned reading of 16 bits: -1 and 65535 both give 0xFFFF.
    // The text in what opens the error message.
    std::uint16_t Word16(const char* what) {
        Location where = Peek().where;
        std::int64_t v = Number();
        if (v < -32768 || v > 65535)
            Fail(where, std::string(what) + " out of range");
        return static_cast<std::uint16_t>(v);
    }

    // Styles: terms joined by '|'; "NOT term" clears the term's bits from what came before.
    std::uint32_t Style(std::uint32_t start) {
        std::uint32_t v = start;
        // Terms are applied from left to right, so NOT affects only start and the terms before it.
        // From a start of 0x50000000, NOT WS_VISIBLE | WS_BORDER gives 0x40000000, then
        // 0x40800000.
        do {
            if (AcceptWord("NOT")) {
                // Terms are read with Xor and not Expr, because Expr would swallow the '|' that
                // separates terms and put the following ones under the NOT.
                v &= ~static_cast<std::uint32_t>(Xor().value);
            } else {
                v |= static_cast<std::uint32_t>(Xor().value);
            }
        } while (Accept("|"));
        return v;
    }

    // Adjacent string literals make one string.
    std::string String(bool* wide = nullptr) {
        if (Peek().kind != Tok::String)
            Error("expected a string");
        std::string s;
        // The first literal decides for the whole run. The flag is read before the loop, while
        // that literal is still under the cursor.
        if (wide)
            *wide = Peek().wide;
        while (Peek().kind == Tok::String)
            s += Next().text;
        return s;
    }

    // A resource name: a number (expression) or a name.
    ResName Name() {
        const Token& t = Peek();
        if (t.kind == Tok::String)
            return NameFromText(String(), t.where);
        // A name in the constant table counts as a number, so a resource called IDOK gets a
        // numeric id. Other bare words become names, and the rest falls through to the expression
        // parser.
        if (t.kind == Tok::Ident && !LookupConstant(t.text)) {
            ++i_;
            return Named(t.text);
        }
        return Ordinal(Word16("resource id"));
    }
    // Gives quoted names the same keys as unquoted ones: "#12" and "12" both become the ordinal
    // 12, and text that starts with neither # nor a digit becomes a name.
    ResName NameFromText(const std::string& text, const Location& where) {
        if (text.empty())
            Fail(where, "empty resource name");
        if (text[0] == '#' || (text[0] >= '0' && text[0] <= '9')) {
            std::size_t start = text[0] == '#' ? 1 : 0;
            std::uint32_t v = 0;
            // The test on v stops the loop at the first value above 0xFFFF, so v can't exceed
            // 65535 * 10 + 9 and won't wrap however many digits follow. "70000" leaves the loop at
            // 70000 and fails below.
            for (std::size_t k = start; k < text.size() && text[k] >= '0' && text[k] <= '9' && v <= 0xFFFF;
                 ++k) {
                v = v * 10 + static_cast<std::uint32_t>(text[k] - '0');
            }
            if (v > 0xFFFF)
                Fail(where, "resource id out of range");
            return Ordinal(static_cast<std::uint16_t>(v));
        }
        return Named(text);
    }

    void MemoryOptions() {
        static const char* kOptions[] = {"PRELOAD", "LOADONCALL", "FIXED",  "MOVEABLE",  "DISCARDABLE",
                                         "PURE",    "IMPURE",     "SHARED", "NONSHARED", "NONDISCARDABLE"};
        // Passes over the list until one pass matches nothing, so the words may come in any order
        // and may repeat. They are consumed and have no effect on the resource.
        for (;;) {
            bool any = false;
            for (const char* o : kOptions) {
                if (AcceptWord(o))
                    any = true;
            }
            if (!any)
                return;
        }
    }
    // LANGUAGE, CHARACTERISTICS and VERSION carry nothing the program uses.
    bool CommonOption() {
        // Returns true once an option has been consumed, so callers can loop on it. The numbers
        // are still parsed, because the cursor must end up after them.
        if (AcceptWord("LANGUAGE")) {
            Number();
            Comma();
            Number();
            return true;
        }
        if (AcceptWord("CHARACTERISTICS") || AcceptWord("VERSION")) {
            Number();
            return true;
        }
        return false;
    }

    void Add(Resource r) {
        // The key is a copy of type and name, made before r is moved into the map. Two resources
        // may share an id as long as their types differ: dialog 100 and menu 100 can both exist.
        auto key = std::make_pair(r.type, r.name);
        auto it = out_.find(key);
        if (it != out_.end()) {
            Fail(r.where, "duplicate " + TypeText(r.type) + " id " + NameText(r.name) +
                              " (first defined at " + it->second.where.file + ":" +
                              std::to_string(it->second.where.line) + ")");
        }
        out_.emplace(key, std::move(r));
    }

    // --- statements -------------------------------------------------------------------
    void Statement() {
        // STRINGTABLE and the common options come before any name is read, since they stand
        // without one. Read later, they would be taken for resource names.
        if (AcceptWord("STRINGTABLE"))
            return StringTable();
        if (CommonOption())
            return;
        // The position of the name becomes the position of the resource, which Add quotes when a
        // later statement repeats the id.
        Location where = Peek().where;
        ResName name = Name();
        const Token& type = Peek();
        Resource r;
        r.name = name;
        r.where = where;
        if (type.kind == Tok::Ident) {
            ++i_;
            if (Same(type.text, "DIALOG"))
                return Dialog(std::move(r), false);
            if (Same(type.text, "DIALOGEX"))
                return Dialog(std::move(r), true);
            if (Same(type.text, "MENU"))
                return Menu(std::move(r));
            if (Same(type.text, "ACCELERATORS"))
                return Accelerators(std::move(r));
            // These need a refusal of their own; without it they would reach the last line of this
            // block and be stored as custom types under those names.
            if (Same(type.text, "MENUEX") || Same(type.text, "VERSIONINFO") || Same(type.text, "TOOLBAR") ||
                Same(type.text, "DLGINIT")) {
                Fail(type.where, type.text + " resources are not supported");
            }
            if (Same(type.text, "BITMAP"))
                return Bytes(std::move(r), Ordinal(kRtBitmap), true);
            if (Same(type.text, "ICON"))
                return Bytes(std::move(r), Ordinal(kRtIcon), true);
            if (Same(type.text, "CURSOR"))
                return Bytes(std::move(r), Ordinal(kRtCursor), true);
            if (Same(type.text, "FONT"))
                return Bytes(std::move(r), Ordinal(kRtFont), true);
            if (Same(type.text, "HTML"))
                return Bytes(std::move(r), Ordinal(kRtHtml), false);
            if (Same(type.text, "MESSAGETABLE"))
                return Bytes(std::move(r), Ordinal(kRtMessageTable), true);
            if (Same(type.text, "RCDATA"))
                return Bytes(std::move(r), Ordinal(kRtRcdata), false);
            // Any other word is a custom type, stored as raw bytes under its own name.
            return Bytes(std::move(r), Named(type.text), false);
        }
        if (type.kind == Tok::Number)
            return Bytes(std::move(r), Ordinal(Word16("resource type")), false);
        if (type.kind == Tok::String) {
            Location at = type.where;
            return Bytes(std::move(r), NameFromText(String(), at), false);
        }
        Error("expected a resource type");
    }

    // Each entry becomes a Resource of its own, keyed by its string id. An id repeated in another
    // table therefore fails in Add just like one repeated in the same table.
    void StringTable() {
        MemoryOptions();
        while (CommonOption()) {
        }
        ExpectBegin();
        while (!AcceptEnd()) {
            if (AtEnd())
                Error("expected END");
            Resource r;
            r.where = Peek().where;
            r.type = Ordinal(kRtString);
            r.name = Ordinal(Word16("string id"));
            // The comma between id and text is optional.
            Accept(",");
            r.kind = Kind::String;
            r.bytes = String();
            Add(std::move(r));
        }
    }

    // A relative name is tried beside the file that holds the statement, then in each include
    // directory in the order given, and the first regular file wins. An absolute path is tried
    // only as it stands.
    std::string ResolveFile(const std::string& name, const Location& where) {
        std::error_code ec;
        fs::path p(name);
        std::vector<fs::path> tries;
        if (p.is_absolute()) {
            tries.push_back(p);
        } else {
            tries.push_back(fs::path(where.file).parent_path() / p);
            for (const auto& inc : include_dirs_)
                tries.push_back(fs::path(inc) / p);
        }
        for (const auto& t : tries) {
            // With the error_code argument a path that can't be examined counts as absent and the
            // search goes on, where the other overload would throw.
            if (fs::is_regular_file(t, ec))
                return t.lexically_normal().string();
        }
        Fail(where, "cannot find file \"" + name + "\"");
    }

    // Files, or inline data for RCDATA and custom types.
    void Bytes(Resource r, ResName type, bool file_only) {
        r.type = std::move(type);
        r.kind = Kind::Bytes;
        MemoryOptions();
        if (Peek().kind == Tok::String) {
            Location where = Peek().where;
            std::string path = ResolveFile(String(), where);
            // Records the resolved path, not the name as written. ResolveFile has normalised it,
            // so "res/../a.ico" is entered as "a.ico" and takes one place in the set.
            files_read_.insert(path);
            r.bytes = ReadWholeFile(path, where);
            // Texts of the program are held in its code page; the repository keeps them in UTF-8.
            if (r.type.is_name && (r.type.name == "TEXT" || r.type.name == "LONGSTRING")) {
                std::size_t bad = 0;
                auto converted = Utf8To1252(r.bytes, bad);
                if (!converted) {
                    int line = 1;
                    for (std::size_t k = 0; k < bad; ++k)
                        line += r.bytes[k] == '\n';
                    Fail(Location{path, line}, "text is not UTF-8 that Windows-1252 can hold");
                }
                r.bytes = std::move(*converted);
            }
            Add(std::move(r));
            return;
        }
        // Types whose data must come from a file stop here; the others may go on to an inline
        // block.
        if (file_only)
            Error("expected a file name");
        while (CommonOption()) {
        }
        ExpectBegin();
        while (!AcceptEnd()) {
            if (AtEnd())
                Error("expected END");
            if (Peek().kind == Tok::String) {
                bool wide = false;
                std::string s = String(&wide);
                // A wide string is stored as two bytes per character, low byte first: the euro
                // sign, byte 0x80 in Windows-1252, is U+20AC and gives AC 20. No terminating zero
                // is added to either sort of string, so a script that needs one must write it.
                if (wide) {
                    for (char c : s) {
                        std::uint32_t cp = Cp1252ToCodePoint(static_cast<std::uint8_t>(c));
                        r.bytes.push_back(static_cast<char>(cp & 0xFF));
                        r.bytes.push_back(static_cast<char>(cp >> 8));
                    }
                } else {
                    r.bytes += s;
                }
            } else {
                Value v = Expr();
                // Numbers are stored low byte first: 0x1234 gives 34 12, and the same value marked
                // long gives 34 12 00 00. Higher bits that don't fit are dropped without an error.
                int n = v.is_long ? 4 : 2;
                for (int k = 0; k < n; ++k)
                    r.bytes.push_back(static_cast<char>((v.value >> (8 * k)) & 0xFF));
            }
            Accept(",");
        }
        Add(std::move(r));
    }

    // --- dialogs ----------------------------------------------------------------------
    void Dialog(Resource r, bool extended) {
        r.type = Ordinal(kRtDialog);
        r.kind = Kind::Dialog;
        // The qualifier is required, because inside Parser the plain name Dialog means this method
        // and hides the type.
        auto d = std::make_shared<tqrc::Dialog>();
        d->extended = extended;
        MemoryOptions();
        d->x = Coordinate();
        Comma();
        d->y = Coordinate();
        Comma();
        d->cx = Coordinate();
        Comma();
        d->cy = Coordinate();
        if (extended && Accept(","))
            d->help_id = Dword();
        // STYLE assigns d->style outright and may come after CAPTION or FONT. These flags remember
        // what was seen, so the implied bits can be added once the loop is over.
        bool styled = false, captioned = false, has_font = false;
        for (;;) {
            if (AcceptWord("STYLE")) {
                d->style = Style(0);
                styled = true;
            } else if (AcceptWord("EXSTYLE")) {
                d->exstyle = Style(0);
            } else if (AcceptWord("CAPTION")) {
                d->caption = String();
                captioned = true;
            } else if (AcceptWord("FONT")) {
                d->font_size = Word16("font size");
                Comma();
                d->font_name = String();
                // The three trailing values are positional, hence the nesting: italic can be given
                // only after a weight, and a charset only after italic.
                if (Accept(",")) {
                    d->font_weight = Word16("font weight");
                    if (Accept(",")) {
                        d->font_italic = static_cast<std::uint8_t>(Number() != 0);
                        if (Accept(","))
                            d->font_charset = static_cast<std::uint8_t>(Number());
                    }
                }
                has_font = true;
            } else if (AcceptWord("CLASS")) {
                if (Peek().kind == Tok::String) {
                    d->class_name = String();
                } else if (Peek().kind == Tok::Ident && !LookupConstant(Peek().text)) {
                    d->class_name = Next().text;
                } else {
                    // A numeric class is kept as text with a leading #, so 5 becomes "#5".
                    d->class_name = "#" + std::to_string(Word16("class"));
                }
            } else if (AcceptWord("MENU")) {
                d->menu = Name().LookupText();
            } else if (!CommonOption()) {
                break;
            }
        }
        // Applies only when no STYLE was written; with the caption bit below, a dialog that has
        // just a CAPTION ends up with 0x80C80000.
        if (!styled)
            d->style = kWsPopup | kWsBorder | kWsSysMenu;
        // Caption and font bits are added even to a written STYLE that leaves them out.
        if (captioned)
            d->style |= kWsCaption;
        if (has_font)
            d->style |= kDsSetFont;
        ExpectBegin();
        while (!AcceptEnd()) {
            if (AtEnd())
                Error("expected END");
            d->controls.push_back(ControlStatement(extended));
        }
        r.dialog = std::move(d);
        Add(std::move(r));
    }

    // One row per shorthand control word. The word must be in capitals for AcceptWord, and since
    // whole tokens are compared, the order of the rows doesn't matter.
    struct ControlKind {
        const char* word;
        const char* class_name;
        std::uint32_t always;    // added to the control's style in any case
        std::uint32_t fallback;  // added only when no style is written
        // When false, the statement starts directly with the control id, and c.text stays as
        // Control starts it.
        bool has_text;
    };

    // Handles three layouts. CONTROL gives text, id, class and style before the rectangle; ICON
    // may leave out its size; the words in the table give the rectangle first and then an optional
    // style.
    Control ControlStatement(bool extended) {
        static const ControlKind kKinds[] = {
            {"LTEXT", "STATIC", 0x0 | kWsGroup, 0, true},
            {"RTEXT", "STATIC", 0x2 | kWsGroup, 0, true},
            {"CTEXT", "STATIC", 0x1 | kWsGroup, 0, true},
            {"PUSHBUTTON", "BUTTON", 0x0 | kWsTabStop, 0, true},
            {"DEFPUSHBUTTON", "BUTTON", 0x1 | kWsTabStop, 0, true},
            {"CHECKBOX", "BUTTON", 0x2 | kWsTabStop, 0, true},
            {"AUTOCHECKBOX", "BUTTON", 0x3 | kWsTabStop, 0, true},
            {"RADIOBUTTON", "BUTTON", 0x4 | kWsTabStop, 0, true},
            {"STATE3", "BUTTON", 0x5 | kWsTabStop, 0, true},
            {"AUTO3STATE", "BUTTON", 0x6 | kWsTabStop, 0, true},
            {"GROUPBOX", "BUTTON", 0x7, 0, true},
            {"AUTORADIOBUTTON", "BUTTON", 0x9 | kWsTabStop, 0, true},
            {"PUSHBOX", "BUTTON", 0xA | kWsTabStop, 0, true},
            {"EDITTEXT", "EDIT", 0x0 | kWsBorder | kWsTabStop, 0, false},
            {"LISTBOX", "LISTBOX", 0x1, kWsBorder, false},
            {"COMBOBOX", "COMBOBOX", kWsTabStop, 0x1, false},
            {"SCROLLBAR", "SCROLLBAR", 0, 0, false},
        };
        Control c;
        const Token& word = Peek();
        if (word.kind != Tok::Ident)
            Error("expected a control statement");
        if (AcceptWord("CONTROL")) {
            ControlText(c);
            Comma();
            c.id = ControlId();
            Comma();
            c.class_name = ControlClass();
            Comma();
            // The starting bits apply to written styles too, so a control is a visible child
            // unless the script says NOT WS_VISIBLE.
            c.style = Style(kWsChild | kWsVisible);
            Comma();
            Rect(c);
            ControlTail(c, extended);
            return c;
        }
        if (AcceptWord("ICON")) {
            ControlText(c);
            Comma();
            c.id = ControlId();
            Comma();
            c.x = Coordinate();
            Comma();
            c.y = Coordinate();
            c.class_name = "STATIC";
            c.style = kWsChild | kWsVisible | 0x3;
            // Without this comma cx and cy keep the values Control starts with. A style can follow
            // only after both sizes.
            if (Accept(",")) {
                c.cx = Coordinate();
                Comma();
                c.cy = Coordinate();
                if (Accept(",")) {
                    c.style = Style(c.style);
                    ControlTail(c, extended);
                }
            }
            return c;
        }
        for (const auto& k : kKinds) {
            if (!AcceptWord(k.word))
                continue;
            c.class_name = k.class_name;
            if (k.has_text) {
                ControlText(c);
                Comma();
            }
            c.id = ControlId();
            Comma();
            Rect(c);
            c.style = kWsChild | kWsVisible | k.always;
            // A written style is applied on top of the fixed bits and replaces the fallback. A
            // LISTBOX without a style gets 0x50800001; with WS_TABSTOP written it gets 0x50010001,
            // without the border.
            if (Accept(",")) {
                c.style = Style(c.style);
                ControlTail(c, extended);
            } else {
                c.style |= k.fallback;
            }
            return c;
        }
        // The failed AcceptWord calls left the cursor in place, and word still refers to the same
        // token.
        Fail(word.where, "unknown control statement " + word.text);
    }

    void ControlText(Control& c) {
        const Token& t = Peek();
        if (t.kind == Tok::String) {
            c.text = String();
        } else if (t.kind == Tok::Ident && !LookupConstant(t.text)) {
            ++i_;
            c.text = UpperName(t.text);
            c.text_is_ordinal = false;
        } else {
            // A number is kept as text too: 12 becomes "#12", with text_is_ordinal set to mark it
            // as a number.
            c.text = "#" + std::to_string(Word16("control text id"));
            c.text_is_ordinal = true;
        }
    }
    // Accepts the signed and the unsigned spelling of 32 bits and stores them alike: -1 and
    // 0xFFFFFFFF both become -1.
    std::int32_t ControlId() {
        Location where = Peek().where;
        std::int64_t v = Number();
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::uint32_t>::max()) {
            Fail(where, "control id out of range");
        }
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    }
    std::string ControlClass() {
        // The order is significant: class numbers 0x80 to 0x85 index this table directly, so 0x80
        // is BUTTON and 0x85 is COMBOBOX.
        static const char* kStandard[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};
        std::string name;
        if (Peek().kind == Tok::String) {
            name = String();
        } else if (Peek().kind == Tok::Ident && !LookupConstant(Peek().text)) {
            name = Next().text;
        } else {
            Location where = Peek().where;
            std::int64_t v = Number();
            if (v < 0x80 || v > 0x85)
                Fail(where, "unknown control class number");
            return kStandard[v - 0x80];
        }
        // A standard class written in any letter case comes back in the table's spelling, while
        // other class names are returned as written.
        for (const char* s : kStandard) {
            if (Same(name, s))
                return s;
        }
        return name;
    }
    void Rect(Control& c) {
        c.x = Coordinate();
        Comma();
        c.y = Coordinate();
        Comma();
        c.cx = Coordinate();
        Comma();
        c.cy = Coordinate();
    }
    // Reads what may follow the last regular field: an extended style and, in an extended dialog,
    // a help id after it.
    void ControlTail(Control& c, bool extended) {
        if (Accept(",")) {
            c.exstyle = Style(0);
            if (extended && Accept(","))
                c.help_id = Dword();
        }
        // Creation data of an extended dialog's control carries nothing for us.
        if (extended && IsBegin()) {
            ++i_;
            while (!AcceptEnd()) {
                // Needed to end the loop: at the end of input Next no longer moves the cursor, and
                // AcceptEnd would fail forever.
                if (AtEnd())
                    Error("expected END");
                Next();
            }
        }
    }

    // --- menus ------------------------------------------------------------------------
    void Menu(Resource r) {
        r.type = Ordinal(kRtMenu);
        r.kind = Kind::Menu;
        MemoryOptions();
        while (CommonOption()) {
        }
        r.menu = MenuItems(0);
        Add(std::move(r));
    }
    // Reads one BEGIN to END block and calls itself for each POPUP, so the result is a tree in
    // which the parent item owns its children.
    std::vector<MenuItem> MenuItems(int depth) {
        // Bounds the recursion. The top level has depth 0, so 17 nested blocks are accepted and
        // the next one fails.
        if (depth > 16)
            Error("menu nested too deeply");
        ExpectBegin();
        std::vector<MenuItem> items;
        while (!AcceptEnd()) {
            if (AtEnd())
                Error("expected END");
            MenuItem item;
            if (AcceptWord("MENUITEM")) {
                if (AcceptWord("SEPARATOR")) {
                    // A separator has neither text nor id; those fields stay as MenuItem starts
                    // them.
                    item.flags = kMfSeparator;
                } else {
                    item.text = String();
                    Comma();
                    item.id = static_cast<std::uint32_t>(Number());
                    item.flags = MenuOptions();
                }
            } else if (AcceptWord("POPUP")) {
                item.text = String();
                // The options stand between the popup's text and its block, so they must be read
                // before the recursive call.
                item.flags = MenuOptions() | kMfPopup;
                item.items = MenuItems(depth + 1);
            } else {
                Error("expected MENUITEM or POPUP");
            }
            items.push_back(std::move(item));
        }
        return items;
    }
    // Collects options until none follows. Each may have a comma before it or not, so "GRAYED,
    // CHECKED" and "GRAYED CHECKED" both give 0x9.
    std::uint32_t MenuOptions() {
        static const std::pair<const char*, std::uint32_t> kOptions[] = {
            {"CHECKED", kMfChecked},           {"GRAYED", kMfGrayed},       {"INACTIVE", kMfDisabled},
            {"MENUBARBREAK", kMfMenuBarBreak}, {"MENUBREAK", kMfMenuBreak}, {"HELP", kMfHelp}};
        std::uint32_t flags = 0;
        for (;;) {
            bool comma = IsPunct(",");
            // Looks past the comma without consuming it, because only the word after it shows
            // whether an option follows.
            std::size_t at = comma ? 1 : 0;
            bool found = false;
            for (const auto& [word, flag] : kOptions) {
                if (IsWord(word, at)) {
                    // Steps over the word and, when there was one, the comma before it.
                    i_ += at + 1;
                    flags |= flag;
                    found = true;
                    break;
                }
            }
            if (!found) {
                if (comma) {
                    // Moves past the comma so that the message names the token found in place of
                    // an option.
                    ++i_;
                    Error("expected a menu option");
                }
                return flags;
            }
        }
    }

    // --- accelerators -----------------------------------------------------------------
    void Accelerators(Resource r) {
        r.type = Ordinal(kRtAccelerator);
        r.kind = Kind::Accelerators;
        MemoryOptions();
        while (CommonOption()) {
        }
        ExpectBegin();
        while (!AcceptEnd()) {
            if (AtEnd())
                Error("expected END");
            Accelerator a;
            Location where = Peek().where;
            std::string text;
            // Remembered because the options come after the key, and only they tell whether a text
            // key is a character or a virtual key.
            bool is_text = Peek().kind == Tok::String;
            if (is_text) {
                text = String();
                if (text.size() == 2 && text[0] == '^') {
                    char k = static_cast<char>(std::toupper(static_cast<unsigned char>(text[1])));
                    // The range from @ to _ maps to the control codes 0 to 31: for "^c" the letter
                    // is raised to C, and 67 - 64 gives 3.
                    if (k < '@' || k > '_')
                        Fail(where, "bad control character in accelerator");
                    a.key = static_cast<std::uint16_t>(k - '@');
                } else if (text.size() == 1) {
                    a.key = static_cast<unsigned char>(text[0]);
                } else {
                    Fail(where, "accelerator key must be one character or ^character");
                }
            } else {
                a.key = Word16("accelerator key");
            }
            Comma();
            a.cmd = Word16("command id");
            // ASCII has the value 0: it is accepted as a word but sets no bit, so it doesn't undo
            // a VIRTKEY in the same entry.
            static const std::pair<const char*, std::uint8_t> kOptions[] = {
                {"VIRTKEY", kFVirtKey}, {"ASCII", 0},           {"NOINVERT", kFNoInvert},
                {"SHIFT", kFShift},     {"CONTROL", kFControl}, {"ALT", kFAlt}};
            for (;;) {
                // The same look past an optional comma as in MenuOptions.
                bool comma = IsPunct(",");
                std::size_t at = comma ? 1 : 0;
                bool found = false;
                for (const auto& [word, flag] : kOptions) {
                    if (IsWord(word, at)) {
                        i_ += at + 1;
                        a.fvirt |= flag;
                        found = true;
                        break;
                    }
                }
                if (!found) {
                    if (comma) {
                        ++i_;
                        Error("expected an accelerator option");
                    }
                    break;
                }
            }
            // Must wait until all options are read. Virtual key codes of letters equal their
            // capitals, so "c" with VIRTKEY is stored as 0x43, while without it the key keeps its
            // case as 0x63.
            if (is_text && (a.fvirt & kFVirtKey)) {
                if (text[0] == '^')
                    Fail(where, "^character cannot be a VIRTKEY accelerator");
                a.key = static_cast<std::uint16_t>(std::toupper(a.key));
            }
            r.accelerators.push_back(a);
        }
        Add(std::move(r));
    }

    const std::vector<Token>& t_;
    const std::vector<std::string>& include_dirs_;
    ResourceMap& out_;
    std::set<std::string>& files_read_;
    // Index of the next unread token; it only grows, and equals t_.size() at the end.
    std::size_t i_ = 0;
    Token end_;
};

}  // namespace

// Adds to out and files_read without clearing them, so an id already in out from an earlier call
// counts as a duplicate. The Parser lives only for this statement, which keeps its references
// valid.
void ParseResources(const std::vector<Token>& tokens, const std::vector<std::string>& include_dirs,
                    ResourceMap& out, std::set<std::string>& files_read) {
    Parser(tokens, include_dirs, out, files_read).Run();
}

}  // namespace tqrc
