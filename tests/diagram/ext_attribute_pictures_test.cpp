// Pictures of the extended-attribute dialogs with a dozen rows each, to be looked at:
// readable columns, nothing overlapping.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "diagram/exa_files.h"
#include "diagram/ext_attributes/ext_constants_dialog.h"
#include "diagram/ext_attributes/ext_definitions_dialog.h"
#include "diagram/ext_attributes/ext_values_dialog.h"
#include "resources/extended_attributes_ids.h"
#include "tests/diagram/ext_attribute_dialog_fixture.h"
#include "tests/support/picture_probes.h"

namespace tq::test {
namespace {

// Fills the set with twelve constants, twelve definitions and values for the first two attributes,
// then opens the dialogs on it and looks at what they show. A test first registers a callback for
// a dialog's template and runs the dialog after that; the callback saves the picture and probes
// its pixels, or reads the grid, and then presses Cancel to end the run. The data from SetUp
// decides what the tests may expect: Attribute1 has a value for each of the twelve entities,
// Attribute2 for the customer alone.
class ExtAttributePicturesTest : public ExtAttributeDialogFixture {
public:
    void SetUp() override {
        ExtAttributeDialogFixture::SetUp();
        const char* shades[] = {"Red", "Green", "Blue", "Navy", "Olive", "Teal"};
        int i = 0;
        for (const char* shade : shades) {
            char value[16];
            // The factors keep the three numbers within 0 to 255: the last shade, with i = 5, gets
            // 200 105 100.
            std::snprintf(value, sizeof value, "%d %d %d", 40 * i, 255 - 30 * i, 20 * i);
            Constant(shade, "Shade", value);
            ++i;
        }
        // A second type beside Shade, so that a picker for one type has constants to leave out.
        for (int k = 0; k < 6; ++k)
            Constant(("Size" + std::to_string(k)).c_str(), "Size", std::to_string(10 + k).c_str());
        const char* types[] = {"(Text)", "(Integer)", "Shade", "(Colour)", "(Font)", "(File)"};
        // The types repeat after six rows, so Attribute3 and Attribute9 (k = 2 and 8) are the two
        // of type Shade, and they get the constant Red as their default.
        for (int k = 0; k < 12; ++k) {
            const std::string name = "Attribute" + std::to_string(k + 1);
            AttributeDefinition* d =
                Definition(kEntityClass, name.c_str(), types[k % 6], k % 6 == 2 ? "Red" : "");
            std::snprintf(d->label, sizeof d->label, "Label of attribute %d", k + 1);
        }
        SetAttributeValueText(set_, "Ann", kEntityClass, "Attribute1", customer_, 0);
        SetAttributeValueText(set_, "42", kEntityClass, "Attribute2", customer_, 0);
        SetAttributeValueText(set_, "Bob", kEntityClass, "Attribute1", order_, 0);
        // With the customer and the order, these ten give Attribute1 twelve values, which fill the
        // list of attached objects.
        for (int k = 0; k < 10; ++k) {
            GraphicObject* o = CreateModelObject(Root(), kEntityClass);
            std::snprintf(o->name, sizeof o->name, "Entity %02d", k);
            std::snprintf(o->code, sizeof o->code, "ENT%02d", k);
            SetAttributeValueText(set_, ("Owner " + std::to_string(k)).c_str(), kEntityClass, "Attribute1", o,
                                  0);
        }
    }
    // Saves the dialog's picture: every caption shows in it, and the rows of the list (when
    // it has one) reach into its lower half, dark text in a strip of its first column.
    static void ExpectDrawn(HWND d, const std::string& name, int list, bool lowerHalf = true) {
        const WindowPicture shown(d);
        EXPECT_EQ(shown.Undrawn(d), std::vector<std::string>{}) << name;
        // A list id of 0 stands for a dialog without a list: only its captions are checked.
        if (list != 0) {
            RECT rows = WindowPicture::LowerHalf(GetDlgItem(d, list));
            if (!lowerHalf) {
                GetClientRect(GetDlgItem(d, list), &rows);
                // A RECT is two POINTs, hence the count of 2; with no target window the client
                // corners become screen coordinates.
                MapWindowPoints(GetDlgItem(d, list), nullptr, reinterpret_cast<POINT*>(&rows), 2);
            }
            // Dark pixels in the first 4 columns do not count, so the list's left edge cannot pass
            // for text.
            rows.left += 4;
            rows.right = rows.left + 40;
            EXPECT_GT(shown.Dark(rows), 0) << name << ": rows";
        }
    }
    void Shoot(int templateId, const std::string& name, int list, std::function<int()> run) {
        automation::OnDialogOpen(templateId, [name, list](HWND d) {
            SavePicture(d, name);
            ExpectDrawn(d, name, list);
            Press(d, IDCANCEL);
        });
        // Nothing was changed, so Cancel asks nothing.
        run();
        automation::ClearAnswers();
    }
};

// The columns the grid does not show (the default value) take no place in its rows: the
// "has values" mark is each row's own.
TEST_F(ExtAttributePicturesTest, TheGridShowsEachRowsOwnMarks) {
    std::string ticked;
    automation::OnDialogOpen(IDD_EXA_DEFINITIONS, [&ticked](HWND d) {
        for (LONG i = 0; i < Rows(d); ++i) {
            char cell[kDataTblMaxRowBytes] = "";
            // DTM_GETCELL is given no row, so the access position has to move to row i before each
            // read.
            Send(d, DTM_SETACCESS, 3, i);
            Send(d, DTM_GETCELL, 0, reinterpret_cast<LPARAM>(cell));
            int flag = 0;
            // The mark comes back as the raw bytes of an int, not as text, and is copied out
            // because a char buffer need not be aligned for an int.
            std::memcpy(&flag, cell, sizeof flag);
            if (flag != 0)
                ticked += Shown(d, 0, i) + "=" + std::to_string(flag) + " ";
        }
        Press(d, IDCANCEL);
    });
    RunAttributeDefinitionsDialog(nullptr, set_, kEntityClass);
    // The other ten rows must read 0, as SetUp stores no values for their attributes.
    EXPECT_EQ(ticked, "Attribute1=1 Attribute2=1 ");
}

TEST_F(ExtAttributePicturesTest, DialogsWithADozenRows) {
    Shoot(IDD_EXA_CONSTANTS, "exa_210_constants", kExaGridId,
          [this] { return RunConstantsDialog(nullptr, set_); });
    Shoot(IDD_EXA_DEFINITIONS, "exa_211_definitions", kExaGridId,
          [this] { return RunAttributeDefinitionsDialog(nullptr, set_, kEntityClass); });
    Shoot(IDD_EXA_VALUES, "exa_212_values", kExaGridId,
          [this] { return RunAttributeValuesDialog(nullptr, set_, kEntityClass, nullptr); });
    Shoot(IDD_EXA_ATTACHED_OBJECTS, "exa_215_attached_objects", 105, [this] {
        return RunAttachedObjectsDialog(nullptr, set_,
                                        FindAttributeDefinition(set_, kEntityClass, "Attribute1"));
    });
    Shoot(IDD_EXA_DEFAULT_FILE, "exa_214_default_file", 0,
          [this] { return RunDefinitionFileDialog(nullptr, set_); });
    // The picker over the six shades, opened from the values dialog.
    automation::OnDialogOpen(IDD_EXA_VALUES, [this](HWND d) {
        // Registered from inside the outer callback, before PickConstantForField opens the picker
        // over the values dialog.
        automation::OnDialogOpen(IDD_EXA_PICK_CONSTANT, [](HWND picker) {
            SavePicture(picker, "exa_213_pick_constant");
            ExpectDrawn(picker, "exa_213_pick_constant", 102, false);  // six shades: the top only
            Press(picker, IDCANCEL);
        });
        // The type has to stand in field 109 first: PickConstantForField is given the field's id,
        // not the type.
        SetDlgItemText(d, 109, "Shade");
        PickConstantForField(d, 109, 111, set_, 0);
        Press(d, IDCANCEL);
    });
    RunAttributeValuesDialog(nullptr, set_, kEntityClass, customer_);
    automation::ClearAnswers();
}

}  // namespace
}  // namespace tq::test
