// Small operations on a dialog's controls addressed by id: texts, numbers, required fields,
// case, enabling and showing. The number conversions are written out here rather than taken
// from the C library, so that they read a field exactly as the dialogs expect (blanks, signs,
// overflow), and every validator shares one set of steps for its error box and focus.

#include "foundation/dialogs/dialog_controls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/message_boxes.h"
#include "foundation/template_variables.h"
#include "platform/gdi/rect.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/text.h"
#include "platform/user/message_box.h"
#include "platform/user/message_queue.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "resources/controls_ids.h"

namespace {

constexpr int kClassNameMax = 20;
constexpr int kCaseFieldMax = 255;
// The three widths are the most characters read from a field. Nine digits always fit a LONG, while
// fourteen may not, so the long parser has to limit its result itself.
constexpr int kIntWidth = 9;
constexpr int kLongWidth = 14;
constexpr int kFloatWidth = 19;

// Button kinds of the low style bits.
constexpr DWORD kCheckBox = 2, kAutoCheckBox = 3, kRadioButton = 4, kThreeState = 5, kAutoThreeState = 6,
                kAutoRadioButton = 9;

HWND Item(HWND dialog, int id) {
    return dialog != nullptr ? GetDlgItem(dialog, id) : nullptr;
}

// The string has width + 1 bytes because GetDlgText may store width characters and a terminator,
// and it is then cut at that terminator. A missing control and an empty field both give an empty
// string.
std::string ReadText(HWND dialog, int id, int width) {
    std::string text(static_cast<size_t>(width) + 1, '\0');
    if (!GetDlgText(dialog, id, text.data(), width))
        return {};
    text.resize(std::strlen(text.c_str()));
    return text;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The dialog-item integer conversion: blanks around an optionally signed decimal number,
// nothing else, and no overflow.
bool ParseDialogInt(const std::string& text, LONG* value) {
    size_t i = 0, n = text.size();
    while (i < n && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    const size_t digits = i;
    long long v = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
        v = v * 10 + (text[i++] - '0');
        // The limit is one above the largest LONG so that "-2147483648" still gets through; the
        // sign is applied later, and the range test at the end refuses a positive 2147483648.
        // Leaving here also keeps v from overflowing on a long run of digits.
        if (v > 2147483648LL)
            return false;
    }
    // Without a digit there is no number, so an empty text, blanks alone and a lone "-" are
    // refused.
    if (i == digits)
        return false;
    while (i < n && IsBlank(text[i]))
        ++i;
    // Whatever remains must have been blanks: " 12 " passes, "12a" and "1 2" do not.
    if (i != n)
        return false;
    if (negative)
        v = -v;
    if (v < std::numeric_limits<LONG>::min() || v > std::numeric_limits<LONG>::max())
        return false;
    *value = static_cast<LONG>(v);
    return true;
}

// The leading decimal number, as the standard conversion reads it (the rest ignored).
LONG LeadingLong(const std::string& text) {
    size_t i = 0, n = text.size();
    while (i < n && (IsBlank(text[i]) || text[i] == '\n' || text[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long v = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
        // The cap keeps v from overflowing however many digits follow, and it lies far outside the
        // LONG range, so the clamp below still yields the limit: "99999999999999" becomes
        // 2147483647.
        v = std::min<long long>(v * 10 + (text[i++] - '0'), 1LL << 40);
    }
    if (negative)
        v = -v;
    return static_cast<LONG>(
        std::clamp<long long>(v, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

// LeadingLong gives 0 both for a zero and for text without a number, so a nonzero result is what
// proves a number here. Zero itself is accepted only as the exact text "0", while "12abc" is
// accepted as 12.
bool ParseLong(const std::string& text, LONG* value) {
    if (text == "0") {
        *value = 0;
        return true;
    }
    *value = LeadingLong(text);
    return *value != 0;
}

// The leading decimal floating-point number ([sign]digits[.digits][e[sign]digits]).
double LeadingDouble(const std::string& text) {
    size_t i = 0, n = text.size();
    while (i < n && IsBlank(text[i]))
        ++i;
    const size_t start = i;
    if (i < n && (text[i] == '-' || text[i] == '+'))
        ++i;
    size_t digits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9')
        ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9')
            ++i, ++digits;
    }
    // One digit on either side of the point is enough: "5." and ".5" are numbers, "." is not.
    if (digits == 0)
        return 0.0;
    // The exponent counts only when a digit follows it. For "2e" or "2e+" the index stays before
    // the letter and the value is 2.
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < n && (text[j] == '-' || text[j] == '+'))
            ++j;
        if (j < n && text[j] >= '0' && text[j] <= '9') {
            while (j < n && text[j] >= '0' && text[j] <= '9')
                ++j;
            i = j;
        }
    }
    // Only the scanned part reaches strtod, so the other forms it knows, such as "inf" or
    // hexadecimal, are not taken: "0x10" reads as 0. A number too large for a double turns into 0
    // as well.
    const double v = std::strtod(text.substr(start, i - start).c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0;
}

// As in ParseLong, a result of 0 means failure, so zero is accepted only in the three spellings
// listed.
bool ParseFloat(const std::string& text, float* value) {
    if (text == "0" || text == "0.0" || text == "0.00") {
        *value = 0.0f;
        return true;
    }
    const double d = LeadingDouble(text);
    // The range is tested while the value is still a double, because converting one beyond the
    // float range is undefined; "1e39" is refused here. A value too small for a float becomes 0
    // and fails the last test.
    if (!(std::fabs(d) <= std::numeric_limits<float>::max()))
        return false;
    *value = static_cast<float>(d);
    return *value != 0.0f;
}

void SetIntText(const char* name, LONG v) {
    const std::string s = std::to_string(v);
    SetVariable(name, VAR_TEXT, s.c_str());
}
void SetLongVar(const char* name, LONG v) {
    SetVariable(name, VAR_LONG, &v);
}
void SetFloatVar(const char* name, float v) {
    SetVariable(name, VAR_FLOAT, &v);
}

void WriteInt(HWND dialog, int id, LONG v) {
    SetDlgText(dialog, id, std::to_string(v).c_str());
}
void WriteFloat(HWND dialog, int id, float v) {
    // The largest float has 39 digits before the point, so sign, point and two decimals fit with
    // room to spare.
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
    SetDlgText(dialog, id, text);
}

// The result is always 0, which lets a validator show the error and fail in a single return.
int Refuse(HWND dialog, int id, UINT textId) {
    ShowFieldError(dialog, id, textId);
    return 0;
}

// The steps every validator shares; the member gives its width, number test, form of
// writing back and kind of template variable.
template <typename T>
struct Member {
    int width;
    bool (*parse)(const std::string&, T*);
    void (*write)(HWND, int, T);
    void (*setVariable)(const char*, T);
    bool writeAfterParse;
};

// Checks run in a fixed order and the first failure ends them with an error box and 0. An empty
// field is settled before parsing: it is refused under FCF_REQUIRED and otherwise passes without
// meeting any limit.
template <typename T>
int Validate(HWND dialog, int id, FieldCheckFlags flags, T minimum, T maximum, const Member<T>& m) {
    const std::string text = ReadText(dialog, id, m.width);
    if (text.empty()) {
        return (flags & FCF_REQUIRED) != 0 ? Refuse(dialog, id, IDS_FIELD_NUMBER_REQUIRED) : 1;
    }
    T n{};
    if (!m.parse(text, &n))
        return Refuse(dialog, id, IDS_FIELD_NOT_NUMBER);
    // The field is cleaned at once, so it stays clean when a later check refuses it.
    if (m.writeAfterParse && text != "0")
        m.write(dialog, id, n);
    // The sign is judged apart from the limits: with FCF_RANGE alone and limits -5 to 5, an entry
    // of -3 is refused here, and FCF_NEGATIVE is needed to let it reach the range test.
    if ((flags & FCF_NEGATIVE) == 0 && n < 0)
        return Refuse(dialog, id, IDS_FIELD_NEGATIVE);
    if ((flags & FCF_MIN) != 0 && n < minimum) {
        // The limit goes into the template variable before Refuse opens the error box, so it is in
        // place when the message is shown.
        m.setVariable("@MINVAL", minimum);
        return Refuse(dialog, id, IDS_FIELD_BELOW_MIN);
    }
    if ((flags & FCF_MAX) != 0 && n > maximum) {
        m.setVariable("@MAXVAL", maximum);
        return Refuse(dialog, id, IDS_FIELD_ABOVE_MAX);
    }
    if ((flags & FCF_RANGE) != 0) {
        if (minimum == maximum) {
            // Equal limits turn the range into an equality test: with 5 to 5, an entry of 7 is
            // reported as not equal, through @EQUVAL. Replacing all the flags loses nothing, since
            // the others have been dealt with by now.
            flags = FCF_EQUAL;
        } else if (n < minimum || n > maximum) {
            m.setVariable("@MINVAL", minimum);
            m.setVariable("@MAXVAL", maximum);
            return Refuse(dialog, id, IDS_FIELD_OUTSIDE_RANGE);
        }
    }
    if ((flags & FCF_EQUAL) != 0 && n != minimum) {
        m.setVariable("@EQUVAL", minimum);
        return Refuse(dialog, id, IDS_FIELD_NOT_EQUAL);
    }
    // An accepted number is written back in its plain form: an integer field holding "+7 " then
    // shows "7", and a float field holding "2.5" shows "2.50".
    m.write(dialog, id, n);
    return 1;
}

const Member<LONG> kIntMember{kIntWidth, ParseDialogInt, WriteInt, SetIntText, false};
// The last member is true for this kind alone. Its parser ignores trailing text, so "12abc" is
// replaced by "12" in the field before the limits are checked.
const Member<LONG> kLongMember{kLongWidth, ParseLong, WriteInt, SetLongVar, true};
const Member<float> kFloatMember{kFloatWidth, ParseFloat, WriteFloat, SetFloatVar, false};

// An empty or missing field is a success that yields the default. Text that does not parse shows
// the error box, returns 0 and leaves *value as it was; a null value pointer returns 0 without a
// box. No limits are checked.
template <typename T>
int ReadField(HWND dialog, int id, T* value, T defaultValue, const Member<T>& m) {
    if (value == nullptr)
        return 0;
    if (!CheckFieldNotEmpty(dialog, id, 0)) {
        *value = defaultValue;
        return 1;
    }
    T n{};
    if (!m.parse(ReadText(dialog, id, m.width), &n))
        return Refuse(dialog, id, IDS_FIELD_NOT_NUMBER);
    *value = n;
    return 1;
}

void ConvertCase(HWND dialog, int id, bool upper) {
    char text[kCaseFieldMax + 1] = {};
    GetDlgText(dialog, id, text, kCaseFieldMax);
    const auto n = static_cast<DWORD>(std::strlen(text));
    if (upper) {
        CharUpperBuff(text, n);
    } else {
        CharLowerBuff(text, n);
    }
    SetDlgText(dialog, id, text);
}

}  // namespace

int IsDlgItemOfClass(HWND dialog, int id, LPCSTR className) {
    HWND item = Item(dialog, id);
    if (item == nullptr || className == nullptr)
        return 0;
    char name[kClassNameMax + 1] = {};
    GetClassName(item, name, kClassNameMax);
    // The comparison ignores case. GetClassName counts the terminator in its limit, so at most 19
    // characters of the name are compared.
    return lstrcmpi(name, className) == 0 ? 1 : 0;
}

int IsEditItem(HWND dialog, int id) {
    return IsDlgItemOfClass(dialog, id, "Edit");
}
int IsListBoxItem(HWND dialog, int id) {
    return IsDlgItemOfClass(dialog, id, "ListBox");
}
int IsComboBoxItem(HWND dialog, int id) {
    return IsDlgItemOfClass(dialog, id, "ComboBox");
}

int IsCheckButton(HWND dialog, int id) {
    if (!IsDlgItemOfClass(dialog, id, "Button"))
        return 0;
    const DWORD kind = static_cast<DWORD>(GetWindowLong(Item(dialog, id), GWL_STYLE)) & 0x0Fu;
    // The low four bits form one number, not separate flags, so the kinds are compared whole: 9
    // and 3 share a bit yet are different buttons.
    return kind == kCheckBox || kind == kAutoCheckBox || kind == kRadioButton || kind == kThreeState ||
                   kind == kAutoThreeState || kind == kAutoRadioButton
               ? 1
               : 0;
}

int IsNonPushButton(HWND dialog, int id) {
    if (!IsDlgItemOfClass(dialog, id, "Button"))
        return 0;
    return (static_cast<DWORD>(GetWindowLong(Item(dialog, id), GWL_STYLE)) & 0x07u) != 0 ? 1 : 0;
}

int GetDlgText(HWND dialog, int id, LPSTR buffer, int count) {
    if (buffer == nullptr)
        return 0;
    // Emptying the buffer first leaves a valid string for callers that ignore the result.
    buffer[0] = '\0';
    HWND item = Item(dialog, id);
    if (item == nullptr)
        return 0;
    // With a negative count the control's own length decides, so the caller's buffer must hold
    // that length plus a terminator.
    if (count < 0)
        count = GetWindowTextLength(item);
    if (count <= 0)
        return 0;
    // GetWindowText includes the terminator in its limit, hence count + 1. An empty field gives 0,
    // just as a missing control does.
    return GetWindowText(item, buffer, count + 1) > 0 ? 1 : 0;
}

void SetDlgText(HWND dialog, int id, LPCSTR text) {
    HWND item = Item(dialog, id);
    if (item != nullptr && text != nullptr)
        SetWindowText(item, text);
}

void CopyDlgText(HWND dialog, int targetId, int sourceId) {
    HWND source = Item(dialog, sourceId);
    if (source == nullptr)
        return;
    // The extra byte is for the terminator. An empty source still goes through and clears the
    // target.
    std::string text(static_cast<size_t>(GetWindowTextLength(source)) + 1, '\0');
    GetWindowText(source, text.data(), static_cast<int>(text.size()));
    SetDlgText(dialog, targetId, text.c_str());
}

void SetDlgChar(HWND dialog, int id, char ch) {
    const char text[2] = {ch, '\0'};
    SetDlgText(dialog, id, text);
}

void SetDlgLong(HWND dialog, int id, LONG value) {
    SetDlgText(dialog, id, std::to_string(value).c_str());
}

void SetDlgFloat(HWND dialog, int id, float value) {
    char text[64];
    // One decimal here, against two in WriteFloat: 3.14 is shown as "3.1".
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
    SetDlgText(dialog, id, text);
}

int GetDlgChar(HWND dialog, int id, char* ch) {
    char text[2] = {};
    if (ch == nullptr || !GetDlgText(dialog, id, text, 1))
        return 0;
    *ch = text[0];
    return 1;
}

// Length alone decides, so a field holding only blanks counts as filled, and a missing control
// counts as empty.
int CheckFieldNotEmpty(HWND dialog, int id, int showMessage) {
    HWND item = Item(dialog, id);
    if (item != nullptr && GetWindowTextLength(item) > 0)
        return 1;
    if (showMessage)
        ShowFieldError(dialog, id, IDS_FIELD_REQUIRED);
    return 0;
}

int UpperCaseField(HWND dialog, int id) {
    ConvertCase(dialog, id, true);
    return 1;
}

int LowerCaseField(HWND dialog, int id) {
    ConvertCase(dialog, id, false);
    return 1;
}

int SetDlgTextFromGlobal(HWND dialog, int id, GlobalTextHandle handle) {
    if (handle == nullptr)
        return 0;
    const auto* text = static_cast<const char*>(GlobalLock(handle));
    if (text == nullptr)
        return 0;
    // Read no further than the block, terminated or not.
    SetDlgText(dialog, id, std::string(text, strnlen(text, GlobalSize(handle))).c_str());
    GlobalUnlock(handle);
    return 1;
}

// The caller owns the block behind *handle, which is created, resized or freed to suit the text.
// An empty field frees an existing block, nulls the handle and returns 1; with no block to begin
// with it returns 0.
int GetDlgTextToGlobal(HWND dialog, int id, GlobalTextHandle* handle) {
    if (handle == nullptr)
        return 0;
    HWND item = Item(dialog, id);
    const int length = item != nullptr ? GetWindowTextLength(item) : 0;
    if (*handle == nullptr) {
        if (length == 0)
            return 0;
        *handle = AllocGlobalHandle(static_cast<SIZE_T>(length) + 1);
    } else if (length == 0) {
        FreeGlobalHandle(*handle);
        *handle = nullptr;
        return 1;
    } else {
        // The new handle is held in a local first, so a failed resize does not overwrite the
        // caller's handle with null.
        HGLOBAL grown = ReallocGlobalHandle(*handle, static_cast<SIZE_T>(length) + 1);
        if (grown == nullptr)
            return 0;
        *handle = grown;
    }
    if (*handle == nullptr)
        return 0;
    auto* text = static_cast<char*>(GlobalLock(*handle));
    if (text == nullptr)
        return 0;
    // The block has length + 1 bytes, exactly what GetDlgText may fill for this count.
    GetDlgText(dialog, id, text, length);
    GlobalUnlock(*handle);
    return 1;
}

// Imitates a control's own notification, with the id in the low word and the code in the high
// word. Posting returns before the dialog handles it; SendDlgCommand waits and passes back the
// answer.
int PostDlgCommand(HWND dialog, int id, WORD code) {
    return PostMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), code),
                       reinterpret_cast<LPARAM>(Item(dialog, id)));
}

LRESULT SendDlgCommand(HWND dialog, int id, WORD code) {
    return SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), code),
                       reinterpret_cast<LPARAM>(Item(dialog, id)));
}

