#include "diagram/font_choice_dialog.h"

INT_PTR OpenFontChoiceDialog(HWND, const FontDescriptor*) {
    return 0;
}

INT_PTR CALLBACK FontChoiceDialogProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

BOOL ChooseFontForHandle(HWND, HFONT*, BOOL) {
    return FALSE;
}

void FillFontFaceList(HWND, int) {}

void FillFontSizeList(HWND, int, LPCSTR) {}

void RefillFontSizeList(HWND, int, int) {}

void SetUpFontSample(HWND, int) {}

void UpdateFontSample(HWND, int) {}

void DeleteFontSample(HWND, int) {}
