/*
 * Checks text handling in Windows-1252: case, character classes, collation, wsprintf formatting,
 * and conversion to and from the OEM code page and UTF-8. Accented literals go through A() first,
 * so that such a letter reaches the tested call as one byte. Many cases walk a table; the
 * collation ones compare neighbours in a list written in the expected order. The conversion cases
 * use round trips, or a second function as the reference.
 */
#include "platform/kernel/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Test texts are written in UTF-8 for readability and handed to the functions as
// Windows-1252, the program's own text.
std::string A(const char* utf8) {
    return tq::Utf8ToAnsi(utf8);
}

// Takes its argument by value because CharUpper converts the string in place, up to its
// terminator.
std::string Upper(std::string s) {
    CharUpper(s.data());
    return s;
}
std::string Lower(std::string s) {
    CharLower(s.data());
    return s;
}

TEST(TextCase, UpperAndLowerFollowWindows1252) {
    struct Case {
        const char* small;
        const char* capital;
    };
    const Case cases[] = {
        {"abcxyz", "ABCXYZ"}, {"àáâãäåæç", "ÀÁÂÃÄÅÆÇ"}, {"èéêëìíîï", "ÈÉÊËÌÍÎÏ"}, {"ðñòóôõöø", "ÐÑÒÓÔÕÖØ"},
        {"ùúûüýþ", "ÙÚÛÜÝÞ"}, {"šœžÿ", "ŠŒŽŸ"},         {"1-2_3 é!", "1-2_3 É!"},
    };
    for (const Case& c : cases) {
        // Both directions are checked, so a pair passes only if the small and the capital form map
        // onto each other.
        EXPECT_EQ(Upper(A(c.small)), A(c.capital)) << c.small;
        EXPECT_EQ(Lower(A(c.capital)), A(c.small)) << c.capital;
    }
    // No capital in this code page: unchanged both ways.
    for (const char* same : {"ß", "µ", "ƒ", "ª", "º", "×", "÷", "€"}) {
        EXPECT_EQ(Upper(A(same)), A(same)) << same;
        EXPECT_EQ(Lower(A(same)), A(same)) << same;
    }
}

TEST(TextCase, SingleCharacterTravelsInThePointer) {
    // A pointer whose value is a single byte stands for the character itself. The result comes
    // back in the same form, so it is compared as a pointer and must not be dereferenced.
    auto asPtr = [](unsigned char c) { return reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(c)); };
    EXPECT_EQ(CharUpper(asPtr(0xE9)), asPtr(0xC9));  // é -> É
    EXPECT_EQ(CharLower(asPtr('Q')), asPtr('q'));
    EXPECT_EQ(CharUpper(asPtr(0xFF)), asPtr(0x9F));  // ÿ -> Ÿ
}

TEST(TextCase, BufferFormsConvertOnlyTheGivenLength) {
    char text[] = "abcdef";
    // The answer is the number of characters processed. The length decides where to stop, not the
    // terminator, so the last three letters stay small.
    EXPECT_EQ(CharUpperBuff(text, 3), 3u);
    EXPECT_STREQ(text, "ABCdef");
    // Works on what the call above left: ABCdef becomes abCdef.
    EXPECT_EQ(CharLowerBuff(text, 2), 2u);
    EXPECT_STREQ(text, "abCdef");
}

TEST(TextClass, ClassifiesLettersDigitsAndCase) {
    struct Case {
        const char* ch;
        bool alpha, alnum, upper, lower;
    };
    const Case cases[] = {
        {"a", true, true, false, true},    {"Z", true, true, true, false},
        {"é", true, true, false, true},    {"É", true, true, true, false},
        {"Š", true, true, true, false},    {"ß", true, true, false, true},
        {"ÿ", true, true, false, true},    {"5", false, true, false, false},
        {"-", false, false, false, false}, {"×", false, false, false, false},
        {"÷", false, false, false, false}, {" ", false, false, false, false},
    };
    for (const Case& c : cases) {
        // é is two bytes in UTF-8 but one after A(), so [0] is the whole character here.
        const char ch = A(c.ch)[0];
        // A BOOL may be any non-zero value for true, so it is reduced to a bool before it is
        // compared.
        EXPECT_EQ(IsCharAlpha(ch) != 0, c.alpha) << c.ch;
        EXPECT_EQ(IsCharAlphaNumeric(ch) != 0, c.alnum) << c.ch;
        EXPECT_EQ(IsCharUpper(ch) != 0, c.upper) << c.ch;
        EXPECT_EQ(IsCharLower(ch) != 0, c.lower) << c.ch;
    }
}

