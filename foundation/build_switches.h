// Features chosen per program build, asked through functions so that the same code serves
// every edition, and the Windows version the program runs on.
#pragma once

int IsEnglishEdition();
int IsBuildSwitchExtAttrSectionsOn();
int IsBuildSwitchConstantsOn();
int IsBuildSwitchGraphicAOn();
int IsBuildSwitchGraphicOptionsOn();
int IsBuildSwitchDisplayOptionsOn();
int IsBuildSwitchDisplayOptionsDialogOn();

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
