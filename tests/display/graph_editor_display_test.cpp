// The graph editor on the private X server: the server shows the client picture the editor
// renders, before and after a rectangle is drawn with the mouse.

#include "diagram/point_lists.h"
#include "diagram/symbols/symbol_class.h"
#include "tests/diagram/graph_editor_host.h"
// Last: it brings Xlib's macros.
#include "tests/display/display_fixture.h"

namespace {

class GraphEditorOnDisplay : public tq::test::DisplayTest, public tq::test::GraphEditorHostWindow {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        OpenHost();
    }
    void TearDown() override {
        CloseHost();
        DisplayTest::TearDown();
    }
};

TEST_F(GraphEditorOnDisplay, TheServerShowsTheEditorsPicture) {
    const LogRect a{-12000, 3000, -6000, 8000}, b{-4000, 3000, 2000, 8000};
    Add(CreateRectangleSymbol(&a));
    Add(CreateEllipseSymbol(&b));
    const POINT poly[] = {{-4000, -2000}, {0, -6000}, {2000, -2000}};
    Add(CreatePolylineSymbol(poly, 3));
    ShowAndWait(window);
    EXPECT_EQ(Differences(Screenshot(window), Rendering(window)), 0u);

    PickTool(TOOL_RECTANGLE, 2);
    Drag({300, 200}, {380, 260});
    ASSERT_EQ(Children().size(), 4u);
    EXPECT_EQ(Children().back()->classId, static_cast<DWORD>(SYMBOL_CLASS_RECTANGLE));
    // The server catches up with the last paint.
    EXPECT_TRUE(PumpUntil("the server to show the editor's rendering",
                          [&] { return Differences(Screenshot(window), Rendering(window)) == 0; }))
        << Differences(Screenshot(window), Rendering(window)) << " pixels differ";
}

// Every built-in kind: the server shows exactly the client picture the editor renders.
TEST_F(GraphEditorOnDisplay, TheServerShowsEveryBuiltInKind) {
    AddEveryBuiltInShape();
    view->showGrid = 0;
    ShowAndWait(window);
    EXPECT_TRUE(PumpUntil("the server to show the editor's rendering",
                          [&] { return Differences(Screenshot(window), Rendering(window)) == 0; }))
        << Differences(Screenshot(window), Rendering(window)) << " pixels differ";
}

}  // namespace
