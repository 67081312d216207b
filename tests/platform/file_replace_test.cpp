/*
 * Replaces files in scratch folders, in one call or step by step through Begin, Write and Commit,
 * and then looks at the contents, the mode bits and the names left in the folder. A writer that
 * dies is played by a forked child, whose process id names nobody once it has been waited for. Two
 * hooks steer the replacement: one asks for temporaries with names and is cleared by the fixture
 * after each test, the other makes one step fail and is cleared by the test that set it.
 */
#include "platform/kernel/file_replace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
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

// The iterator leaves out the dot entries but gives hidden names, so a temporary that starts with
// a dot is seen. Its order is unspecified, hence the sort before lists are compared.
std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The mask keeps the permission, setuid, setgid and sticky bits and drops the file type. A failed
// stat gives 0, a mode that no case expects.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Names in the folder other than the ones given: the temporaries that stayed.
std::vector<std::string> Others(const std::string& dir, const std::vector<std::string>& known) {
    std::vector<std::string> rest;
    for (const std::string& n : Names(dir))
        if (std::find(known.begin(), known.end(), n) == known.end())
            rest.push_back(n);
    return rest;
}

// A replacement of `path` started in a child process that dies half-way through its write,
// as a killed program would. Answers what it left in the folder.
std::vector<std::string> KillHalfWay(const std::string& path) {
    // The path needs a slash: without one, rfind gives npos and dir would be the whole path.
    const std::string dir = path.substr(0, path.rfind('/'));
    // Listed before the fork, so that only names the child adds count as left over.
    const std::vector<std::string> before = Names(dir);
    const pid_t pid = fork();
    if (pid == 0) {
        tq::FileReplacement r;
        r.Begin(path);
        r.Write("half", 4);
        // This also skips the exit handlers and the flushing of stdio buffers copied from the
        // parent, which would print test output twice.
        _exit(0);  // no destructor runs
    }
    int status = 0;
    // The folder may be listed only after the child has ended. Waiting also reaps it, so that its
    // pid stops naming a process, which the test of named leftovers relies on.
    waitpid(pid, &status, 0);
    return Others(dir, before);
}

// A process that lives until it is killed.
pid_t Sleeper() {
    const pid_t pid = fork();
    if (pid == 0) {
        ::pause();
        // Keeps the child from running on into the tests should pause ever return.
        _exit(0);
    }
    return pid;
}

void Reap(pid_t pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

class FileReplace : public ::testing::Test {
protected:
    // Runs even when a failed ASSERT leaves the test body early, so named temporaries do not carry
    // over into the next test.
    void TearDown() override { tq::test_hooks::UseNamedTemporaries(false); }
};

TEST_F(FileReplace, NewFilesFollowTheUmaskAndReplacedFilesKeepTheirMode) {
    struct Case {
        const char* name;
        mode_t umask;
        mode_t existing;  // 0: no file before
        tq::ReplaceOptions options;
        mode_t expected;
    };
    // With no mode given, a new file gets 0666 less the umask: 022 gives 0644. The caller's 0666
    // under 027 is trimmed to 0640 in the same way, while a replaced file's 0664 survives 077.
    const Case cases[] = {
        {"new file, umask 022", 022, 0, {}, 0644},
        {"new file, umask 077", 077, 0, {}, 0600},
        {"replaced file keeps its mode", 077, 0664, {}, 0664},
        {"replaced private file stays private", 0, 0600, {}, 0600},
        {"caller's mode for a new file, trimmed", 027, 0, {0666, false, false}, 0640},
        {"private file whatever the umask", 0, 0, {0600, true, false}, 0600},
        {"caller's mode over a replaced file", 022, 0640, {0604, true, false}, 0604},
    };
    for (const bool named : {false, true}) {
        tq::test_hooks::UseNamedTemporaries(named);
        // A fresh folder for each round: the files of the first would otherwise turn the new-file
        // cases of the second into replacements.
        const std::string dir = tq::test::MakeScratchDir();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (named ? ", named temporary" : ""));
            const std::string path = dir + "/" + c.name;
            if (c.existing != 0) {
                // The mode is set by a chmod after the write, because chmod is not trimmed by the
                // umask.
                WriteFile(path, "old");
                ::chmod(path.c_str(), c.existing);
            }
            // The umask belongs to the whole process. It is put back before the ASSERT, which
            // would leave the test with the case's mask still in force.
            const mode_t before = ::umask(c.umask);
            const bool replaced = tq::ReplaceFileContents(path, "new", c.options);
            ::umask(before);
            ASSERT_TRUE(replaced);
            EXPECT_EQ(ReadFile(path), "new");
            EXPECT_EQ(ModeOf(path), c.expected);
        }
        EXPECT_EQ(Names(dir).size(), std::size(cases));  // no temporary left
    }
}

