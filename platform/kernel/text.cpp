// The program's text rules: code page conversions (ANSI, OEM 850, UTF-8), character classes
// and case, and the linguistic collation of lstrcmp and lstrcmpi. Conversions go through
// Unicode tables and collation through weighted units, so each rule is data in one table
// rather than a branch; the Windows-named functions at the end are thin wrappers.

#include "platform/kernel/text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

using Byte = unsigned char;

// ---------------------------------------------------------------------------------------
// Code pages

constexpr char32_t kAnsiHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

// Indexed by byte - 0x80. The whole upper half needs a table because this code page does not
// follow Unicode's order there: byte 0x82 is U+00E9.
constexpr char32_t kOemHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Only 0x80 to 0x9F depart from Unicode's first 256 code points: 0x80 gives U+20AC, while 0xE9 is
// U+00E9 as it stands.
constexpr char32_t AnsiToUnicode(Byte ch) {
    return (ch >= 0x80 && ch < 0xA0) ? kAnsiHigh[ch - 0x80] : ch;
}
constexpr char32_t OemToUnicode(Byte ch) {
    return ch >= 0x80 ? kOemHigh[ch - 0x80] : ch;
}

// Nearest plain forms for characters one code page lacks.
struct BestFit {
    char32_t cp;
    char ch;
};
// Serves both directions: typographic characters the OEM page lacks, and line-drawing characters
// the ANSI page lacks. Each substitute is a single character because conversions keep the length,
// so in-place conversion works: U+0152 becomes 'O', not "OE", and U+2026 one '.'.
constexpr BestFit kBestFit[] = {
    {0x0160, 'S'}, {0x0161, 's'}, {0x017D, 'Z'},  {0x017E, 'z'},  {0x0178, 'Y'}, {0x0152, 'O'}, {0x0153, 'o'},
    {0x201A, ','}, {0x201E, '"'}, {0x2018, '\''}, {0x2019, '\''}, {0x201C, '"'}, {0x201D, '"'}, {0x2039, '<'},
    {0x203A, '>'}, {0x2013, '-'}, {0x2014, '-'},  {0x02DC, '~'},  {0x02C6, '^'}, {0x2030, '%'}, {0x2026, '.'},
    {0x0131, 'i'}, {0x2017, '_'}, {0x2502, '|'},  {0x2551, '|'},  {0x2500, '-'}, {0x2550, '='}, {0x2524, '+'},
    {0x2563, '+'}, {0x2557, '+'}, {0x255D, '+'},  {0x2510, '+'},  {0x2514, '+'}, {0x2534, '+'}, {0x252C, '+'},
    {0x251C, '+'}, {0x253C, '+'}, {0x255A, '+'},  {0x2554, '+'},  {0x2569, '+'}, {0x2566, '+'}, {0x2560, '+'},
    {0x256C, '+'}, {0x2518, '+'}, {0x250C, '+'},
};

// A character without an entry, such as U+20AC or U+2591, ends as '?'.
constexpr char BestFitFor(char32_t cp) {
    for (const BestFit& f : kBestFit) {
        if (f.cp == cp) {
            return f.ch;
        }
    }
    return '?';
}

// One code page into another through Unicode: a direct counterpart when it exists, else
// the nearest plain form.
template <char32_t (*From)(Byte), char32_t (*To)(Byte)>
constexpr std::array<Byte, 256> MakeConversion() {
    // Both pages are given as functions to Unicode, so the way back is a search through all 256
    // bytes of the target. ANSI 0xE9 is U+00E9, found at OEM 0x82; ANSI 0x93 is U+201C, found
    // nowhere, and takes the plain '"'. The tables below are constexpr, so this search costs
    // nothing at run time.
    std::array<Byte, 256> out{};
    for (int c = 0; c < 256; ++c) {
        const char32_t cp = From(static_cast<Byte>(c));
        int found = -1;
        for (int d = 0; d < 256 && found < 0; ++d) {
            if (To(static_cast<Byte>(d)) == cp) {
                found = d;
            }
        }
        out[c] = static_cast<Byte>(found >= 0 ? found : BestFitFor(cp));
    }
    return out;
}

// Windows' C1 placeholders in Windows-1252 have no OEM form.
constexpr char32_t AnsiToUnicodeForOem(Byte ch) {
    // Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D reach this case. U+FFFD is in neither kOemHigh nor
    // kBestFit, so they convert to '?'.
    const char32_t cp = AnsiToUnicode(ch);
    return (cp >= 0x80 && cp < 0xA0) ? 0xFFFD : cp;
}

// The two tables are not inverses: ANSI 0x93 becomes '"' in OEM and remains '"' on the way back.
// Text with such characters does not survive a round trip.
constexpr std::array<Byte, 256> kAnsiToOem = MakeConversion<AnsiToUnicodeForOem, OemToUnicode>();
constexpr std::array<Byte, 256> kOemToAnsi = MakeConversion<OemToUnicode, AnsiToUnicode>();

// Guards the block copy in OemToCharBuff: if a table edit moved a byte below 0x80, whole blocks
// and single bytes would convert differently, so the build stops instead.
constexpr bool KeepsAscii(const std::array<Byte, 256>& table) {
    for (int c = 0; c < 0x80; ++c) {
        if (table[c] != c)
            return false;
    }
    return true;
}
static_assert(KeepsAscii(kOemToAnsi), "the ASCII shortcut of OemToCharBuff needs ASCII kept");

// Three bytes are enough, as the highest code point of the ANSI page is U+2122 and four-byte forms
// start at U+10000. Unused bytes are 0, and AnsiToUtf8 relies on all three being there to copy.
struct Utf8Seq {
    Byte len;
    Byte bytes[3];
};

