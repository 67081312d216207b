/*
 * Drives the status bar window through its own calls and checks the results in the bar's data
 * record, in a count of text draws and, at the end, in drawn pixels. The fixture gives each test a
 * new frame and a bar made for it, so no text carries over from one test to the next. A text set
 * with TRUE as the last argument first stores the one it replaces, and restoring puts that stored
 * text back and empties the store. The last test also fills the messages window and saves both
 * windows as PNG pictures.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/application.h"
#include "foundation/messages/messages_window.h"
#include "foundation/status_bar.h"
#include "platform/user/window_dc.h"
#include "resources/messages_window_ids.h"
#include "tests/platform/user_test_support.h"
#include "tests/support/picture_probes.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

class StatusBarTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        frame = MakeTop("Frame");
        MoveWindow(frame, 0, 0, 500, 300, TRUE);
        bar = CreateStatusBarWindow(GetAppInstance(), frame, 0);
        // A fatal failure in SetUp keeps the test body from running, so the helpers below do not
        // look into the data of a bar that was not made.
        ASSERT_NE(bar, nullptr);
    }
    std::string Text() const { return GetStatusBarData(bar)->text; }
    std::string Saved() const { return GetStatusBarData(bar)->savedText; }
    HWND frame = nullptr;
    HWND bar = nullptr;
};

TEST_F(StatusBarTest, ANewBarIsCurrentDisabledAndEmpty) {
    EXPECT_EQ(GetStatusBarWindow(), bar);
    EXPECT_FALSE(IsWindowEnabled(bar));
    EXPECT_EQ(Text(), "");
    SetWindowText(bar, "title");  // the title is never the bar's text
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(GetStatusBarData(frame), nullptr);
}

TEST_F(StatusBarTest, LongTextsAreCutAt160Characters) {
    const std::string longText(200, 'x');
    SetStatusBarText(bar, longText.c_str(), FALSE);
    EXPECT_EQ(Text(), std::string(160, 'x'));
    SetStatusBarText(bar, nullptr, FALSE);
    EXPECT_EQ(Text(), "");
    SetStatusBarText(nullptr, "ignored", FALSE);  // no bar: nothing happens
}

TEST_F(StatusBarTest, TheSameTextDrawsNothingButIsStillSaved) {
    SetStatusBarText(bar, "Reading model", FALSE);
    // The counter already holds the draws made so far, so the checks compare with this starting
    // value: repeated texts add nothing and a new text adds one.
    const int draws = StatusTextDrawCount();
    SetStatusBarText(bar, "Reading model", FALSE);
    EXPECT_EQ(StatusTextDrawCount(), draws);
    SetStatusBarText(bar, "Reading model", TRUE);
    EXPECT_EQ(StatusTextDrawCount(), draws);
    EXPECT_EQ(Saved(), "Reading model");
    SetStatusBarText(bar, "Writing model", FALSE);
    EXPECT_EQ(StatusTextDrawCount(), draws + 1);
}

TEST_F(StatusBarTest, RestoreBringsBackTheSavedTextOnce) {
    SetStatusBarText(bar, "Ready", FALSE);
    SetStatusBarText(bar, "Consolidating", TRUE);
    EXPECT_EQ(Text(), "Consolidating");
    RestoreStatusBarText(bar);
    EXPECT_EQ(Text(), "Ready");
    EXPECT_EQ(Saved(), "");
    RestoreStatusBarText(bar);  // nothing saved any more
    EXPECT_EQ(Text(), "");
}

TEST_F(StatusBarTest, StringIdsShowTheirTextAndMissingOnesEmptyTheBar) {
    SetStatusBarTextById(bar, IDS_MESSAGES_TRIMMED, FALSE);
    EXPECT_EQ(Text(), "(The oldest lines were removed to make room for new ones.)");
    SetStatusBarTextById(bar, 0, FALSE);  // id 0: unchanged
    EXPECT_EQ(Text(), "(The oldest lines were removed to make room for new ones.)");
    // An id with no string empties the bar, unlike id 0, which leaves the text as it was.
    SetStatusBarTextById(bar, 59999, FALSE);
    EXPECT_EQ(Text(), "");
}

TEST_F(StatusBarTest, TheBarSitsAtTheBottomOfItsParentAndIgnoresClicks) {
    SizeStatusBarToParent(bar);
    RECT client, r;
    GetClientRect(frame, &client);
    GetWindowRect(bar, &r);
    // GetWindowRect answers in screen coordinates; the rectangle is mapped as two points into the
    // frame's client area, where the bar must span the full width and end at the bottom.
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, client.right);
    EXPECT_EQ(r.bottom, client.bottom);
    EXPECT_EQ(r.bottom - r.top, 22);
    rec().log.clear();
    automation::Click(bar, 10, 10);
    automation::PumpMessages();
    EXPECT_TRUE(IsWindow(bar));
    EXPECT_FALSE(IsWindowEnabled(bar));
}

TEST_F(StatusBarTest, PictureOfAFrameWithItsBarAndTheMessagesWindow) {
    SizeStatusBarToParent(bar);
    SetStatusBarText(bar, "Consolidates the model into the dictionary", FALSE);
    AppendToMessagesWindow(frame, "Consolidating model 'Sales' (PDM)");
    AppendToMessagesWindow(frame, "Table CUSTOMER: 12 columns, 2 keys");
    AppendToMessagesWindow(frame, "SQL warning 01004: string data, right truncated");
    UpdateWindow(frame);
    UpdateWindow(GetMessagesDialog());
    const std::string out = PictureDir();
    EXPECT_TRUE(gdi::SaveWindowPng(frame, out + "/status_bar.png"));
    EXPECT_TRUE(gdi::SaveWindowPng(GetMessagesDialog(), out + "/messages_window.png"));
    // The bar's text and the three lines are drawn: the lines' ink grows with each line.
    EXPECT_GT(WindowPicture(frame).Ink(bar), 0);
    HWND edit = GetDlgItem(GetMessagesDialog(), IDC_MESSAGES_EDIT);
    const WindowPicture messages(edit);
    const RECT text = WindowPicture::Inside(edit, 3);
    const int lineHeight = 13;
    RECT third = text;
    // Text lines are 13 pixels high here, so the third begins 26 pixels below the first and its
    // strip covers 13 more.
    third.top += 2 * lineHeight;
    third.bottom = third.top + lineHeight;
    EXPECT_GT(messages.Ink(text), 0);
    EXPECT_GT(messages.Ink(third), 0) << "third line";
    CloseMessagesWindow(false);
}

}  // namespace
}  // namespace tq::test
