/*
 * Keeps the extended attribute options in memory and in the application's ini file. The sort and
 * display flags are common to all sets, while the default file's path and flag are stored per key
 * prefix. Only one prefix is cached for each of these two, and a getter asked for another prefix
 * reads the ini again. Without a prefix the getters return what was cached last.
 */
#include "diagram/ext_attribute_options.h"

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
    // The flag and the path remember their prefixes separately, since either can be read or set
    // for a set without the other.
    std::string usePrefix;
    char defFile[kPathChars + 1] = "";
    std::string defFilePrefix;
};
ExaOptionState g_state;

bool Given(const char* prefix) {
    return prefix != nullptr && *prefix != '\0';
}

// At most three characters, as a set keeps them.
std::string Key(const char* prefix, const char* key) {
    // Prefix "ABCD" with key "ExaDefFile" gives "ABCExaDefFile"; with an empty key it gives the
    // bare "ABC" that the cached prefixes are compared with.
    return (Given(prefix) ? std::string(prefix).substr(0, 3) : std::string()) + key;
}

}  // namespace

int LoadExaOptions() {
    if (g_state.loaded)
        return 1;
    ReadExaSortNameOption();
    ReadExaDispNameOption();
    g_state.usePrefix.clear();
    g_state.defFilePrefix.clear();
    g_state.defFile[0] = '\0';
    g_state.loaded = true;
    return 1;
}

int ReadExaSortNameOption() {
    // The value in memory is the fallback, so a missing key leaves it as it was, at first 1.
    g_state.sortName = GetAppIniBool("ExaSortName", g_state.sortName) ? 1 : 0;
    return g_state.sortName;
}

int ReadExaDispNameOption() {
    g_state.dispName = GetAppIniBool("ExaDispName", g_state.dispName) ? 1 : 0;
    return g_state.dispName;
}

void SetExaSortNameOption(int flag) {
    g_state.sortName = flag ? 1 : 0;
    WriteAppIniBool("ExaSortName", g_state.sortName);
}

void SetExaDispNameOption(int flag) {
    g_state.dispName = flag ? 1 : 0;
    WriteAppIniBool("ExaDispName", g_state.dispName);
}

int GetExaSortNameOption() {
    // Does not load by itself: until LoadExaOptions or the setter has run, this is the built-in 1.
    return g_state.sortName;
}

int GetExaDispNameOption() {
    return g_state.dispName;
}

int ReadExaUseDefFileOption(const char* prefix) {
    const bool switching = Given(prefix) && g_state.usePrefix != Key(prefix, "");
    if (Given(prefix))
        g_state.usePrefix = Key(prefix, "");
    // Another prefix's flag is no default for this one: a prefix without the key reads "no".
    const int fallback = switching ? 0 : g_state.useDefFile;
    g_state.useDefFile =
        GetAppIniBool(Key(g_state.usePrefix.c_str(), "ExaUseDefFile").c_str(), fallback) ? 1 : 0;
    return g_state.useDefFile;
}

void SetExaUseDefFileOption(const char* prefix, int flag) {
    g_state.useDefFile = flag ? 1 : 0;
    if (Given(prefix))
        g_state.usePrefix = Key(prefix, "");
    WriteAppIniBool(Key(prefix, "ExaUseDefFile").c_str(), g_state.useDefFile);
}

int GetExaUseDefFileOption(const char* prefix) {
    LoadExaOptions();
    if (Given(prefix) && Key(prefix, "") != g_state.usePrefix)
        ReadExaUseDefFileOption(prefix);
    return g_state.useDefFile;
}

int ReadExaDefFileOption(const char* prefix) {
    if (Given(prefix))
        g_state.defFilePrefix = Key(prefix, "");
    // A missing key empties the path, so the previous prefix's file cannot linger here.
    GetAppIniString(Key(g_state.defFilePrefix.c_str(), "ExaDefFile").c_str(), g_state.defFile,
                    sizeof g_state.defFile, "");
    return 1;
}

void SetExaDefFileOption(const char* prefix, const char* path) {
    if (path == nullptr)
        return;
    CopyStringN(g_state.defFile, path, kPathChars);
    if (Given(prefix))
        g_state.defFilePrefix = Key(prefix, "");
    WriteAppIniString(Key(prefix, "ExaDefFile").c_str(), g_state.defFile);
}

const char* GetExaDefFileOption(const char* prefix) {
    LoadExaOptions();
    if (Given(prefix) && Key(prefix, "") != g_state.defFilePrefix)
        ReadExaDefFileOption(prefix);
    // Points into the shared state. A call for another prefix, or storing a new path, changes the
    // text behind it, so keep a copy when it must last.
    return g_state.defFile;
}

namespace tq {

void ResetExaOptionState() {
    g_state = ExaOptionState{};
}

}  // namespace tq
