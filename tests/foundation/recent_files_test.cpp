/*
 * Drives a window's recent-file list through adding, removing, saving and loading, and checks it
 * by the stored paths, by the items of the File menu and by lookup through command ids. Each test
 * starts with freshly created lists and a window whose File menu has four items. The lists are
 * shared state outside the window, so the fixture resets them before it creates them and frees
 * them again at the end. Where a test imitates a second run of the program it frees and recreates
 * the lists in between, so that just what was written to the ini can come back.
 */
#include "foundation/recent_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ini_profile.h"
#include "foundation/window_framework.h"
#include "platform/user/menu.h"
#include "tests/platform/user_test_support.h"

namespace {

// A document window of a test class with a File menu, as the diagram library's are.
class RecentFiles : public tq::test::UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        tq::ResetRecentFileState();
        CreateRecentFileLists();
        window = MakeTop("Document");
        HMENU bar = CreateMenu();
        HMENU file = CreatePopupMenu();
        AppendMenu(file, MF_STRING, 21021, "&New");
        AppendMenu(file, MF_STRING, 21022, "&Open...");
        // The paths are expected between this separator and the last item, followed by a separator
        // of their own. With no paths left the menu must be back to these four items.
        AppendMenu(file, MF_SEPARATOR, 0, nullptr);
        AppendMenu(file, MF_STRING, 21306, "E&xit");
        AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
        SetMenu(window, bar);
    }
    void TearDown() override {
        FreeRecentFileLists();
        UserTest::TearDown();
    }
    // Turns each item into "id text", or "-" for a separator, so that one vector comparison checks
    // order, ids and captions together.
    std::vector<std::string> FileMenu() {
        HMENU file = GetSubMenu(GetMenu(window), 0);
        std::vector<std::string> out;
        for (int pos = 0; pos < GetMenuItemCount(file); ++pos) {
            char text[512] = {};
            GetMenuString(file, static_cast<UINT>(pos), text, sizeof text, MF_BYPOSITION);
            const UINT state = GetMenuState(file, static_cast<UINT>(pos), MF_BYPOSITION);
            out.push_back((state & MF_SEPARATOR) ? "-"
                                                 : std::to_string(GetMenuItemID(file, pos)) + " " + text);
        }
        return out;
    }
    // A missing list and an empty one both give an empty vector; a test that must tell them apart
    // calls FindRecentFileList itself.
    std::vector<std::string> Paths() {
        RecentFileList* list = FindRecentFileList(window);
        return list != nullptr ? list->paths : std::vector<std::string>{};
    }
    HWND window = nullptr;
};

TEST_F(RecentFiles, NewestFirstFourAtMostAndARepeatMovesToTheTop) {
    struct Step {
        const char* add;
        std::vector<std::string> paths;
    };
    const std::string longPath = "/home/user/models/" + std::string(200, 'm') + "/sales.cdm";
    // The steps build on each other. Adding e to d, c, b, a pushes a out; adding c again moves it
    // from third place to the top and drops nothing.
    const Step steps[] = {
        {"/m/a.cdm", {"/m/a.cdm"}},
        {"/m/b.cdm", {"/m/b.cdm", "/m/a.cdm"}},
        {"/m/c.cdm", {"/m/c.cdm", "/m/b.cdm", "/m/a.cdm"}},
        {"/m/d.cdm", {"/m/d.cdm", "/m/c.cdm", "/m/b.cdm", "/m/a.cdm"}},
        {"/m/e.cdm", {"/m/e.cdm", "/m/d.cdm", "/m/c.cdm", "/m/b.cdm"}},
        {"/m/c.cdm", {"/m/c.cdm", "/m/e.cdm", "/m/d.cdm", "/m/b.cdm"}},
        {"/M/c.cdm", {"/M/c.cdm", "/m/c.cdm", "/m/e.cdm", "/m/d.cdm"}},  // paths compare with case
        {longPath.c_str(), {longPath, "/M/c.cdm", "/m/c.cdm", "/m/e.cdm"}},
    };
    for (const auto& step : steps) {
        AddRecentFile(window, step.add, 0);
        EXPECT_EQ(Paths(), step.paths) << step.add;
    }
    char buffer[512];
    // 21401 is the id of the newest path and 21402 of the next. The long path has 18 + 200 + 10 =
    // 228 characters, so it fits in 512 bytes but not in 64.
    EXPECT_EQ(GetRecentFile(window, 21401, buffer, sizeof buffer), 1);
    EXPECT_EQ(buffer, longPath);  // kept whole
    EXPECT_EQ(GetRecentFile(window, 21401, buffer, 64), 0) << "a path that does not fit is an error";
    EXPECT_STREQ(buffer, "");
}

