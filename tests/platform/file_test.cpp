// Files on real Linux paths in a scratch folder: creation dispositions, reads, writes and
// seeks, access and sharing, stale handles, paths, moves and copies, attributes, searches and
// temporary names. Errors are checked by their codes, since callers decide on them.

#include "platform/kernel/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "platform/kernel/system.h"
#include "tests/support/test_env.h"

namespace {

using tq::test::MakeScratchDir;
using tq::test::ReadFile;

// gtest builds a new fixture object for each test, so each one starts with a scratch folder of its
// own.
class FileTest : public ::testing::Test {
protected:
    std::string dir = MakeScratchDir();
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const {
        // The qualified name is needed: plain WriteFile in this file is the call that takes a
        // handle.
        tq::test::WriteFile(Path(name), bytes);
    }
    bool Exists(const std::string& name) const {
        struct stat st {};
        // lstat does not follow links, so a link whose target is gone still counts as existing.
        return ::lstat(Path(name).c_str(), &st) == 0;
    }
};

TEST_F(FileTest, CreationDispositionsFollowWindows) {
    Write("old.txt", "abc");
    struct Case {
        const char* name;
        DWORD creation;
        bool opens;
        DWORD error;
        const char* contentAfter;  // null: file must not exist
    } cases[] = {
        {"new1.txt", CREATE_NEW, true, ERROR_SUCCESS, ""},
        {"old.txt", CREATE_NEW, false, ERROR_FILE_EXISTS, "abc"},
        {"new2.txt", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"new3.txt", OPEN_ALWAYS, true, ERROR_SUCCESS, ""},
        {"new4.txt", TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"new5.txt", CREATE_ALWAYS, true, ERROR_SUCCESS, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HANDLE h = CreateFile(Path(c.name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.creation,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        // Checked after successful opens too: new3.txt follows a case that failed with
        // ERROR_FILE_NOT_FOUND, and creating it must not leave that old code behind.
        EXPECT_EQ(GetLastError(), c.error);
        if (h != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(h));
        }
        EXPECT_EQ(Exists(c.name), c.contentAfter != nullptr);
        if (c.contentAfter) {
            EXPECT_EQ(ReadFile(Path(c.name)), c.contentAfter);
        }
    }
}

TEST_F(FileTest, OpeningAnExistingFileReportsAlreadyExistsAndTruncatesOnlyWhenAsked) {
    Write("a.txt", "abc");
    HANDLE h = CreateFile(Path("a.txt").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The open succeeded, yet the code is not ERROR_SUCCESS: this is how a caller of OPEN_ALWAYS
    // learns whether the file was there before.
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(h);
    EXPECT_EQ(ReadFile(Path("a.txt")), "abc");

    h = CreateFile(Path("a.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(h);
    EXPECT_EQ(ReadFile(Path("a.txt")), "");
}

// A missing folder has its own code, apart from the ERROR_FILE_NOT_FOUND that a missing file in an
// existing folder gives.
TEST_F(FileTest, MissingFolderIsPathNotFound) {
    HANDLE h = CreateFile(Path("nowhere/x.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FileTest, AFolderCannotBeOpenedAsAFile) {
    // Linux itself lets a folder be opened for reading, so a successful open call is not enough to
    // accept the path.
    HANDLE h = CreateFile(dir.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(FileTest, ReadsWritesSeeksAndTruncates) {
    HANDLE h =
        CreateFile(Path("rw.bin").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(h, "hello world", 11, &done, nullptr));
    EXPECT_EQ(done, 11u);
    EXPECT_EQ(GetFileSize(h, nullptr), 11u);

    // The write left the position at 11. From 6, the read asks for 16 bytes and gets the 5 that
    // remain.
    EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
    char buffer[16] = {};
    // The leading colons pick the call that takes a handle; the plain name is the helper that
    // reads a whole file by its path.
    ASSERT_TRUE(::ReadFile(h, buffer, sizeof(buffer), &done, nullptr));
    EXPECT_EQ(done, 5u);  // the end of the file is no error
    EXPECT_EQ(std::string(buffer, done), "world");

    // From the end, 11 - 5 = 6; one back from there is 5. SetEndOfFile cuts at the current
    // position, which leaves "hello".
    EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
    EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_CURRENT), 5u);
    EXPECT_TRUE(SetEndOfFile(h));
    EXPECT_EQ(GetFileSize(h, nullptr), 5u);
    EXPECT_TRUE(FlushFileBuffers(h));

    // Parks the position at 2, a value the refused move below must leave alone. That move would
    // land at 5 - 10 = -5.
    EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_BEGIN), 2u);
    EXPECT_EQ(SetFilePointer(h, -10, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 2u);  // a refused move changes nothing
    // The high part carries the sign: with a low part of 0 the distance is -2^63, which lands
    // before the start from any position this file can have.
    LONG high = static_cast<LONG>(0x80000000u);
    EXPECT_EQ(SetFilePointer(h, 0, &high, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(ReadFile(Path("rw.bin")), "hello");
}

TEST_F(FileTest, SeeksPastFourGigabytesWithTheHighPart) {
    HANDLE h =
        CreateFile(Path("big.bin").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The high part counts units of 2^32, so 1 and 16 together mean offset 4294967296 + 16 =
    // 4294967312. The variable is also written to, with the high part of the new position.
    LONG high = 1;
    EXPECT_EQ(SetFilePointer(h, 16, &high, FILE_BEGIN), 16u);
    EXPECT_EQ(high, 1);
    ASSERT_TRUE(SetEndOfFile(h));  // sparse
    DWORD sizeHigh = 0;
    EXPECT_EQ(GetFileSize(h, &sizeHigh), 16u);
    EXPECT_EQ(sizeHigh, 1u);
    // Without a high part a position beyond 32 bits cannot be answered.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    CloseHandle(h);
}

TEST_F(FileTest, AccessRightsOfTheHandleAreEnforced) {
    Write("r.txt", "data");
    HANDLE h =
        CreateFile(Path("r.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Starts at a value the call would not give, so the zero below proves that a refused write
    // resets the count.
    DWORD done = 99;
    EXPECT_FALSE(WriteFile(h, "x", 1, &done, nullptr));
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(h);
    EXPECT_EQ(ReadFile(Path("r.txt")), "data");
}

TEST_F(FileTest, AShortWriteIsAFailureWithTheCountWritten) {
    // /dev/full is a Linux device that fails writes with "no space left", so a full disk can be
    // tested without filling one.
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    HANDLE h = CreateFile("/dev/full", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD done = 99;
    EXPECT_FALSE(WriteFile(h, "abc", 3, &done, nullptr));
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    CloseHandle(h);
}

TEST_F(FileTest, StaleAndMadeUpHandlesAreRefused) {
    HANDLE h = CreateFile(Path("s.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(CloseHandle(h));
    char byte = 0;
    DWORD done = 0;
    // The values range from a handle that was once good to the address of a local variable. None
    // may be followed as a pointer before it is known to be a live handle: 0xdeadbeef need not be
    // mapped memory.
    for (HANDLE junk : {h, static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE,
                        reinterpret_cast<HANDLE>(0xdeadbeef), static_cast<HANDLE>(&byte)}) {
        EXPECT_FALSE(CloseHandle(junk));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(::ReadFile(junk, &byte, 1, &done, nullptr));
        EXPECT_FALSE(WriteFile(junk, &byte, 1, &done, nullptr));
        EXPECT_EQ(GetFileSize(junk, nullptr), INVALID_FILE_SIZE);
        EXPECT_FALSE(FindClose(junk));
    }
    // A new handle never takes the value of a closed one.
    HANDLE again = CreateFile(Path("s.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // Otherwise a stale copy of h, kept somewhere after the close, would reach the newly opened
    // file.
    EXPECT_NE(again, h);
    CloseHandle(again);
}

TEST_F(FileTest, SharingModesAreHonouredWithinTheProcess) {
    Write("shared.txt", "x");
    const std::string p = Path("shared.txt");
    // A share mode of 0 shuts out later opens, even one that only reads and is itself willing to
    // share.
    HANDLE exclusive = CreateFile(p.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFile(p.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(exclusive);

    // Both readers allow reading, so they can coexist. The writer is refused because neither of
    // them shares writing, whatever it offers itself.
    HANDLE reader = CreateFile(p.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE reader2 = CreateFile(p.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(reader2, INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFile(p.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    CloseHandle(reader);
    CloseHandle(reader2);
}

TEST_F(FileTest, FullPathFoldsDotsWithoutTouchingTheDisk) {
    char cwd[MAX_PATH];
    ASSERT_TRUE(::getcwd(cwd, sizeof(cwd)));
    const std::string here = cwd;
    // In the first case ".." takes "b" away and "." disappears. At the root ".." has nothing to
    // take away, and a relative name is put behind the working directory.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"/a/b/../c/./d.txt", "/a/c/d.txt"},
        {"/a//b/", "/a/b/"},
        {"/..", "/"},
        {"x.cdm", here + "/x.cdm"},
        {"customers.model.cdm", here + "/customers.model.cdm"},
    };
    for (const auto& c : cases) {
        char buffer[MAX_PATH];
        LPSTR part = nullptr;
        // When the result fits, n is its length without the NUL and part points into buffer behind
        // the last slash. For /a/c/d.txt that slash is at index 4, so part reads d.txt; a result
        // ending in a slash has no file part.
        DWORD n = GetFullPathName(c.in.c_str(), sizeof(buffer), buffer, &part);
        EXPECT_EQ(std::string(buffer), c.out) << c.in;
        EXPECT_EQ(n, c.out.size());
        if (c.out.back() != '/') {
            ASSERT_NE(part, nullptr);
            EXPECT_EQ(std::string(part), c.out.substr(c.out.find_last_of('/') + 1));
        } else {
            EXPECT_EQ(part, nullptr);
        }
    }
    // Seven characters and the NUL need 8 bytes. An answer larger than the buffer is how a caller
    // tells this from success, where the length alone comes back.
    char small[4];
    EXPECT_EQ(GetFullPathName("/abcdef", sizeof(small), small, nullptr), 8u);  // size needed with the NUL
}

TEST_F(FileTest, CurrentDirectoryRoundTrips) {
    char before[MAX_PATH];
    ASSERT_GT(GetCurrentDirectory(sizeof(before), before), 0u);
    // The working directory belongs to the whole process, so the test goes back to the old one at
    // its end.
    ASSERT_TRUE(SetCurrentDirectory(dir.c_str()));
    char now[MAX_PATH];
    GetCurrentDirectory(sizeof(now), now);
    char real[MAX_PATH];
    // The system reports the working directory with links resolved, so the scratch path has to be
    // resolved too before the two are compared.
    ASSERT_TRUE(::realpath(dir.c_str(), real));
    EXPECT_STREQ(now, real);
    EXPECT_FALSE(SetCurrentDirectory(Path("missing").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    ASSERT_TRUE(SetCurrentDirectory(before));
}

TEST_F(FileTest, DirectoriesAreCreatedAndRemoved) {
    const std::string sub = Path("sub");
    EXPECT_TRUE(CreateDirectory(sub.c_str(), nullptr));
    EXPECT_FALSE(CreateDirectory(sub.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // Only the last part of a path is created; a missing parent is an error and is not made on the
    // way.
    EXPECT_FALSE(CreateDirectory(Path("no/deeper").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(GetFileAttributes(sub.c_str()) & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);

    // With a file inside, the folder cannot be removed. Nor does DeleteFile take a folder, so the
    // file has to go first and the folder after it.
    Write("sub/f.txt", "x");
    EXPECT_FALSE(RemoveDirectory(sub.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    EXPECT_FALSE(DeleteFile(sub.c_str()));
    EXPECT_TRUE(DeleteFile(Path("sub/f.txt").c_str()));
    EXPECT_FALSE(DeleteFile(Path("sub/f.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(RemoveDirectory(sub.c_str()));
    EXPECT_EQ(GetFileAttributes(sub.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FileTest, MoveFileRefusesAnExistingTargetAndMoveFileExReplacesIt) {
    Write("a.txt", "new");
    Write("b.txt", "old");
    // A plain rename on Linux replaces the target silently, so this refusal depends on the target
    // being looked for.
    EXPECT_FALSE(MoveFile(Path("a.txt").c_str(), Path("b.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(ReadFile(Path("a.txt")), "new");
    EXPECT_EQ(ReadFile(Path("b.txt")), "old");

    EXPECT_TRUE(MoveFileEx(Path("a.txt").c_str(), Path("b.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(Exists("a.txt"));
    EXPECT_EQ(ReadFile(Path("b.txt")), "new");

    EXPECT_TRUE(MoveFile(Path("b.txt").c_str(), Path("c.txt").c_str()));
    EXPECT_EQ(ReadFile(Path("c.txt")), "new");

    // A failed move leaves both names as they were.
    EXPECT_FALSE(MoveFileEx(Path("missing").c_str(), Path("c.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(ReadFile(Path("c.txt")), "new");
}

TEST_F(FileTest, MovesAcrossFileSystemsByCopyingOnlyWhenAllowed) {
    struct stat shm {
    }, here{};
    // Needs two file systems: equal device numbers mean that a rename would simply work and no
    // copy would be tested.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(dir.c_str(), &here) != 0 || shm.st_dev == here.st_dev ||
        ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second file system to move across";
    // mkstemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char source[] = "/dev/shm/tqmoveXXXXXX";
    int fd = ::mkstemp(source);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "moved", 5), 5);
    ::close(fd);
    Write("target.txt", "old");

    EXPECT_FALSE(MoveFileEx(source, Path("target.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SAME_DEVICE);
    // Two reasons to refuse apply here, the existing target and the other device; the existing
    // target is the one reported.
    EXPECT_FALSE(MoveFile(source, Path("target.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(ReadFile(Path("target.txt")), "old");

    EXPECT_TRUE(
        MoveFileEx(source, Path("target.txt").c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED));
    EXPECT_EQ(ReadFile(Path("target.txt")), "moved");
    // A move done by copying must also remove the source, which a rename would do by itself.
    struct stat gone {};
    EXPECT_NE(::stat(source, &gone), 0);
}

TEST_F(FileTest, CopyFileKeepsTheSourceAndHonoursFailIfExists) {
    // Long enough that a copy stopping after, say, a first block of 64 KiB would be noticed when
    // the contents are compared.
    Write("src.txt", std::string(200000, 'q'));
    Write("dst.txt", "old");
    EXPECT_FALSE(CopyFile(Path("src.txt").c_str(), Path("dst.txt").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(ReadFile(Path("dst.txt")), "old");
    EXPECT_TRUE(CopyFile(Path("src.txt").c_str(), Path("dst.txt").c_str(), FALSE));
    EXPECT_EQ(ReadFile(Path("dst.txt")), std::string(200000, 'q'));
    EXPECT_TRUE(CopyFile(Path("src.txt").c_str(), Path("fresh.txt").c_str(), TRUE));
    EXPECT_EQ(ReadFile(Path("src.txt")).size(), 200000u);
    EXPECT_FALSE(CopyFile(Path("none.txt").c_str(), Path("x.txt").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // No stray temporary file is left beside the target.
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile(Path(".dst*").c_str(), &data);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE);
}

TEST_F(FileTest, ReadOnlyAttributeRoundTrips) {
    Write("ro.txt", "x");
    const std::string p = Path("ro.txt");
    // NORMAL stands for the absence of other attributes, so it disappears as soon as READONLY is
    // set and returns when that is cleared.
    EXPECT_EQ(GetFileAttributes(p.c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(SetFileAttributes(p.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributes(p.c_str()), FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(CopyFile(p.c_str(), p.c_str(), FALSE));  // a read-only target is not replaced
    EXPECT_TRUE(SetFileAttributes(p.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributes(p.c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributes(Path("none").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// Gathers the names a pattern finds, as a set because folder order is not fixed. No match gives an
// empty set, with the reason left in GetLastError. A listing must end with ERROR_NO_MORE_FILES, so
// that one broken off by another error is not taken for complete.
std::set<std::string> FindAll(const std::string& pattern) {
    std::set<std::string> names;
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    // The first name arrives together with the handle, so it is stored before FindNextFile is
    // asked for more.
    do {
        names.insert(data.cFileName);
    } while (FindNextFile(find, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(find));
    return names;
}

TEST_F(FileTest, FindMatchesWindowsPatterns) {
    for (const char* name : {"a.cdm", "B.CDM", "notes", "x.pdm", "ab.cdm.bak"})
        Write(name, "1");
    ASSERT_TRUE(CreateDirectory(Path("folder").c_str(), nullptr));
    using Names = std::set<std::string>;
    // "*.*" and "notes.*" also match names without a dot. Wildcards ignore case: "?.?DM" finds
    // a.cdm and B.CDM, but not ab.cdm.bak, which has two characters before its first dot.
    struct Case {
        const char* pattern;
        Names names;
    } cases[] = {
        {"*.*", {".", "..", "a.cdm", "B.CDM", "notes", "x.pdm", "ab.cdm.bak", "folder"}},
        {"*.cdm", {"a.cdm", "B.CDM"}},
        {"?.?DM", {"a.cdm", "B.CDM", "x.pdm"}},
        {"notes.*", {"notes"}},
        {"a.cdm", {"a.cdm"}},
        {"A.cdm", {}},  // an exact name is exact
        {"*.zip", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindAll(Path(c.pattern)), c.names) << c.pattern;

    WIN32_FIND_DATA data;
    // Both searches fail to open, and the code tells a folder without a match from a folder that
    // is not there.
    EXPECT_EQ(FindFirstFile(Path("*.zip").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFile(Path("missing/*.*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FileTest, FindReportsSizesFoldersAndLinks) {
    Write("five.txt", "12345");
    ASSERT_TRUE(CreateDirectory(Path("sub").c_str(), nullptr));
    // The link leads to a folder, so the search has to report the link and what it leads to in one
    // set of attributes.
    ASSERT_EQ(::symlink(Path("sub").c_str(), Path("link").c_str()), 0);
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile(Path("five.txt").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    // File times count steps of 100 ns from 1601. The low part overflows after about seven
    // minutes, so a present-day time has a high part above zero.
    EXPECT_GT(data.ftLastWriteTime.dwHighDateTime, 0u);
    // An exact name yields one entry, so asking for a second one fails.
    EXPECT_FALSE(FindNextFile(find, &data));
    FindClose(find);

    find = FindFirstFile(Path("link").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY);
    FindClose(find);
}

TEST_F(FileTest, TempPathFollowsTmpdirWithATrailingSlash) {
    const char* saved = std::getenv("TMPDIR");
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    std::string keep = saved ? saved : "";
    ::setenv("TMPDIR", dir.c_str(), 1);
    char buffer[MAX_PATH];
    DWORD n = GetTempPath(sizeof(buffer), buffer);
    EXPECT_EQ(std::string(buffer), dir + "/");
    EXPECT_EQ(n, dir.size() + 1);
    ::setenv("TMPDIR", Path("missing").c_str(), 1);
    // A TMPDIR that names no existing folder is passed over in favour of /tmp/.
    GetTempPath(sizeof(buffer), buffer);
    EXPECT_STREQ(buffer, "/tmp/");
    // An unset variable and an empty one are different states, so each is restored in its own way.
    if (saved)
        ::setenv("TMPDIR", keep.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

TEST_F(FileTest, TempFileNamesAreNewPrivateAndUnpredictable) {
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        char name[MAX_PATH];
        // A given number would make the name predictable: it is ignored.
        ASSERT_NE(GetTempFileName(dir.c_str(), "VOVEL", 7, name), 0u);
        std::string s = name;
        // Only the first three letters of the prefix are used: "VOVEL" gives VOV.
        EXPECT_EQ(s.rfind(dir + "/VOV", 0), 0u) << s;
        EXPECT_TRUE(s.ends_with(".tmp"));
        struct stat st {};
        // The file must already exist, empty and open to its owner alone, so the name is taken by
        // the time the caller gets it.
        ASSERT_EQ(::stat(name, &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_size, 0);
        // insert reports false in second for a name already in the set, so a repeat within the
        // twenty rounds fails.
        EXPECT_TRUE(seen.insert(s).second);
    }
    char name[MAX_PATH];
    EXPECT_EQ(GetTempFileName(Path("missing").c_str(), "UPD", 0, name), 0u);
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    // A prefix cannot lead out of the folder.
    ASSERT_NE(GetTempFileName(dir.c_str(), "../", 0, name), 0u);
    EXPECT_EQ(std::string(name).rfind(dir + "/", 0), 0u);
    // The prefix check above would also accept a path that climbs out again with "/../". Searching
    // from behind the folder's slash rules out any further slash.
    EXPECT_EQ(std::string(name).find('/', dir.size() + 1), std::string::npos);
}

TEST_F(FileTest, ShortPathNameIsTheNameItself) {
    char buffer[MAX_PATH];
    const char* name = "/home/user/customers.model.cdm";
    // The name has 30 characters, so the answer is 30 when it fits and 31, with room for the NUL,
    // when it does not.
    EXPECT_EQ(GetShortPathName(name, buffer, sizeof(buffer)), strlen(name));
    EXPECT_STREQ(buffer, name);
    char small[5];
    EXPECT_EQ(GetShortPathName(name, small, sizeof(small)), strlen(name) + 1);
}

TEST_F(FileTest, AnsiNamesReachUtf8FilesAndComeBackAsAnsi) {
    // "Modèle.cdm" in Windows-1252 and its UTF-8 form name the same file.
    const std::string ansi = dir + "/Mod\xe8le.cdm";
    // The single byte E8 of the 1252 name becomes the two bytes C3 A8 on disk.
    const std::string utf8 = dir + "/Mod\xc3\xa8le.cdm";
    HANDLE h = CreateFile(ansi.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    struct stat st {};
    // stat bypasses the name conversion and so shows which bytes the file is really stored under.
    EXPECT_EQ(::stat(utf8.c_str(), &st), 0);
    EXPECT_NE(GetFileAttributes(utf8.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(FindAll(dir + "/*.cdm"), std::set<std::string>{"Mod\xe8le.cdm"});
    // A name 1252 cannot carry is handed back in its own bytes, which still open it.
    const std::string greek = "\xce\xb1\xce\xb2.txt";
    // Alpha and beta have no place in 1252, so converting this name on the way out would lose it
    // and leave the caller unable to open the file.
    Write(greek, "x");
    EXPECT_EQ(FindAll(dir + "/*.txt"), std::set<std::string>{greek});
    EXPECT_NE(GetFileAttributes((dir + "/" + greek).c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FileTest, SharedStreamsOpenWithWindowsModes) {
    FILE* f = _fsopen(Path("s.txt").c_str(), "wt", _SH_DENYNO);
    ASSERT_NE(f, nullptr);
    std::fputs("line\r\n", f);
    std::fclose(f);
    // Text mode must leave the line end as written. Windows would expand the "\n" here and store
    // "\r\r\n".
    EXPECT_EQ(ReadFile(Path("s.txt")), "line\r\n");
    EXPECT_EQ(_fsopen(Path("none.txt").c_str(), "r", _SH_DENYNO), nullptr);
}

}  // namespace
