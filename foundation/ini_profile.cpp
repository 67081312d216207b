/*
 * Reads and writes INI values in two layers. The lower functions take file, section and key, check
 * them for null and call the Windows profile API; the App functions load the program's own file
 * and section names for each call and hand them down. Booleans and longs travel as strings through
 * the string functions, while integers are read by the API's own integer call. Nothing is cached
 * here, so each read goes to the profile API again.
 */
#include "foundation/ini_profile.h"

#include <climits>
#include <cstring>

#include "foundation/memory_block.h"
#include "foundation/string_resources.h"
#include "foundation/string_utils.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text.h"
#include "resources/kernel_ids.h"

namespace {

// The longest LONG, -2147483648, takes 11 characters, so wsprintf always fits; a longer text read
// from a file is cut to 19 characters before it is parsed.
constexpr int kLongTextSize = 20;  // 19 characters and the NUL

bool NamesPresent(LPCSTR file, LPCSTR section, LPCSTR key) {
    return file != nullptr && section != nullptr && key != nullptr;
}

// The file and section names of the program's own settings, freed with the object.
struct AppSection {
    LPSTR file = LoadStringCopy(IDS_APP_INI_FILE);
    // Members are initialised in declaration order, so file is set before it is tested here;
    // section must stay declared after it.
    LPSTR section = file != nullptr ? LoadStringCopy(IDS_APP_INI_SECTION) : nullptr;
    AppSection() = default;
    AppSection(const AppSection&) = delete;
    AppSection& operator=(const AppSection&) = delete;
    ~AppSection() {
        FreeBlock(file);
        FreeBlock(section);
    }
    bool Loaded() const { return file != nullptr && section != nullptr; }
};

}  // namespace

namespace tq {

// Skips blanks, takes one sign, then gathers digits: " -12x" gives -12, and "abc" or null gives 0.
LONG DecimalPrefixToLong(LPCSTR text) {
    if (text == nullptr) {
        return 0;
    }
    const char* p = text;
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        // The value is held at 2147483648, one past the largest LONG, so a long run of digits
        // cannot overflow and the lowest LONG can still be reached by negation. "-2147483649"
        // stops there and becomes -2147483648; without the minus sign the next check lowers it to
        // 2147483647.
        if (v > static_cast<long long>(INT32_MAX) + 1) {
            v = static_cast<long long>(INT32_MAX) + 1;
        }
    }
    v = negative ? -v : v;
    if (v > INT32_MAX) {
        v = INT32_MAX;
    }
    return static_cast<LONG>(v);
}

}  // namespace tq

int GetIniString(LPCSTR file, LPCSTR section, LPCSTR key, LPSTR buffer, int size, LPCSTR defaultValue) {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    // The default is still copied, cut to fit, but the answer is 0 here even if the buffer now
    // holds text.
    if (!NamesPresent(file, section, key)) {
        lstrcpyn(buffer, defaultValue != nullptr ? defaultValue : "", size);
        return 0;
    }
    GetPrivateProfileString(section, key, defaultValue != nullptr ? defaultValue : "", buffer,
                            static_cast<DWORD>(size), file);
    return buffer[0] != 0 ? 1 : 0;
}

int WriteIniString(LPCSTR file, LPCSTR section, LPCSTR key, LPCSTR value) {
    if (!NamesPresent(file, section, key)) {
        return 0;
    }
    return WritePrivateProfileString(section, key, value, file) ? 1 : 0;
}

int GetIniBool(LPCSTR file, LPCSTR section, LPCSTR key, int defaultValue) {
    // Room for three characters and the NUL: a longer value is cut, so "yesterday" arrives as
    // "yes" and counts as true.
    char text[4];
    if (!GetIniString(file, section, key, text, sizeof text, "")) {
        return defaultValue;
    }
    return IsYesText(text);
}

int WriteIniBool(LPCSTR file, LPCSTR section, LPCSTR key, int flag) {
    return WriteIniString(file, section, key, flag ? "yes" : "no");
}

int GetIniInt(LPCSTR file, LPCSTR section, LPCSTR key, int defaultValue) {
    if (!NamesPresent(file, section, key)) {
        return defaultValue;
    }
    // The API returns an unsigned value; the cast brings negative numbers back.
    return static_cast<int>(GetPrivateProfileInt(section, key, defaultValue, file));
}

int WriteIniInt(LPCSTR file, LPCSTR section, LPCSTR key, int value) {
    return WriteIniLong(file, section, key, value);
}

LONG GetIniLong(LPCSTR file, LPCSTR section, LPCSTR key, LONG defaultValue) {
    if (!NamesPresent(file, section, key)) {
        return defaultValue;
    }
    // The default makes the trip as text too, so a missing key parses back to exactly
    // defaultValue.
    char fallback[kLongTextSize];
    wsprintf(fallback, "%ld", defaultValue);
    char text[kLongTextSize];
    GetIniString(file, section, key, text, sizeof text, fallback);
    return tq::DecimalPrefixToLong(text);
}

int WriteIniLong(LPCSTR file, LPCSTR section, LPCSTR key, LONG value) {
    char text[kLongTextSize];
    wsprintf(text, "%ld", value);
    return WriteIniString(file, section, key, text);
}

int GetAppIniString(LPCSTR key, LPSTR buffer, int size, LPCSTR defaultValue) {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    const AppSection app;
    // Without the names the caller's default is not used; the buffer is emptied so that it never
    // holds leftover text.
    if (!app.Loaded()) {
        buffer[0] = 0;
        return 0;
    }
    return GetIniString(app.file, app.section, key, buffer, size, defaultValue);
}

int WriteAppIniString(LPCSTR key, LPCSTR value) {
    // Tested before the names are loaded, so a null key answers 0 even when the missing names
    // would have made the answer 1.
    if (key == nullptr) {
        return 0;
    }
    const AppSection app;
    if (!app.Loaded()) {
        return 1;
    }
    return WriteIniString(app.file, app.section, key, value);
}

int GetAppIniBool(LPCSTR key, int defaultValue) {
    const AppSection app;
    return app.Loaded() ? GetIniBool(app.file, app.section, key, defaultValue) : defaultValue;
}

int WriteAppIniBool(LPCSTR key, int flag) {
    return WriteAppIniString(key, flag ? "yes" : "no");
}

int GetAppIniInt(LPCSTR key, int defaultValue) {
    const AppSection app;
    return app.Loaded() ? GetIniInt(app.file, app.section, key, defaultValue) : defaultValue;
}

int WriteAppIniInt(LPCSTR key, int value) {
    return WriteAppIniLong(key, value);
}

LONG GetAppIniLong(LPCSTR key, LONG defaultValue) {
    const AppSection app;
    return app.Loaded() ? GetIniLong(app.file, app.section, key, defaultValue) : defaultValue;
}

int WriteAppIniLong(LPCSTR key, LONG value) {
    char text[kLongTextSize];
    wsprintf(text, "%ld", value);
    return WriteAppIniString(key, text);
}
