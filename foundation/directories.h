// Operations above single files: the last folder per purpose, making sure a folder
// exists, temporary files, existence and overwrite questions, copies, appends, renames
// over an existing file, folder trees, and plain text files saved and loaded.
// Paths are held in buffers of tq::kPathChars characters (foundation/files/file_io.h).
#pragma once

#include "platform/win_types.h"

// The folder of the path, under a key of the program's INI section.
void SaveLastDirectory(const char* path, const char* iniKey);
void RestoreLastDirectory(const char* iniKey);
// Makes the folder the current one, creating it (one level) when asked and allowed.
int EnsureDirectory(HWND owner, const char* directory, int ask);
int RemoveDirectoryPath(const char* path);
// A new empty file, private to the user (mode 0600), in the temporary folder.
int MakeTempFileName(char* out, const char* prefix);

int FileExists(HWND owner, const char* path);
int ConfirmOverwrite(HWND owner, const char* path);
int ConfirmAndDeleteFile(HWND owner, const char* path, int ask);
// Replaces a file of the new name in one step; on failure both files stay as they were.
int RenameFileReplacing(const char* oldPath, const char* newPath);
// The destination takes the copy's place only when it is complete.
int CopyFileContents(const char* destination, const char* source);
// On a failed write the destination is cut back to its old length.
int AppendFileContents(const char* destination, const char* source);
// The number of files copied; symbolic links are not followed.
int CopyDirectoryTree(const char* destination, const char* source);

// Text files a person reads and edits: written in UTF-8, as desktop editors read them, and
// read back as UTF-8 when they are (a file that is not is taken byte for byte). An empty path
// asks the user through the file dialog.
int SaveTextFile(HWND owner, char* text, const char* path);
char* LoadTextFile(HWND owner, const char* path);  // a memory block (FreeBlock), or null

namespace tq {
// As MakeTempFileName, for a file whose name must end in "." and the extension (a file
// handed to an external editor): created under that name at once, never renamed to it. The
// name carries this process's id, so that such a file left by a killed run is removed here
// once that process is gone.
int MakeTempFileNameWithExtension(char* out, const char* prefix, const char* extension);
}  // namespace tq
