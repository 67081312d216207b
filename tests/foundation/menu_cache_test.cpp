/*
 * Checks the shared menu cache, the conversion of bitmap items, the copying of popups, the item
 * helpers and the accessory entries in a window's system menu. Loading a menu counts a use of one
 * shared handle, and the last release destroys it. Menus are compared as lists of text lines
 * produced by Describe, which shows order, nesting and state at once. The accessory test goes from
 * mappings in an INI file to menu items and then to a started program.
 */
#include "foundation/menu_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/accessory_menu.h"
#include "foundation/bitmaps.h"
#include "foundation/ini_profile.h"
#include "foundation/menu_items.h"
#include "foundation/window_framework.h"
#include "platform/user/menu.h"
#include "resources/foundation_test_ids.h"
#include "tests/platform/user_test_support.h"
#include "tests/support/test_env.h"

namespace {

// A menu's items as lines: texts, "<bitmap>" for pictures, "-" for separators, nested
// popups indented, each with its id.
void Describe(HMENU menu, const std::string& indent, std::vector<std::string>& out) {
    for (int pos = 0; pos < GetMenuItemCount(menu); ++pos) {
        UINT state = GetMenuState(menu, static_cast<UINT>(pos), MF_BYPOSITION);
        char text[256] = {};
        GetMenuString(menu, static_cast<UINT>(pos), text, sizeof text, MF_BYPOSITION);
        // Popups must be recognised before the state bits are read. For them GetMenuState puts the
        // item count in the high byte, where MF_SEPARATOR (0x800) lies, so a popup with eight
        // items would pass for a separator.
        if (HMENU sub = GetSubMenu(menu, pos)) {
            out.push_back(indent + text + " >");
            Describe(sub, indent + "  ", out);
        } else if (state & MF_SEPARATOR) {
            out.push_back(indent + "-");
        } else if (state & MF_BITMAP) {
            // A check mark is shown for pictures alone and graying for text items alone; a checked
            // text item reads like an unchecked one.
            out.push_back(indent + "<bitmap> " + std::to_string(GetMenuItemID(menu, pos)) +
                          ((state & MF_CHECKED) ? " checked" : ""));
        } else {
            out.push_back(indent + text + " " + std::to_string(GetMenuItemID(menu, pos)) +
                          ((state & MF_GRAYED) ? " grayed" : ""));
        }
    }
}

std::vector<std::string> Describe(HMENU menu) {
    std::vector<std::string> out;
    Describe(menu, "", out);
    return out;
}

class MenuCache : public tq::test::UserTest {
protected:
    // The cache outlives a single test, and the counts below start from an empty one, so it is
    // reset before as well as after.
    void SetUp() override {
        UserTest::SetUp();
        tq::ResetMenuCacheState();
    }
    void TearDown() override {
        // The menus are cleared before the bitmap cache, because their items show bitmaps taken
        // from it.
        tq::ResetMenuCacheState();
        FreeBitmapCache();
        UserTest::TearDown();
    }
};

TEST_F(MenuCache, SharesOneHandlePerNameAndDestroysItWithTheLastRelease) {
    struct Step {
        const char* what;
        std::function<void()> run;
        int cached;
    };
    // The lambdas capture these by reference, since the table is built before any step has run.
    HMENU first = nullptr, second = nullptr, numbered = nullptr, byNumber = nullptr, uncached = nullptr;
    // The steps depend on one another, and `cached` is the number of entries after each. "58131"
    // and IDM_FT_NUMBERED_MENU lead to the same entry, so the count stays at 2; failed loads add
    // none. The two loads of the first menu need two releases before the count drops from 3 to 2.
    const Step steps[] = {
        {"load by name", [&] { first = LoadCachedMenu("FTBITMAPMENU"); }, 1},
        {"same name again", [&] { second = LoadCachedMenu("FTBITMAPMENU"); }, 1},
        {"digits load by number", [&] { numbered = LoadCachedMenu("58131"); }, 2},
        {"the number as an id", [&] { byNumber = LoadMenuByNumber(IDM_FT_NUMBERED_MENU); }, 2},
        {"a long name whole",
         [&] { EXPECT_NE(LoadCachedMenu("FTMENUWITHAVERYLONGNAMEBEYONDTWENTYTHREE"), nullptr); }, 3},
        {"missing menu", [&] { EXPECT_EQ(LoadCachedMenu("NO_SUCH_MENU"), nullptr); }, 3},
        {"missing number", [&] { EXPECT_EQ(LoadMenuByNumber(58999), nullptr); }, 3},
        {"null name", [&] { EXPECT_EQ(LoadCachedMenu(nullptr), nullptr); }, 3},
        {"first release keeps it", [&] { EXPECT_EQ(ReleaseCachedMenu(first), 1); }, 3},
        {"second release destroys it", [&] { EXPECT_EQ(ReleaseCachedMenu(second), 1); }, 2},
        {"an uncached menu goes at once",
         [&] {
             // A menu made outside the cache has no uses to count, so its first release destroys
             // it and the count does not change.
             uncached = CreateMenu();
             EXPECT_EQ(ReleaseCachedMenu(uncached), 1);
         },
         2},
        {"null release", [&] { EXPECT_EQ(ReleaseCachedMenu(nullptr), 0); }, 2},
    };
    for (const auto& step : steps) {
        step.run();
        EXPECT_EQ(tq::CachedMenuCount(), step.cached) << step.what;
    }
    // `first` is already destroyed here; just the handle values are compared.
    EXPECT_EQ(first, second);
    EXPECT_EQ(numbered, byNumber);
    EXPECT_NE(numbered, first);
    EXPECT_FALSE(IsMenu(first));
    EXPECT_FALSE(IsMenu(uncached));
    EXPECT_TRUE(IsMenu(numbered));
    // This menu was loaded twice, once by digits and once by number, so it survives the first
    // release.
    ReleaseCachedMenu(numbered);
    EXPECT_TRUE(IsMenu(numbered));
    ReleaseCachedMenu(numbered);
    EXPECT_FALSE(IsMenu(numbered));
}

TEST_F(MenuCache, BitmapItemsBecomePicturesWithTheirIdsWhereTheBitmapExists) {
    HMENU menu = LoadCachedMenu("FTBITMAPMENU");
    ASSERT_NE(menu, nullptr);
    // Items whose text names an existing bitmap become pictures and keep their id and check mark,
    // in nested popups too. Where the bitmap is missing, the "#bmp" text stays visible.
    EXPECT_EQ(Describe(menu), (std::vector<std::string>{
                                  "&File >",
                                  "  &First 58201",
                                  "  <bitmap> 58202 checked",
                                  "  <bitmap> 58203",
                                  "  #bmp NO_SUCH_BITMAP 58204",
                                  "  &More >",
                                  "    <bitmap> 58202",
                                  "  -",
                                  "  E&xit 58205",
                              }));
    HMENU file = GetSubMenu(menu, 0);
    // The item holds the very handle the bitmap cache hands out and not a copy.
    EXPECT_EQ(tq::GetMenuItemBitmap(file, IDM_FT_NEW, MF_BYCOMMAND), AcquireBitmapByName("BMP_NEW"));
    ReleaseCachedMenu(menu);
}

TEST_F(MenuCache, CopyPopupMenuKeepsOrderAndNesting) {
    HMENU source = LoadMenuByNumber(IDM_FT_NUMBERED_MENU);
    ASSERT_NE(source, nullptr);
    HMENU target = CreateMenu();
    AppendMenu(target, MF_STRING, 1, "Before");
    AppendMenu(target, MF_STRING, 2, "After");
    // Source popup 0 goes to target position 1, as a popup with `true`. The second call inserts at
    // position 2 with `false`, which places the popup's items directly in the target. "After"
    // moves from position 1 to 2 and then to the end.
    ASSERT_TRUE(CopyPopupMenu(target, source, 0, 1, true));
    ASSERT_TRUE(CopyPopupMenu(target, source, 0, 2, false));
    EXPECT_EQ(Describe(target), (std::vector<std::string>{
                                    "Before 1",
                                    "&File >",
                                    "  &First 58201",
                                    "  &Nested >",
                                    "    &Inner 58204 grayed",
                                    "  -",
                                    "  E&xit 58205",
                                    "&First 58201",
                                    "&Nested >",
                                    "  &Inner 58204 grayed",
                                    "-",
                                    "E&xit 58205",
                                    "After 2",
                                }));
    // There is no item at position 5 of the source.
    EXPECT_FALSE(CopyPopupMenu(target, source, 5, 0, true));
    EXPECT_FALSE(CopyPopupMenu(nullptr, source, 0, 0, true));
    EXPECT_FALSE(CopyPopupMenu(target, GetSubMenu(source, 0), 0, 0, true));  // not a popup there
    RemoveAllMenuItems(target);
    EXPECT_EQ(GetMenuItemCount(target), 0);
    DestroyMenu(target);
    ReleaseCachedMenu(source);
}

TEST_F(MenuCache, ItemOperationsByCommandLeaveANullMenuAlone) {
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 21023, "&Save");
    AppendMenu(menu, MF_STRING | MF_GRAYED, 21024, "Save &As");
    ToggleMenuItemCheck(menu, 21023);
    EXPECT_NE(IsMenuItemChecked(menu, 21023), 0u);
    ToggleMenuItemCheck(menu, 21023);
    EXPECT_EQ(IsMenuItemChecked(menu, 21023), 0u);
    DisableMenuItem(menu, 21023);
    EXPECT_NE(GetMenuState(menu, 21023, MF_BYCOMMAND) & MF_GRAYED, 0u);
    // Both items are gray by now, one from its creation and one from the call above, so both must
    // change.
    EnableSaveMenuItems(menu);
    EXPECT_EQ(GetMenuState(menu, 21023, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(GetMenuState(menu, 21024, MF_BYCOMMAND) & MF_GRAYED, 0u);
    // With a null menu the query answers "not checked", and the two calls after it merely have to
    // return.
    EXPECT_EQ(IsMenuItemChecked(nullptr, 21023), 0u);
    CheckMenuItemOn(nullptr, 1);
    EnableSaveMenuItems(nullptr);
    DestroyMenu(menu);
}

class Accessories : public tq::test::UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        // The INI file is deleted before and after the test, so old mappings cannot add menu
        // items.
        ini = tq::test::SettingsDir() + "/TQBLV.INI";
        std::remove(ini.c_str());
        window = MakeTop("Main");
    }
    void TearDown() override {
        std::remove(ini.c_str());
        // The hook is shared by the whole program and would otherwise outlast the test.
        tq::FrameworkHooks().systemMenuCommand = nullptr;
        UserTest::TearDown();
    }
    std::vector<std::string> SystemMenuTail(int count) {
        auto all = Describe(GetSystemMenu(window, FALSE));
        // Gives the last `count` lines of the system menu of `window`. The minimum keeps the
        // iterator from going before the beginning when the menu is shorter.
        return std::vector<std::string>(all.end() - std::min<int>(count, static_cast<int>(all.size())),
                                        all.end());
    }
    std::string ini;
    HWND window = nullptr;
};

