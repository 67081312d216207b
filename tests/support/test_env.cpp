#include "tests/support/test_env.h"

#include "platform/user/automation.h"
#include "platform/user/dialog_automation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace tq::test {
namespace {

std::string g_root;
std::string g_settings;
int g_scratchCount = 0;
int g_settingsCount = 0;

// Variables that tests point elsewhere (another home, another data folder, a display) and
// that must be as the process had them when the next test starts, in whatever order.
constexpr const char* kRestoredVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "DISPLAY"};
struct SavedVariable {
    bool set = false;
    std::string value;
};
SavedVariable g_saved[std::size(kRestoredVariables)];

// The driver libraries by their file names, where the distribution puts them.
std::string FindDriver(const std::string& file) {
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc",
                            "/usr/lib/odbc", "/usr/lib64", "/usr/local/lib"}) {
        const std::string path = std::string(dir) + "/" + file;
        if (std::filesystem::exists(path)) {
            return path;
        }
    }
    return file;  // left to the loader's search path
}

// The driver manager reads where the drivers are listed once for the process, so every
// test of a process shares one list of every driver any test names. Drivers stay loaded
// after their last connection, so that what they leave behind can be told apart by the
// leak checker.
void WriteDriverList() {
    const std::string dir = g_root + "/odbc-drivers";
    std::filesystem::create_directories(dir);
    const std::string sqlite = FindDriver("libsqlite3odbc.so"), pg = FindDriver("psqlodbcw.so");
    WriteFile(dir + "/odbcinst.ini", "[SQLite3]\nDriver = " + sqlite + "\nDontDLClose = 1\n\n" +
                                         "[TQSQLite3]\nDriver = " + sqlite + "\nDontDLClose = 1\n\n" +
                                         "[TQPostgreSQL]\nDriver = " + pg +
                                         "\nDontDLClose = 1\nCommLog = 0\nDebug = 0\n\n");
    setenv("ODBCSYSINI", dir.c_str(), 1);
}

// Every test gets a settings folder of its own, so what one test writes to the INI files
// never decides what the next one reads.
void NewSettingsFolder() {
    g_settings = g_root + "/settings" + (g_settingsCount == 0 ? "" : std::to_string(g_settingsCount));
    ++g_settingsCount;
    std::filesystem::create_directories(g_settings);
    setenv("TQ_HOME", g_settings.c_str(), 1);
}

class TempRootEnvironment : public ::testing::Environment {
public:
    // Made here rather than at start so that listing the tests leaves nothing behind.
    void SetUp() override {
        // A child process of a test makes its folder inside its parent's, so that one
        // killed on purpose leaves nothing behind once the parent is done.
        const char* parent = std::getenv("TQ_TEST_ROOT");
        const std::string base = parent != nullptr && std::filesystem::is_directory(parent)
                                     ? std::string(parent)
                                     : std::filesystem::temp_directory_path().string();
        std::string buf = base + "/tqtest.XXXXXX";
        if (mkdtemp(buf.data()) == nullptr) {
            std::abort();
        }
        g_root = buf;
        setenv("TQ_TEST_ROOT", g_root.c_str(), 1);
        NewSettingsFolder();
        WriteDriverList();
        // Windows of other test processes must never answer this one's FindWindow, nor
        // its sockets land in the user's own runtime folder.
        const std::string runtime = g_root + "/run";
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("TQ_TEST", "1", 1);
        // No test reaches a developer's screen: display tests name their private server.
        unsetenv("DISPLAY");
        for (size_t i = 0; i < std::size(kRestoredVariables); ++i) {
            const char* value = std::getenv(kRestoredVariables[i]);
            g_saved[i] = SavedVariable{value != nullptr, value != nullptr ? value : ""};
        }
    }
    void TearDown() override {
        if (!g_root.empty() && std::getenv("TQ_KEEP_TEST_FILES") == nullptr) {
            std::error_code ec;
            std::filesystem::remove_all(g_root, ec);
        }
    }
};

// Every test starts with no scripted answers and an empty prompt log; a prompt that
// nothing answers fails the test that showed it, and so does an answer that nothing used
// unless the test allowed it: checks inside a dialog callback that never ran prove nothing.
class AutomationListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        if (!g_root.empty()) {
            NewSettingsFolder();
            for (size_t i = 0; i < std::size(kRestoredVariables); ++i) {
                if (g_saved[i].set) {
                    setenv(kRestoredVariables[i], g_saved[i].value.c_str(), 1);
                } else {
                    unsetenv(kRestoredVariables[i]);
                }
            }
        }
        automation::TakeUnusedAnswers();
        automation::ClearPrompts();
        automation::TakeFailures();
        automation::SetFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
    }
    // Listeners hear the end of a test in reverse order, so this runs while the failure
    // still counts for the test and before its result is printed.
    void OnTestEnd(const ::testing::TestInfo& info) override {
        for (const std::string& answer : automation::TakeUnusedAnswers()) {
            if (!info.result()->Skipped()) {
                ADD_FAILURE() << "scripted but never used: " << answer;
            }
        }
    }
};

}  // namespace

void InitTestEnvironment() {
    ::testing::AddGlobalTestEnvironment(new TempRootEnvironment);
    ::testing::UnitTest::GetInstance()->listeners().Append(new AutomationListener);
}

const std::string& SettingsDir() {
    return g_settings;
}

std::string MakeScratchDir() {
    std::string dir = g_root + "/scratch" + std::to_string(++g_scratchCount);
    std::filesystem::create_directories(dir);
    return dir;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool WaitForFile(const std::string& path, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string PictureDir() {
    const char* dir = std::getenv("TQ_PNG_DIR");
    return dir != nullptr ? std::string(dir) : MakeScratchDir();
}

std::string PngPath(const std::string& name) {
    return PictureDir() + "/" + name;
}

}  // namespace tq::test
