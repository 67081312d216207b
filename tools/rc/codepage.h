// UTF-8 script text to the program's code page, Windows-1252.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tqrc {

// The Windows-1252 byte for a Unicode code point, or nothing when it has none.
std::optional<std::uint8_t> CodePointTo1252(std::uint32_t cp);

// The Unicode code point of a Windows-1252 byte.
std::uint32_t Cp1252ToCodePoint(std::uint8_t byte);

// Decodes one UTF-8 character at text[pos]; advances pos. Nothing on a malformed sequence.
std::optional<std::uint32_t> DecodeUtf8(std::string_view text, std::size_t& pos);

// Converts a whole UTF-8 text; on failure returns nothing and sets bad_offset.
std::optional<std::string> Utf8To1252(std::string_view text, std::size_t& bad_offset);

// Upper case as the program compares resource names (Windows-1252 letters included).
std::string UpperName(std::string_view text);

}  // namespace tqrc
