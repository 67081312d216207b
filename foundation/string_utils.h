// The library's text routines over NUL-terminated Windows-1252 texts. Every routine accepts
// null pointers: a null destination or source gives back the destination, 0 or -1.
#pragma once

#include "platform/win_types.h"

// Copying, appending, comparing.
LPSTR CopyStringSafe(LPSTR dest, LPCSTR src);
// Copies up to max characters and terminates the copy, also when the source was cut:
// dest must hold max + 1 characters. max for a null argument.
int CopyStringN(LPSTR dest, LPCSTR src, int max);
int CopyStringMax(LPSTR dest, LPCSTR src, int max);  // the same, 0 for a null argument
LPSTR AppendStringSafe(LPSTR dest, LPCSTR src);
// Appends at most n characters; terminated only when the source ended within n.
LPSTR AppendStringN(LPSTR dest, LPCSTR src, int n);
int StringLength(LPCSTR text);
int CompareStrings(LPCSTR a, LPCSTR b);
int CompareStringN(LPCSTR a, LPCSTR b, int n);
int CompareStringsNoCase(LPCSTR a, LPCSTR b);  // case of A-Z only
int CompareStringNoCaseN(LPCSTR a, LPCSTR b, int n);
int TextsEqual(LPCSTR a, LPCSTR b, int caseSensitive);  // null and blank texts are equal
int GlobalTextsEqual(HGLOBAL a, HGLOBAL b, int caseSensitive);
int IsBlankText(LPCSTR text);

// Transforming in place.
LPSTR TrimLeft(LPSTR text);
LPSTR TrimRight(LPSTR text);
LPSTR TrimBlanks(LPSTR text);
LPSTR NormalizeBlanks(LPSTR text);
LPSTR CutText(LPSTR text, int max);
LPSTR PrependTextCut(LPSTR text, LPCSTR prefix, int max);  // max below 256
LPSTR PadText(LPSTR text, char fill, int start, int total);
LPSTR ReplaceChars(LPSTR text, LPCSTR set, char replacement);
LPSTR FoldAccents(LPSTR text);
LPSTR UpperCaseFolded(LPSTR text);  // the form in which names, codes and keys are compared
LPSTR LowerCaseText(LPSTR text);
LPSTR UnquoteText(LPSTR text);

// Tests and conversions.
int IsNumericText(LPSTR text);  // normalises the text's blanks first
int IsYesText(LPSTR text);      // upper-cases the text in place
LPSTR LongToText(LONG value, LPSTR buffer);
// Splits "key = value" at the first "="; each part is trimmed and cut to fit its buffer.
int SplitKeyValue(LPSTR key, LPSTR value, LPCSTR text, int keySize, int valueSize);
int BytesToHex(LPSTR dest, const BYTE* bytes, int count);
int HexToBytes(BYTE* dest, LPCSTR hex, int digits);
namespace tq {
// The value of a hexadecimal digit of either case, or `otherwise` for any other character.
int HexDigitValue(char c, int otherwise = -1);
}  // namespace tq

// Texts in memory. The caller frees what they return (FreeBlock / FreeGlobalHandle).
LPSTR AppendToText(LPSTR block, LPCSTR text, int withCrLf);
HGLOBAL AppendToGlobalText(HGLOBAL handle, LPCSTR text, int withCrLf);
HGLOBAL CopyTextToGlobalHandle(LPCSTR text);
LPSTR CopyTextToGlobal(LPCSTR text);
HGLOBAL DuplicateGlobalText(HGLOBAL handle);
