// The library's text routines over NUL-terminated ANSI texts. Each one accepts null pointers,
// so callers need no checks of their own; comparisons fold only A-Z, and accents fold through
// one table of replacements for the codes 192 to 255.

#include "foundation/string_utils.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/memory_block.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/text.h"

namespace {

bool IsBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

unsigned char AsciiUpper(unsigned char c) {
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

// Replacements of the codes 192..255.
constexpr char kFolded[65] =
    "AAAAAA_CEEEEIIIIDNOOOOO__UUUUY__"
    "aaaaaa_ceeeeiiii_nooooo__uuuuy_y";

// Bytes are compared as unsigned, so codes from 128 up sort after ASCII. The result is the
// difference at the first mismatch: "abc" against "abe" gives -2. A null on either side gives -1,
// even when both are null, and n of 0 or less gives 0.
int CompareBytes(LPCSTR a, LPCSTR b, long n, bool noCase) {
    if (!a || !b)
        return -1;
    for (long i = 0; i < n; ++i) {
        unsigned char x = a[i], y = b[i];
        if (noCase) {
            x = AsciiUpper(x);
            y = AsciiUpper(y);
        }
        if (x != y)
            return x - y;
        if (!x)
            break;
    }
    return 0;
}

}  // namespace

// memmove allows src to lie inside dest, as when a text is shifted down over its own start.
LPSTR CopyStringSafe(LPSTR dest, LPCSTR src) {
    if (dest && src)
        std::memmove(dest, src, std::strlen(src) + 1);
    return dest;
}

// Returns the characters copied, without the NUL, so dest needs max + 1 bytes: "abcdef" with max 4
// gives "abcd", a NUL at dest[4] and 4. A negative max writes nothing and gives 0. With a null
// pointer the result is max itself, where CopyStringMax gives 0.
int CopyStringN(LPSTR dest, LPCSTR src, int max) {
    if (!dest || !src)
        return max;
    const int n = static_cast<int>(strnlen(src, std::max(max, 0)));
    std::memmove(dest, src, n);
    // Terminated even when cut: fixed fields of reused records would otherwise run on into
    // the bytes of their previous owner.
    if (max >= 0)
        dest[n] = '\0';
    return n;
}

int CopyStringMax(LPSTR dest, LPCSTR src, int max) {
    return dest && src ? CopyStringN(dest, src, max) : 0;
}

LPSTR AppendStringSafe(LPSTR dest, LPCSTR src) {
    if (dest && src)
        std::memmove(dest + std::strlen(dest), src, std::strlen(src) + 1);
    return dest;
}

LPSTR AppendStringN(LPSTR dest, LPCSTR src, int n) {
    if (!dest || !src || n <= 0)
        return dest;
    const size_t len = strnlen(src, n);
    char* end = dest + std::strlen(dest);
    std::memmove(end, src, len);
    if (len < static_cast<size_t>(n))
        end[len] = '\0';
    return dest;
}

int StringLength(LPCSTR text) {
    return text ? static_cast<int>(std::strlen(text)) : 0;
}
// -1u >> 1 is the largest int, 2147483647, so in practice the NUL ends the comparison.
int CompareStrings(LPCSTR a, LPCSTR b) {
    return CompareBytes(a, b, -1u >> 1, false);
}
int CompareStringN(LPCSTR a, LPCSTR b, int n) {
    return CompareBytes(a, b, n, false);
}
int CompareStringsNoCase(LPCSTR a, LPCSTR b) {
    return CompareBytes(a, b, -1u >> 1, true);
}
int CompareStringNoCaseN(LPCSTR a, LPCSTR b, int n) {
    return CompareBytes(a, b, n, true);
}

// Code 26 counts as blank here, although IsBlank, and with it the trimming functions, does not
// take it.
int IsBlankText(LPCSTR text) {
    if (!text)
        return 1;
    for (; *text; ++text)
        if (!IsBlank(*text) && *text != 26)
            return 0;
    return 1;
}

// Null, empty and blank texts all equal each other. Otherwise the blanks count: "a" and "a "
// differ.
int TextsEqual(LPCSTR a, LPCSTR b, int caseSensitive) {
    if (IsBlankText(a) && IsBlankText(b))
        return 1;
    if (!a || !b)
        return 0;
    return (caseSensitive ? lstrcmp(a, b) : lstrcmpi(a, b)) == 0 ? 1 : 0;
}

// A handle that can't be locked is compared like a null text, and only what was locked is
// unlocked.
int GlobalTextsEqual(HGLOBAL a, HGLOBAL b, int caseSensitive) {
    auto* ta = a ? static_cast<LPCSTR>(GlobalLock(a)) : nullptr;
    auto* tb = b ? static_cast<LPCSTR>(GlobalLock(b)) : nullptr;
    const int equal = TextsEqual(ta, tb, caseSensitive);
    if (ta)
        GlobalUnlock(a);
    if (tb)
        GlobalUnlock(b);
    return equal;
}

// The text is moved down instead of returning a later pointer, so the result is still the start of
// the caller's buffer.
LPSTR TrimLeft(LPSTR text) {
    if (!text)
        return text;
    char* p = text;
    while (IsBlank(*p))
        ++p;
    if (p != text)
        std::memmove(text, p, std::strlen(p) + 1);
    return text;
}

LPSTR TrimRight(LPSTR text) {
    if (!text)
        return text;
    size_t n = std::strlen(text);
    while (n > 0 && IsBlank(text[n - 1]))
        --n;
    text[n] = '\0';
    return text;
}

// The right end goes first, so TrimLeft has fewer bytes to move.
LPSTR TrimBlanks(LPSTR text) {
    return TrimLeft(TrimRight(text));
}

// Works in place, as the write position never passes the read position. Each inner run of blanks
// becomes one space: "  a \t b " ends as "a b".
LPSTR NormalizeBlanks(LPSTR text) {
    if (!TrimBlanks(text))
        return text;
    char* out = text;
    for (const char* in = text; *in; ++in) {
        if (IsBlank(*in)) {
            if (out > text && out[-1] == ' ')
                continue;
            *out++ = ' ';
        } else {
            *out++ = *in;
        }
    }
    *out = '\0';
    return text;
}

LPSTR CutText(LPSTR text, int max) {
    if (text && max >= 0 && static_cast<int>(std::strlen(text)) > max)
        text[max] = '\0';
    return text;
}

// The prefix has first claim on the max characters and the text gets the rest: "abc" before
// "hello" with max 6 gives "abchel". The text's buffer must hold max + 1 bytes. As max is held to
// 255 by the local buffer, a longer text is cut to 255 even without a prefix.
LPSTR PrependTextCut(LPSTR text, LPCSTR prefix, int max) {
    if (!text)
        return text;
    max = std::clamp(max, 0, 255);
    if (prefix && *prefix) {
        char buffer[256];
        const size_t p = std::min(std::strlen(prefix), static_cast<size_t>(max));
        std::memcpy(buffer, prefix, p);
        const size_t t = std::min(std::strlen(text), static_cast<size_t>(max) - p);
        std::memcpy(buffer + p, text, t);
        buffer[p + t] = '\0';
        std::memcpy(text, buffer, p + t + 1);
    }
    return CutText(text, max);
}

// A negative start means the end of the text: "ab" filled with '.' from -1 to 5 gives "ab...". The
// NUL goes to the larger of start and total, so the buffer needs one byte more than that, and
// "abcdef" with start 3 and total 2 is cut to "abc".
LPSTR PadText(LPSTR text, char fill, int start, int total) {
    if (!text)
        return text;
    if (start < 0)
        start = static_cast<int>(std::strlen(text));
    for (int i = start; i < total; ++i)
        text[i] = fill;
    text[std::max(start, total)] = '\0';
    return text;
}

// A replacement of '\0' does not stop the walk: it goes on to the old end and so splits the text
// into several.
LPSTR ReplaceChars(LPSTR text, LPCSTR set, char replacement) {
    if (!text || !set)
        return text;
    for (char* p = text; *p; ++p)
        if (std::strchr(set, *p))
            *p = replacement;
    return text;
}

LPSTR FoldAccents(LPSTR text) {
    if (!text)
        return text;
    for (char* p = text; *p; ++p) {
        // Without the unsigned cast a signed char would be negative for these codes and never
        // reach 192. Code 233 takes entry 41, 'e'; codes with no replacement letter become '_'.
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 192)
            *p = kFolded[c - 192];
    }
    return text;
}