constexpr std::array<Utf8Seq, 256> MakeUtf8Table() {
    std::array<Utf8Seq, 256> out{};
    for (int c = 0; c < 256; ++c) {
        const char32_t cp = AnsiToUnicode(static_cast<Byte>(c));
        Utf8Seq& s = out[c];
        if (cp < 0x80) {
            s = {1, {static_cast<Byte>(cp), 0, 0}};
        } else if (cp < 0x800) {
            // U+00E9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
            s = {2, {static_cast<Byte>(0xC0 | (cp >> 6)), static_cast<Byte>(0x80 | (cp & 0x3F)), 0}};
        } else {
            // U+20AC gives 0xE2, 0x82, 0xAC: the top 4 bits, the middle 6 and the low 6.
            s = {3,
                 {static_cast<Byte>(0xE0 | (cp >> 12)), static_cast<Byte>(0x80 | ((cp >> 6) & 0x3F)),
                  static_cast<Byte>(0x80 | (cp & 0x3F))}};
        }
    }
    return out;
}

constexpr std::array<Utf8Seq, 256> kAnsiUtf8 = MakeUtf8Table();

// Eight plain ASCII bytes, which both conversions copy as they stand.
bool IsAsciiBlock(const char* p) {
    // The copy allows any alignment, and the mask tests the top bit of each byte, so byte order
    // does not matter. The caller must have 8 readable bytes at p.
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080ull) == 0;
}

