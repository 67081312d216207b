#include "dictionary_db/db_text.h"

#if __has_include("platform/kernel/text.h")
#include "platform/kernel/text.h"
#define TQ_DB_HAS_KERNEL_TEXT 1
#endif

namespace tq {

#ifdef TQ_DB_HAS_KERNEL_TEXT

void DbTextToUtf8(std::string_view ansi, std::string& utf8) {
    AnsiToUtf8(ansi, utf8);
}
void DbTextFromUtf8(std::string_view utf8, std::string& ansi) {
    Utf8ToAnsi(utf8, ansi);
}

#else

namespace {

// Windows-1252 0x80-0x9F; 0 where the code page has no character.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

void DbTextToUtf8(std::string_view ansi, std::string& utf8) {
    utf8.clear();
    utf8.reserve(ansi.size());
    for (unsigned char c : ansi) {
        char32_t u = c;
        if (c >= 0x80 && c < 0xA0) {
            u = kHigh[c - 0x80] ? kHigh[c - 0x80] : c;
        }
        if (u < 0x80) {
            utf8 += static_cast<char>(u);
        } else if (u < 0x800) {
            utf8 += static_cast<char>(0xC0 | (u >> 6));
            utf8 += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            utf8 += static_cast<char>(0xE0 | (u >> 12));
            utf8 += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
}

void DbTextFromUtf8(std::string_view utf8, std::string& ansi) {
    ansi.clear();
    ansi.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t u;
        std::size_t n;
        if (c < 0x80) {
            u = c, n = 1;
        } else if ((c & 0xE0) == 0xC0) {
            u = c & 0x1F, n = 2;
        } else if ((c & 0xF0) == 0xE0) {
            u = c & 0x0F, n = 3;
        } else if ((c & 0xF8) == 0xF0) {
            u = c & 0x07, n = 4;
        } else {
            ansi += '?';
            ++i;
            continue;
        }
        if (i + n > utf8.size()) {
            ansi += '?';
            break;
        }
        bool ok = true;
        for (std::size_t k = 1; k < n; ++k) {
            unsigned char t = static_cast<unsigned char>(utf8[i + k]);
            ok = ok && (t & 0xC0) == 0x80;
            u = (u << 6) | (t & 0x3F);
        }
        i += ok ? n : 1;
        char out = '?';
        if (ok && (u < 0x80 || (u >= 0xA0 && u < 0x100))) {
            out = static_cast<char>(u);
        } else if (ok) {
            for (int k = 0; k < 32; ++k) {
                if (kHigh[k] == u) {
                    out = static_cast<char>(0x80 + k);
                }
            }
        }
        ansi += out;
    }
}

#endif

}  // namespace tq
