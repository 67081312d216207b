/*
 * Runs the INI settings calls against real files in scratch and settings folders: reading values,
 * lists and integers, then writing, replacing and deleting. Many tests lay down one shared sample,
 * make a call and compare the returned buffer or the file's whole text, so an unwanted change to
 * another line shows up too. Others cover what surrounds a write: a failure before the new file
 * takes its place, several processes at once, file modes, links and paths that are no regular
 * files. The failure hook and the umask hold for the whole process, so the tests that set them
 * must put them back.
 */
#include "platform/kernel/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/file.h"
#include "platform/kernel/system.h"
#include "tests/support/test_env.h"

namespace {

using tq::test::ReadFile;
using tq::test::WriteFile;

// The sample holds the doubtful cases on purpose: a key given twice, two sections that differ only
// in case, unpaired quotes, a line without an equals sign, and a last section with bare LF line
// ends. Tests below count its bytes, so a change here shifts their numbers.
const char kSample[] =
    "; settings of the test\r\n"
    "[Colors]\r\n"
    "  Back = blue \r\n"
    "back=second\r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Mismatch=\"abc'\r\n"
    "NoEquals\r\n"
    "Empty=\r\n"
    "\r\n"
    "[colors]\r\n"
    "Back=green\r\n"
    "[Other]\n"
    "Num= -42xyz\n"
    "Plus=+17\n";

std::string SampleFile() {
    const std::string path = tq::test::MakeScratchDir() + "/sample.ini";
    WriteFile(path, kSample);
    return path;
}

// The buffer starts full of '#', so a call that forgets the terminator yields a longer text than
// the returned length and fails the check inside. `size` is what the call is told, terminator
// included.
std::string Get(const char* section, const char* key, const char* def, const std::string& file,
                DWORD size = 256) {
    std::string buf(size, '#');
    const DWORD n = GetPrivateProfileString(section, key, def, buf.data(), size, file.c_str());
    EXPECT_EQ(n, std::string(buf.c_str()).size());
    return buf.c_str();
}

TEST(Profile, ReadsValuesByWindowsRules) {
    const std::string file = SampleFile();
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        const char* expected;
    };
    const Case cases[] = {
        {"Colors", "BACK", "d", "blue"},          // case-insensitive, trimmed, first match wins
        {"COLORS", "Quoted", "d", "  spaced  "},  // one pair of quotes goes, blanks inside stay
        {"Colors", "Single", "d", "x"},
        {"Colors", "Mismatch", "d", "\"abc'"},
        {"Colors", "Empty", "d", ""},  // present but empty: not the default
        {"Colors", "NoEquals", "d", ""},
        {"Colors", "Missing", "dflt", "dflt"},
        {"Colors", "Missing", "dflt   ", "dflt"},  // the default loses trailing blanks
        {"Colors", "Missing", nullptr, ""},
        {"Nowhere", "Back", "d", "d"},
        {"Other", "Num", "d", "-42xyz"},  // LF-only lines read too
        {" Colors ", " Back ", "d", "blue"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Get(c.section, c.key, c.def, file), c.expected) << c.section << "/" << c.key;
    }
    EXPECT_EQ(Get("Colors", "Back", "d", tq::test::MakeScratchDir() + "/missing.ini"), "d");
}

TEST(Profile, TruncatesToTheBuffer) {
    const std::string file = SampleFile();
    // A size of 3 holds two characters and the terminator, so "blue" becomes "bl"; a size of 1
    // holds the terminator alone. The default is cut in the same way.
    EXPECT_EQ(Get("Colors", "Back", "", file, 3), "bl");
    EXPECT_EQ(Get("Colors", "Back", "", file, 1), "");
    EXPECT_EQ(Get("Colors", "Missing", "default", file, 4), "def");
}