// The reverse of AnsiToUnicode, without the plain substitutes of the OEM tables: U+20AC is entry 0
// and gives 0x80, but U+0100 gives '?'. U+0080 to U+009F pass only where kAnsiHigh lists them, so
// U+0081 gives 0x81 and U+0080 gives '?'.
char UnicodeToAnsi(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        return static_cast<char>(cp);
    }
    for (int i = 0; i < 32; ++i) {
        if (kAnsiHigh[i] == cp) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

// ---------------------------------------------------------------------------------------
// Character classes and case

enum : Byte { kAlpha = 1, kUpper = 2, kLower = 4, kDigit = 8 };

// The order of the steps matters: the ranges for accented letters sweep in the two arithmetic
// signs at 0xD7 and 0xF7, which are cleared only afterwards.
constexpr std::array<Byte, 256> MakeClasses() {
    std::array<Byte, 256> out{};
    for (int c = 'A'; c <= 'Z'; ++c)
        out[c] = kAlpha | kUpper;
    for (int c = 'a'; c <= 'z'; ++c)
        out[c] = kAlpha | kLower;
    for (int c = '0'; c <= '9'; ++c)
        out[c] = kDigit;
    for (int c = 0xC0; c <= 0xDE; ++c)
        out[c] = kAlpha | kUpper;
    for (int c = 0xDF; c <= 0xFF; ++c)
        out[c] = kAlpha | kLower;
    out[0xD7] = 0;  // multiplication sign
    out[0xF7] = 0;  // division sign
    for (int c : {0x8A, 0x8C, 0x8E, 0x9F})
        out[c] = kAlpha | kUpper;
    // Apart from 0x9A, 0x9C and 0x9E, these count as small letters although MakeCase gives them no
    // capital, so IsCharLower can be true for a character that CharUpper leaves alone.
    for (int c : {0x83, 0x9A, 0x9C, 0x9E, 0xAA, 0xB5, 0xBA})
        out[c] = kAlpha | kLower;
    for (int c : {0xB2, 0xB3, 0xB9})
        out[c] = kDigit;  // superscript digits count as digits
    return out;
}

constexpr std::array<Byte, 256> kClasses = MakeClasses();

// Starts from the identity, so a byte without a partner maps to itself. Each pair is written in
// one direction only, small to big or big to small, as the flag asks.
constexpr std::array<Byte, 256> MakeCase(bool upper) {
    std::array<Byte, 256> out{};
    for (int c = 0; c < 256; ++c)
        out[c] = static_cast<Byte>(c);
    auto pair = [&](int big, int small) {
        if (upper) {
            out[small] = static_cast<Byte>(big);
        } else {
            out[big] = static_cast<Byte>(small);
        }
    };
    for (int c = 'A'; c <= 'Z'; ++c)
        pair(c, c + 32);
    // The range stops before 0xDF, a small letter with no capital in this page; 0xD7 is left out
    // because adding 32 would turn the multiplication sign into the division sign.
    for (int c = 0xC0; c <= 0xDE; ++c) {
        if (c != 0xD7)
            pair(c, c + 32);
    }
    // These pairs do not lie 32 apart, so they are listed one by one; the capital of 0xFF sits far
    // away at 0x9F.
    pair(0x8A, 0x9A);
    pair(0x8C, 0x9C);
    pair(0x8E, 0x9E);
    pair(0x9F, 0xFF);
    return out;
}

constexpr std::array<Byte, 256> kUpperCase = MakeCase(true);
constexpr std::array<Byte, 256> kLowerCase = MakeCase(false);

// ---------------------------------------------------------------------------------------
// Collation

enum : Byte { kIgnore = 0, kNormal = 1, kSpecial = 2 };

// Accent weights, in the order ties are decided.
enum : Byte {
    // Smaller weights sort first: plain e, then e-acute, then e-grave. Reordering these names
    // changes the sort order of strings that differ only in accents.
    kPlain = 0,
    kAcute,
    kGrave,
    kCircumflex,
    kCaron,
    kRing,
    kDiaeresis,
    kTilde,
    kCedilla,
    kStroke,
    kLigature,
    kVariant,  // ordinal indicators, superscripts, no-break space, hook
};

// How one byte sorts. A kNormal byte gives one or two units, each with a primary weight, and both
// share the byte's accent and upper marks. A kSpecial byte gives no units and uses primary[0] as
// its rank among specials. The default is kIgnore, so a byte MakeCollation never sets, such as
// 0x01 or 0xAD, compares as if it were absent.
struct CollationEntry {
    Byte kind = kIgnore;
    Byte units = 0;
    Byte accent = 0;
    Byte upper = 0;
    std::uint16_t primary[2] = {0, 0};
};

// Hands out primary weights in ascending order, so the order of the calls in MakeCollation is the
// sort order. Only the order of weights counts, so a character may be inserted without touching
// the others. Counting starts at 1, leaving 0 for the unused second unit.
struct CollationBuilder {
    std::array<CollationEntry, 256> table{};
    std::uint16_t next = 1;

    constexpr void Symbols(const char* chars) {
        for (const char* p = chars; *p != 0; ++p) {
            Set(static_cast<Byte>(*p), next++, kPlain, 0);
        }
    }
    constexpr void Set(Byte ch, std::uint16_t weight, Byte accent, Byte upper) {
        table[ch] = CollationEntry{kNormal, 1, accent, upper, {weight, 0}};
    }
    // For a byte that sorts as two letters: it takes their weights in turn, and the ligature
    // accent then separates it from the pair written out.
    constexpr void Expand(Byte ch, std::uint16_t w1, std::uint16_t w2, Byte upper) {
        table[ch] = CollationEntry{kNormal, 2, kLigature, upper, {w1, w2}};
    }
};

constexpr std::array<CollationEntry, 256> MakeCollation() {
    CollationBuilder b;
    b.Symbols("\t\n\v\f\r");
    // Read before Symbols moves next on, so that the no-break space can share the weight of the
    // space and differ from it only at the accent level.
    const std::uint16_t space = b.next;
    b.Symbols(" ");
    b.Set(0xA0, space, kVariant, 0);
    b.Symbols("!\"#$%&()*,./:;?@[\\]^_`{|}~");
    b.Symbols(
        "\xA1\xA6\xA8\xAF\xB4\xB8\xBF\x98\x88\x91\x92\x82\x93\x94\x84\x8B\x9B\x96\x97\x85\x86\x87\x95"
        "\x89\x99\xA2\xA3\xA4\xA5\x80+<=>\xB1\xAB\xBB\xD7\xF7\xA7\xA9\xAC\xAE\xB0\xB5\xB6\xB7");

    std::uint16_t digit[10] = {};
    digit[0] = b.next;
    b.Symbols("0\xBC\xBD\xBE");  // fractions fall between 0 and 1
    for (int d = 1; d < 10; ++d) {
        digit[d] = b.next++;
        b.Set(static_cast<Byte>('0' + d), digit[d], kPlain, 0);
    }
    // The superscripts share their digit's primary weight, so "x" followed by 0xB2 sorts right
    // after "x2" and before "x3".
    b.Set(0xB9, digit[1], kVariant, 0);
    b.Set(0xB2, digit[2], kVariant, 0);
    b.Set(0xB3, digit[3], kVariant, 0);

    std::uint16_t letter[26] = {};
    // Both cases of a letter share one weight, so case matters only when all else above it ties.
    // The small letter has upper 0 and therefore sorts first: "a" before "A".
    for (int i = 0; i < 26; ++i) {
        letter[i] = b.next++;
        b.Set(static_cast<Byte>('a' + i), letter[i], kPlain, 0);
        b.Set(static_cast<Byte>('A' + i), letter[i], kPlain, 1);
    }
    // Thorn is a letter of its own after z, not an accented form of another.
    const std::uint16_t thorn = b.next++;
    b.Set(0xFE, thorn, kPlain, 0);
    b.Set(0xDE, thorn, kPlain, 1);

    // Accented capitals 0xC0-0xDD; their small letters are 0x20 higher.
    struct Accented {
        Byte upper;
        char base;
        Byte accent;
    };
    constexpr Accented kAccented[] = {
        {0xC0, 'a', kGrave},     {0xC1, 'a', kAcute},      {0xC2, 'a', kCircumflex}, {0xC3, 'a', kTilde},
        {0xC4, 'a', kDiaeresis}, {0xC5, 'a', kRing},       {0xC7, 'c', kCedilla},    {0xC8, 'e', kGrave},
        {0xC9, 'e', kAcute},     {0xCA, 'e', kCircumflex}, {0xCB, 'e', kDiaeresis},  {0xCC, 'i', kGrave},
        {0xCD, 'i', kAcute},     {0xCE, 'i', kCircumflex}, {0xCF, 'i', kDiaeresis},  {0xD0, 'd', kStroke},
        {0xD1, 'n', kTilde},     {0xD2, 'o', kGrave},      {0xD3, 'o', kAcute},      {0xD4, 'o', kCircumflex},
        {0xD5, 'o', kTilde},     {0xD6, 'o', kDiaeresis},  {0xD8, 'o', kStroke},     {0xD9, 'u', kGrave},
        {0xDA, 'u', kAcute},     {0xDB, 'u', kCircumflex}, {0xDC, 'u', kDiaeresis},  {0xDD, 'y', kAcute},
    };
    // An accented letter takes the weight of its base letter, so e-acute stands among the e's and
    // is told apart by accent alone. The letters' weights must therefore have been handed out
    // already.
    for (const Accented& a : kAccented) {
        b.Set(a.upper, letter[a.base - 'a'], a.accent, 1);
        b.Set(static_cast<Byte>(a.upper + 0x20), letter[a.base - 'a'], a.accent, 0);
    }
    // These are set by hand because their small letters are not 0x20 higher.
    b.Set(0x8A, letter['s' - 'a'], kCaron, 1);
    b.Set(0x9A, letter['s' - 'a'], kCaron, 0);
    b.Set(0x8E, letter['z' - 'a'], kCaron, 1);
    b.Set(0x9E, letter['z' - 'a'], kCaron, 0);
    b.Set(0x9F, letter['y' - 'a'], kDiaeresis, 1);
    b.Set(0xFF, letter['y' - 'a'], kDiaeresis, 0);
    b.Set(0x83, letter['f' - 'a'], kVariant, 0);
    b.Set(0xAA, letter['a' - 'a'], kVariant, 0);
    b.Set(0xBA, letter['o' - 'a'], kVariant, 0);
    // 0xE6 gives the units a and e, so it equals "ae" on base characters and sorts just after it
    // through its accent weight. Likewise 0xDF below equals "ss" at that level.
    b.Expand(0xC6, letter['a' - 'a'], letter['e' - 'a'], 1);
    b.Expand(0xE6, letter['a' - 'a'], letter['e' - 'a'], 0);
    b.Expand(0x8C, letter['o' - 'a'], letter['e' - 'a'], 1);
    b.Expand(0x9C, letter['o' - 'a'], letter['e' - 'a'], 0);
    b.Expand(0xDF, letter['s' - 'a'], letter['s' - 'a'], 0);

    // Apostrophe and hyphen give no units, so words that differ only in them stay together:
    // "co-op" sorts beside "coop", not among the symbols. They are weighed last, in
    // CompareSpecials, with the apostrophe ahead of the hyphen.
    b.table['\''] = CollationEntry{kSpecial, 0, 0, 0, {1, 0}};
    b.table['-'] = CollationEntry{kSpecial, 0, 0, 0, {2, 0}};
    return b.table;
}

constexpr std::array<CollationEntry, 256> kCollation = MakeCollation();

// Walks the collation units of a counted string; an expanding character gives two.
struct UnitReader {
    const Byte* p;
    const Byte* end;
    int second = -1;  // index 1 of the current entry still to be given
    const CollationEntry* entry = nullptr;
    int position = 0;  // units given so far

    // The next unit's entry and which of its units; false at the end.
    bool Next(const CollationEntry*& e, int& unit) {
        // The second half of an expanding character comes before any further byte is read. It
        // returns the same entry with unit 1, so the accent and case marks count for both halves.
        if (second >= 0) {
            e = entry;
            unit = second;
            second = -1;
            ++position;
            return true;
        }
        while (p < end) {
            const CollationEntry& c = kCollation[*p++];
            // Ignored and special bytes are both passed over, so neither shifts the units that are
            // compared with each other.
            if (c.kind != kNormal) {
                continue;
            }
            entry = &c;
            if (c.units == 2) {
                second = 1;
            }
            e = &c;
            unit = 0;
            ++position;
            return true;
        }
        return false;
    }
};

int Sign(int v) {
    return (v > 0) - (v < 0);
}

// The first unit with a different base weight decides. "ab" against "abc" runs out first and gives
// 0 - 1 = -1, so a prefix sorts before the longer string. Byte 0xE6 against "ae" matches on both
// units and ends in 0, which leaves the decision to the next level.
int ComparePrimary(std::string_view a, std::string_view b) {
    UnitReader ra{reinterpret_cast<const Byte*>(a.data()),
                  reinterpret_cast<const Byte*>(a.data()) + a.size()};
    UnitReader rb{reinterpret_cast<const Byte*>(b.data()),
                  reinterpret_cast<const Byte*>(b.data()) + b.size()};
    for (;;) {
        const CollationEntry* ea = nullptr;
        const CollationEntry* eb = nullptr;
        int ua = 0;
        int ub = 0;
        // Both readers advance before either result is tested, because the result at the end needs
        // to know which of them ran out.
        const bool ha = ra.Next(ea, ua);
        const bool hb = rb.Next(eb, ub);
        if (!ha || !hb) {
            return static_cast<int>(ha) - static_cast<int>(hb);
        }
        if (ea->primary[ua] != eb->primary[ub]) {
            return ea->primary[ua] < eb->primary[ub] ? -1 : 1;
        }
    }
}

// Accents, then (unless ignored) case; the strings are already equal on base characters.
int CompareAccentsAndCase(std::string_view a, std::string_view b, bool ignoreCase) {
    // Accents are compared over the whole string before any case is looked at. "Ae" sorts before
    // "a" followed by e-acute: the accent on the second unit decides, although the capital on the
    // first would have put "Ae" last.
    for (int level = 0; level < (ignoreCase ? 1 : 2); ++level) {
        UnitReader ra{reinterpret_cast<const Byte*>(a.data()),
                      reinterpret_cast<const Byte*>(a.data()) + a.size()};
        UnitReader rb{reinterpret_cast<const Byte*>(b.data()),
                      reinterpret_cast<const Byte*>(b.data()) + b.size()};
        const CollationEntry* ea = nullptr;
        const CollationEntry* eb = nullptr;
        int ua = 0;
        int ub = 0;
        // ComparePrimary returned 0, so both strings have the same number of units and end
        // together; with unequal strings the rest of the longer one would go unseen.
        while (ra.Next(ea, ua) && rb.Next(eb, ub)) {
            const int wa = level == 0 ? ea->accent : ea->upper;
            const int wb = level == 0 ? eb->accent : eb->upper;
            if (wa != wb) {
                return wa < wb ? -1 : 1;
            }
        }
    }
    return 0;
}

// Hyphens and apostrophes, by the position they stand at among the units and their kind.
int CompareSpecials(std::string_view a, std::string_view b) {
    // Moves p past the next special character and adds the units met on the way. The count is kept
    // between calls, so it is the position from the start of the string: 2 for the hyphen in
    // "co-op", 3 for the one in "coo-p".
    auto nextSpecial = [](const Byte*& p, const Byte* end, int& units, int& weight) {
        for (; p < end; ++p) {
            const CollationEntry& c = kCollation[*p];
            if (c.kind == kNormal) {
                units += c.units;
            } else if (c.kind == kSpecial) {
                weight = c.primary[0];
                ++p;
                return true;
            }
        }
        return false;
    };
    const Byte* pa = reinterpret_cast<const Byte*>(a.data());
    const Byte* pb = reinterpret_cast<const Byte*>(b.data());
    const Byte* enda = pa + a.size();
    const Byte* endb = pb + b.size();
    int unitsA = 0;
    int unitsB = 0;
    for (;;) {
        int wa = 0;
        int wb = 0;
        const bool ha = nextSpecial(pa, enda, unitsA, wa);
        const bool hb = nextSpecial(pb, endb, unitsB, wb);
        // The string whose specials run out first sorts first, so "coop" comes before "co-op".
        // When both run out together, the strings are equal in every respect compared.
        if (!ha || !hb) {
            return static_cast<int>(ha) - static_cast<int>(hb);
        }
        // The earlier special character weighs more: "co-op" sorts after "coo-p".
        if (unitsA != unitsB) {
            return unitsA < unitsB ? 1 : -1;
        }
        // At the same position the kind decides: an apostrophe (1) sorts before a hyphen (2).
        if (wa != wb) {
            return wa < wb ? -1 : 1;
        }
    }
}

// What a converted single character looks like when it travels in a pointer.
LPSTR CharInPointer(Byte ch) {
    // The unsigned type keeps 0xE9 as 0xE9; a signed char would spread its sign through the upper
    // bytes of the pointer.
    return reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(ch));
}

