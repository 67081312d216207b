// A tokenizer and a line-and-word scanner over a text in memory. Each keeps one process-wide
// position; the scanner also a stack of 16 saved positions.
#pragma once

#include "platform/win_types.h"

// Splits a text at any of the delimiter characters, writing a NUL over each delimiter that
// ends a token; a null text continues where the last call stopped.
LPSTR NextTextToken(LPSTR text, LPCSTR delimiters);

int SetTextScanPointer(LPCSTR text);
LPCSTR GetTextScanPointer();
void PushTextScanPointer();
void PopTextScanPointer();
// The next line (not terminated; its length without the line end goes to *length), or null.
LPCSTR ScanNextLine(int* length);
// The next word up to and including its first delimiter, or up to a line end, or null. A line
// end right after the word sets *endOfLine and is passed over.
LPCSTR ScanNextWord(int* length, int* endOfLine);
int CountTextLines(LPCSTR text);

namespace tq {

// Forgets the token position and the scan position with its saved ones.
void ResetTextScannerState();

}  // namespace tq
