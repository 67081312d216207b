// A display test that runs the program's dialog templates: every window class they name is
// registered as the program and the diagram library register it, and the list-view library
// that makes their grids is loaded.
#pragma once

#include "diagram/diagram_library.h"
#include "diagram/page_chooser.h"
#include "foundation/bitmap_button.h"
#include "foundation/three_d_frames.h"
#include "foundation/wmf_button.h"
#include "platform/windows.h"
// Last: it brings Xlib's macros.
#include "tests/display/display_fixture.h"

namespace tq::test {

class TemplateClassesTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_EQ(StartDiagramLibrary(nullptr), 1);
        ASSERT_TRUE(RegisterSelPageClass(nullptr));
        ASSERT_TRUE(RegisterBitmapButtonClass(nullptr));
        ASSERT_TRUE(RegisterWmfButtonClass(nullptr));
        ASSERT_TRUE(RegisterFrameClass(nullptr));
        listView_ = LoadLibrary(TQ_DATATBL_LIBRARY);
        ASSERT_NE(listView_, nullptr);
    }
    void TearDown() override {
        if (listView_ != nullptr) {
            FreeLibrary(listView_);
        }
        StopDiagramLibrary(nullptr);
        ResetDiagramLibraryState();
        DisplayTest::TearDown();
    }
    HMODULE listView_ = nullptr;
};

}  // namespace tq::test