// Converts exactly length bytes and does not stop at a NUL. The cast to Byte keeps characters from
// 0x80 up from becoming negative indexes.
void ConvertInPlace(LPSTR text, DWORD length, const std::array<Byte, 256>& table) {
    for (DWORD i = 0; i < length; ++i) {
        text[i] = static_cast<char>(table[static_cast<Byte>(text[i])]);
    }
}

// Writes in this order: spaces, sign or prefix, padding zeros, precision zeros, digits, trailing
// spaces. For -42 with width 6 and precision 4, zeros is 2, body is 5 and pad is 1, which gives "
// -0042"; with zero padding and no precision it gives "-00042". The sign must precede the zeros,
// so the two kinds of padding are added at different points.
void AppendNumber(std::string& out, std::uint64_t magnitude, bool negative, int base, bool upperDigits,
                  bool alternate, bool leftAlign, bool zeroPad, int width, int precision) {
    // A 64-bit value has at most 20 decimal digits, so 32 places are enough for the bases in use,
    // 10 and 16.
    char digits[32];
    int n = 0;
    const char* set = upperDigits ? "0123456789ABCDEF" : "0123456789abcdef";
    // Digits come out lowest first and are written back to front below. The test stands at the end
    // so that zero still gives one digit.
    do {
        digits[n++] = set[magnitude % static_cast<unsigned>(base)];
        magnitude /= static_cast<unsigned>(base);
    } while (magnitude != 0);
    std::string_view prefix;
    if (negative) {
        prefix = "-";
    } else if (alternate && base == 16) {
        prefix = upperDigits ? "0X" : "0x";
    }
    const int zeros = precision > n ? precision - n : 0;
    int body = static_cast<int>(prefix.size()) + zeros + n;
    int pad = width > body ? width - body : 0;
    if (!leftAlign && !zeroPad) {
        out.append(static_cast<size_t>(pad), ' ');
        pad = 0;
    }
    out += prefix;
    // Left alignment overrides zero padding: pad is then kept for the trailing spaces, as zeros
    // after a number would change its value.
    if (!leftAlign && zeroPad) {
        out.append(static_cast<size_t>(pad), '0');
        pad = 0;
    }
    out.append(static_cast<size_t>(zeros), '0');
    while (n > 0) {
        out += digits[--n];
    }
    out.append(static_cast<size_t>(pad), ' ');
}

