// A settings folder the program cannot keep its settings in (a file of that name, a folder
// that cannot be made, one the user may not write) is told once as the program starts, with
// what is wrong; the program runs on, and its later writes that fail add no word.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/kernel/file_replace.h"
#include "tests/shell/shell_fixture.h"

namespace tq::test {
namespace {

class SettingsFolderTest : public ShellFixture {
protected:
    // A first start with the settings in `folder`: the person leaves the Connect dialog, then
    // exits. The texts of the boxes that said the settings are not kept.
    std::vector<std::string> StartAndExitWithSettingsIn(const std::string& folder) {
        setenv("TQ_HOME", folder.c_str(), 1);
        ResetConnectionSettingsState();
        const std::string start = std::to_string(++starts_);
        setenv("XDG_DATA_HOME", (root_ + "/data" + start).c_str(), 1);
        setenv("ODBCINI", (odbc_ + "/odbc" + start + ".ini").c_str(), 1);
        automation::AnswerMessageBox("cannot be kept", IDOK);
        automation::OnDialogOpen(601, [](HWND dialog) { automation::PressButton(dialog, IDCANCEL); });
        HWND window = Start();
        EXPECT_NE(window, nullptr);
        if (window != nullptr) {
            EXPECT_EQ(Exit(window), 0);
        }
        std::vector<std::string> told;
        for (const automation::Prompt& p : automation::Prompts()) {
            if (p.kind == "MessageBox" && p.text.find("cannot be kept") != std::string::npos) {
                told.push_back(p.text);
            }
        }
        return told;
    }

    static std::string Told(const std::string& reason) {
        return "The settings of this program cannot be kept: " + reason +
               ". The window's place, the recent names, the default data source and the options will be "
               "lost when the program ends.";
    }

    int starts_ = 0;
};

TEST_F(SettingsFolderTest, AFolderThatIsAFileOrCannotBeMadeIsToldOnce) {
    WriteFile(root_ + "/tquorvane", "");
    WriteFile(root_ + "/plain", "");
    const struct {
        std::string folder;
        std::string reason;
    } cases[] = {
        {root_ + "/tquorvane", root_ + "/tquorvane is a file, not a folder"},
        {root_ + "/plain/tquorvane",
         "the folder " + root_ + "/plain/tquorvane cannot be made (Not a directory)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        automation::ClearPrompts();
        EXPECT_EQ(StartAndExitWithSettingsIn(c.folder), std::vector<std::string>{Told(c.reason)});
    }
}

// The folder left by another account: the user may not make files in it. As root every folder
// of the disk may be written, so the test takes one of the kernel's, which refuses new files
// even to root.
TEST_F(SettingsFolderTest, AFolderTheUserMayNotWriteIsToldOnce) {
    std::string folder = root_ + "/others";
    if (::geteuid() == 0) {
        folder = "/sys/kernel";
    } else {
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    }
    const int probe = OpenScratchFile(folder, ".probe");
    if (probe >= 0) {
        ::close(probe);
        GTEST_SKIP() << folder << " takes new files here";
    }
    const std::vector<std::string> told = StartAndExitWithSettingsIn(folder);
    if (folder != "/sys/kernel") {
        ::chmod(folder.c_str(), 0700);
    }
    ASSERT_EQ(told.size(), 1u);
    const std::string why =
        "The settings of this program cannot be kept: the folder " + folder + " cannot be written (";
    EXPECT_EQ(told[0].rfind(why, 0), 0u) << told[0];
}

}  // namespace
}  // namespace tq::test
