#include "foundation/text_scanner.h"

#include <bitset>

namespace {

char* g_tokenPosition = nullptr;

constexpr int kScanStackDepth = 16;
LPCSTR g_scan = nullptr;
LPCSTR g_scanStack[kScanStackDepth];
int g_scanTop = -1;

bool IsWordDelimiter(char c) {
    switch (c) {
        case ' ':
        case '\t':
        case ',':
        case '.':
        case ';':
        case '!':
        case '?':
        case '\'':
        case '"':
        case ':':
        case '(':
        case ')':
        case '-':
        case '+':
        case '*':
        case '%':
        case '#':
        case '=':
        case '&':
        case '<':
        case '>':
        case '{':
        case '}':
            return true;
        default:
            return false;
    }
}

}  // namespace

LPSTR NextTextToken(LPSTR text, LPCSTR delimiters) {
    if (text)
        g_tokenPosition = text;
    char* p = g_tokenPosition;
    if (!p || !*p)
        return nullptr;
    std::bitset<256> set;
    for (const char* d = delimiters ? delimiters : ""; *d; ++d)
        set.set(static_cast<unsigned char>(*d));
    while (*p && set.test(static_cast<unsigned char>(*p)))
        ++p;
    char* token = p;
    while (*p && !set.test(static_cast<unsigned char>(*p)))
        ++p;
    if (*p) {
        *p = '\0';
        g_tokenPosition = p + 1;
    } else {
        g_tokenPosition = p;
    }
    return token;
}

int SetTextScanPointer(LPCSTR text) {
    if (!text)
        return 0;
    g_scan = text;
    return 1;
}

LPCSTR GetTextScanPointer() {
    return g_scan;
}

void PushTextScanPointer() {
    if (g_scanTop + 1 < kScanStackDepth)
        g_scanStack[++g_scanTop] = g_scan;
}

void PopTextScanPointer() {
    if (g_scanTop >= 0)
        g_scan = g_scanStack[g_scanTop--];
}

LPCSTR ScanNextLine(int* length) {
    if (!g_scan || !*g_scan) {
        g_scan = nullptr;
        return nullptr;
    }
    LPCSTR start = g_scan, p = g_scan;
    while (*p && *p != '\r' && *p != '\n')
        ++p;
    if (length)
        *length = static_cast<int>(p - start);
    if (*p == '\r')
        ++p;
    if (*p == '\n')
        ++p;
    g_scan = p;
    return start;
}

LPCSTR ScanNextWord(int* length, int* endOfLine) {
    if (endOfLine)
        *endOfLine = 0;
    if (!g_scan || !*g_scan) {
        g_scan = nullptr;
        return nullptr;
    }
    LPCSTR start = g_scan, p = g_scan;
    while (*p && *p != '\r' && *p != '\n' && !IsWordDelimiter(*p))
        ++p;
    if (*p && *p != '\r' && *p != '\n')
        ++p;  // the delimiter belongs to the word
    if (length)
        *length = static_cast<int>(p - start);
    // A line end right after the word ends its line, whether the word ended at a delimiter
    // or not; passing over a line feed silently would join two lines.
    if (*p == '\r' || *p == '\n') {
        if (endOfLine)
            *endOfLine = 1;
        if (*p == '\r')
            ++p;
        if (*p == '\n')
            ++p;
    }
    g_scan = p;
    return start;
}

int CountTextLines(LPCSTR text) {
    LPCSTR saved = g_scan;
    int lines = 0;
    if (SetTextScanPointer(text)) {
        int length = 0;
        while (ScanNextLine(&length))
            ++lines;
    }
    g_scan = saved;
    return lines > 0 ? lines : 1;
}
