#include "foundation/text_scanner.h"

#include <bitset>

namespace {

constexpr int kScanStackDepth = 16;
// Positions point into the caller's text, which outlives a scan.
// Used on the one UI thread only; tests start over with tq::ResetTextScannerState().
struct ScannerState {
    char* tokenPosition = nullptr;  // where the next token search goes on
    LPCSTR scan = nullptr;
    LPCSTR scanStack[kScanStackDepth] = {};
    int scanTop = -1;
};

ScannerState& State() {
    static ScannerState state;
    return state;
}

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
        State().tokenPosition = text;
    char* p = State().tokenPosition;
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
        State().tokenPosition = p + 1;
    } else {
        State().tokenPosition = p;
    }
    return token;
}

int SetTextScanPointer(LPCSTR text) {
    if (!text)
        return 0;
    State().scan = text;
    return 1;
}

LPCSTR GetTextScanPointer() {
    return State().scan;
}

void PushTextScanPointer() {
    if (State().scanTop + 1 < kScanStackDepth)
        State().scanStack[++State().scanTop] = State().scan;
}

void PopTextScanPointer() {
    if (State().scanTop >= 0)
        State().scan = State().scanStack[State().scanTop--];
}

LPCSTR ScanNextLine(int* length) {
    if (!State().scan || !*State().scan) {
        State().scan = nullptr;
        return nullptr;
    }
    LPCSTR start = State().scan, p = State().scan;
    while (*p && *p != '\r' && *p != '\n')
        ++p;
    if (length)
        *length = static_cast<int>(p - start);
    if (*p == '\r')
        ++p;
    if (*p == '\n')
        ++p;
    State().scan = p;
    return start;
}

LPCSTR ScanNextWord(int* length, int* endOfLine) {
    if (endOfLine)
        *endOfLine = 0;
    if (!State().scan || !*State().scan) {
        State().scan = nullptr;
        return nullptr;
    }
    LPCSTR start = State().scan, p = State().scan;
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
    State().scan = p;
    return start;
}

int CountTextLines(LPCSTR text) {
    LPCSTR saved = State().scan;
    int lines = 0;
    if (SetTextScanPointer(text)) {
        int length = 0;
        while (ScanNextLine(&length))
            ++lines;
    }
    State().scan = saved;
    return lines > 0 ? lines : 1;
}

namespace tq {

void ResetTextScannerState() {
    State() = {};
}

}  // namespace tq
