// Text at the ODBC boundary: the program's Windows-1252 to and from the database's UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace tq {

void DbTextToUtf8(std::string_view ansi, std::string& utf8);
void DbTextFromUtf8(std::string_view utf8, std::string& ansi);

}  // namespace tq
