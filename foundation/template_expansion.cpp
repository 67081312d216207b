/*
 * Expands %NAME% placeholders in one left-to-right pass over a text. ExpandTemplateText copies
 * plain runs and collects what stands between two percent signs in a small stack buffer.
 * ExpandBody then reads the flags, fetches the value through tq::AppendVariableText and appends it
 * to the same output string. Its Outcome tells the scanner whether to go on, to note that a
 * defined variable was met, or to drop the whole result. ExpandTemplate wraps this for callers
 * that need a block.
 */
#include "foundation/template_expansion.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/memory_block.h"
#include "foundation/string_utils.h"
#include "foundation/template_variables.h"

namespace {

// Bounds the whole run between two percent signs, flags included: %.10J:@PROG% uses 10 of the 20
// characters.
constexpr size_t kMaxName = TEMPLATE_NAME_MAX;
constexpr int kMaxWidth = 30;

bool IsTrimBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

enum class Outcome { Expanded, Undefined, EmptyWhole };

// Expands one placeholder body into `out`.
Outcome ExpandBody(std::string_view body, std::string& out) {
    bool optional = false;
    if (!body.empty() && body[0] == '?') {
        optional = true;
        size_t k = 1;
        while (k < body.size() && body[k] == ' ')
            ++k;
        body.remove_prefix(k);
    }
    char quote = 0;
    int width = -1;
    bool justify = false, trim = false;
    char letterCase = 0;  // 'U', 'L' or none
    std::string_view name = body;
    if (!body.empty() && body[0] == '.') {
        const size_t colon = body.find(':');
        const std::string_view flags = body.substr(0, colon);
        // Without a colon everything counts as flags and the lookup runs with an empty name.
        name = colon == std::string_view::npos ? std::string_view() : body.substr(colon + 1);
        // The loop head has no increment: the digit loop already stops behind the number, so only
        // the other flags step on by one. Of two widths, quotes or cases the last one wins.
        for (size_t i = 0; i < flags.size();) {
            const char c = flags[i];
            if (c >= '0' && c <= '9') {
                long w = 0;
                // Clamping at each digit keeps a long number from overflowing: 99999 runs through
                // 9, 99, 999, 1000, 1000 and ends as width 30.
                for (; i < flags.size() && flags[i] >= '0' && flags[i] <= '9'; ++i)
                    w = std::min(w * 10 + (flags[i] - '0'), 1000L);
                width = static_cast<int>(std::min<long>(w, kMaxWidth));
                continue;
            }
            switch (c) {
                case '\'':
                case '"':
                    quote = c;
                    break;
                case 'J':
                case 'j':
                    justify = true;
                    break;
                case 'T':
                case 't':
                    trim = true;
                    break;
                case 'U':
                case 'u':
                    letterCase = 'U';
                    break;
                case 'L':
                case 'l':
                    letterCase = 'L';
                    break;
                case '?':
                    optional = true;
                    break;
                default:
                    break;  // "." and unknown letters
            }
            ++i;
        }
    }

    char variable[kMaxName + 1];
    const size_t nameLength = std::min(name.size(), kMaxName);
    std::memcpy(variable, name.data(), nameLength);
    variable[nameLength] = '\0';

    const bool shaped = width >= 0 || quote || justify || trim || letterCase != 0;
    if (!shaped) {
        // The common placeholder: the value goes straight into the result.
        const size_t before = out.size();
        if (!tq::AppendVariableText(variable, out))
            return optional ? Outcome::EmptyWhole : Outcome::Undefined;
        // An unchanged length means that the variable is defined but its text is empty.
        if (out.size() == before && optional)
            return Outcome::EmptyWhole;
        return Outcome::Expanded;
    }

    // Shaping works on a separate string, so that trimming and cutting cannot touch text already
    // in the result.
    std::string value;
    if (!tq::AppendVariableText(variable, value))
        return optional ? Outcome::EmptyWhole : Outcome::Undefined;
    // Tested before trimming, so a value made of blanks does not count as empty here.
    if (value.empty() && optional)
        return Outcome::EmptyWhole;

    // A case flag alone leaves the blanks at both ends in place.
    if (width >= 0 || quote || justify || trim) {
        size_t b = 0, e = value.size();
        while (b < e && IsTrimBlank(value[b]))
            ++b;
        while (e > b && IsTrimBlank(value[e - 1]))
            --e;
        value = value.substr(b, e - b);
    }
    // The cut follows the trimming, so leading blanks use up no width: two blanks and abcdef at
    // width 4 give abcd.
    if (width >= 0 && static_cast<int>(value.size()) > width) {
        value.resize(width);
        justify = false;
    }
    if (letterCase == 'U')
        UpperCaseFolded(value.data());
    if (letterCase == 'L')
        LowerCaseText(value.data());

    if (quote)
        out += quote;
    out += value;
    if (quote)
        out += quote;
    // The padding stands behind the closing quote and ignores the quotes: abc at width 6 gets
    // three blanks. Without digits the width is -1 and nothing is padded.
    if (justify && static_cast<int>(value.size()) < width)
        out.append(width - value.size(), ' ');
    return Outcome::Expanded;
}

}  // namespace

