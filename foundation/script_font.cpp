/*
 * Turns a font descriptor text of the INI file into a font of the font table and sets it on an
 * edit of a dialog. ChooseScriptFont goes the other way: it starts from the font the edit has now,
 * asks the chooser, and saves what was picked under the same key. It does nothing until
 * SetFontChooser has filled gChooser.
 */
#include "foundation/script_font.h"

#include "foundation/font_table.h"
#include "foundation/ini_profile.h"
#include "resources/text_editing_ids.h"

namespace {

constexpr char kKey[] = "ScriptFont";
constexpr char kDefault[] = "Courier New,20,N";

tq::FontChooser gChooser = nullptr;

HWND ItemOf(HWND dialog, int item) {
    return GetDlgItem(dialog, item != 0 ? item : IDC_TEXT_EDIT);
}

// The reference is taken before the control gets the handle, since WM_SETFONT itself gives the
// control no ownership of the font.
void SetItemFont(HWND control, HFONT font) {
    if (control == nullptr || font == nullptr)
        return;
    AddFontReference(font);
    SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

}  // namespace

void SetScriptFontFromIni(HWND dialog, int item) {
    char text[101] = {};
    GetAppIniString(kKey, text, sizeof text, kDefault);
    if (text[0] == '\0')
        return;
    FontDescriptor desc{};
    if (!ParseFontDescriptor(desc.face, &desc.size, &desc.style, text, 1))
        return;
    SetItemFont(ItemOf(dialog, item), AcquireFont(&desc));
}

// Unlike SetScriptFontFromIni it has no default: an empty setting gives 0 and leaves the control
// alone.
int ApplyScriptFont(HWND dialog, int item) {
    char text[101] = {};
    GetAppIniString(kKey, text, sizeof text, "");
    if (text[0] == '\0')
        return 0;
    FontDescriptor desc{};
    LoadFontSetting(kKey, desc.face, &desc.size, &desc.style);
    HFONT font = AcquireFont(&desc);
    HWND control = ItemOf(dialog, item);
    if (control == nullptr || font == nullptr)
        return 0;
    // A control that already has this very handle gets no second reference and no repaint, yet the
    // result is still 1.
    if (reinterpret_cast<HFONT>(SendMessage(control, WM_GETFONT, 0, 0)) != font)
        SetItemFont(control, font);
    return 1;
}

int ChooseScriptFont(HWND dialog, int item) {
    HWND control = ItemOf(dialog, item);
    FontDescriptor start{};
    if (control == nullptr || gChooser == nullptr)
        return 0;
    if (!DescribeFont(reinterpret_cast<HFONT>(SendMessage(control, WM_GETFONT, 0, 0)), &start))
        start = FontDescriptor{"Arial", 8, 0};
    if (gChooser(dialog, &start) != 1)
        return 0;
    FontDescriptor chosen{};
    GetLastChosenFont(&chosen);
    HFONT font = AcquireFont(&chosen);
    if (font == nullptr)
        return 0;
    SetItemFont(control, font);
    // Saved last, so a cancelled choice or a font that can't be had leaves the setting as it was.
    return SaveFontSetting(kKey, font);
}

namespace tq {

void SetFontChooser(FontChooser chooser) {
    gChooser = chooser;
}

}  // namespace tq
