/*
 * Keeps one process-wide copy of the settings and passes each change straight on to the INI. The
 * getters of the two global flags answer from memory alone, so LoadExaOptions has to run first for
 * them to show the stored values; the per-prefix getters load by themselves and read again when
 * the prefix differs from the remembered one. The flag and the path remember their prefixes
 * separately, so a switch of one leaves the other's cache valid.
 */
#include "diagram/ext_attributes/ext_attribute_options.h"

#include <string>

#include "foundation/ini_profile.h"
#include "foundation/string_utils.h"

namespace {

constexpr int kPathChars = 120;

struct ExaOptionState {
    bool loaded = false;
    int sortName = 1;
    int dispName = 1;
    int useDefFile = 0;
    std::string usePrefix;
    char defFile[kPathChars + 1] = "";
    std::string defFilePrefix;
};
ExaOptionState& State() {
    static ExaOptionState state;
    return state;
}

bool Given(const char* prefix) {
    return prefix != nullptr && *prefix != '\0';
}

// At most three characters, as a set keeps them.
std::string Key(const char* prefix, const char* key) {
    // The prefix "ABCD" with the key "ExaDefFile" gives "ABCExaDefFile"; without a prefix the bare
    // key is used.
    return (Given(prefix) ? std::string(prefix).substr(0, 3) : std::string()) + key;
}

}  // namespace

int LoadExaOptions() {
    if (State().loaded)
        return 1;
    ReadExaSortNameOption();
    ReadExaDispNameOption();
    // With the remembered prefixes empty, the next getter call that names a prefix finds a
    // difference and reads the INI.
    State().usePrefix.clear();
    State().defFilePrefix.clear();
    State().defFile[0] = '\0';
    State().loaded = true;
    return 1;
}

int ReadExaSortNameOption() {
    // The value held so far is the default, so a missing key leaves the flag as it was: 1 in a
    // fresh state.
    State().sortName = GetAppIniBool("ExaSortName", State().sortName) ? 1 : 0;
    return State().sortName;
}

int ReadExaDispNameOption() {
    State().dispName = GetAppIniBool("ExaDispName", State().dispName) ? 1 : 0;
    return State().dispName;
}

void SetExaSortNameOption(int flag) {
    State().sortName = flag ? 1 : 0;
    WriteAppIniBool("ExaSortName", State().sortName);
}

void SetExaDispNameOption(int flag) {
    State().dispName = flag ? 1 : 0;
    WriteAppIniBool("ExaDispName", State().dispName);
}

int GetExaSortNameOption() {
    return State().sortName;
}

int GetExaDispNameOption() {
    return State().dispName;
}

int ReadExaUseDefFileOption(const char* prefix) {
    // Must be worked out before the remembered prefix is overwritten below; afterwards the two
    // would be equal.
    const bool switching = Given(prefix) && State().usePrefix != Key(prefix, "");
    if (Given(prefix))
        State().usePrefix = Key(prefix, "");
    // Another prefix's flag is no default for this one: a prefix without the key reads "no".
    const int fallback = switching ? 0 : State().useDefFile;
    State().useDefFile =
        GetAppIniBool(Key(State().usePrefix.c_str(), "ExaUseDefFile").c_str(), fallback) ? 1 : 0;
    return State().useDefFile;
}

void SetExaUseDefFileOption(const char* prefix, int flag) {
    State().useDefFile = flag ? 1 : 0;
    if (Given(prefix))
        State().usePrefix = Key(prefix, "");
    WriteAppIniBool(Key(prefix, "ExaUseDefFile").c_str(), State().useDefFile);
}

int GetExaUseDefFileOption(const char* prefix) {
    LoadExaOptions();
    if (Given(prefix) && Key(prefix, "") != State().usePrefix)
        ReadExaUseDefFileOption(prefix);
    return State().useDefFile;
}

int ReadExaDefFileOption(const char* prefix) {
    if (Given(prefix))
        State().defFilePrefix = Key(prefix, "");
    GetAppIniString(Key(State().defFilePrefix.c_str(), "ExaDefFile").c_str(), State().defFile,
                    sizeof State().defFile, "");
    return 1;
}

void SetExaDefFileOption(const char* prefix, const char* path) {
    if (path == nullptr)
        return;
    CopyStringN(State().defFile, path, kPathChars);
    if (Given(prefix))
        State().defFilePrefix = Key(prefix, "");
    WriteAppIniString(Key(prefix, "ExaDefFile").c_str(), State().defFile);
}

const char* GetExaDefFileOption(const char* prefix) {
    LoadExaOptions();
    if (Given(prefix) && Key(prefix, "") != State().defFilePrefix)
        ReadExaDefFileOption(prefix);
    return State().defFile;
}

namespace tq {

void ResetExaOptionState() {
    // This clears the loaded mark too, so the next LoadExaOptions reads the global flags again.
    State() = ExaOptionState{};
}

}  // namespace tq