// Each text sorts strictly before the next one, case-insensitively.
TEST(TextCollation, CaseInsensitiveOrderIsLinguistic) {
    const char* order[] = {
        "",   " ", "!",  "_", "0", "½",  "1",    "2",    "²",    "3",    "9",  "a", "á", "à", "â", "ä",
        "ae", "æ", "af", "B", "c", "ç",  "cote", "coté", "côte", "côté", "d",  "e", "é", "è", "ê", "ë",
        "f",  "n", "ñ",  "o", "ö", "oe", "œ",    "p",    "ss",   "ß",    "st", "y", "ÿ", "z", "ž", "þ",
    };
    // Each neighbouring pair is tried both ways and must give exactly -1 and 1, not just the right
    // sign. A new entry has to fit between both of its neighbours.
    for (size_t i = 0; i + 1 < std::size(order); ++i) {
        const std::string a = A(order[i]);
        const std::string b = A(order[i + 1]);
        EXPECT_EQ(lstrcmpi(a.c_str(), b.c_str()), -1) << order[i] << " < " << order[i + 1];
        EXPECT_EQ(lstrcmpi(b.c_str(), a.c_str()), 1) << order[i + 1] << " > " << order[i];
    }
}

TEST(TextCollation, CaseInsensitiveEqualityFoldsAccentedCapitals) {
    const char* pairs[][2] = {
        {"abc", "ABC"}, {"é", "É"}, {"ÿ", "Ÿ"}, {"Œuvre", "œUVRE"}, {"straße", "STRAßE"}};
    for (const auto& p : pairs) {
        EXPECT_EQ(lstrcmpi(A(p[0]).c_str(), A(p[1]).c_str()), 0) << p[0];
    }
    // Ignoring case does not mean ignoring accents.
    EXPECT_NE(lstrcmpi("e", A("é").c_str()), 0);
}

TEST(TextCollation, CaseSensitiveOrderPutsSmallLettersFirst) {
    const char* order[] = {"a", "A", "ab", "Ab", "b", "B", "é", "É", "f"};
    for (size_t i = 0; i + 1 < std::size(order); ++i) {
        // Case only breaks ties between texts with the same letters: a sorts before A, yet A still
        // sorts before ab.
        EXPECT_EQ(lstrcmp(A(order[i]).c_str(), A(order[i + 1]).c_str()), -1)
            << order[i] << " < " << order[i + 1];
    }
    EXPECT_EQ(lstrcmp("Same", "Same"), 0);
}

TEST(TextCollation, HyphenAndApostropheAreNearlyIgnored) {
    // Weighed like other punctuation, the hyphen would put co-op before coop, because it sorts
    // ahead of o. It only decides between texts that are otherwise equal, so co-op lands right
    // after coop and still before cop.
    const std::vector<std::vector<const char*>> chains = {{"coop", "co-op", "cop"},
                                                          {"cant", "can't", "cany"}};
    for (const auto& order : chains) {
        for (size_t i = 0; i + 1 < order.size(); ++i) {
            EXPECT_EQ(lstrcmpi(order[i], order[i + 1]), -1) << order[i] << " < " << order[i + 1];
            EXPECT_EQ(lstrcmp(order[i], order[i + 1]), -1) << order[i] << " < " << order[i + 1];
        }
    }
    // The literal is split because \x takes in as many hex digits as follow: \x01b would be read
    // as one character.
    EXPECT_EQ(lstrcmp("a\x01"
                      "b",
                      "ab"),
              0);  // control characters take no part
}

TEST(TextCollation, EveryPrintableCharacterTakesPart) {
    // Bytes expected to carry no weight at all, so that a text made of one of them equals the
    // empty text.
    const std::string ignored = std::string("\x81\x8D\x8F\x90\x9D\xAD\x7F", 7);
    // The counter is an int because an unsigned char could never reach 0x100 and the loop would
    // not end.
    for (int c = 0x20; c < 0x100; ++c) {
        const char s[2] = {static_cast<char>(c), 0};
        if (ignored.find(static_cast<char>(c)) != std::string::npos) {
            EXPECT_EQ(lstrcmp(s, ""), 0) << c;
        } else {
            EXPECT_EQ(lstrcmp(s, ""), 1) << c;
        }
    }
}

