// The constants dialog and the constant picker, driven through the grid.
#include <gtest/gtest.h>

#include <cstring>

#include "diagram/ext_constants_dialog.h"
#include "resources/extended_attributes_ids.h"
#include "tests/diagram/ext_attribute_dialog_fixture.h"

namespace tq::test {
namespace {

// Grid columns.
constexpr int kName = 0, kType = 1, kValue = 2;

class ConstantsDialogTest : public ExtAttributeDialogFixture {
protected:
    int Run(std::function<void(HWND)> steps) {
        automation::OnDialogOpen(210, [steps](HWND dialog) { steps(dialog); });
        return RunConstantsDialog(nullptr, set_);
    }
    static void NewConstant(HWND dialog, const std::string& name, const std::string& type,
                            const std::string& value) {
        Press(dialog, IDC_EXA_NEW);
        const LONG row = CurrentRow(dialog);
        TypeIntoCell(dialog, kName, row, name);
        TypeIntoCell(dialog, kType, row, type);
        TypeIntoCell(dialog, kValue, row, value);
    }
};

TEST_F(ConstantsDialogTest, RowsBecomeConstantsOnOk) {
    Constant("Red", "Shade", "255,0,0");
    Root()->status = 0;
    EXPECT_EQ(Run([](HWND dialog) {
                  EXPECT_EQ(Column(dialog, kName), "Red");
                  NewConstant(dialog, "Blue", "Shade", "0,0,255");
                  Press(dialog, IDOK);
              }),
              1);
    EXPECT_EQ(LiveConstants(), 2);
    const ExtConstant* blue = FindConstant(set_, "Blue", "Shade");
    ASSERT_NE(blue, nullptr);
    EXPECT_STREQ(blue->value, "0,0,255");
    EXPECT_TRUE(IsDiagramModified(Root()));
}

}  // namespace
}  // namespace tq::test
