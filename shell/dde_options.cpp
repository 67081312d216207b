#include "shell/dde_options.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/string_utils.h"

namespace {

constexpr std::size_t kProjectChars = sizeof(ExtractionRequest::projectName) - 1;
constexpr std::size_t kTypeChars = sizeof(ExtractionRequest::modelType) - 1;
constexpr std::size_t kFileChars = sizeof(ExtractionRequest::filePath) - 1;

bool IsBlankChar(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

void CopyCut(char* dest, std::size_t chars, std::string_view value) {
    const std::size_t n = std::min(chars, value.size());
    std::memcpy(dest, value.data(), n);
    dest[n] = '\0';
}

// Decimal text as atol reads it (sign, then digits up to the first other character),
// held at the ends of the range instead of overflowing.
std::uint32_t WindowValue(std::string_view text) {
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    long long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = std::min<long long>(value * 10 + (text[at] - '0'), std::numeric_limits<std::int32_t>::max());
    }
    return static_cast<std::uint32_t>(negative ? -value : value);
}

// The item after its first word, with blanks normalised: the work text of the options.
std::string OptionsText(std::string_view item) {
    item = item.substr(0, std::min(item.size(), item.find('\0')));
    const auto firstBlank = std::find_if(item.begin(), item.end(), IsBlankChar);
    std::string text(firstBlank, item.end());
    NormalizeBlanks(text.data());
    text.resize(std::strlen(text.c_str()));
    return text;
}

}  // namespace

// The options are consumed from the front of the normalised text, one word or option at a
// time, so a position that only moves forward stands for the text blanked so far.
int ParseExtractOptions(std::string_view item, ExtractionRequest* request) {
    if (request == nullptr) {
        return kExtractOptionsStopped;
    }
    const std::string text = OptionsText(item);
    std::size_t at = 0;
    const auto skipBlank = [&] {
        if (at < text.size() && text[at] == ' ') {
            ++at;
        }
    };
    while (at < text.size()) {
        if (text[at] != '-' && text[at] != '/') {
            at = std::min(text.size(), text.find(' ', at));
            skipBlank();
            continue;
        }
        ++at;
        if (at == text.size()) {
            return kExtractOptionsStopped;
        }
        const char letter = LowerAscii(text[at++]);
        std::string_view value;
        if (at < text.size() && (text[at] == '=' || text[at] == ':')) {
            ++at;
            char closing = ' ';
            if (at < text.size() && (text[at] == '\'' || text[at] == '"')) {
                closing = text[at++];
            }
            const std::size_t end = std::min(text.size(), text.find(closing, at));
            value = std::string_view(text).substr(at, end - at);
            at = end;  // a closing mark stays, and goes as a word of its own
        }
        if (!value.empty()) {
            switch (letter) {
                case 'f':
                    if (value.size() > kFileChars) {
                        return kExtractPathTooLong;
                    }
                    CopyCut(request->filePath, kFileChars, value);
                    break;
                case 'p':
                    CopyCut(request->projectName, kProjectChars, value);
                    break;
                case 't':
                    CopyCut(request->modelType, kTypeChars, value);
                    UpperCaseFolded(request->modelType);
                    break;
                case 'w':
                    request->callerWindow =
                        reinterpret_cast<HWND>(static_cast<std::uintptr_t>(WindowValue(value)));
                    break;
                default:
                    break;
            }
        }
        skipBlank();
    }
    return kExtractOptionsRead;
}

bool MatchDdeItem(std::string_view item, std::string_view reference) {
    item = item.substr(0, std::min(item.size(), item.find('\0')));
    if (item.size() < reference.size()) {
        return false;
    }
    for (std::size_t i = 0; i < reference.size(); ++i) {
        if (LowerAscii(item[i]) != LowerAscii(reference[i])) {
            return false;
        }
    }
    return item.size() == reference.size() || IsBlankChar(item[reference.size()]);
}