// Accents are folded before CharUpper, so an accented small letter ends as a plain capital. The
// caller's text is changed.
LPSTR UpperCaseFolded(LPSTR text) {
    return text ? CharUpper(FoldAccents(text)) : text;
}
LPSTR LowerCaseText(LPSTR text) {
    return text ? CharLower(text) : text;
}

LPSTR UnquoteText(LPSTR text) {
    if (!text)
        return text;
    const size_t n = std::strlen(text);
    if (n >= 2 && (text[0] == '\'' || text[0] == '"') && text[n - 1] == text[0]) {
        // The opening quote becomes a blank for TrimBlanks to drop, which also removes blanks just
        // inside the quotes. Quotes are seen only at the very ends: with a blank before the first
        // one they stay.
        text[0] = ' ';
        text[n - 1] = '\0';
    }
    return TrimBlanks(text);
}

// Accepts one sign and then digits only: "-12" gives 1, while "+", "1 2" and "1.5" give 0. The
// caller's text is left with its blanks normalised whatever the result.
int IsNumericText(LPSTR text) {
    if (!text || !*NormalizeBlanks(text))
        return 0;
    const char* p = text;
    if (*p == '+' || *p == '-')
        ++p;
    if (!*p)
        return 0;
    for (; *p; ++p)
        if (*p < '0' || *p > '9')
            return 0;
    return 1;
}

