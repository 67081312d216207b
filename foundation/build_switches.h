// Features chosen per program build, asked through functions so that the same code serves
// every edition, and the Windows version the program runs on.
#pragma once

int IsEnglishEdition();
// Every optional feature is built into this program; the switches stay functions so that
// the code that asks reads the same whatever a build chooses.
constexpr int IsBuildSwitchExtAttrSectionsOn() {
    return 1;
}
constexpr int IsBuildSwitchConstantsOn() {
    return 1;
}
constexpr int IsBuildSwitchGraphicAOn() {
    return 1;
}
constexpr int IsBuildSwitchGraphicOptionsOn() {
    return 1;
}
constexpr int IsBuildSwitchDisplayOptionsOn() {
    return 1;
}
constexpr int IsBuildSwitchDisplayOptionsDialogOn() {
    return 1;
}

// The platform kind (1, 2 or 3) and, when asked for, the major and minor version; a 3.95
// or later answer counts as 4.0.
int GetWindowsVersion(int* major, int* minor);
int GetWindowsMajorVersion();
int GetWindowsMinorVersion();
int IsPlatformKind1();
int IsPlatformKind2();
int IsPlatformKind3();

namespace tq {

// The edition's texts (English or French connectives); the build chooses English.
void SetEnglishEdition(int english);
void ResetBuildSwitchState();

// The same reading of a raw version word, for any word.
int DecodeWindowsVersion(unsigned long version, int* major, int* minor);

}  // namespace tq
