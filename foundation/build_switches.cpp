/*
 * Holds the edition flag and turns the packed word from GetVersion into a platform kind with a
 * major and minor number. The version queries all go through GetWindowsVersion into
 * tq::DecodeWindowsVersion, which reads nothing but its arguments, while the edition functions
 * share g_switches.
 */
#include "foundation/build_switches.h"

#include "platform/kernel/system.h"

namespace {

// The edition is chosen per build; tests switch it to check the other edition's texts.
struct BuildSwitchState {
    int english = 1;
};
BuildSwitchState g_switches;

}  // namespace

int IsEnglishEdition() {
    return g_switches.english;
}

void tq::SetEnglishEdition(int english) {
    g_switches.english = english != 0 ? 1 : 0;
}

void tq::ResetBuildSwitchState() {
    g_switches = BuildSwitchState{};
}

namespace tq {

// The low byte of the low word is the major number and the byte above it the minor: 0x5F03 gives 3
// and 95, which becomes 4.0. The high word alone selects the kind: 0 gives 2, 1 gives 3, anything
// else 1.
int DecodeWindowsVersion(unsigned long version, int* major, int* minor) {
    int hi = static_cast<int>(LOBYTE(LOWORD(version)));
    int lo = static_cast<int>(HIBYTE(LOWORD(version)));
    // Windows 95 tells older programs it is 3.95.
    if (hi == 3 && lo >= 95) {
        hi = 4;
        lo = 0;
    }
    if (major != nullptr) {
        *major = hi;
    }
    if (minor != nullptr) {
        *minor = lo;
    }
    switch (HIWORD(version)) {
        case 0:
            return 2;
        case 1:
            return 3;
        default:
            return 1;
    }
}

}  // namespace tq

int GetWindowsVersion(int* major, int* minor) {
    return tq::DecodeWindowsVersion(GetVersion(), major, minor);
}

int GetWindowsMajorVersion() {
    int major = 0;
    GetWindowsVersion(&major, nullptr);
    return major;
}

int GetWindowsMinorVersion() {
    int minor = 0;
    GetWindowsVersion(nullptr, &minor);
    return minor;
}

int IsPlatformKind1() {
    return GetWindowsVersion(nullptr, nullptr) == 1 ? 1 : 0;
}
int IsPlatformKind2() {
    return GetWindowsVersion(nullptr, nullptr) == 2 ? 1 : 0;
}
int IsPlatformKind3() {
    return GetWindowsVersion(nullptr, nullptr) == 3 ? 1 : 0;
}