// Leaves the caller's text folded and in capitals. Blanks are not trimmed, so " yes" gives 0.
int IsYesText(LPSTR text) {
    return text && std::strcmp(UpperCaseFolded(text), "YES") == 0 ? 1 : 0;
}

// The buffer needs 12 bytes for the longest value, "-2147483648" and its NUL.
LPSTR LongToText(LONG value, LPSTR buffer) {
    if (buffer)
        std::sprintf(buffer, "%ld", static_cast<long>(value));
    return buffer;
}

// Splits at the first '=', so "a = b=c" gives "a" and "b=c". Each part is trimmed, then cut to its
// size less one for the NUL. Without an '=' neither buffer is touched.
int SplitKeyValue(LPSTR key, LPSTR value, LPCSTR text, int keySize, int valueSize) {
    if (!key || !value || !text || keySize <= 0 || valueSize <= 0)
        return 0;
    const char* eq = std::strchr(text, '=');
    if (!eq)
        return 0;
    auto put = [](LPSTR dest, int size, const char* from, const char* to) {
        while (from < to && IsBlank(*from))
            ++from;
        while (to > from && IsBlank(to[-1]))
            --to;
        const size_t n = std::min(static_cast<size_t>(to - from), static_cast<size_t>(size - 1));
        std::memcpy(dest, from, n);
        dest[n] = '\0';
    };
    put(key, keySize, text, eq);
    put(value, valueSize, eq + 1, eq + 1 + std::strlen(eq + 1));
    return 1;
}

