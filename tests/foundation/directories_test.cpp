/*
 * Checks the directory, temporary file, copy, rename and text file functions against real files in
 * a scratch directory. The fixture gives its helpers that directory and remembers the working
 * directory, which a successful EnsureDirectory or RestoreLastDirectory changes for the whole
 * process. A test queues the answer to a message box before making the call that raises it, and
 * teardown fails the test if an answer is left over. Tests that point TMPDIR at the scratch
 * directory put the old value back themselves, because the fixture does not.
 */
#include "foundation/directories.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/files/file_io.h"
#include "foundation/ini_profile.h"
#include "foundation/memory_block.h"
#include "platform/kernel/file.h"
#include "platform/user/automation.h"
#include "platform/user/dialog_automation.h"
#include "platform/user/message_box.h"
#include "tests/support/test_env.h"

namespace {

std::string Cwd() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof(buffer)) ? buffer : "";
}

// Resolves symbolic links, because getcwd reports a path without them while the scratch directory
// may be reached through one. A path that does not exist gives an empty string.
std::string Real(const std::string& path) {
    char buffer[4096];
    return ::realpath(path.c_str(), buffer) ? buffer : "";
}

// Uses lstat so that a symbolic link counts as a link and not as the file it leads to. A missing
// path, a folder and a link all give false.
bool IsFile(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

class DirectoriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        before = Cwd();
        tq::automation::ClearAnswers();
    }
    void TearDown() override {
        // An answer still queued means that an expected message box did not come up. EXPECT is
        // used here so that the working directory below is restored even when this check fails.
        EXPECT_EQ(tq::automation::PendingAnswers(), std::vector<std::string>{});
        ASSERT_EQ(::chdir(before.c_str()), 0);
    }
    // Has to run before the call that raises the box, since the box is answered while that call is
    // still running.
    static void Answer(const char* textPart, int button = IDOK) {
        tq::automation::AnswerMessageBox(textPart, button);
    }
    std::string before;
    // Google Test builds a new fixture object for each test, so this initialiser runs once per
    // test.
    std::string dir = tq::test::MakeScratchDir();
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    std::string Read(const std::string& name) const { return tq::test::ReadFile(Path(name)); }
    void Write(const std::string& name, const std::string& bytes) const {
        tq::test::WriteFile(Path(name), bytes);
    }
};

TEST_F(DirectoriesTest, EnsureDirectoryEntersCreatesOrRefuses) {
    // The last argument decides whether a missing directory is asked about (1) or created at once
    // (0). On success the directory also becomes the working directory.
    EXPECT_EQ(EnsureDirectory(nullptr, dir.c_str(), 1), 1);  // existing: no question
    EXPECT_EQ(Cwd(), Real(dir));
    Write("plain", "x");
    // The refusal is shown even though the call below passes 0: that argument silences the
    // question about creating, not the error.
    Answer("Invalid directory name");
    EXPECT_EQ(EnsureDirectory(nullptr, Path("plain").c_str(), 0), 0);  // a file of that name
    Answer("doesn't exist. Do you want to create it ?", IDNO);
    EXPECT_EQ(EnsureDirectory(nullptr, Path("new/").c_str(), 1), 0);
    // The directory was refused and does not exist, so Real gives an empty string, which cannot
    // equal a valid working directory.
    EXPECT_NE(Cwd(), Real(Path("new")));
    Answer("doesn't exist. Do you want to create it ?", IDYES);
    EXPECT_EQ(EnsureDirectory(nullptr, Path("new/").c_str(), 1), 1);
    EXPECT_EQ(Cwd(), Real(Path("new")));
    EXPECT_EQ(EnsureDirectory(nullptr, Path("new2").c_str(), 0), 1);  // not asked: created
    Answer("Can't create the directory");
    EXPECT_EQ(EnsureDirectory(nullptr, Path("a/b").c_str(), 0), 0);  // one level only
    // An empty name is refused with 0, and no answer is queued because no message is expected.
    EXPECT_EQ(EnsureDirectory(nullptr, "", 0), 0);
    EXPECT_EQ(RemoveDirectoryPath(Path("new").c_str()), 1);
    // The second removal finds nothing to remove and reports 0.
    EXPECT_EQ(RemoveDirectoryPath(Path("new").c_str()), 0);
}

