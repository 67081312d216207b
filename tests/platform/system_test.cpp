/*
 * Checks the kernel-side Windows calls: the settings folder, version, last error, user and module
 * names, and clocks. Several cases read the process environment, so the one that changes TQ_HOME
 * puts it back before its first check, and the cases after it can go on relying on it.
 */
#include "platform/kernel/system.h"

#include <gtest/gtest.h>

#include <thread>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "tests/support/test_env.h"

namespace {

TEST(System, SettingsFolderIsTqHome) {
    EXPECT_EQ(tq::SettingsDir(), tq::test::SettingsDir());
    char buf[MAX_PATH];
    const UINT n = GetWindowsDirectory(buf, sizeof buf);
    EXPECT_EQ(std::string(buf, n), tq::test::SettingsDir());
    // Too small: nothing copied, the size needed comes back.
    char tiny[2] = "x";
    // The copied length leaves out the terminator while the size needed counts it, hence n + 1.
    EXPECT_EQ(GetWindowsDirectory(tiny, sizeof tiny), n + 1);
    EXPECT_STREQ(tiny, "x");
}

TEST(System, SettingsFolderFallsBackToXdgConfigAndIsCreated) {
    // TQ_HOME must be set when this runs, since a std::string cannot be built from a null getenv
    // result.
    const std::string saved = std::getenv("TQ_HOME");
    const std::string xdg = tq::test::MakeScratchDir() + "/config";
    unsetenv("TQ_HOME");
    setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    const std::string dir = tq::SettingsDir();
    // Restored before the first expectation: a failing ASSERT returns at once and would skip
    // anything placed after it.
    setenv("TQ_HOME", saved.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(dir, xdg + "/tquorvane");
    struct stat st {};
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST(System, VersionAnswersWindows4OnNt) {
    const DWORD v = GetVersion();
    EXPECT_EQ(LOBYTE(LOWORD(v)), 4);
    EXPECT_EQ(HIBYTE(LOWORD(v)), 0);
    // A clear top bit is how GetVersion marks the NT family.
    EXPECT_EQ(v & 0x80000000u, 0u);
}

TEST(System, LastErrorIsKeptPerThread) {
    SetLastError(ERROR_ACCESS_DENIED);
    DWORD seenByOther = 1, keptByOther = 0;
    std::thread other([&] {
        seenByOther = GetLastError();
        SetLastError(ERROR_FILE_NOT_FOUND);
        keptByOther = GetLastError();
    });
    other.join();
    EXPECT_EQ(seenByOther, 0u) << "a new thread starts with no error";
    EXPECT_EQ(keptByOther, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED))
        << "the other thread's error stays its own";
    SetLastError(0);
    EXPECT_EQ(GetLastError(), 0u);
}

TEST(System, NamesAndModuleFollowTheBufferRules) {
    DWORD size = 0;
    // The sizing call fails but stores the size needed, terminator included: a name of 4 letters
    // gives 5.
    EXPECT_FALSE(GetUserName(nullptr, &size));
    ASSERT_GT(size, 1u);
    std::string user(size, '\0');
    EXPECT_TRUE(GetUserName(user.data(), &size));
    EXPECT_EQ(size, user.size());
    EXPECT_EQ(user.back(), '\0');

    char host[256];
    DWORD hostSize = sizeof host;
    EXPECT_TRUE(GetComputerName(host, &hostSize));
    // Unlike GetUserName, the size that comes back here leaves out the terminator.
    EXPECT_EQ(hostSize, std::string(host).size());

    char exe[MAX_PATH];
    const DWORD n = GetModuleFileName(nullptr, exe, sizeof exe);
    ASSERT_GT(n, 0u);
    EXPECT_NE(std::string(exe, n).find("test_platform"), std::string::npos);
}

TEST(System, ClocksMove) {
    const DWORD start = GetTickCount();
    Sleep(20);
    // Unsigned subtraction stays right when the tick counter wraps, and 15 instead of 20 allows
    // for a coarse clock.
    EXPECT_GE(GetTickCount() - start, 15u);
    SYSTEMTIME local{};
    GetLocalTime(&local);
    EXPECT_GE(local.wYear, 2024);
    EXPECT_GE(local.wMonth, 1);
    EXPECT_LE(local.wMonth, 12);
}

}  // namespace
