// The tables and registry symbols need, started fresh for each test and freed after it.
#pragma once

#include <gtest/gtest.h>

#include "diagram/symbol.h"
#include "diagram/views/view_drawing.h"
#include "foundation/brush_pen_tables.h"
#include "foundation/build_switches.h"
#include "foundation/colors.h"
#include "foundation/font_table.h"
#include "foundation/object_pool.h"

namespace tq::test {

// Brings up the pools, drawing tables, view port module and symbol classes before each test and
// releases them afterwards, resetting the global state too. A failed assertion leaves SetUp early
// but TearDown still runs. A derived fixture calls this SetUp first and this TearDown last, since
// its own objects rely on these tables.
class SymbolFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(InitObjectPools(), 1);
        ASSERT_EQ(InitPenTable(), 1);
        ASSERT_EQ(InitBrushTable(), 1);
        ASSERT_EQ(InitFontTables(), 1);
        InitViewPortModule();
        tq::ResetSymbolState();
        // Emptied first so that the classes start from a clean table.
        FreeSymbolClassTable();
        ASSERT_EQ(StartSymbolClasses(), 1);
    }
    void TearDown() override {
        FreeSymbolClassTable();
        FreeViewPortModule();
        ShutdownObjectPools();
        FreeFontTables();
        FreeBrushTable();
        FreePenTable();
        tq::ResetSymbolState();
        tq::ResetBuildSwitchState();
        tq::ResetDisplaySettings();
    }
};

}  // namespace tq::test
