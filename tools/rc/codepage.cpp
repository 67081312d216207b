/*
 * Moves text between UTF-8, Unicode code points and Windows-1252 bytes, and upper-cases names in
 * the single-byte form. Utf8To1252 drives the conversion: it takes one code point at a time from
 * DecodeUtf8, passes it to CodePointTo1252, and stops at the first that fails. The two directions
 * of the byte mapping share kHigh, so an edit to that table changes both. UpperName expects bytes
 * that are already Windows-1252, not UTF-8.
 */
#include "tools/rc/codepage.h"

namespace tqrc {

namespace {

// Code points of 0x80..0x9F; 0 where Windows-1252 leaves the byte undefined, and the
// byte then stands for the C1 control of the same value, as Windows converts it.
constexpr std::uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

std::optional<std::uint8_t> CodePointTo1252(std::uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<std::uint8_t>(cp);
    if (cp >= 0x80 && cp < 0xA0) {
        if (kHigh[cp - 0x80] == 0)
            return static_cast<std::uint8_t>(cp);
        // This byte prints a character in Windows-1252, so the control of the same number has no
        // place: U+0080 fails because byte 0x80 is the euro sign, while U+0081 passes above.
        return std::nullopt;
    }
    // Here cp is at least 0x100, so the 0 entries cannot match. U+2122 is found at index 25 and
    // gives 0x99.
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == cp)
            return static_cast<std::uint8_t>(0x80 + i);
    }
    return std::nullopt;
}

std::uint32_t Cp1252ToCodePoint(std::uint8_t byte) {
    if (byte >= 0x80 && byte < 0xA0 && kHigh[byte - 0x80] != 0)
        return kHigh[byte - 0x80];
    return byte;
}

// The caller must pass pos below text.size(), as the lead byte is read unchecked. On failure pos
// stays where it was.
std::optional<std::uint32_t> DecodeUtf8(std::string_view text, std::size_t& pos) {
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    std::uint8_t lead = byte(pos);
    int extra;
    std::uint32_t cp;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (pos + extra >= text.size())
        return std::nullopt;
    for (int i = 1; i <= extra; ++i) {
        std::uint8_t b = byte(pos + i);
        if ((b & 0xC0) != 0x80)
            return std::nullopt;
        cp = (cp << 6) | (b & 0x3F);
    }
    // The smallest value that needs each length, indexed by extra. It rejects overlong forms: C0
    // 80 decodes to 0, below 0x80. Surrogates and values past U+10FFFF are refused too.
    static constexpr std::uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return std::nullopt;
    pos += extra + 1;
    return cp;
}

std::optional<std::string> Utf8To1252(std::string_view text, std::size_t& bad_offset) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t start = pos;
        auto cp = DecodeUtf8(text, pos);
        std::optional<std::uint8_t> b;
        if (cp)
            b = CodePointTo1252(*cp);
        if (!b) {
            bad_offset = start;
            return std::nullopt;
        }
        out.push_back(static_cast<char>(*b));
    }
    return out;
}

std::string UpperName(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        auto b = static_cast<std::uint8_t>(c);
        if (b >= 'a' && b <= 'z') {
            b = static_cast<std::uint8_t>(b - 32);
        } else if (b >= 0xE0 && b <= 0xFE && b != 0xF7) {
            b = static_cast<std::uint8_t>(b - 32);
        } else if (b == 0x9A || b == 0x9C || b == 0x9E) {
            b = static_cast<std::uint8_t>(b - 0x10);
        } else if (b == 0xFF) {
            // The capital of 0xFF lies outside the regular offset: 32 less would be 0xDF, the
            // sharp s.
            b = 0x9F;
        }
        c = static_cast<char>(b);
    }
    return out;
}

}  // namespace tqrc