TEST(TextCollation, SortsAListAsWindowsDoes) {
    std::vector<std::string> names = {A("Zèbre"), "alpha", A("Élan"), "beta",  "Alpha",
                                      "_tmp",     "10",    "2",       A("eta")};
    // With case ignored, alpha and Alpha are equal, so the expected list counts on their input
    // order being kept. std::sort would be free to swap them.
    std::stable_sort(names.begin(), names.end(), [](const std::string& x, const std::string& y) {
        return lstrcmpi(x.c_str(), y.c_str()) < 0;
    });
    const std::vector<std::string> expected = {"_tmp", "10",      "2",      "alpha",   "Alpha",
                                               "beta", A("Élan"), A("eta"), A("Zèbre")};
    EXPECT_EQ(names, expected);
}

// Sorting relies on a consistent order: antisymmetric and transitive on any texts.
TEST(TextCollation, OrderIsConsistentForSorting) {
    const std::string alphabet = A("aAeEéÉèæÆœßsS-'_ 1²zþ") + std::string("\x01\xAD", 2);
    std::vector<std::string> texts;
    // A fixed seed makes the same 300 texts on each run, so a failure can be repeated.
    unsigned seed = 12345;
    // The comma operator first steps the seed, then answers its bits 16 to 30, a number from 0 to
    // 32767. The multiplication may overflow, which for unsigned simply wraps.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int i = 0; i < 300; ++i) {
        std::string t;
        // Lengths run from 0 to 4. Texts this short make empty ones, duplicates and near ties
        // likely, which is where an order tends to break.
        for (unsigned n = next() % 5; n > 0; --n) {
            t += alphabet[next() % alphabet.size()];
        }
        texts.push_back(t);
    }
    for (const bool ignoreCase : {false, true}) {
        auto cmp = [&](const std::string& x, const std::string& y) {
            return ignoreCase ? lstrcmpi(x.c_str(), y.c_str()) : lstrcmp(x.c_str(), y.c_str());
        };
        for (const std::string& a : texts) {
            for (const std::string& b : texts) {
                // Each text also meets itself here, and only 0 equals its own negative.
                ASSERT_EQ(cmp(a, b), -cmp(b, a)) << a << " / " << b;
            }
        }
        std::vector<std::string> sorted = texts;
        std::sort(sorted.begin(), sorted.end(),
                  [&](const std::string& x, const std::string& y) { return cmp(x, y) < 0; });
        for (size_t i = 0; i < sorted.size(); ++i) {
            for (size_t j = i + 1; j < sorted.size(); ++j) {
                // Each text is compared with all later ones, not just the next. A cycle such as x
                // < y < z < x could pass a check of neighbours but not this one.
                ASSERT_LE(cmp(sorted[i], sorted[j]), 0) << sorted[i] << " / " << sorted[j];
            }
        }
    }
}

TEST(TextCollation, NullSortsFirst) {
    EXPECT_EQ(lstrcmp(nullptr, nullptr), 0);
    // Null is less than the empty text, not equal to it.
    EXPECT_EQ(lstrcmp(nullptr, ""), -1);
    EXPECT_EQ(lstrcmpi("", nullptr), 1);
}

TEST(TextStrings, CopyConcatenateAndLength) {
    char buf[16];
    EXPECT_EQ(lstrcpy(buf, "abc"), buf);
    EXPECT_EQ(lstrcat(buf, "de"), buf);
    EXPECT_STREQ(buf, "abcde");
    EXPECT_EQ(lstrlen(buf), 5);
    EXPECT_EQ(lstrlen(nullptr), 0);

    struct Case {
        int n;
        const char* expected;
    };
    // The count includes the terminator: 3 leaves room for two letters and gives he, and 6 is the
    // first that holds hello whole.
    for (const Case& c : {Case{1, ""}, Case{3, "he"}, Case{6, "hello"}, Case{10, "hello"}}) {
        char out[16] = "xxxxxxxxxxxxxxx";
        lstrcpyn(out, "hello", c.n);
        EXPECT_STREQ(out, c.expected) << c.n;
    }
    char untouched[4] = "abc";
    // With a count of 0 not even a terminator is written.
    lstrcpyn(untouched, "zzz", 0);
    EXPECT_STREQ(untouched, "abc");
    EXPECT_EQ(CharNext(buf), buf + 1);
    // buf + 5 is the terminator of abcde, where CharNext stays put; CharPrev likewise does not go
    // back past the start.
    EXPECT_EQ(CharNext(buf + 5), buf + 5);
    EXPECT_EQ(CharPrev(buf, buf), buf);
}

