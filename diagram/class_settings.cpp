#include "diagram/class_settings.h"

DynArray* CreateClassSettingsList() {
    return CreateArray(sizeof(ClassSettingsEntry), 8, 8);
}

BOOL AddClassSettingsEntry(DynArray*, DWORD, UINT, const FontEntry*, int) {
    return FALSE;
}

BOOL SetFontEntry(FontEntry*, int, UINT, HFONT) {
    return FALSE;
}

BOOL AnyClassSettingsModified(DynArray*) {
    return FALSE;
}

int SaveClassSettings(DynArray*) {
    return 1;
}

void FreeClassSettingsList(DynArray* list) {
    DestroyArray(list);
}

void CancelClassSettings(DynArray*) {}

void RestoreBuiltInClassSettings(DynArray*) {}