// A file without a name vanishes with its last descriptor, which the kernel closes when the child
// ends. Tried over an existing target and over a missing one.
TEST_F(FileReplace, AKilledWriteLeavesNothingWhereTheTemporaryHasNoName) {
    const std::string dir = tq::test::MakeScratchDir();
    WriteFile(dir + "/model.cdm", "old");
    EXPECT_EQ(KillHalfWay(dir + "/model.cdm"), std::vector<std::string>{});
    EXPECT_EQ(KillHalfWay(dir + "/new.cdm"), std::vector<std::string>{});
    EXPECT_EQ(ReadFile(dir + "/model.cdm"), "old");
}

TEST_F(FileReplace, NamedLeftoversGoAtTheNextReplacementInTheFolderOnceTheirMakerIsGone) {
    tq::test_hooks::UseNamedTemporaries(true);
    const std::string dir = tq::test::MakeScratchDir();
    WriteFile(dir + "/model.cdm", "old");
    const std::vector<std::string> killed = KillHalfWay(dir + "/model.cdm");
    ASSERT_EQ(killed.size(), 1u);
    // The prefix takes four characters, so the pid runs from index 4 to the last dash: in
    // .tq-123-abcdef that dash is at 7, leaving 7 - 4 = 3 digits.
    EXPECT_EQ(killed[0].rfind(".tq-", 0), 0u) << killed[0];  // hidden beside the file

    // Others named as the killed writer's was, for a gone process, a live one and this one.
    const std::string deadPid = killed[0].substr(4, killed[0].rfind('-') - 4);
    const pid_t sleeper = Sleeper();
    struct Leftover {
        std::string name;
        bool stays;
    };
    // Each name that stays differs from a removable one in a single respect: whose pid it carries,
    // a lock on it, a pid that is no number, or an ending of eleven characters instead of six.
    const std::vector<Leftover> leftovers = {
        {killed[0], false},
        {".tq-" + deadPid + "-abcdef", false},
        {".tq-" + std::to_string(sleeper) + "-abcdef", true},     // its maker lives
        {".tq-" + deadPid + "-locked", true},                     // a writer holds it
        {".tq-" + std::to_string(::getpid()) + "-mine00", true},  // this process's own
        {".tq-notapid-abcdef", true},                             // not one of ours
        {".tq-" + deadPid + "-toolongname", true},
    };
    for (const Leftover& l : leftovers)
        if (l.name != killed[0])
            WriteFile(dir + "/" + l.name, "left");
    // An flock belongs to the open file, not to the process, so another open of the same name in
    // this process still meets the lock. The descriptor stays open until the folder has been
    // checked.
    const int holder = ::open((dir + "/.tq-" + deadPid + "-locked").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    // A writer of this process still at work keeps its temporary.
    tq::FileReplacement live;
    ASSERT_TRUE(live.Begin(dir + "/model.cdm"));
    const std::string held = live.TemporaryPath().substr(dir.size() + 1);

    // Any replacement in the folder clears them, not only one of the same file.
    ASSERT_TRUE(tq::ReplaceFileContents(dir + "/other.cdm", "new"));
    std::vector<std::string> expected = {"model.cdm", "other.cdm", held};
    for (const Leftover& l : leftovers)
        if (l.stays)
            expected.push_back(l.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir), expected);

    ASSERT_TRUE(live.Write("live", 4));
    // The commit shows that the clearing spared the live writer's temporary.
    ASSERT_TRUE(live.Commit());
    EXPECT_EQ(ReadFile(dir + "/model.cdm"), "live");
    ::close(holder);
    Reap(sleeper);
}

