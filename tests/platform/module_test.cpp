/*
 * Exercises the Windows-style library loading, command-line splitting and program launching of the
 * platform layer on a Linux host. The library tests go through a handle: a name is loaded, entries
 * are looked up in the handle, and the handle is freed, with the failures checked at the same
 * calls. The launch tests keep the number that WinExec returns, since values above 31 mean success
 * and the helpers in tq take that number to find the process, its state and its exit code. The
 * last test changes the folder and PATH of the whole test process and has to put both back.
 */
#include "platform/kernel/module.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/kernel/system.h"
#include "tests/support/test_env.h"

namespace {

INT_PTR Answer42() {
    return 42;
}

TEST(ModuleTest, BuiltinLibrariesAreFoundByTheirWindowsName) {
    tq::RegisterBuiltinLibrary("TQTEST32.DLL", {{"Answer", &Answer42}});
    HMODULE module = LoadLibrary("tqtest32.dll");
    ASSERT_NE(module, nullptr);
    // Programs written to the 16-bit convention compare the result with 32 to detect failure, so a
    // real handle must lie above it.
    EXPECT_GT(reinterpret_cast<UINT_PTR>(module), 32u);
    FARPROC answer = GetProcAddress(module, "Answer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(GetProcAddress(module, "Missing"), nullptr);
    EXPECT_EQ(GetModuleHandle("TQTEST32.DLL"), module);
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(ModuleTest, OdbcLibraryNamesMeanTheSystemDriverManager) {
    HMODULE odbc = LoadLibrary("odbc32.dll");
    if (!odbc)
        GTEST_SKIP() << "no ODBC driver manager installed";
    // SQLAllocEnv is an ODBC 1.0 entry point, so a driver manager is expected to export it
    // whatever its version.
    EXPECT_NE(GetProcAddress(odbc, "SQLAllocEnv"), nullptr);
    EXPECT_EQ(GetProcAddress(odbc, "NoSuchEntry"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_TRUE(FreeLibrary(odbc));
}

TEST(ModuleTest, RefusesMissingLibrariesDriversAndJunkHandles) {
    EXPECT_EQ(LoadLibrary("NOSUCHLIB.DLL"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibrary("libm.drv"), nullptr);  // printer drivers are never loaded
    EXPECT_EQ(LoadLibrary(nullptr), nullptr);
    // The address of a local is non-null yet came from no LoadLibrary call, so the calls below
    // must recognise their own handles instead of accepting a plausible pointer.
    int junk = 0;
    EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(&junk)));
    EXPECT_FALSE(FreeLibrary(nullptr));
    EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(&junk), "x"), nullptr);
    EXPECT_EQ(GetModuleHandle("NOTLOADED.DLL"), nullptr);
    EXPECT_NE(GetModuleHandle(nullptr), nullptr);
}

TEST(ModuleTest, ExplicitSharedLibraryPathsLoad) {
    HMODULE m = LoadLibrary("libm.so.6");
    ASSERT_NE(m, nullptr);
    // The cast only changes the pointer's type; the call is valid because cos takes and returns a
    // double.
    auto cosine = reinterpret_cast<double (*)(double)>(reinterpret_cast<void*>(GetProcAddress(m, "cos")));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_TRUE(FreeLibrary(m));
}

TEST(ModuleTest, SplitsCommandLinesByWindowsRules) {
    using Args = std::vector<std::string>;
    struct Case {
        const char* line;
        Args args;
    } cases[] = {
        {"prog a b", {"prog", "a", "b"}},
        {"  prog   a\tb  ", {"prog", "a", "b"}},
        {"\"C:\\Program Files\\x.exe\" \"a b\" c", {"C:\\Program Files\\x.exe", "a b", "c"}},
        {"p a\\\\b", {"p", "a\\\\b"}},      // backslashes alone are plain
        {"p \"a\\\\\"", {"p", "a\\"}},      // 2n backslashes before a quote: n
        {"p a\\\"b", {"p", "a\"b"}},        // 2n+1: n and a literal quote
        {"p \"a\"\"b\"", {"p", "a\"b"}},    // a doubled quote inside quotes
        {"p \"\"", {"p", ""}},              // an empty argument
        {"p ab\"c d\"e", {"p", "abc de"}},  // quotes inside a word
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tq::SplitCommandLine(c.line), c.args) << c.line;
}

TEST(ModuleTest, WinExecStartsProgramsWithoutAShell) {
    const std::string dir = tq::test::MakeScratchDir();
    // A shell would split this name at the blank, end the command at the semicolon and run the
    // $(...) part, so finding the file under exactly this name shows that none of that happened.
    const std::string target = dir + "/with blank;$(echo x).txt";
    std::string line = "touch \"" + target + "\"";
    UINT result = WinExec(line.c_str(), 5);
    ASSERT_GT(result, 31u);
    EXPECT_GT(tq::LaunchedProcessId(result), 0);
    // The wait also makes the later stat meaningful: touch has to have finished before its file is
    // looked for.
    EXPECT_EQ(tq::WaitForLaunchedProcess(result), 0);
    EXPECT_FALSE(tq::IsLaunchedProcessAlive(result));
    struct stat st {};
    EXPECT_EQ(::stat(target.c_str(), &st), 0);  // the name was one argument, never interpreted

    // The start itself succeeds here; the 1 is the program's own exit code, reported by the wait
    // and not by WinExec.
    UINT failing = WinExec("false", 1);
    ASSERT_GT(failing, 31u);
    EXPECT_EQ(tq::WaitForLaunchedProcess(failing), 1);

    UINT sleeper = WinExec("sleep 5", 1);
    ASSERT_GT(sleeper, 31u);
    EXPECT_TRUE(tq::IsLaunchedProcessAlive(sleeper));
    ::kill(tq::LaunchedProcessId(sleeper), SIGTERM);
    // The signal is only a request, so the process is waited for before it is expected to be gone.
    tq::WaitForLaunchedProcess(sleeper);
    EXPECT_FALSE(tq::IsLaunchedProcessAlive(sleeper));
}

TEST(ModuleTest, WinExecReportsMissingProgramsAndNeverSearchesTheCurrentFolder) {
    const std::string dir = tq::test::MakeScratchDir();
    // The small results are Windows error codes: 2 is file not found, 3 is path not found and 11
    // is a bad executable format.
    EXPECT_EQ(WinExec("no-such-program-tq", 1), 2u);
    EXPECT_EQ(WinExec((dir + "/missing/prog").c_str(), 1), 3u);
    EXPECT_EQ(WinExec((dir + "/prog").c_str(), 1), 2u);
    tq::test::WriteFile(dir + "/plain", "not a program");
    EXPECT_EQ(WinExec((dir + "/plain").c_str(), 1), 11u);

    tq::test::WriteFile(dir + "/tqprobe", "#!/bin/sh\nexit 0\n");
    ::chmod((dir + "/tqprobe").c_str(), 0755);
    char cwd[4096];
    // Folder and PATH belong to the process and would leak into later tests, so both are saved
    // before they are changed.
    ASSERT_TRUE(::getcwd(cwd, sizeof(cwd)));
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ASSERT_EQ(::chdir(dir.c_str()), 0);
    ::setenv("PATH", (std::string(".::") + path).c_str(), 1);
    // Both the dot and the empty entry in this PATH mean the current folder, where an executable
    // tqprobe lies, and still the answer must be 2.
    EXPECT_EQ(WinExec("tqprobe", 1), 2u);
    ::setenv("PATH", (dir + ":" + path).c_str(), 1);
    UINT found = WinExec("TQPROBE.EXE", 1);  // a Windows program name finds the Linux one
    EXPECT_GT(found, 31u);
    // A plain condition rather than an ASSERT, which would leave the test before PATH and the
    // folder are restored.
    if (found > 31) {
        EXPECT_EQ(tq::WaitForLaunchedProcess(found), 0);
    }
    ::setenv("PATH", path.c_str(), 1);
    ASSERT_EQ(::chdir(cwd), 0);
}

}  // namespace