// Counts the terminating NUL, so wsprintf writes at most 1023 characters. A caller's buffer must
// hold the result, up to this many bytes.
constexpr size_t kFormatLimit = 1024;

}  // namespace

// ---------------------------------------------------------------------------------------

LPSTR CharUpper(LPSTR text) {
    // The argument is either a string or a single character carried in the low word of the
    // pointer. A null pointer takes this branch too and comes back as null, so strlen is not
    // reached with it.
    if (IS_INTRESOURCE(text)) {
        return CharInPointer(kUpperCase[LOBYTE(reinterpret_cast<ULONG_PTR>(text))]);
    }
    CharUpperBuff(text, static_cast<DWORD>(std::strlen(text)));
    return text;
}

// Works as CharUpper does, with the character-in-pointer form told apart first.
LPSTR CharLower(LPSTR text) {
    if (IS_INTRESOURCE(text)) {
        return CharInPointer(kLowerCase[LOBYTE(reinterpret_cast<ULONG_PTR>(text))]);
    }
    CharLowerBuff(text, static_cast<DWORD>(std::strlen(text)));
    return text;
}

DWORD CharUpperBuff(LPSTR text, DWORD length) {
    if (text == nullptr) {
        return 0;
    }
    ConvertInPlace(text, length, kUpperCase);
    return length;
}