TEST_F(FileReplace, ALinkKeepsLeadingToTheReplacedFile) {
    const std::string dir = tq::test::MakeScratchDir();
    ::mkdir((dir + "/real").c_str(), 0700);
    WriteFile(dir + "/real/file", "old");
    // A relative target is resolved from the link's own folder, not from the working directory.
    ASSERT_EQ(::symlink("real/file", (dir + "/link").c_str()), 0);
    ASSERT_TRUE(tq::ReplaceFileContents(dir + "/link", "new"));
    struct stat st {};
    // lstat looks at the link itself, where stat would follow it and report the file.
    ASSERT_EQ(::lstat((dir + "/link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(dir + "/real/file"), "new");
    EXPECT_EQ(Names(dir + "/real"), std::vector<std::string>{"file"});
}

TEST_F(FileReplace, FoldersAndReadOnlyFilesAreNotReplaced) {
    const std::string dir = tq::test::MakeScratchDir();
    ::mkdir((dir + "/folder").c_str(), 0700);
    WriteFile(dir + "/ro", "keep");
    ::chmod((dir + "/ro").c_str(), 0444);
    // A bare rename would replace the read-only file, since it needs write permission on the
    // folder and not on the file. The refusal therefore has to come from a check of the target.
    for (const char* name : {"folder", "ro"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(tq::ReplaceFileContents(dir + "/" + name, "new"));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    EXPECT_EQ(ReadFile(dir + "/ro"), "keep");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"folder", "ro"}));

    WriteFile(dir + "/exists", "keep");
    // This file is writable, so the option alone causes the refusal, and the error differs from
    // the one for a read-only file.
    tq::ReplaceOptions onlyNew;
    onlyNew.refuseExisting = true;
    EXPECT_FALSE(tq::ReplaceFileContents(dir + "/exists", "new", onlyNew));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(ReadFile(dir + "/exists"), "keep");
}

TEST_F(FileReplace, ANameAtTheLengthLimitCanBeRewritten) {
    const std::string dir = tq::test::MakeScratchDir();
    // 255 bytes is the usual Linux limit for one name, so a temporary named by adding to the
    // target's name would not fit.
    const std::string path = dir + "/" + std::string(255, 'n');
    ASSERT_TRUE(tq::ReplaceFileContents(path, "first"));
    ASSERT_TRUE(tq::ReplaceFileContents(path, "second"));
    EXPECT_EQ(ReadFile(path), "second");
    EXPECT_EQ(Names(dir).size(), 1u);
}

TEST_F(FileReplace, ACutOffStepLeavesTheOldFileAndNoTemporary) {
    using tq::test_hooks::ReplaceStep;
    const std::string dir = tq::test::MakeScratchDir();
    const std::string file = dir + "/keep";
    WriteFile(file, "old");
    for (ReplaceStep step :
         {ReplaceStep::kCreate, ReplaceStep::kWrite, ReplaceStep::kSync, ReplaceStep::kRename}) {
        SCOPED_TRACE(static_cast<int>(step));
        tq::test_hooks::FailFileReplacementAt(step);
        bool ok = false;
        {
            tq::FileReplacement r;  // a writer that gives up drops its replacement
            // The chain stops at the first call that reports the failure, and the end of the block
            // then drops the replacement before the folder is checked.
            ok = r.Begin(file) && r.Write("new", 3) && r.Commit();
        }
        tq::test_hooks::FailFileReplacementAt(ReplaceStep::kNone);
        EXPECT_FALSE(ok);
        EXPECT_EQ(ReadFile(file), "old");
        EXPECT_EQ(Names(dir), std::vector<std::string>{"keep"});
    }
    // A writer that keeps its own descriptor: its failure marked, nothing is replaced.
    tq::FileReplacement r;
    ASSERT_TRUE(r.Begin(file));
    r.MarkFailed();
    // r is still alive during these checks, so the folder must be bare before its destructor runs.
    EXPECT_FALSE(r.Commit());
    EXPECT_EQ(ReadFile(file), "old");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"keep"});
}

}  // namespace