// Formats through wsprintf and also checks that the count it returns is the length of the text, so
// each expectation built on this tests both. The buffer has the 1024 bytes that wsprintf fills at
// most.
template <typename... Args>
std::string Format(const char* format, Args... args) {
    char buf[1024];
    const int n = wsprintf(buf, format, args...);
    EXPECT_EQ(n, lstrlen(buf));
    return buf;
}

TEST(TextFormat, WindowsFormatSubset) {
    EXPECT_EQ(Format("%d|%i", -42, 7), "-42|7");
    EXPECT_EQ(Format("[%5d][%-5d][%05d]", 42, 42, -42), "[   42][42   ][-0042]");
    EXPECT_EQ(Format("%u", 4294967295u), "4294967295");
    EXPECT_EQ(Format("%x %X %#x %02x", 255, 255, 255, 5), "ff FF 0xff 05");
    EXPECT_EQ(Format("%ld %lu %lx", LONG{-7}, DWORD{4000000000u}, DWORD{0xBEEF}), "-7 4000000000 beef");
    EXPECT_EQ(Format("%.5d", 42), "00042");
    // The h size keeps the low 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(Format("%hd", 70000), "4464");
    EXPECT_EQ(Format("<%c%c>", 'o', 'k'), "<ok>");
    EXPECT_EQ(Format("%s|%.3s|%6s|%-4s|", "abc", "abcdef", "ab", "x"), "abc|abc|    ab|x   |");
    EXPECT_EQ(Format("%s", static_cast<const char*>(nullptr)), "(null)");
    EXPECT_EQ(Format("100%% %d", 1), "100% 1");
    // Written as a subtraction because 2147483648 does not fit an int, and the minus sign is
    // applied only afterwards.
    EXPECT_EQ(Format("%d", -2147483647 - 1), "-2147483648");
}

TEST(TextFormat, OutputStopsAt1024Bytes) {
    const std::string big(3000, 'x');
    char buf[1024];
    // 1023 characters and the terminator fill the 1024 bytes, so nothing of the second argument
    // gets in.
    EXPECT_EQ(wsprintf(buf, "%s%s", big.c_str(), "tail"), 1023);
    EXPECT_EQ(buf[1023], 0);
    EXPECT_EQ(std::string(buf), big.substr(0, 1023));
}

// The characters both code pages hold: ASCII, the Latin-1 range 0xA0-0xFF and ƒ.
bool AnsiInCodePage850(int c) {
    return c < 0x80 || c >= 0xA0 || c == 0x83;
}

TEST(TextOem, EveryCharacterOfCodePage850RoundTrips) {
    int oemRoundTrips = 0;
    // Starts at 1 because 0 is the terminator and would make an empty text.
    for (int c = 1; c < 256; ++c) {
        const char ansi[2] = {static_cast<char>(c), 0};
        char oem[2];
        char back[2];
        CharToOem(ansi, oem);
        OemToChar(oem, back);
        // Other characters may come back as a nearest form, so their round trip is not held to be
        // exact.
        if (AnsiInCodePage850(c)) {
            EXPECT_EQ(static_cast<unsigned char>(back[0]), c) << "ANSI " << c;
        }
        // The opposite trip: the byte is now taken as OEM, turned into ANSI and back, and counted
        // if it survives. That must hold for 224 of the 255 values.
        const char oemIn[2] = {static_cast<char>(c), 0};
        OemToChar(oemIn, back);
        CharToOem(back, oem);
        if (static_cast<unsigned char>(oem[0]) == c) {
            ++oemRoundTrips;
        }
    }
    // 127 ASCII, 96 Latin-1 and ƒ; box drawing, shades, ı, ‗ and ■ have no Windows-1252 form.
    EXPECT_EQ(oemRoundTrips, 127 + 96 + 1);
}