DWORD CharLowerBuff(LPSTR text, DWORD length) {
    if (text == nullptr) {
        return 0;
    }
    ConvertInPlace(text, length, kLowerCase);
    return length;
}

BOOL IsCharAlpha(CHAR ch) {
    // The cast comes first because CHAR may be signed: 0xE9 would otherwise index before the
    // table. The same holds for the three tests below.
    return (kClasses[static_cast<Byte>(ch)] & kAlpha) != 0;
}
BOOL IsCharAlphaNumeric(CHAR ch) {
    return (kClasses[static_cast<Byte>(ch)] & (kAlpha | kDigit)) != 0;
}
BOOL IsCharUpper(CHAR ch) {
    return (kClasses[static_cast<Byte>(ch)] & kUpper) != 0;
}
BOOL IsCharLower(CHAR ch) {
    return (kClasses[static_cast<Byte>(ch)] & kLower) != 0;
}

int lstrcmp(LPCSTR a, LPCSTR b) {
    // A null pointer sorts before any string, even an empty one, and two nulls are equal.
    if (a == nullptr || b == nullptr) {
        return Sign(static_cast<int>(a != nullptr) - static_cast<int>(b != nullptr));
    }
    return tq::CollateAnsi(a, b, false);
}

int lstrcmpi(LPCSTR a, LPCSTR b) {
    if (a == nullptr || b == nullptr) {
        return Sign(static_cast<int>(a != nullptr) - static_cast<int>(b != nullptr));
    }
    return tq::CollateAnsi(a, b, true);
}

int lstrlen(LPCSTR text) {
    return text == nullptr ? 0 : static_cast<int>(std::strlen(text));
}

LPSTR lstrcpy(LPSTR dest, LPCSTR src) {
    if (dest == nullptr || src == nullptr) {
        return nullptr;
    }
    // The extra byte is the NUL. memmove allows dest and src to overlap, and dest must have room
    // for the whole string.
    std::memmove(dest, src, std::strlen(src) + 1);
    return dest;
}

LPSTR lstrcpyn(LPSTR dest, LPCSTR src, int length) {
    if (dest == nullptr || src == nullptr) {
        return nullptr;
    }
    // With no room even for a NUL, dest is returned unchanged rather than made empty.
    if (length <= 0) {
        return dest;
    }
    // length counts the NUL: "abcdef" with length 4 copies 3 characters and gives "abc". strnlen
    // looks no further than that, so a long src is not read to its end.
    const size_t n = strnlen(src, static_cast<size_t>(length - 1));
    std::memmove(dest, src, n);
    dest[n] = 0;
    return dest;
}

LPSTR lstrcat(LPSTR dest, LPCSTR src) {
    if (dest == nullptr || src == nullptr) {
        return nullptr;
    }
    // Both lengths are measured before anything moves, so lstrcat(s, s) doubles s when there is
    // room.
    std::memmove(dest + std::strlen(dest), src, std::strlen(src) + 1);
    return dest;
}

int wsprintf(LPSTR buffer, LPCSTR format, ...) {
    va_list args;
    va_start(args, format);
    const int n = wvsprintf(buffer, format, args);
    va_end(args);
    return n;
}

