// File names and file I/O: name checks and path pieces, files opened by mode code as raw
// handles or as text streams, text lines in the OEM code page with CR LF, long texts
// wrapped over several lines, binary blocks as hexadecimal lines, and whole files.
//
// Paths are Linux paths ('/' between folders, no drive letters). Path buffers of this
// layer hold tq::kPathChars characters with the terminator; a path that does not fit is
// refused as a bad file name, never cut. File names keep their full length and every dot
// ("customers.model.cdm" opens that file); a default extension is still added to a name
// that has none.
//
// A file opened in create mode (2) is written to a private file in the same folder and
// takes the place of the old one only when it is closed after a complete write, so a
// failure always leaves the old file as it was (platform/kernel/file_replace.h). A replaced
// file keeps its permissions; a new one is private to its user.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/file_replace.h"
#include "platform/win_types.h"

namespace tq {
// Size of every path buffer of the file layer, terminator included.
inline constexpr int kPathChars = 1024;
}  // namespace tq

// Mode codes of OpenFileStream and OpenFileHandle; adding kFileBinary selects a binary
// stream (no Ctrl-Z end of file).
enum FileOpenMode : int {
    kFileBinary = 1,
    kFileCreate = 2,         // read and write; a missing file is created, an existing one replaced
    kFileRead = 6,           // read an existing file
    kFileReadWrite = 8,      // read and write an existing file
    kFileWriteExisting = 10  // write an existing file from its start, without emptying it
};

// A buffered file opened by OpenFileStream.
struct FileStream;

// Names and paths.
int CheckFileName(HWND owner, char* path, const char* defaultExtension);
int NormalizeFileName(char* path, const char* defaultExtension);
// drive: always 0 (no drives); directory with its leading and trailing '/'; file name.
int SplitPath(const char* path, char* drive, char* directory, char* fileName);
int BuildPath(char* out, char drive, const char* directory, const char* fileName);
int QualifyPath(char* out, const char* path);
int JoinPath(char* out, const char* directory, const char* fileName);
char GetPathDrive(const char* path);
int GetPathDriveDir(char* out, const char* path);
int GetPathFileName(char* out, const char* path);
// At most 3 characters of the extension (the text after the last dot of the file name);
// out holds 4 characters.
int GetFileExtension(char* out, const char* path);
// The whole extension, compared without regard to case; an empty extension asks whether
// the name has any.
int HasFileExtension(const char* path, const char* extension);
int ReplaceFileExtension(char* path, const char* extension);
void RemoveTrailingBackslash(char* path);

// Directories. There are no drives: the drive letter is always 0. The current directory
// is answered as it is (Linux names are case-sensitive).
char* GetCurrentDirUpper(char* out);
char GetCurrentDriveLetter();
int SetCurrentDrive(char letter);
char* GetDriveCurrentDir(char letter, char* out);
int ChangeDirectory(const char* path);
int MakeDirectory(const char* path);

// Opening and closing. Failures show 22151 with "@FILENAME" set to the path.
FileStream* OpenFileStream(HWND owner, char* path, int mode);
// Flushes and closes; 0 (after 22155) when written data could not reach the disk, and
// then the file being replaced keeps its old content.
int CloseFileStream(FileStream* stream);
HANDLE OpenFileHandle(HWND owner, char* path, int mode);
int CloseFileHandle(HANDLE file);
int FlushFileHandle(HANDLE file);
DWORD GetFileHandleSize(HANDLE file);
LONG SeekFileHandle(HANDLE file, LONG offset, int origin);  // FILE_BEGIN/CURRENT/END; -1 on failure
DWORD ReadFileBytes(HANDLE file, void* buffer, DWORD count);
int WriteFileBytes(HANDLE file, const void* buffer, DWORD count);

long GetStreamPosition(FileStream* stream);
int SetStreamPosition(FileStream* stream, long position);
long MarkStreamPosition(FileStream* stream);
int RestoreStreamPosition(FileStream* stream);

// Lines. Writers show 22155 and answer 0 when a line cannot be written. Their toOem is 0
// (bytes as they are), 1 (the OEM code page of model files) or tq::kToUtf8.
int WriteTextLine(const char* text, FileStream* stream, int toOem, int addLineEnd);
int WriteCharLine(char character, FileStream* stream, int toOem, int addLineEnd);
int WriteNumberLine(LONG value, FileStream* stream, int addLineEnd);
int WriteCtrlZ(FileStream* stream);
// Removes trailing CR, LF and '\' from the caller's text before writing it.
int WriteWrappedText(char* text, FileStream* stream, int toOem, int marks);
int WriteWrappedTextHandle(HGLOBAL text, FileStream* stream, int toOem, int marks);
int WriteHexLines(FileStream* stream, const void* bytes, DWORD count, int marks);
// At most max - 1 characters (max 0: nothing; negative or above 1024: 1024), trailing
// blanks and control characters removed; the length stored.
int ReadTextLine(FileStream* stream, char* buffer, int max, int fromOem);
HGLOBAL ReadWrappedText(FileStream* stream, int fromOem);  // a global text handle, or 0
char* ReadTextToEnd(FileStream* stream, int fromOem);      // a memory block (FreeBlock)
HGLOBAL ReadHexBlock(FileStream* stream);                  // a global handle of the bytes, or 0