TEST_F(DirectoriesTest, LastDirectoriesGoThroughTheIniFile) {
    Write("model.cdm", "x");
    // Takes the path of a file and stores its folder with the slash kept: for dir/model.cdm the
    // value is dir followed by "/".
    SaveLastDirectory(Path("model.cdm").c_str(), "ConsPath");
    char value[tq::kPathChars];
    ASSERT_EQ(GetAppIniString("ConsPath", value, sizeof(value), ""), 1);
    EXPECT_EQ(std::string(value), dir + "/");
    RestoreLastDirectory("ConsPath");
    EXPECT_EQ(Cwd(), Real(dir));
    RestoreLastDirectory("NoSuchKey");  // nothing stored: nothing changes
    EXPECT_EQ(Cwd(), Real(dir));
}

// A file handed to an editor by a run that was killed is removed by the next run that makes
// one, once the killed run is gone; a live run's file and a file not named as one stay.
TEST_F(DirectoriesTest, EditorFilesOfKilledRunsAreRemovedByTheNext) {
    // The pointer from getenv may go stale once setenv changes the variable, so the text is copied
    // into keep. After that, saved serves just to tell whether the variable was set at all.
    const char* saved = std::getenv("TMPDIR");
    const std::string keep = saved ? saved : "";
    ::setenv("TMPDIR", dir.c_str(), 1);
    Write("KVRnotes.txt", "mine");
    // Two pipes keep the processes in step: ready carries the child's file name to the parent, and
    // hold blocks the child until the parent sends a byte. They are made before the fork so that
    // both sides inherit them.
    int ready[2], hold[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(hold), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must not fall through into the rest of the test, or two processes would run the
    // same checks. SIGKILL cannot be caught, so no exit handler gets a chance to remove the file.
    if (child == 0) {
        // Starts empty so that a failed creation still sends one byte, the terminating null. The
        // parent's read then succeeds and its check of the first character fails the test.
        char path[tq::kPathChars] = "";
        tq::MakeTempFileNameWithExtension(path, "KVR", "txt");
        (void)!::write(ready[1], path, std::strlen(path) + 1);
        char go = 0;
        (void)!::read(hold[0], &go, 1);
        ::raise(SIGKILL);
        // Reached only if the signal did not end the process. The parent then sees a normal exit
        // with status 4 instead of a signal, and its assertion fails.
        _exit(4);
    }
    char childFile[tq::kPathChars] = "";
    // Blocks until the child has made its file, so the parent's first file below is certain to be
    // created while the child is alive.
    ASSERT_GT(::read(ready[0], childFile, sizeof childFile), 0);
    ASSERT_NE(childFile[0], '\0');
    char own[tq::kPathChars], next[tq::kPathChars];
    ASSERT_EQ(tq::MakeTempFileNameWithExtension(own, "KVR", "txt"), 1);
    EXPECT_TRUE(IsFile(childFile)) << "its run is alive";
    ASSERT_EQ(::write(hold[1], "x", 1), 1);
    int status = 0;
    // A killed child stays in the process table until it is waited for, so it has to be reaped
    // before the next file is made, or its process could still be found.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    // The file outlives its process, which ties its removal to the creation on the next line.
    EXPECT_TRUE(IsFile(childFile));
    ASSERT_EQ(tq::MakeTempFileNameWithExtension(next, "KVR", "txt"), 1);
    for (int fd : {ready[0], ready[1], hold[0], hold[1]})
        ::close(fd);
    if (saved)
        ::setenv("TMPDIR", keep.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_FALSE(IsFile(childFile)) << childFile;
    // Made by this process, which is still running, so the clean-up that removed the child's file
    // must pass it over.
    EXPECT_TRUE(IsFile(own));
    EXPECT_TRUE(IsFile(next));
    EXPECT_EQ(Read("KVRnotes.txt"), "mine");
}

TEST_F(DirectoriesTest, TempFilesArePrivateAndNew) {
    const char* saved = std::getenv("TMPDIR");
    std::string keep = saved ? saved : "";
    ::setenv("TMPDIR", dir.c_str(), 1);
    char first[tq::kPathChars], second[tq::kPathChars];
    ASSERT_EQ(MakeTempFileName(first, "VOV"), 1);
    ASSERT_EQ(MakeTempFileName(second, "VOV"), 1);
    EXPECT_STRNE(first, second);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(std::string(first).rfind(dir + "/VOV", 0), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(first, &st), 0);
    // The mask keeps the permission bits and drops the file type. 0600 lets the owner read and
    // write and gives group and others nothing.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    char editor[tq::kPathChars];
    ASSERT_EQ(tq::MakeTempFileNameWithExtension(editor, "KVR", "txt"), 1);
    EXPECT_EQ(std::string(editor).rfind(dir + "/KVR", 0), 0u);
    EXPECT_TRUE(std::string(editor).ends_with(".txt"));
    ASSERT_EQ(::stat(editor, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    if (saved)
        ::setenv("TMPDIR", keep.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

TEST_F(DirectoriesTest, ExistenceQuestionsAndDeletion) {
    Write("here.txt", "x");
    EXPECT_EQ(FileExists(nullptr, Path("here.txt").c_str()), 1);
    EXPECT_EQ(FileExists(nullptr, Path("gone.txt").c_str()), 0);
    // A directory exists but is not a file, so the answer is 0.
    EXPECT_EQ(FileExists(nullptr, dir.c_str()), 0);
    EXPECT_EQ(FileExists(nullptr, Path("*.txt").c_str()), 0);  // never reaches the file system

    // With nothing to overwrite the answer is yes without a question, hence no queued answer.
    EXPECT_EQ(ConfirmOverwrite(nullptr, Path("gone.txt").c_str()), 1);
    Answer("already exists. Do you want to replace it ?", IDNO);
    EXPECT_EQ(ConfirmOverwrite(nullptr, Path("here.txt").c_str()), 0);
    Answer("already exists. Do you want to replace it ?", IDYES);
    EXPECT_EQ(ConfirmOverwrite(nullptr, Path("here.txt").c_str()), 1);
    Answer("Do you really want to delete the file", IDNO);
    // The last argument asks first when it is 1 and deletes straight away when it is 0. Answering
    // No returns 0 and leaves the file in place.
    EXPECT_EQ(ConfirmAndDeleteFile(nullptr, Path("here.txt").c_str(), 1), 0);
    EXPECT_TRUE(IsFile(Path("here.txt")));
    EXPECT_EQ(ConfirmAndDeleteFile(nullptr, Path("here.txt").c_str(), 0), 1);
    EXPECT_FALSE(IsFile(Path("here.txt")));
}

TEST_F(DirectoriesTest, RenameReplacesInOneStepAndAFailureKeepsBoth) {
    Write("new.cdm", "new");
    Write("model.cdm", "old");
    EXPECT_EQ(RenameFileReplacing(Path("new.cdm").c_str(), Path("model.cdm").c_str()), 1);
    EXPECT_EQ(Read("model.cdm"), "new");
    EXPECT_FALSE(IsFile(Path("new.cdm")));
    // A missing source must not cost the target its contents, so the old target may not be deleted
    // ahead of the rename.
    EXPECT_EQ(RenameFileReplacing(Path("missing.cdm").c_str(), Path("model.cdm").c_str()), 0);
    EXPECT_EQ(Read("model.cdm"), "new");
    ::mkdir(Path("folder").c_str(), 0755);
    Write("a.cdm", "a");
    // A regular file cannot take the place of a directory. The call fails and the source keeps its
    // name and contents.
    EXPECT_EQ(RenameFileReplacing(Path("a.cdm").c_str(), Path("folder").c_str()), 0);
    EXPECT_EQ(Read("a.cdm"), "a");
}

TEST_F(DirectoriesTest, CopiesAndAppendsFileContents) {
    std::string big;
    // As 31 is odd, i * 31 runs through all 256 byte values before repeating, so the data holds
    // nulls, line ends and high bytes: 0, 31, 62 and so on, with i = 9 giving 279, stored as 23.
    for (int i = 0; i < 100000; ++i)
        big += static_cast<char>(i * 31);
    Write("big.bin", big);
    Write("dest.bin", "old");
    EXPECT_EQ(CopyFileContents(Path("dest.bin").c_str(), Path("big.bin").c_str()), 1);
    EXPECT_EQ(Read("dest.bin"), big);
    Write("empty.bin", "");
    // An empty source still has to produce a destination file, even though there is no byte to
    // write.
    EXPECT_EQ(CopyFileContents(Path("e2.bin").c_str(), Path("empty.bin").c_str()), 1);
    EXPECT_TRUE(IsFile(Path("e2.bin")));
    EXPECT_EQ(Read("e2.bin"), "");
    Answer("Can't open the file");
    EXPECT_EQ(CopyFileContents(Path("dest.bin").c_str(), Path("missing.bin").c_str()), 0);
    // The destination survives a missing source, which requires opening the source before the
    // destination is emptied.
    EXPECT_EQ(Read("dest.bin"), big);
    // Emptying the destination first would destroy the source here, since both names are the same
    // file.
    EXPECT_EQ(CopyFileContents(Path("big.bin").c_str(), Path("big.bin").c_str()), 1);  // onto itself
    EXPECT_EQ(Read("big.bin"), big);

    Write("log.txt", "abc");
    Write("more.txt", "def");
    EXPECT_EQ(AppendFileContents(Path("log.txt").c_str(), Path("more.txt").c_str()), 1);
    EXPECT_EQ(Read("log.txt"), "abcdef");
    EXPECT_EQ(AppendFileContents(Path("log.txt").c_str(), Path("empty.bin").c_str()), 1);
    EXPECT_EQ(Read("log.txt"), "abcdef");
    // The copy has to stop at the length the file had at the start, 6 bytes, giving 12. Reading
    // until end of file would chase its own output.
    EXPECT_EQ(AppendFileContents(Path("log.txt").c_str(), Path("log.txt").c_str()), 1);  // ends
    EXPECT_EQ(Read("log.txt"), "abcdefabcdef");
    Answer("Can't open the file");
    EXPECT_EQ(AppendFileContents(Path("nolog.txt").c_str(), Path("more.txt").c_str()), 0);
    // Appending does not create a missing destination, unlike copying.
    EXPECT_FALSE(IsFile(Path("nolog.txt")));
    EXPECT_EQ(AppendFileContents(Path("big.bin").c_str(), Path("log.txt").c_str()), 1);
    EXPECT_EQ(Read("big.bin"), big + "abcdefabcdef");
}

TEST_F(DirectoriesTest, CopiesDirectoryTreesWithoutFollowingLinks) {
    ::mkdir(Path("src").c_str(), 0755);
    ::mkdir(Path("src/sub").c_str(), 0755);
    Write("src/a.cdm", "a");
    Write("src/b.pdm", "b");
    Write("src/sub/c.txt", "c");
    Write("outside.txt", "secret");
    ASSERT_EQ(::symlink(Path("outside.txt").c_str(), Path("src/link.txt").c_str()), 0);
    // This link leads to the folder that holds src, so following it would come back to src again
    // and again.
    ASSERT_EQ(::symlink(dir.c_str(), Path("src/loop").c_str()), 0);

    // The result counts copied files: a.cdm, b.pdm and sub/c.txt make 3, while folders and the two
    // links add nothing. Both names may end in a slash.
    EXPECT_EQ(CopyDirectoryTree((Path("copy") + "/").c_str(), (Path("src") + "/").c_str()), 3);
    EXPECT_EQ(Read("copy/a.cdm"), "a");
    EXPECT_EQ(Read("copy/b.pdm"), "b");
    EXPECT_EQ(Read("copy/sub/c.txt"), "c");
    EXPECT_FALSE(IsFile(Path("copy/link.txt")));
    EXPECT_EQ(CopyDirectoryTree(Path("copy2").c_str(), Path("missing").c_str()), 0);

    // A destination inside the source is not copied into itself.
    EXPECT_EQ(CopyDirectoryTree(Path("src/sub/inner").c_str(), Path("src").c_str()), 3);
    EXPECT_TRUE(IsFile(Path("src/sub/inner/sub/c.txt")));
    struct stat st {};
    // A second inner would mean that the walk had entered the folder it was writing.
    EXPECT_NE(::stat(Path("src/sub/inner/sub/inner").c_str(), &st), 0);
}

TEST_F(DirectoriesTest, ACopyIntoItselfThroughALinkDoesNotRecurse) {
    struct Case {
        const char* link;         // a link beside the source ...
        const char* leadsTo;      // ... to the source or a folder of it
        const char* destination;  // inside the source, named through the link
        const char* real;         // where the destination really is
    };
    // In both cases the destination's text does not begin with the source's path, so comparing
    // names would miss that one lies inside the other. The link has to be resolved first.
    const Case cases[] = {
        {"alias", "src", "alias/sub/inner", "src/sub/inner"},
        {"subalias", "src/sub", "subalias/inner", "src/sub/inner"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        // Gives each case a folder of its own, case0/ and case1/, so that files left by one do not
        // change the other's count.
        const std::string base = "case" + std::to_string(n++) + "/";
        ::mkdir(Path(base).c_str(), 0755);
        ::mkdir(Path(base + "src").c_str(), 0755);
        ::mkdir(Path(base + "src/sub").c_str(), 0755);
        Write(base + "src/a.cdm", "a");
        Write(base + "src/sub/c.txt", "c");
        ASSERT_EQ(::symlink(Path(base + c.leadsTo).c_str(), Path(base + c.link).c_str()), 0);

        // Two files are copied, a.cdm and sub/c.txt. A higher count would mean that copies were
        // copied again.
        EXPECT_EQ(CopyDirectoryTree(Path(base + c.destination).c_str(), Path(base + "src").c_str()), 2);
        EXPECT_EQ(Read(base + c.real + "/a.cdm"), "a");
        EXPECT_EQ(Read(base + c.real + "/sub/c.txt"), "c");
        struct stat st {};
        EXPECT_NE(::lstat(Path(base + c.real + "/sub/inner").c_str(), &st), 0);  // not copied into itself
    }
}

// A text file a person keeps is UTF-8, as the program writes it and desktop editors do; a file
// that is not UTF-8 was written single-byte and is taken as it is.
TEST_F(DirectoriesTest, TextFilesAreReadAsUtf8WhenTheyAreAndByteForByteOtherwise) {
    // Each case pairs the file's bytes with the text expected in memory, one byte per character:
    // C3 A8 becomes E8, and E2 82 AC, the euro sign, becomes 80. A leading EF BB BF is dropped,
    // and a letter without a counterpart becomes a question mark. One invalid sequence makes the
    // whole file count as single-byte, so the valid C3 A8 before a lone E8 stays as two bytes.
    // Literals are split before "diath" because d is a hexadecimal digit and would join the
    // escape.
    const struct {
        const char* what;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"UTF-8",
         "Mod\xC3\xA8le 'M\xC3\xA9"
         "diath\xC3\xA8que' \xE2\x80\x93 \xE2\x82\xAC\r\nsecond",
         "Mod\xE8le 'M\xE9"
         "diath\xE8que' \x96 \x80\r\nsecond"},
        {"UTF-8 after the mark some editors put first", "\xEF\xBB\xBFM\xC3\xA9moire", "M\xE9moire"},
        {"UTF-8 of letters the program's code page lacks", "\xC5\x81\xC3\xB3\x64\xC5\xBA", "?\xF3\x64?"},
        {"single-byte",
         "Mod\xE8le 'M\xE9"
         "diath\xE8que'",
         "Mod\xE8le 'M\xE9"
         "diath\xE8que'"},
        {"single-byte that starts like UTF-8", "\xC3\xA8 then \xE8", "\xC3\xA8 then \xE8"},
        {"an overlong form", "a\xC0\xAF", "a\xC0\xAF"},
        {"ASCII", "plain text", "plain text"},
    };
    for (const auto& c : cases) {
        Write("read.txt", c.bytes);
        char* loaded = LoadTextFile(nullptr, Path("read.txt").c_str());
        ASSERT_NE(loaded, nullptr) << c.what;
        EXPECT_EQ(std::string(loaded), c.text) << c.what;
        // The loaded text is a block that belongs to the caller, who releases it with FreeBlock.
        FreeBlock(loaded);
    }
}

// What the program saves it reads back as it was, whatever letters it holds.
TEST_F(DirectoriesTest, ASavedTextIsUtf8AndLoadsBackAsItWas) {
    const std::string shown =
        "Mod\xE8le 'M\xE9"
        "diath\xE8que' \x96 5 \x80\r\nZ\xFCrich";
    // SaveTextFile takes a writable buffer and may shorten it, so it gets a copy and shown stays
    // intact for the comparison after loading.
    std::string text = shown;
    ASSERT_EQ(SaveTextFile(nullptr, text.data(), Path("saved.txt").c_str()), 1);
    // The file ends in one line end that the text in memory lacks. Loading takes it off again,
    // which makes the round trip exact.
    EXPECT_EQ(Read("saved.txt"),
              "Mod\xC3\xA8le 'M\xC3\xA9"
              "diath\xC3\xA8que' \xE2\x80\x93 5 \xE2\x82\xAC\r\nZ\xC3\xBCrich\r\n");
    char* loaded = LoadTextFile(nullptr, Path("saved.txt").c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(std::string(loaded), shown);
    FreeBlock(loaded);
}

TEST_F(DirectoriesTest, TextFilesAreSavedAndLoaded) {
    // An array and not a pointer to a literal, because saving cuts the trailing line ends in this
    // buffer.
    char text[] = "first line\r\nsecond line\r\n\r\n";
    EXPECT_EQ(SaveTextFile(nullptr, text, Path("notes.txt").c_str()), 1);
    EXPECT_STREQ(text, "first line\r\nsecond line");  // trailing line ends removed
    EXPECT_EQ(Read("notes.txt"), "first line\r\nsecond line\r\n");
    char* loaded = LoadTextFile(nullptr, Path("notes.txt").c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded, "first line\r\nsecond line");
    FreeBlock(loaded);
    Answer("Can't open the file");
    EXPECT_EQ(LoadTextFile(nullptr, Path("missing.txt").c_str()), nullptr);
    tq::automation::CancelNextFileDialog();  // an empty path asks through the file dialog
    // Cancelling the dialog leaves no path to write to, so the save returns 0.
    EXPECT_EQ(SaveTextFile(nullptr, text, ""), 0);
}

}  // namespace