int wvsprintf(LPSTR buffer, LPCSTR format, va_list args) {
    if (buffer == nullptr || format == nullptr) {
        return 0;
    }
    // The result is built apart and copied at the end, so an argument may point into buffer and is
    // still read whole.
    std::string out;
    va_list ap;
    // Working on a copy leaves the caller's args where they stood.
    va_copy(ap, args);
    // Stops once the limit is reached, so later arguments are not read. A single wide field can
    // still overshoot it, which the final copy trims.
    for (const char* p = format; *p != 0 && out.size() < kFormatLimit; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        ++p;
        bool leftAlign = false;
        bool zeroPad = false;
        bool alternate = false;
        // Flags may come in any order and repeat; the first other character ends them.
        for (;; ++p) {
            if (*p == '-') {
                leftAlign = true;
            } else if (*p == '0') {
                zeroPad = true;
            } else if (*p == '#') {
                alternate = true;
            } else {
                break;
            }
        }
        int width = 0;
        // The bound is tested before each digit, so the largest value is 9999 * 10 + 9 = 99999 and
        // the int cannot overflow. The precision below is held the same way.
        while (*p >= '0' && *p <= '9' && width < 10000) {
            width = width * 10 + (*p++ - '0');
        }
        // -1 means none was given, while "%.s" gives 0 and prints nothing. For numbers both act
        // alike, as AppendNumber writes at least one digit.
        int precision = -1;
        if (*p == '.') {
            ++p;
            precision = 0;
            while (*p >= '0' && *p <= '9' && precision < 10000) {
                precision = precision * 10 + (*p++ - '0');
            }
        }
        bool wide64 = false;
        bool half = false;
        // Skipped without effect: "%ld" and "%d" both read an int, since a long has 32 bits on
        // Windows.
        if (*p == 'l') {
            ++p;
        } else if (*p == 'h') {
            half = true;
            ++p;
        } else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
            wide64 = true;
            p += 3;
        }
        const char type = *p;
        // The format ended inside a field, as in "50%". Leaving the loop here keeps its ++p from
        // stepping past the NUL.
        if (type == 0) {
            break;
        }
        switch (type) {
            case 'd':
            case 'i': {
                std::int64_t v = wide64 ? va_arg(ap, std::int64_t) : va_arg(ap, int);
                if (half) {
                    // A short arrives widened to int, so it is cut back to 16 bits: "%hd" with
                    // 65535 prints -1.
                    v = static_cast<std::int16_t>(v);
                }
                const bool negative = v < 0;
                // Negated as an unsigned value, because the most negative 64-bit number has no
                // positive counterpart in the signed type.
                const std::uint64_t magnitude =
                    negative ? ~static_cast<std::uint64_t>(v) + 1 : static_cast<std::uint64_t>(v);
                AppendNumber(out, magnitude, negative, 10, false, false, leftAlign, zeroPad, width,
                             precision);
                break;
            }
            case 'u':
            case 'x':
            case 'X': {
                std::uint64_t v = wide64 ? va_arg(ap, std::uint64_t) : va_arg(ap, unsigned int);
                if (half) {
                    // Drops the sign bits a negative short brings along: "%hu" with -1 prints
                    // 65535.
                    v = static_cast<std::uint16_t>(v);
                }
                AppendNumber(out, v, false, type == 'u' ? 10 : 16, type == 'X', alternate, leftAlign, zeroPad,
                             width, precision);
                break;
            }
            case 'c':
            case 'C': {
                const char ch = static_cast<char>(va_arg(ap, int));
                std::string_view s(&ch, 1);
                const size_t pad = width > 1 ? static_cast<size_t>(width - 1) : 0;
                if (!leftAlign)
                    out.append(pad, zeroPad ? '0' : ' ');
                out += s;
                if (leftAlign)
                    out.append(pad, ' ');
                break;
            }
            case 's':
            case 'S': {
                const char* s = va_arg(ap, const char*);
                // The substitute obeys width and precision like any other text, so "%.3s" prints
                // "(nu".
                if (s == nullptr) {
                    s = "(null)";
                }
                // With a precision, no more than that many bytes are looked at, so the text needs
                // no NUL within them.
                const size_t len =
                    precision >= 0 ? strnlen(s, static_cast<size_t>(precision)) : std::strlen(s);
                // Compared before subtracting, as the unsigned difference would wrap for text
                // longer than the width.
                const size_t pad = static_cast<size_t>(width) > len ? static_cast<size_t>(width) - len : 0;
                if (!leftAlign)
                    out.append(pad, zeroPad ? '0' : ' ');
                out.append(s, std::min(len, kFormatLimit));
                if (leftAlign)
                    out.append(pad, ' ');
                break;
            }
            default:
                // An unknown type is copied as it stands, as "%%" gives "%".
                out += type;
                break;
        }
    }
    va_end(ap);
    // One place is kept for the NUL, which the returned count leaves out.
    const size_t n = std::min(out.size(), kFormatLimit - 1);
    std::memcpy(buffer, out.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

BOOL CharToOem(LPCSTR src, LPSTR dest) {
    if (src == nullptr || dest == nullptr) {
        return FALSE;
    }
    // The extra byte takes the NUL through the table, which maps 0 to 0, so dest is terminated.
    return CharToOemBuff(src, dest, static_cast<DWORD>(std::strlen(src) + 1));
}

BOOL OemToChar(LPCSTR src, LPSTR dest) {
    if (src == nullptr || dest == nullptr) {
        return FALSE;
    }
    return OemToCharBuff(src, dest, static_cast<DWORD>(std::strlen(src) + 1));
}

BOOL CharToOemBuff(LPCSTR src, LPSTR dest, DWORD length) {
    if (src == nullptr || dest == nullptr) {
        return FALSE;
    }
    // Each byte is read before its own place is written, and one byte gives one byte, so src and
    // dest may be the same buffer.
    for (DWORD i = 0; i < length; ++i) {
        dest[i] = static_cast<char>(kAnsiToOem[static_cast<Byte>(src[i])]);
    }
    return TRUE;
}

BOOL OemToCharBuff(LPCSTR src, LPSTR dest, DWORD length) {
    if (src == nullptr || dest == nullptr) {
        return FALSE;
    }
    // Model files are nearly all ASCII, which both code pages share: 16 bytes of it are copied
    // at once, or left where they are when converting in place; only a block holding another
    // byte is looked up byte by byte.
    DWORD i = 0;
#if defined(__SSE2__)
    // i never exceeds length, so the unsigned difference cannot wrap; i + 16 <= length could
    // overflow near the top of the range.
    for (; length - i >= 16; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        // The mask gathers the top bit of each of the 16 bytes; 0 means that all are ASCII.
        if (_mm_movemask_epi8(bytes) != 0) {
            for (DWORD k = i; k < i + 16; ++k)
                dest[k] = static_cast<char>(kOemToAnsi[static_cast<Byte>(src[k])]);
        } else if (dest != src) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), bytes);
        }
    }
#endif
    // Takes the last bytes, at most 15 after the block loop, or the whole text where SSE2 is not
    // available.
    for (; i < length; ++i) {
        dest[i] = static_cast<char>(kOemToAnsi[static_cast<Byte>(src[i])]);
    }
    return TRUE;
}

LPSTR CharNext(LPCSTR text) {
    // Both code pages use one byte per character, so a step is one byte. At the NUL the pointer
    // stays, so repeated calls do not leave the string.
    return const_cast<LPSTR>(text != nullptr && *text != 0 ? text + 1 : text);
}

