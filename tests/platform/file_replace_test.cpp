#include "platform/kernel/file_replace.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/file.h"
#include "platform/kernel/system.h"
#include "tests/support/test_env.h"

namespace {

using tq::test::ReadFile;
using tq::test::WriteFile;

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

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
// as a killed program would: its temporary stays behind. Answers the temporary's name.
std::string KillHalfWay(const std::string& path) {
    const std::string dir = path.substr(0, path.rfind('/'));
    const std::vector<std::string> before = Names(dir);
    const pid_t pid = fork();
    if (pid == 0) {
        tq::FileReplacement r;
        r.Begin(path);
        r.Write("half", 4);
        _exit(0);  // no destructor runs: the temporary stays
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const std::vector<std::string> left = Others(dir, before);
    return left.size() == 1 ? left[0] : std::string();
}

void MakeOld(const std::string& path) {
    const timespec times[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

TEST(FileReplace, ReplacedFilesKeepTheirModeAndNewOnesArePrivate) {
    struct Case {
        const char* name;
        mode_t existing;  // 0: no file before
        tq::ReplaceOptions options;
        mode_t expected;
    };
    const Case cases[] = {
        {"new file is private", 0, {}, 0600},
        {"replaced file keeps its mode", 0640, {}, 0640},
        {"caller's mode for a new file", 0, {0644, false, false}, 0644},
        {"caller's mode over a replaced file", 0640, {0604, true, false}, 0604},
    };
    const std::string dir = tq::test::MakeScratchDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        if (c.existing != 0) {
            WriteFile(path, "old");
            ::chmod(path.c_str(), c.existing);
        }
        ASSERT_TRUE(tq::ReplaceFileContents(path, "new", c.options));
        EXPECT_EQ(ReadFile(path), "new");
        EXPECT_EQ(ModeOf(path), c.expected);
    }
    EXPECT_EQ(Names(dir).size(), std::size(cases));  // no temporary left
}

TEST(FileReplace, ALinkKeepsLeadingToTheReplacedFile) {
    const std::string dir = tq::test::MakeScratchDir();
    ::mkdir((dir + "/real").c_str(), 0700);
    WriteFile(dir + "/real/file", "old");
    ASSERT_EQ(::symlink("real/file", (dir + "/link").c_str()), 0);
    ASSERT_TRUE(tq::ReplaceFileContents(dir + "/link", "new"));
    struct stat st {};
    ASSERT_EQ(::lstat((dir + "/link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(dir + "/real/file"), "new");
    EXPECT_EQ(Names(dir + "/real"), std::vector<std::string>{"file"});
}

TEST(FileReplace, FoldersAndReadOnlyFilesAreNotReplaced) {
    const std::string dir = tq::test::MakeScratchDir();
    ::mkdir((dir + "/folder").c_str(), 0700);
    WriteFile(dir + "/ro", "keep");
    ::chmod((dir + "/ro").c_str(), 0444);
    for (const char* name : {"folder", "ro"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(tq::ReplaceFileContents(dir + "/" + name, "new"));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    EXPECT_EQ(ReadFile(dir + "/ro"), "keep");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"folder", "ro"}));

    WriteFile(dir + "/exists", "keep");
    tq::ReplaceOptions onlyNew;
    onlyNew.refuseExisting = true;
    EXPECT_FALSE(tq::ReplaceFileContents(dir + "/exists", "new", onlyNew));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(ReadFile(dir + "/exists"), "keep");
}

TEST(FileReplace, ANameAtTheLengthLimitCanBeRewritten) {
    const std::string dir = tq::test::MakeScratchDir();
    const std::string path = dir + "/" + std::string(255, 'n');
    ASSERT_TRUE(tq::ReplaceFileContents(path, "first"));
    ASSERT_TRUE(tq::ReplaceFileContents(path, "second"));
    EXPECT_EQ(ReadFile(path), "second");
    EXPECT_EQ(Names(dir).size(), 1u);
}

TEST(FileReplace, LeftoversOfAKilledWriteGoAtTheNextReplacementOfTheirFile) {
    const std::string dir = tq::test::MakeScratchDir();
    const std::string file = dir + "/model.cdm", other = dir + "/other.cdm";
    WriteFile(file, "old");
    WriteFile(other, "old");

    const std::string stale = KillHalfWay(file);
    const std::string fresh = KillHalfWay(file);
    const std::string othersStale = KillHalfWay(other);
    ASSERT_FALSE(stale.empty());
    ASSERT_FALSE(fresh.empty());
    ASSERT_FALSE(othersStale.empty());
    EXPECT_EQ(stale[0], '.');  // hidden beside the file
    // A writer of this process still at work: its temporary is old but held.
    tq::FileReplacement live;
    ASSERT_TRUE(live.Begin(file));
    const std::string held = live.TemporaryPath().substr(dir.size() + 1);
    MakeOld(live.TemporaryPath());
    MakeOld(dir + "/" + stale);
    MakeOld(dir + "/" + othersStale);

    ASSERT_TRUE(tq::ReplaceFileContents(file, "new"));
    EXPECT_EQ(ReadFile(file), "new");
    std::vector<std::string> expected = {"model.cdm", "other.cdm", fresh, othersStale, held};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir), expected);  // only the stale leftover of this file went

    ASSERT_TRUE(live.Write("live", 4));
    ASSERT_TRUE(live.Commit());
    EXPECT_EQ(ReadFile(file), "live");
}

TEST(FileReplace, ACutOffStepLeavesTheOldFileAndNoTemporary) {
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
    EXPECT_FALSE(r.Commit());
    EXPECT_EQ(ReadFile(file), "old");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"keep"});
}

}  // namespace