bool tq::ExpandTemplateText(LPCSTR text, std::string& out) {
    out.clear();
    if (!text)
        return false;
    out.reserve(std::strlen(text) + 32);
    // A name is at most kMaxName characters: it is collected on the stack.
    char name[kMaxName + 1];
    size_t nameLength = 0;
    bool collecting = false;
    bool anyDefined = false;
    char prev = 0;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        // Tested before the collecting state, because the first percent sign has already started a
        // collection that must be abandoned.
        if (c == '%' && prev == '%') {  // "%%" gives "%", whatever was being collected
            collecting = false;
            nameLength = 0;
            out += '%';
            continue;
        }
        if (!collecting) {
            if (c == '%') {
                collecting = true;
                nameLength = 0;
                prev = c;
                continue;
            }
            // Plain text up to the next "%" goes in one piece.
            const char* end = p + 1;
            while (*end && *end != '%')
                ++end;
            out.append(p, static_cast<size_t>(end - p));
            // The loop's own increment then lands on the percent sign or on the terminator.
            p = end - 1;
            prev = *p;
            continue;
        }
        if (c != '%') {
            if (nameLength < kMaxName) {
                name[nameLength++] = c;
            } else {  // too long for a name: copied as it stands
                out += '%';
                out.append(name, nameLength);
                out += c;
                collecting = false;
            }
            prev = c;
            continue;
        }
        const std::string_view body(name, nameLength);
        // In "50% of %NAME%" the second percent sign writes "% of " and stays open, so NAME is
        // still collected and expanded.
        if (body.find(' ') != std::string_view::npos) {  // no placeholder; the "%" opens the next
            out += '%';
            out += body;
            nameLength = 0;
            prev = c;
            continue;
        }
        switch (ExpandBody(body, out)) {
            // Text already written is dropped and the rest is not read; the empty result still
            // counts as success.
            case Outcome::EmptyWhole:
                out.clear();
                return true;
            case Outcome::Expanded:
                anyDefined = true;
                break;
            case Outcome::Undefined:
                break;
        }
        collecting = false;
        nameLength = 0;
        // Forgets the closing percent sign, so that in %A%%B% the next one opens B instead of
        // forming a pair with it.
        prev = 0;
    }
    // The text ended inside an open run: "100% sure" gets its "% sure" back here.
    if (collecting) {
        out += '%';
        out.append(name, nameLength);
    }
    // A lone undefined %NAME% fails, while an empty text, or a defined variable with an empty
    // value, succeeds with an empty result.
    return !(out.empty() && *text && !anyDefined);
}

LPSTR ExpandTemplate(LPCSTR text) {
    std::string out;
    if (!tq::ExpandTemplateText(text, out))
        return nullptr;
    return CopyTextToGlobal(out.c_str());
}