TEST(Profile, ListsSectionsAndKeysAsDoubleNulLists) {
    const std::string file = SampleFile();
    char buf[256];
    DWORD n = GetPrivateProfileString(nullptr, nullptr, nullptr, buf, sizeof buf, file.c_str());
    // The length is given because the text holds NULs: 7 + 7 + 6 = 20 bytes. Sections that differ
    // only in case are listed separately, though a lookup treats their names as equal.
    EXPECT_EQ(std::string(buf, n), std::string("Colors\0colors\0Other\0", 20));
    EXPECT_EQ(buf[n], 0);
    n = GetPrivateProfileSectionNames(buf, sizeof buf, file.c_str());
    EXPECT_EQ(n, 20u);

    n = GetPrivateProfileString("colors", nullptr, "ignored", buf, sizeof buf, file.c_str());
    // 5 + 5 + 7 + 7 + 9 + 9 + 6 = 48 bytes. Asking for "colors" lists the keys of the first
    // section that matches in any case; the Back of the second one is not added.
    const std::string keys("Back\0back\0Quoted\0Single\0Mismatch\0NoEquals\0Empty\0", 48);
    EXPECT_EQ(std::string(buf, n), keys);
    EXPECT_EQ(buf[n], 0);

    // Too small: cut, closed by two NULs, size - 2.
    n = GetPrivateProfileSectionNames(buf, 8, file.c_str());
    EXPECT_EQ(n, 6u);
    EXPECT_EQ(std::string(buf, 8), std::string("Colors\0\0", 8));

    // An empty list still ends in two NULs, so a caller that walks it finds the end at once.
    n = GetPrivateProfileString("Nowhere", nullptr, "d", buf, sizeof buf, file.c_str());
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[1], 0);

    n = GetPrivateProfileSection("Other", buf, sizeof buf, file.c_str());
    // The blank after the equals sign is gone: "Num=-42xyz" takes 11 bytes with its NUL and
    // "Plus=+17" takes 9, which makes 20.
    EXPECT_EQ(std::string(buf, n), std::string("Num=-42xyz\0Plus=+17\0", 20));
}