// Whole files. ReadWholeFile answers a memory block (FreeBlock) with a terminating 0.
void* ReadWholeFile(HWND owner, const char* path, DWORD* size);
int WriteWholeFile(HWND owner, const char* path, const void* buffer, DWORD size);

namespace tq {
// The writers' conversion for text saved for a person: UTF-8, as desktop editors read it.
inline constexpr int kToUtf8 = 2;
// Whether nothing is left to read (the end of the file, or Ctrl-Z in a text stream).
int IsStreamAtEnd(FileStream* stream);
// 0 when a text stream's file ends in a line without its CR LF, looked at before any of it is
// read; 1 otherwise (an empty file, one ended by Ctrl-Z, a binary stream, a file that cannot be
// looked at). The stream is left as it was.
int IsLastLineEnded(FileStream* stream);
// What ReadWholeLine found at the end of the whole line, beyond what it kept.
struct LineEnd {
    bool cut;       // the line was longer than the buffer takes; its rest was passed over
    int marks;      // backslashes ending the whole line once trailing blanks are trimmed (0-2)
    int marksKept;  // how many of those are the last characters kept in the buffer
    bool markLast;  // the last of those marks is the line's last character: nothing was trimmed after it
    long length;    // characters of the whole line, its line end left out
    bool strayEnd;  // a text stream's line ended by LF alone, holding a CR without its LF, or unended
    bool unended;   // a text stream's line that the file (or Ctrl-Z) ends before any line end
    bool nul;       // the line holds a 0 byte: what is kept stops there for C strings
};
// ReadTextLine that always takes the whole line, however long: at most max - 1 characters
// are kept and the rest is passed over, so the next read begins at the next line and no
// value of a line that another tool wrote too long is taken for the next one. The line's
// continuation marks are seen on the whole line.
int ReadWholeLine(FileStream* stream, char* buffer, int max, int fromOem, LineEnd* end);
// IsStreamAtEnd, then ReadWholeLine where it is not: -1 at the end, with nothing read. A reader
// that asks both before every value of a file pays the first only where a line is not plainly there.
int ReadWholeLineUnlessAtEnd(FileStream* stream, char* buffer, int max, int fromOem, LineEnd* end);
// A note that the reader of a format keeps with each stream: where it stood last and what
// it knew there, so that its next call can go on from that knowledge when the stream is
// still at that position. Streams start with position -1 (no note).
struct StreamNote {
    long position = -1;
    int state = 0;
    int flags = 0;
    std::string shape{};              // the reader's own: the layout of what it stands in
    std::uint64_t section = 0;        // the file table whose columns were read last, one number
                                      // for each in the process; 0: none
    std::string table;                // the name of the table it stands in
    std::vector<std::string> tables;  // every table it found, once each
    int rows = 0;                     // rows of that table read so far
    // Why the reader found the file damaged, where it says: its own code, the table and row.
    int damage = 0;
    std::string damageTable;
    int damageRow = 0;
    // Where the reader first announced the memory its rows would take, and the bulk memory in
    // use then (kernel::BulkBytesInUse).
    long announcedAt = -1;
    std::size_t bulkBytesAtAnnouncement = 0;
};
StreamNote* GetStreamNote(FileStream* stream);
// Closes a stream whose writing was given up: a file being replaced keeps its old content.
void AbandonFileStream(FileStream* stream);
// A new version of a file that a stream writes and its caller puts in place, after steps
// of its own: while it lives, a stream opened to create its path writes into its temporary,
// and closing that stream whole leaves the content waiting, complete, instead of putting it
// in place. Dropped uncommitted, it leaves the file as it was and nothing beside it.
class HeldFileReplacement {
public:
    HeldFileReplacement() = default;
    HeldFileReplacement(const HeldFileReplacement&) = delete;
    HeldFileReplacement& operator=(const HeldFileReplacement&) = delete;
    ~HeldFileReplacement();
    // False (GetLastError set) when the file cannot be replaced; one at a time.
    bool Begin(const char* path);
    // A stream closed whole into it.
    bool Written() const { return written_; }
    bool Commit();

private:
    friend struct HeldFileAccess;  // the stream functions
    std::string native_;
    FileReplacement replacement_;
    bool written_ = false;
};
// A new empty, private file of the temporary folder, opened for reading and writing as a
// binary stream and reached only through it: it has no name there (or loses it at once, made
// under one that begins with the first three characters of the prefix), so it is gone with
// the stream, or with the process, even a killed one. The caller closes the stream
// (AbandonFileStream). Null when it cannot be made.
FileStream* CreateTempFileStream(const char* prefix);
// Bytes as they are, at the stream's position; 0 (after 22155) when they cannot be written.
int WriteStreamBytes(FileStream* stream, const void* bytes, DWORD count);
// Everything the stream holds from its start, in a new global handle with a terminating 0
// (its size without it in *size); the stream is left at its end. Null when an earlier write
// failed or the file cannot be read.
HGLOBAL ReadStreamContents(FileStream* stream, DWORD* size);

}  // namespace tq