TEST_F(RecentFiles, TheFileMenuShowsNumberedPathsBeforeASeparatorInFrontOfTheLastItem) {
    AddRecentFile(window, "/m/a.cdm", 1);
    AddRecentFile(window, "/m/b.cdm", 1);
    EXPECT_EQ(FileMenu(), (std::vector<std::string>{"21021 &New", "21022 &Open...", "-", "21401 &1 /m/b.cdm",
                                                    "21402 &2 /m/a.cdm", "-", "21306 E&xit"}));
    // The old text shows that a failed lookup empties the buffer: 21403 would be a third path and
    // the list holds two.
    char buffer[256] = "stale";
    EXPECT_EQ(GetRecentFile(window, 21403, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(GetRecentFile(window, 21402, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "/m/a.cdm");

    AddRecentFile(window, "/m/a.cdm", 1);
    EXPECT_EQ(FileMenu(), (std::vector<std::string>{"21021 &New", "21022 &Open...", "-", "21401 &1 /m/a.cdm",
                                                    "21402 &2 /m/b.cdm", "-", "21306 E&xit"}));
    // RemoveRecentFile takes a path and no window, so the window's list is looked up first. The
    // result is dropped; the call is made for its effect, and must stay ahead of the removal.
    FindRecentFileList(window);
    RemoveRecentFile("/m/a.cdm");
    RefreshRecentFileMenu(window, nullptr);
    EXPECT_EQ(FileMenu(), (std::vector<std::string>{"21021 &New", "21022 &Open...", "-", "21401 &1 /m/b.cdm",
                                                    "-", "21306 E&xit"}));
    FindRecentFileList(window);
    RemoveRecentFile("/m/b.cdm");
    RefreshRecentFileMenu(window, nullptr);
    EXPECT_EQ(FileMenu(), (std::vector<std::string>{"21021 &New", "21022 &Open...", "-", "21306 E&xit"}));
}

TEST_F(RecentFiles, SavingAndLoadingThroughTheIniKeepTheOrderAndForgetDroppedPaths) {
    for (const char* path : {"/m/a.cdm", "/m/b.cdm", "/m/c.cdm"})
        AddRecentFile(window, path, 0);
    SaveRecentFiles(window, "Cdm");
    char value[64];
    // The key is the given prefix, then "File" and the place in the list counted from 1, so
    // CdmFile1 holds the newest path.
    GetAppIniString("CdmFile1", value, sizeof value, "");
    EXPECT_STREQ(value, "/m/c.cdm");

    // Another run: the list comes back in the same order.
    FreeRecentFileLists();
    CreateRecentFileLists();
    LoadRecentFiles(window, "Cdm");
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/m/c.cdm", "/m/b.cdm", "/m/a.cdm"}));
    // A class that already has its list is left alone.
    WriteAppIniString("CdmFile1", "/m/other.cdm");
    // The ini and the list in memory now disagree on the first path, so a second load that
    // replaced the list would show /m/other.cdm.
    LoadRecentFiles(window, "Cdm");
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/m/c.cdm", "/m/b.cdm", "/m/a.cdm"}));

    FindRecentFileList(window);
    RemoveRecentFile("/m/a.cdm");
    // Two paths are saved where three were before. The old third entry must not come back as a
    // path in the load below.
    SaveRecentFiles(window, "Cdm");
    FreeRecentFileLists();
    CreateRecentFileLists();
    LoadRecentFilesOfClass(tq::test::kRecordingClass, "Cdm");
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/m/c.cdm", "/m/b.cdm"}));
    EXPECT_EQ(GetRecentFileOfClass(window, 21402, tq::test::kRecordingClass, value, sizeof value), 1);
    EXPECT_STREQ(value, "/m/b.cdm");
}

TEST_F(RecentFiles, WithoutTheListsNothingHappensAndTheFrameworkLeavesMenusAlone) {
    FreeRecentFileLists();
    EXPECT_EQ(tq::FrameworkHooks().refreshRecentFileMenu, nullptr);
    AddRecentFile(window, "/m/a.cdm", 1);
    EXPECT_EQ(FindRecentFileList(window), nullptr);
    EXPECT_EQ(FileMenu().size(), 4u);
    EXPECT_EQ(AddRecentFileListForClass("Anything"), 0);
    // Creating the lists sets the framework's hook again, and gives TearDown lists to free.
    CreateRecentFileLists();
    EXPECT_NE(tq::FrameworkHooks().refreshRecentFileMenu, nullptr);
}

}  // namespace