// dest needs 2 * count + 1 bytes; the bytes 0x1F and 0xA0 give "1fa0" and the result 4.
int BytesToHex(LPSTR dest, const BYTE* bytes, int count) {
    if (!dest || !bytes || count < 0)
        return 0;
    static const char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < count; ++i) {
        dest[2 * i] = kDigits[bytes[i] >> 4];
        dest[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    dest[2 * count] = '\0';
    return 2 * count;
}

// digits counts characters, not bytes, and a NUL ends the text earlier. A last odd digit makes a
// byte of its own: "1fa" gives 0x1F, 0x0A and the result 2. A pair that starts with no hex digit
// still writes a 0, so later bytes keep their places.
int HexToBytes(BYTE* dest, LPCSTR hex, int digits) {
    if (!dest || !hex || digits <= 0)
        return 0;
    auto nibble = [](char c) { return tq::HexDigitValue(c); };
    const int available = static_cast<int>(strnlen(hex, digits));
    int written = 0;
    for (int i = 0; i < available; i += 2) {
        const int hi = nibble(hex[i]);
        const int lo = i + 1 < available ? nibble(hex[i + 1]) : -1;
        // Read as "%x" reads: the leading hex digits of the pair.
        dest[written++] = static_cast<BYTE>(hi < 0 ? 0 : lo < 0 ? hi : hi * 16 + lo);
    }
    return written;
}

// The line break goes before the text, not after it. The block may move, so the caller must go on
// with the returned pointer; when it can't grow, the old block comes back without the new text.
LPSTR AppendToText(LPSTR block, LPCSTR text, int withCrLf) {
    if (!text)
        text = "";
    const size_t size = block ? GetBlockSize(block) : 0;
    if (block && size == 0)
        return block;  // no block of ours: left alone
    const size_t used = block ? strnlen(block, size) : 0;
    const size_t add = (withCrLf ? 2 : 0) + std::strlen(text);
    if (used + add + 1 > size) {
        // Doubling keeps a long run of appends linear.
        const size_t wanted = std::max(used + add + 1, size + size / 2);
        char* grown = block ? static_cast<char*>(tq::TryReallocBlock(block, wanted))
                            : static_cast<char*>(AllocBlock(wanted));
        if (!grown)
            return block;
        block = grown;
    }
    char* end = block + used;
    if (withCrLf) {
        *end++ = '\r';
        *end++ = '\n';
    }
    std::memcpy(end, text, std::strlen(text) + 1);
    return block;
}

// Works like AppendToText on a movable handle, but grows to just the size needed and reports
// failure with null.
HGLOBAL AppendToGlobalText(HGLOBAL handle, LPCSTR text, int withCrLf) {
    if (!text)
        text = "";
    const size_t size = handle ? GlobalSize(handle) : 0;
    size_t used = 0;
    if (handle && size) {
        auto* p = static_cast<char*>(GlobalLock(handle));
        if (!p)
            return nullptr;
        used = strnlen(p, size);
        // Unlocked before the resize, since the block may move then; the address is fetched anew
        // afterwards.
        GlobalUnlock(handle);
    }
    const size_t add = (withCrLf ? 2 : 0) + std::strlen(text);
    HGLOBAL grown = used + add + 1 > size ? ReallocGlobalHandle(handle, used + add + 1) : handle;
    if (!grown)
        return nullptr;
    auto* p = static_cast<char*>(GlobalLock(grown));
    if (!p)
        return nullptr;
    char* end = p + used;
    if (withCrLf) {
        *end++ = '\r';
        *end++ = '\n';
    }
    std::memcpy(end, text, std::strlen(text) + 1);
    GlobalUnlock(grown);
    return grown;
}

HGLOBAL CopyTextToGlobalHandle(LPCSTR text) {
    if (!text)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    HGLOBAL handle = AllocGlobalHandle(n);
    if (!handle)
        return nullptr;
    std::memcpy(GlobalLock(handle), text, n);
    GlobalUnlock(handle);
    return handle;
}

// Gives a memory block's address where CopyTextToGlobalHandle gives a handle to be locked; this
// one is freed with FreeBlock.
LPSTR CopyTextToGlobal(LPCSTR text) {
    if (!text)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    auto* p = static_cast<char*>(AllocBlock(n));
    if (p)
        std::memcpy(p, text, n);
    return p;
}

// Copies the whole block by its size, including what lies behind the NUL. An empty or null handle
// gives null.
HGLOBAL DuplicateGlobalText(HGLOBAL handle) {
    const SIZE_T size = handle ? GlobalSize(handle) : 0;
    if (!size)
        return nullptr;
    HGLOBAL copy = AllocGlobalHandle(size);
    if (!copy)
        return nullptr;
    const void* from = GlobalLock(handle);
    std::memcpy(GlobalLock(copy), from, size);
    GlobalUnlock(copy);
    GlobalUnlock(handle);
    return copy;
}

// Returns otherwise for a character that is no hex digit; HexToBytes takes a negative result as
// that sign.
int tq::HexDigitValue(char c, int otherwise) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return otherwise;
}
