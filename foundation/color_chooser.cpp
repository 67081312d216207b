/*
 * Runs the standard colour dialog with a hook for the program's dialog look, converting the colour
 * on the way in and out; *color changes only when the user accepts.
 */
#include "foundation/color_chooser.h"

#include "foundation/colors.h"
#include "foundation/three_d_look.h"
#include "platform/commdlg/commdlg.h"

UINT_PTR CALLBACK ChooseColorHook(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    return DialogPreFilter(dialog, msg, wParam, lParam, &result) ? static_cast<UINT_PTR>(result) : 0;
}

int ChooseColorDialog(HWND owner, DWORD* color) {
    if (color == nullptr) {
        return 0;
    }
    // The dialog needs 16 custom colours; these are local, so custom colours do not last beyond
    // the call.
    COLORREF custom[16];
    for (COLORREF& c : custom) {
        c = RGB(255, 255, 255);
    }
    CHOOSECOLOR cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = owner;
    cc.rgbResult = ColorToColorRef(*color);
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_ENABLEHOOK;
    cc.lpfnHook = ChooseColorHook;
    if (!ChooseColor(&cc)) {
        return 0;
    }
    *color = ColorRefToColor(cc.rgbResult);
    return 1;
}