LPSTR CharPrev(LPCSTR start, LPCSTR text) {
    return const_cast<LPSTR>(text > start ? text - 1 : start);
}

namespace tq {

std::string AnsiToUtf8(std::string_view ansi) {
    std::string out;
    AnsiToUtf8(ansi, out);
    return out;
}

std::string Utf8ToAnsi(std::string_view utf8) {
    std::string out;
    Utf8ToAnsi(utf8, out);
    return out;
}

void AnsiToUtf8(std::string_view ansi, std::string& out) {
    // Room for the worst case, three bytes for each character, so the loop needs no bounds checks.
    // ansi must not view out's own text, which this call may move or overwrite.
    out.resize(ansi.size() * 3);
    char* w = out.data();
    const char* p = ansi.data();
    const char* end = p + ansi.size();
    while (p < end) {
        if (end - p >= 8 && IsAsciiBlock(p)) {
            std::memcpy(w, p, 8);
            p += 8;
            w += 8;
            continue;
        }
        const Utf8Seq& s = kAnsiUtf8[static_cast<Byte>(*p++)];
        // All three bytes are stored whatever the length, which saves a branch; w moves on by len
        // only, so the next character overwrites the surplus. The reserved room covers the last
        // one too.
        w[0] = static_cast<char>(s.bytes[0]);
        w[1] = static_cast<char>(s.bytes[1]);
        w[2] = static_cast<char>(s.bytes[2]);
        w += s.len;
    }
    out.resize(static_cast<size_t>(w - out.data()));
}

void Utf8ToAnsi(std::string_view utf8, std::string& out) {
    // No sequence gives more bytes than it takes, so the input's size is enough. As above, utf8
    // must not view out's own text.
    out.resize(utf8.size());
    char* w = out.data();
    const Byte* p = reinterpret_cast<const Byte*>(utf8.data());
    const Byte* end = p + utf8.size();
    while (p < end) {
        if (end - p >= 8 && IsAsciiBlock(reinterpret_cast<const char*>(p))) {
            std::memcpy(w, p, 8);
            p += 8;
            w += 8;
            continue;
        }
        const Byte b = *p;
        if (b < 0x80) {
            *w++ = static_cast<char>(b);
            ++p;
            continue;
        }
        int len = 0;
        char32_t cp = 0;
        char32_t min = 0;
        // Bytes 0x80 to 0xC1 and 0xF5 upwards cannot start a sequence and leave len at 0, which
        // the test below turns into '?'.
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2, cp = b & 0x1F, min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3, cp = b & 0x0F, min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4, cp = b & 0x07, min = 0x10000;
        }
        // A malformed sequence gives one '?' for its lead byte and the continuation bytes
        // read so far.
        int i = 1;
        // For 0xE2 0x82 0xAC, cp goes from 2 to 0x82 to 0x20AC, which UnicodeToAnsi turns into
        // 0x80.
        while (len != 0 && i < len && p + i < end && (p[i] & 0xC0) == 0x80) {
            cp = (cp << 6) | (p[i] & 0x3F);
            ++i;
        }
        // min refuses overlong forms: 0xE0 0x80 0x80 decodes to 0, below 0x800. Only the i bytes
        // read are skipped, so 0xE2 0x82 followed by 'A' gives "?A" and the 'A' is kept.
        if (len == 0 || i < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            *w++ = '?';
            p += i;
            continue;
        }
        *w++ = UnicodeToAnsi(cp);
        p += len;
    }
    out.resize(static_cast<size_t>(w - out.data()));
}

std::string AnsiToOem(std::string_view ansi) {
    std::string out(ansi);
    ConvertInPlace(out.data(), static_cast<DWORD>(out.size()), kAnsiToOem);
    return out;
}

std::string OemToAnsi(std::string_view oem) {
    std::string out(oem);
    ConvertInPlace(out.data(), static_cast<DWORD>(out.size()), kOemToAnsi);
    return out;
}

// Three levels, each consulted only on a tie in the one before: base characters, then accents and
// case, then hyphens and apostrophes. "co-op" against "coop" ties twice and is settled by the
// hyphen. CompareAccentsAndCase needs the first level to be equal, so the order is fixed. A result
// of 0 does not mean equal bytes, since ignored characters take no part.
int CollateAnsi(std::string_view a, std::string_view b, bool ignoreCase) {
    int r = ComparePrimary(a, b);
    if (r == 0) {
        r = CompareAccentsAndCase(a, b, ignoreCase);
    }
    if (r == 0) {
        r = CompareSpecials(a, b);
    }
    return r;
}

char ToUpperAnsi(char ch) {
    return static_cast<char>(kUpperCase[static_cast<Byte>(ch)]);
}
char ToLowerAnsi(char ch) {
    return static_cast<char>(kLowerCase[static_cast<Byte>(ch)]);
}

char32_t AnsiCodePoint(unsigned char ch) {
    return AnsiToUnicode(ch);
}

// Checks strictly without converting, and accepts empty and pure ASCII text. Lead bytes are sorted
// by their bit pattern alone, so 0xC1 or 0xF5 gets through at first and is refused once its value
// is known: 0xC1 0xBF decodes to 0x7F, below 0x80.
bool IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t extra;
        char32_t code;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // i + extra is the index of the last byte needed, so a sequence cut off by the end fails
        // here: 0xE2 0x82 alone has size 2 and needs index 2.
        if (i + extra >= bytes.size())
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(bytes[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (d & 0x3F);
        }
        // Overlong forms and surrogates are not UTF-8.
        if ((extra == 1 && code < 0x80) || (extra == 2 && code < 0x800) ||
            (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace tq