void EnableDlgItem(HWND dialog, int id) {
    if (HWND item = Item(dialog, id))
        EnableWindow(item, TRUE);
}

void DisableDlgItem(HWND dialog, int id) {
    HWND item = Item(dialog, id);
    if (item == nullptr)
        return;
    // A disabled window that kept the focus would leave the dialog without keyboard input, so the
    // focus moves to OK before the item is disabled.
    if (GetFocus() == item) {
        if (HWND ok = Item(dialog, IDOK))
            SetFocus(ok);
    }
    EnableWindow(item, FALSE);
}

void HideDlgItem(HWND dialog, int id) {
    HWND item = Item(dialog, id);
    if (item == nullptr)
        return;
    RECT rc{};
    GetWindowRect(item, &rc);
    ShowWindow(item, SW_HIDE);
    // The sunken frame the dialog draws around the item goes with it.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rc), 2);
    // The rectangle is in the dialog's client coordinates by now. One pixel more on each side
    // takes in the frame: 10 to 50 becomes 9 to 51.
    InflateRect(&rc, 1, 1);
    InvalidateRect(dialog, &rc, FALSE);
}

void ShowDlgItemRange(HWND dialog, int firstId, int lastId, int show, int enable) {
    // Both ends are included, ids without a control are skipped, and a first id above the last
    // does nothing.
    for (int id = firstId; id <= lastId; ++id) {
        HWND item = Item(dialog, id);
        if (item == nullptr)
            continue;
        if (show) {
            ShowWindow(item, SW_SHOW);
            if (enable)
                EnableWindow(item, TRUE);
        } else {
            HideDlgItem(dialog, id);
            // When hiding, the enable argument asks for the opposite: a nonzero value disables the
            // item as well.
            if (enable)
                DisableDlgItem(dialog, id);
        }
    }
}

int ValidateIntField(HWND dialog, int id, FieldCheckFlags flags, LONG minimum, LONG maximum) {
    return Validate(dialog, id, flags, minimum, maximum, kIntMember);
}

int ValidateLongField(HWND dialog, int id, FieldCheckFlags flags, LONG minimum, LONG maximum) {
    return Validate(dialog, id, flags, minimum, maximum, kLongMember);
}

int ValidateFloatField(HWND dialog, int id, FieldCheckFlags flags, float minimum, float maximum) {
    return Validate(dialog, id, flags, minimum, maximum, kFloatMember);
}

int ReadIntField(HWND dialog, int id, LONG* value, LONG defaultValue) {
    return ReadField(dialog, id, value, defaultValue, kIntMember);
}

int ReadLongField(HWND dialog, int id, LONG* value, LONG defaultValue) {
    return ReadField(dialog, id, value, defaultValue, kLongMember);
}

// Reads with ParseFloat's rules, so "1.5 kg" gives 1.5 and "abc" is refused.
int ReadFloatField(HWND dialog, int id, float* value, float defaultValue) {
    return ReadField(dialog, id, value, defaultValue, kFloatMember);
}