TEST(TextOem, KnownPositionsAndNearestForms) {
    struct Case {
        const char* ansi;
        unsigned char oem;
    };
    // \xC2\xA0 is the UTF-8 form of the no-break space, which looks like a plain space when typed.
    const Case exact[] = {{"é", 0x82}, {"Ç", 0x80},        {"ƒ", 0x9F}, {"ß", 0xE1},
                          {"ÿ", 0x98}, {"\xC2\xA0", 0xFF}, {"Ø", 0x9D}};
    for (const Case& c : exact) {
        EXPECT_EQ(static_cast<unsigned char>(tq::AnsiToOem(A(c.ansi))[0]), c.oem) << c.ansi;
        EXPECT_EQ(tq::OemToAnsi(std::string(1, static_cast<char>(c.oem))), A(c.ansi)) << c.ansi;
    }
    // None of these four has an exact OEM form: three fall back to a similar ASCII character, and
    // the euro sign becomes a question mark.
    EXPECT_EQ(tq::AnsiToOem(A("Š’–€")), "S'-?");
    EXPECT_EQ(tq::OemToAnsi("\xDA\xC4\xBF\xB3\xB0"), "+-+|?");
}

TEST(TextOem, ConvertsInPlaceAndByLength) {
    std::string text = A("Crème brûlée");
    // Source and destination are the same buffer. This works because one byte turns into exactly
    // one byte, so no unread input is overwritten.
    CharToOem(text.c_str(), text.data());
    // The final e is written as \x65 because a plain e after \x82 would be read as one more hex
    // digit.
    EXPECT_EQ(text, "Cr\x8Ame br\x96l\x82\x65");
    // Only the first 3 bytes are turned back, so è is ANSI again while û and é stay OEM.
    OemToCharBuff(text.c_str(), text.data(), 3);
    EXPECT_EQ(text.substr(0, 3), A("Crè"));
    EXPECT_EQ(text.substr(3), "me br\x96l\x82\x65");
}

// The buffer form passes over whole blocks of ASCII: every length and start around a block,
// with non-ASCII bytes at every position and a run of ASCII longer than two blocks, must give
// what the character-at-a-time form gives.
TEST(TextOem, BufferFormMatchesCharacterFormAroundWords) {
    std::string source;
    for (int i = 0; i < 72; ++i) {
        // High bytes occur only below 20 and above 55, which leaves 36 ASCII letters in a row at
        // 20 to 55. The largest i is 71, so 0x80 + i stays within a byte.
        const bool high = (i % 7 == 3 || i % 11 == 0) && (i < 20 || i > 55);
        source += high ? static_cast<char>(0x80 + i) : static_cast<char>('a' + i % 26);
    }
    // Starts 0 to 8 cover each offset within eight bytes and the first of the next eight.
    for (size_t start = 0; start < 9; ++start) {
        for (size_t length = 0; start + length <= source.size(); ++length) {
            const std::string expected = tq::OemToAnsi(source.substr(start, length));
            std::string inPlace = source;
            OemToCharBuff(inPlace.data() + start, inPlace.data() + start, static_cast<DWORD>(length));
            std::string copied(length, '#');
            OemToCharBuff(source.data() + start, copied.data(), static_cast<DWORD>(length));
            ASSERT_EQ(inPlace.substr(start, length), expected) << start << " " << length;
            // Bytes behind the given length must stay as they were; a block written past the end
            // would show here.
            ASSERT_EQ(inPlace.substr(start + length), source.substr(start + length))
                << start << " " << length;
            ASSERT_EQ(copied, expected) << start << " " << length;
        }
    }
}

TEST(TextUtf8, ConvertsBothWays) {
    EXPECT_EQ(tq::AnsiToUtf8(A("café €")), "café €");
    EXPECT_EQ(tq::AnsiToUtf8("\x80\x8A\x9F\xFF"), "€ŠŸÿ");
    // Holds all 256 byte values, 0 included, so the conversions must go by the length and not stop
    // at a terminator. Each byte needs a UTF-8 form of its own, or two of them would come back
    // alike.
    std::string all;
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    EXPECT_EQ(tq::Utf8ToAnsi(tq::AnsiToUtf8(all)), all);
}

TEST(TextUtf8, UnmappableAndMalformedBecomeQuestionMarks) {
    struct Case {
        std::string utf8;
        std::string ansi;
    };
    // A broken sequence costs one mark, not one per byte: \xE2\x82 followed by x gives ?x, and the
    // x is kept. \xC0\xAF gives two because C0 cannot start a sequence, so each byte counts alone.
    const Case cases[] = {
        {"日本", "??"}, {"Ω=1", "?=1"},     {"a\xC3", "a?"},       {"\xE2\x82x", "?x"},
        {"\xFF", "?"},  {"\xC0\xAF", "??"}, {"\xED\xA0\x80", "?"}, {"\xF0\x9F\x98\x80!", "?!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tq::Utf8ToAnsi(c.utf8), c.ansi) << c.utf8;
    }
}

}  // namespace