TEST_F(Accessories, OnlyMappedProgramsAreOfferedInTableOrderAfterOneSeparator) {
    const int before = GetMenuItemCount(GetSystemMenu(window, FALSE));
    AddAccessoryMenuItems(window);
    EXPECT_EQ(GetMenuItemCount(GetSystemMenu(window, FALSE)), before) << "no mapping, no separator";

    const std::string record = tq::test::MakeScratchDir() + "/record.txt";
    // A mapping holds a full command line, here the editor, an option with the record file, and a
    // document. Notepad is written first, yet the menu lists Clipboard first, so the order does
    // not come from the file.
    WriteIniString("TQBLV.INI", "Accessories", "notepad.exe",
                   (std::string(TQ_TEST_EDITOR) + " --record " + record + " notes.txt").c_str());
    WriteIniString("TQBLV.INI", "Accessories", "clipbrd.exe", "xclipboard");
    // A second window brings a system menu that has not been through AddAccessoryMenuItems.
    // `window` is switched to it because SystemMenuTail reads that field.
    HWND other = MakeTop("Other");
    window = other;
    AddAccessoryMenuItems(window);
    EXPECT_EQ(SystemMenuTail(3), (std::vector<std::string>{"-", "Clipboard 21004", "Notepad 21005"}));

    // Chosen from the system menu (the framework passes it on), the mapped command starts
    // with its arguments.
    ASSERT_NE(tq::FrameworkHooks().systemMenuCommand, nullptr);
    EXPECT_EQ(tq::FrameworkHooks().systemMenuCommand(window, 21005), 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The program runs on its own and writes its record at some later time, so the test polls
    // while pumping messages. It waits for the last argument, so that the earlier ones are in the
    // file too, and gives up after ten seconds; the check below then fails.
    while (tq::test::ReadFile(record).find("arg notes.txt") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        tq::automation::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(tq::test::ReadFile(record).find("arg " + std::string(TQ_TEST_EDITOR) + "\narg --record\n"),
              std::string::npos);
    // The mappings above gave items 21004 and 21005; these two ids have none, so no program
    // starts.
    EXPECT_FALSE(RunAccessoryCommand(window, 21008));
    EXPECT_FALSE(RunAccessoryCommand(window, 21000));
}

}  // namespace
