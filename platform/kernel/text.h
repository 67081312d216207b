// Character and string functions over the program's text, which is Windows-1252 ("ANSI"),
// and its conversions to the OEM code page of text files (code page 850) and to UTF-8.
//
// Case rules: a-z, the accented letters 0xE0-0xFE (not 0xF7) and š œ ž ÿ have capitals;
// ß, µ, ƒ, ª and º have none in this code page and stay as they are.
//
// Ordering of lstrcmp / lstrcmpi (the linguistic "word sort" lists and tables rely on):
//  1. Strings are first compared on base characters alone, ignoring accents and case:
//     blanks and punctuation < digits < letters; letters in alphabetical order with each
//     accented letter on its base letter (é on e, ç on c, ñ on n, ø on o, ÿ Ÿ ý on y,
//     š on s, ž on z, ð on d, ƒ on f, ª on a, º on o); æ, œ and ß count as "ae", "oe"
//     and "ss"; þ follows z. Superscript digits count as their digit, and ¼ ½ ¾ come
//     between 0 and 1. Hyphen and apostrophe take no part here, and control characters
//     and the soft hyphen take no part at all.
//  2. Ties are decided by accents, character by character: unaccented first, then acute,
//     grave, circumflex, caron, ring, diaeresis, tilde, cedilla, stroke, ligature.
//  3. Then (lstrcmp only) by case, character by character: small letter first.
//  4. Then by hyphens and apostrophes: a string with none sorts first.
// So "a" < "B" < "c", "e" < "é" < "f", "coop" < "co-op" < "cop", and lstrcmp("a", "A") < 0.
// Results are -1, 0 or 1; a null string sorts before every other one.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "platform/win_types.h"

// A pointer whose high word is zero carries a single character in its low byte; the
// converted character comes back the same way. Otherwise the string converts in place.
LPSTR CharUpper(LPSTR text);
LPSTR CharLower(LPSTR text);
DWORD CharUpperBuff(LPSTR text, DWORD length);
DWORD CharLowerBuff(LPSTR text, DWORD length);
#define AnsiUpper CharUpper
#define AnsiLower CharLower
#define AnsiUpperBuff CharUpperBuff
#define AnsiLowerBuff CharLowerBuff

BOOL IsCharAlpha(CHAR ch);
BOOL IsCharAlphaNumeric(CHAR ch);
BOOL IsCharUpper(CHAR ch);
BOOL IsCharLower(CHAR ch);

int lstrcmp(LPCSTR a, LPCSTR b);
int lstrcmpi(LPCSTR a, LPCSTR b);
int lstrlen(LPCSTR text);
LPSTR lstrcpy(LPSTR dest, LPCSTR src);
// At most length - 1 characters and a NUL.
LPSTR lstrcpyn(LPSTR dest, LPCSTR src, int length);
LPSTR lstrcat(LPSTR dest, LPCSTR src);

// The format subset of Windows: %[-][#][0][width][.precision][l|h]type with the types
// d i u x X c s and %%. "l" and no prefix both read a 32-bit int (LONG is 32-bit here).
// At most 1024 bytes are written, the NUL included; the result is the length written.
int wsprintf(LPSTR buffer, LPCSTR format, ...);
int wvsprintf(LPSTR buffer, LPCSTR format, va_list args);

// Windows-1252 <-> code page 850; source and destination may be the same buffer.
BOOL CharToOem(LPCSTR src, LPSTR dest);
BOOL OemToChar(LPCSTR src, LPSTR dest);
BOOL CharToOemBuff(LPCSTR src, LPSTR dest, DWORD length);
BOOL OemToCharBuff(LPCSTR src, LPSTR dest, DWORD length);
#define AnsiToOemBuff CharToOemBuff
#define OemToAnsiBuff OemToCharBuff
inline void AnsiToOem(LPCSTR src, LPSTR dest) {
    CharToOem(src, dest);
}
inline void OemToAnsi(LPCSTR src, LPSTR dest) {
    OemToChar(src, dest);
}

LPSTR CharNext(LPCSTR text);
LPSTR CharPrev(LPCSTR start, LPCSTR text);
#define AnsiNext CharNext
#define AnsiPrev CharPrev

namespace tq {

// Windows-1252 <-> UTF-8 for the display and database edges. Characters without a
// Windows-1252 counterpart (and malformed UTF-8) become '?'.
std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToAnsi(std::string_view utf8);
// The same into a caller's string, which keeps its buffer while the result fits: a bound
// database parameter stays where the driver was told it is. The source must not lie in `out`.
void AnsiToUtf8(std::string_view ansi, std::string& out);
void Utf8ToAnsi(std::string_view utf8, std::string& out);
// Whether the bytes are well-formed UTF-8: no overlong forms, surrogates or code points past
// U+10FFFF. Plain ASCII is.
bool IsValidUtf8(std::string_view bytes);

// Windows-1252 <-> code page 850 (characters without a counterpart take their nearest
// plain form, e.g. Š -> S and box corners -> '+', else '?').
std::string AnsiToOem(std::string_view ansi);
std::string OemToAnsi(std::string_view oem);

// The ordering of lstrcmp (ignoreCase false) and lstrcmpi (true) on counted strings.
int CollateAnsi(std::string_view a, std::string_view b, bool ignoreCase);

char ToUpperAnsi(char ch);
char ToLowerAnsi(char ch);

// The Unicode code point of a Windows-1252 character.
char32_t AnsiCodePoint(unsigned char ch);

}  // namespace tq