TEST(Profile, ReadsIntegersByDecimalPrefix) {
    const std::string file = SampleFile();
    // Reading stops at the first character that is no digit, so "-42xyz" gives -42; the cast is
    // needed because the call returns an unsigned number. A value without digits, such as "blue",
    // gives 0; the default serves only a missing key.
    EXPECT_EQ(static_cast<int>(GetPrivateProfileInt("Other", "Num", 5, file.c_str())), -42);
    EXPECT_EQ(GetPrivateProfileInt("Other", "Plus", 5, file.c_str()), 17u);
    EXPECT_EQ(GetPrivateProfileInt("Colors", "Back", 5, file.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileInt("Colors", "Missing", 5, file.c_str()), 5u);
}

TEST(Profile, ReadsJunkWithoutHarm) {
    const std::string path = tq::test::MakeScratchDir() + "/junk.ini";
    static const char kHead[] = "\x00\xff\x01[\r\nno equals here\n[Open\n=novalue\n";
    // The size is passed because the text begins with a NUL, at which a plain conversion would
    // stop; the - 1 leaves out the literal's own terminator.
    std::string junk(kHead, sizeof kHead - 1);
    junk += std::string(200000, 'z') + "\n";
    // The wanted key stands behind a key of 100000 characters, so it is found only if long lines
    // are read whole and not cut into pieces.
    junk += "[S]\r\n" + std::string(100000, 'k') + "=long\r\nkey=found\r\n\x7f\x80=\x81\r\n";
    WriteFile(path, junk);
    EXPECT_EQ(Get("S", "key", "", path), "found");
    EXPECT_EQ(Get("Open", "x", "d", path), "d");
    char names[512];
    EXPECT_GT(GetPrivateProfileSectionNames(names, sizeof names, path.c_str()), 0u);
    EXPECT_TRUE(WritePrivateProfileString("S", "key", "new", path.c_str()));
    EXPECT_EQ(Get("S", "key", "", path), "new");
    EXPECT_EQ(Get(std::string(100000, 'k').c_str(), "x", "d", path), "d");
}

TEST(Profile, WriteCreatesTheFile) {
    const std::string path = tq::test::MakeScratchDir() + "/new.ini";
    EXPECT_TRUE(WritePrivateProfileString("Main", "Key", "Value", path.c_str()));
    EXPECT_EQ(ReadFile(path), "[Main]\r\nKey=Value\r\n");
    // A new section is set off by a blank line from what is already there; the first section of a
    // new file gets none.
    EXPECT_TRUE(WritePrivateProfileString("Second", "A", "1", path.c_str()));
    EXPECT_EQ(ReadFile(path), "[Main]\r\nKey=Value\r\n\r\n[Second]\r\nA=1\r\n");
}

TEST(Profile, WriteKeepsEveryOtherLineAsItWas) {
    const std::string file = SampleFile();
    std::string expected = kSample;
    // Replaces the first match in place.
    EXPECT_TRUE(WritePrivateProfileString("COLORS", "back", "red", file.c_str()));
    // "  Back = blue " is 14 characters. The whole line is written anew with the caller's spelling
    // and without blanks, while its line end and the second "back" stay.
    expected.replace(expected.find("  Back = blue "), 14, "back=red");
    EXPECT_EQ(ReadFile(file), expected);
    // A new key follows the section's last line, before the blank line.
    EXPECT_TRUE(WritePrivateProfileString("Colors", "Fresh", "1", file.c_str()));
    // "Empty=" and its CR LF are 8 bytes, so the new line lands right behind them, in the first of
    // the two matching sections.
    expected.insert(expected.find("Empty=\r\n") + 8, "Fresh=1\r\n");
    EXPECT_EQ(ReadFile(file), expected);
    // A LF-only last line keeps LF; a new key there too.
    EXPECT_TRUE(WritePrivateProfileString("Other", "Tail", "t", file.c_str()));
    // The added line is expected with CR LF although the lines of its own section end in LF.
    expected += "Tail=t\r\n";
    EXPECT_EQ(ReadFile(file), expected);
}

TEST(Profile, NullValueDeletesKeyAndNullKeyDeletesSection) {
    const std::string file = SampleFile();
    // Writing changes the first match only, but deleting takes them all; if one were left behind,
    // the next read would find it in place of the deleted value.
    EXPECT_TRUE(WritePrivateProfileString("Colors", "BACK", nullptr, file.c_str()));
    EXPECT_EQ(Get("Colors", "Back", "gone", file), "gone");
    EXPECT_EQ(ReadFile(file).find("back=second"), std::string::npos);
    EXPECT_EQ(ReadFile(file).find("Back=green"), std::string::npos);  // also in a same-named section
    EXPECT_NE(ReadFile(file).find("Quoted="), std::string::npos);

    EXPECT_TRUE(WritePrivateProfileString("colors", nullptr, nullptr, file.c_str()));
    // Both sections of that name are gone, along with the blank line between them; the comment
    // line above the first one stays. Deleting a section that does not exist counts as success.
    EXPECT_EQ(ReadFile(file), "; settings of the test\r\n[Other]\nNum= -42xyz\nPlus=+17\n");
    EXPECT_TRUE(WritePrivateProfileString("Nowhere", nullptr, nullptr, file.c_str()));
}

TEST(Profile, WriteSectionReplacesItsLines) {
    const std::string file = SampleFile();
    // The literal's own terminator follows the last \0, which makes the two NULs that close the
    // list.
    EXPECT_TRUE(WritePrivateProfileSection("Other", "A=1\0B=2\0", file.c_str()));
    char buf[64];
    const DWORD n = GetPrivateProfileSection("other", buf, sizeof buf, file.c_str());
    EXPECT_EQ(std::string(buf, n), std::string("A=1\0B=2\0", 8));
    // A null text removes the section, so the read after it falls back to the default.
    EXPECT_TRUE(WritePrivateProfileSection("Other", nullptr, file.c_str()));
    EXPECT_EQ(Get("Other", "A", "gone", file), "gone");
}

TEST(Profile, LfFilesGetLfLines) {
    const std::string path = tq::test::MakeScratchDir() + "/lf.ini";
    // The last line has no line end. One must be added before the new key, or the two would run
    // together as "x=1y=2".
    WriteFile(path, "[A]\nx=1");
    EXPECT_TRUE(WritePrivateProfileString("A", "y", "2", path.c_str()));
    EXPECT_EQ(ReadFile(path), "[A]\nx=1\ny=2\n");
}

TEST(Profile, RefusesTextThatWouldBreakTheLines) {
    const std::string file = SampleFile();
    // Each of these would read back as something else: a line break in a value starts a new line,
    // an equals sign in a key moves the split, and a bracket in a section name ends it early. The
    // last call names no section at all. A refusal must leave the file untouched.
    EXPECT_FALSE(WritePrivateProfileString("Colors", "Back", "x\r\n[Injected]", file.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("Colors", "a=b", "x", file.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("Col]ors", "a", "x", file.c_str()));
    EXPECT_FALSE(WritePrivateProfileString(nullptr, "a", "x", file.c_str()));
    EXPECT_EQ(ReadFile(file), kSample);
}

TEST(Profile, BareNamesLiveInTheSettingsFolder) {
    EXPECT_TRUE(WritePrivateProfileString("S", "k", "v", "bare_name.ini"));
    EXPECT_EQ(ReadFile(tq::test::SettingsDir() + "/bare_name.ini"), "[S]\r\nk=v\r\n");
    // A hand-made file in another case still serves.
    WriteFile(tq::test::SettingsDir() + "/lowercase.ini", "[S]\r\nk=hand\r\n");
    // Names are matched without regard to case even where the file system tells cases apart.
    EXPECT_EQ(Get("S", "k", "", "LOWERCASE.INI"), "hand");

    // The calls that take no file name use WIN.INI in the settings folder, as the last check
    // shows.
    EXPECT_TRUE(WriteProfileString("intl", "sDate", "."));
    char buf[8];
    EXPECT_EQ(GetProfileString("Intl", "SDATE", "/", buf, sizeof buf), 1u);
    EXPECT_STREQ(buf, ".");
    EXPECT_EQ(GetProfileInt("intl", "iTime", 7), 7u);
    EXPECT_NE(ReadFile(tq::test::SettingsDir() + "/WIN.INI").find("sDate=."), std::string::npos);
}

bool HasTempFiles(const std::string& dir) {
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        // Counts a leading dot as the mark of a temporary file; the iterator itself skips "." and
        // "..".
        if (e.path().filename().string()[0] == '.') {
            return true;
        }
    }
    return false;
}

TEST(Profile, InterruptedWriteLeavesTheOldFile) {
    const std::string dir = tq::test::MakeScratchDir();
    const std::string file = dir + "/keep.ini";
    WriteFile(file, kSample);
    // With the hook on, a write fails before the new file takes the old one's place. Changing a
    // value and deleting a section must both report the failure and leave no leftovers. It is
    // switched off before the checks, since it would spoil later tests.
    tq::test_hooks::FailProfileWritesBeforeReplace(true);
    EXPECT_FALSE(WritePrivateProfileString("Colors", "Back", "lost", file.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("Colors", nullptr, nullptr, file.c_str()));
    tq::test_hooks::FailProfileWritesBeforeReplace(false);
    EXPECT_EQ(ReadFile(file), kSample);
    EXPECT_FALSE(HasTempFiles(dir));

    if (geteuid() != 0) {  // a read-only folder does not stop root
        // Mode 0500 allows reading and searching but no new files in the folder. The mode is put
        // back before the checks so that the scratch folder can be used and removed again.
        chmod(dir.c_str(), 0500);
        EXPECT_FALSE(WritePrivateProfileString("Colors", "Back", "lost", file.c_str()));
        chmod(dir.c_str(), 0700);
        EXPECT_EQ(ReadFile(file), kSample);
        EXPECT_FALSE(HasTempFiles(dir));
    }
}

TEST(Profile, WritersInParallelLoseNoKeys) {
    const std::string file = tq::test::MakeScratchDir() + "/shared.ini";
    constexpr int kWriters = 4;
    constexpr int kKeys = 25;
    std::vector<pid_t> children;
    // Each write has to keep the keys that the other processes have just added. If two of them
    // read the same old text, the later one would wipe out the earlier one's key.
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // The child must leave by _exit; returning would make it run the remaining tests as a
        // second test program.
        if (pid == 0) {
            for (int k = 0; k < kKeys; ++k) {
                const std::string key = "W" + std::to_string(w) + "K" + std::to_string(k);
                if (!WritePrivateProfileString("S", key.c_str(), "v", file.c_str())) {
                    _exit(1);
                }
            }
            _exit(0);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    char keys[8192];
    const DWORD n = GetPrivateProfileString("S", nullptr, "", keys, sizeof keys, file.c_str());
    // Every key in the list ends in one NUL, and n leaves out the closing one, so the NULs count
    // the keys: 4 * 25 = 100. At no more than 6 bytes each they fit the buffer easily.
    EXPECT_EQ(std::count(keys, keys + n, '\0'), kWriters * kKeys);
}

TEST(Profile, WriteKeepsTheFileMode) {
    const std::string file = tq::test::MakeScratchDir() + "/mode.ini";
    WriteFile(file, "[A]\r\n");
    chmod(file.c_str(), 0640);
    EXPECT_TRUE(WritePrivateProfileString("A", "k", "v", file.c_str()));
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace

namespace {

TEST(Profile, KeysThatWouldReadAsSectionsOrCommentsAreRefused) {
    struct Case {
        const char* key;
        bool accepted;
    };
    // Only the first character after any blanks matters: a bracket or semicolon there would make
    // the line read as a section or a comment. Further inside the key both are harmless.
    const Case cases[] = {
        {"[Injected]", false}, {"; note", false}, {"  [x", false},
        {" ;x", false},        {"a[b]", true},    {"a;b", true},
    };
    const std::string file = tq::test::MakeScratchDir() + "/keys.ini";
    WriteFile(file, "[S]\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string before = ReadFile(file);
        EXPECT_EQ(WritePrivateProfileString("S", c.key, "v", file.c_str()) != FALSE, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(Get("S", c.key, "missing", file), "v");
        } else {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
            EXPECT_EQ(ReadFile(file), before);
        }
    }
}

TEST(Profile, ANewFileFollowsTheUmaskAndARewrittenOneKeepsItsMode) {
    const std::string file = tq::test::MakeScratchDir() + "/settings.ini";
    // Results are kept in variables and asserted only after the umask is back, because a failed
    // ASSERT leaves the test at once and later tests would inherit 027. With it, a new file gets
    // 0666 less 027, which is 0640.
    const mode_t before = ::umask(027);
    const bool created = WritePrivateProfileString("A", "k", "v", file.c_str());
    struct stat st {};
    // Taken before the chmod, so st still holds the mode of the new file when it is compared; the
    // second stat reads the rewritten one.
    const bool made = stat(file.c_str(), &st) == 0;
    ::chmod(file.c_str(), 0600);
    const bool rewritten = WritePrivateProfileString("A", "k", "w", file.c_str());
    ::umask(before);
    ASSERT_TRUE(created && made && rewritten);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Profile, ALinkedFileHasItsTargetReplaced) {
    const std::string dir = tq::test::MakeScratchDir();
    ASSERT_EQ(mkdir((dir + "/shared").c_str(), 0700), 0);
    WriteFile(dir + "/shared/real.ini", "[A]\r\nk=old\r\n");
    // The target is relative to the link's folder, so the write must resolve it from there and not
    // from the working directory.
    ASSERT_EQ(symlink("shared/real.ini", (dir + "/link.ini").c_str()), 0);
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "new", (dir + "/link.ini").c_str()));
    struct stat st {};
    // lstat looks at the link itself, so this fails if the write put a plain file where the link
    // was.
    ASSERT_EQ(lstat((dir + "/link.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(dir + "/shared/real.ini"), "[A]\r\nk=new\r\n");
    EXPECT_FALSE(HasTempFiles(dir + "/shared"));
}

// A settings path that is no regular file of settings' size is read as empty, at once: a FIFO
// would hang the start, a device never end. Nothing replaces it.
TEST(Profile, OnlyRegularFilesOfSettingsSizeAreRead) {
    const std::string dir = tq::test::MakeScratchDir();
    ASSERT_EQ(mkfifo((dir + "/fifo.ini").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", (dir + "/zero.ini").c_str()), 0);
    ASSERT_EQ(mkdir((dir + "/folder.ini").c_str(), 0700), 0);
    const std::string large = dir + "/large.ini";
    // The key stands at the very start, so a reader that took only the first part of the file
    // would find "v". The semicolons alone are one byte more than 4 MiB.
    WriteFile(large, "[A]\r\nk=v\r\n" + std::string((4u << 20) + 1, ';'));
    for (const char* name : {"fifo.ini", "zero.ini", "folder.ini", "large.ini"}) {
        SCOPED_TRACE(name);
        const std::string file = dir + "/" + name;
        EXPECT_EQ(Get("A", "k", "default", file), "default");
        EXPECT_EQ(GetPrivateProfileInt("A", "k", 7, file.c_str()), 7u);
        // A write has to fail as well: if the path merely read as empty, the write would otherwise
        // put a small new file in its place.
        EXPECT_FALSE(WritePrivateProfileString("A", "k", "new", file.c_str()));
    }
    struct stat st {};
    // The kinds of the two entries are checked without following links, so the pipe is still a
    // pipe and the link to the device is still a link.
    ASSERT_EQ(lstat((dir + "/fifo.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(lstat((dir + "/zero.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(Profile, AFileNamedNearTheLengthLimitCanBeRewritten) {
    const std::string dir = tq::test::MakeScratchDir();
    // 251 characters and ".ini" make 255, the longest file name that common Linux file systems
    // take. A temporary name formed by adding to this one would be too long to create.
    const std::string file = dir + "/" + std::string(251, 'n') + ".ini";
    WriteFile(file, "[A]\r\nk=old\r\n");
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "new", file.c_str()));
    EXPECT_EQ(ReadFile(file), "[A]\r\nk=new\r\n");
    EXPECT_FALSE(HasTempFiles(dir));
}

}  // namespace
