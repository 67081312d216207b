/*
 * Moves the constants and definitions of an attribute set between a model and a definition file.
 * The dialog functions restore the last folder, ask for a path and hand it to MergeDefinitionFile
 * or WriteDefinitionFile, which open the stream, run the section readers or writers and remember
 * the folder after success. LoadDefaultDefinitionFile takes the same merge path without a dialog,
 * using the path kept in the options.
 */
#include "diagram/exa_files.h"

#include "diagram/ext_attributes/ext_attribute_options.h"
#include "diagram/ext_attributes/ext_attribute_sections.h"
#include "foundation/application.h"
#include "foundation/build_switches.h"
#include "foundation/directories.h"
#include "foundation/files/file_dialogs.h"
#include "foundation/files/file_io.h"
#include "foundation/hash_table.h"
#include "foundation/message_boxes.h"
#include "foundation/string_utils.h"
#include "foundation/template_variables.h"
#include "resources/extended_attributes_ids.h"

namespace {

constexpr char kPathKey[] = "ExaPath";
constexpr DWORD kOpenHelp = 20210;
constexpr DWORD kSaveHelp = 20211;

// The load id maps of one file read, freed on every way out.
struct LoadIdMaps {
    // The maps are not held in this object, so a copy would free them a second time; that is why
    // copying is deleted.
    LoadIdMaps() { CreateLoadIdMaps(); }
    ~LoadIdMaps() { FreeLoadIdMaps(); }
    LoadIdMaps(const LoadIdMaps&) = delete;
    LoadIdMaps& operator=(const LoadIdMaps&) = delete;
};

}  // namespace

namespace tq {

const char* DefinitionFileFilter() {
    // The hex escape ends at the t because t is no hex digit; a letter from a to f in its place
    // would be read as part of it.
    return IsEnglishEdition() ? "Extended attributes (*.exa)|*.exa|All (*.*)|*.*|"
                              : "Attributs \xE9tendus (*.exa)|*.exa|Tous (*.*)|*.*|";
}

int WriteDefinitionFile(HWND window, ExtendedAttributeSet* set, const char* path) {
    if (set == nullptr || path == nullptr || *path == '\0')
        return 0;
    char name[tq::kPathChars];
    CopyStringN(name, path, tq::kPathChars - 1);
    FileStream* stream = OpenFileStream(window, name, kFileCreate);
    if (stream == nullptr)
        return 0;
    if (!WriteConstantsSection(window, stream, set) ||
        !WriteAttributeDefinitionsSection(window, stream, set) || !WriteCtrlZ(stream)) {
        // Given up: the file being replaced keeps what it held.
        tq::AbandonFileStream(stream);
        return 0;
    }
    // The file counts as written only once closing succeeds, so the folder is remembered after
    // this test and not before.
    if (!CloseFileStream(stream))
        return 0;
    SaveLastDirectory(name, kPathKey);
    return 1;
}

}  // namespace tq

int MergeDefinitionFile(HWND window, ExtendedAttributeSet* set, const char* path, int withValues, int ask,
                        int replace) {
    if (set == nullptr || path == nullptr || *path == '\0')
        return 0;
    tq::WaitCursor wait;
    SetVariable("@FILENAME", VAR_TEXT, path);
    char name[tq::kPathChars];
    CopyStringN(name, path, tq::kPathChars - 1);
    FileStream* stream = OpenFileStream(window, name, kFileRead);
    if (stream == nullptr || !IsExtendedAttributeFile(window, stream, 0)) {
        if (stream != nullptr)
            CloseFileStream(stream);
        ShowErrorBox(window, IDS_EXA_CANT_READ_DEFINITION_FILE);
        return 0;
    }
    {
        // The maps must exist before the sections are merged, and the inner block frees them
        // before the stream is closed.
        LoadIdMaps maps;
        MergeExtendedAttributeSections(window, stream, set, withValues, ask, replace);
    }
    CloseFileStream(stream);
    SaveLastDirectory(name, kPathKey);
    return 1;
}

int LoadDefinitionFileByDialog(HWND window, ExtendedAttributeSet* set) {
    if (set == nullptr)
        return 0;
    RestoreLastDirectory(kPathKey);
    SetFileDialogHelp(kOpenHelp);
    char path[tq::kPathChars] = "";
    if (!RunFileDialog(window, IDS_EXA_OPEN_TITLE, tq::DefinitionFileFilter(), path) || path[0] == '\0')
        return 0;
    // Existing entries may be replaced, but with a question first. The set is marked modified even
    // when the user cancelled such a question, because the merge still returns 1 and may have
    // taken in earlier entries.
    if (!MergeDefinitionFile(window, set, path, 0, 1, 1))
        return 0;
    MarkAttributeSetModified(set);
    ShowInfoBox(window, IDS_EXA_LOADED);
    return 1;
}

int SaveDefinitionFileByDialog(HWND window, ExtendedAttributeSet* set) {
    if (set == nullptr)
        return 0;
    RestoreLastDirectory(kPathKey);
    SetFileDialogHelp(kSaveHelp);
    char path[tq::kPathChars] = "";
    if (!RunFileDialog(window, IDS_EXA_SAVE_TITLE, tq::DefinitionFileFilter(), path) || path[0] == '\0')
        return 0;
    // Asked before the wait cursor appears and before the file is opened; a refusal leaves the
    // file untouched.
    if (!ConfirmOverwrite(window, path))
        return 0;
    tq::WaitCursor wait;
    return tq::WriteDefinitionFile(window, set, path);
}

int LoadDefaultDefinitionFile(HWND window, ExtendedAttributeSet* set, int replace) {
    if (set == nullptr)
        return 0;
    // No default file in use, or no path for it, is success for the caller: nothing had to be
    // merged.
    if (!GetExaUseDefFileOption(set->keyPrefix))
        return 1;
    const char* path = GetExaDefFileOption(set->keyPrefix);
    if (path == nullptr || *path == '\0')
        return 1;
    // The option getter returns its shared buffer, which a later call for another prefix
    // overwrites, so the path is copied before the merge.
    char copy[tq::kPathChars];
    CopyStringN(copy, path, tq::kPathChars - 1);
    return MergeDefinitionFile(window, set, copy, 0, 0, replace);
}
