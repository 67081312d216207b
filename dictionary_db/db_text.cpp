/*
 * Passes both conversions on to the platform's text functions; results land in the caller's
 * string.
 */
#include "dictionary_db/db_text.h"

#include "platform/kernel/text.h"

namespace tq {

void DbTextToUtf8(std::string_view ansi, std::string& utf8) {
    AnsiToUtf8(ansi, utf8);
}
void DbTextFromUtf8(std::string_view utf8, std::string& ansi) {
    Utf8ToAnsi(utf8, ansi);
}

}  // namespace tq
