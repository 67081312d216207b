// The four name and code checks of the editing dialogs, on one list of a sub-model's
// objects: unique among the rows, and a question about the root model's other objects.
#include "diagram/list_object_checks.h"

#include <gtest/gtest.h>

#include "foundation/dialogs/dialog_controls.h"
#include "tests/diagram/list_objects_fixture.h"
#include "tests/foundation/box_log.h"

namespace tq::test {
namespace {

// Selects the check that Run calls: the first two read a dialog field, the other two a cell of the
// list's own row.
enum class Check { NameField, CodeField, GridName, GridCode };
enum class Model { Sub, Root, None };

// Fills a root model and a sub-model, shows two entities of the sub-model as rows, and runs one
// check at a time through Run. Row 0 is Order and row 1 is Client; the tables of cases refer to
// them by these numbers.
class ListObjectChecks : public ListObjectsFixture {
protected:
    void SetUp() override {
        ListObjectsFixture::SetUp();
        order = Make(kEntityClass, "Order", "ORDER");
        client = Make(kEntityClass, "Client", "CLIENT");
        Make(kEntityClass, "\xc9tat", "ETAT");  // in the root only
        // Created as deleted, so its name must not count as taken. Weight below is live but a
        // property, so it must not clash with an entity's name.
        Make(kEntityClass, "Gone", "GONE", true);
        Make(kPropertyClass, "Weight", "WEIGHT");
        // Only these two join the sub-model. The entity with the code ETAT stays in the root
        // alone, which is the case where the checks ask instead of refusing.
        for (GraphicObject* o : {order, client})
            AddObjectToSubModel(Sub(), o);
        Attach({order, client});
    }

    // A grid check reads the row's cell: the text goes there for the check only.
    int Run(Check check, Model model, int ownRow, const char* text) {
        DiagramModel* m = model == Model::Sub ? Sub() : model == Model::Root ? Root() : nullptr;
        TableRecord* own = GetTableRow(table, ownRow);
        const int column = check == Check::GridCode ? kCodeColumn : kNameColumn;
        char kept[40];
        // Keeps the cell's text, at most 39 characters and the terminator, so that the row can be
        // restored after a grid check. Otherwise the later cases would run against a changed row.
        FormatRecordCell(own, column, kept, 39);
        int result = -1;
        switch (check) {
            case Check::NameField:
                // The field checks return at once, as no cell was changed. Their text stays in the
                // dialog, where the second test reads it back.
                SetDlgText(dialog, kNameField, text);
                return CheckNameForSubModel(dialog, kList, kNameColumn, own->object, kEntityClass, m,
                                            kNameField);
            case Check::CodeField:
                SetDlgText(dialog, kCodeField, text);
                return CheckCodeForSubModel(dialog, kList, kCodeColumn, own->object, kEntityClass, m,
                                            kCodeField);
            case Check::GridName:
                // The row is passed to the check as well, so that the text just written to it is
                // not taken for a clash with itself.
                SetRecordCellFromText(own, column, text);
                result = CheckGridNameUnique(dialog, kList, column, kEntityClass, m, own);
                break;
            case Check::GridCode:
                SetRecordCellFromText(own, column, text);
                result = CheckGridCodeUnique(dialog, kList, column, kEntityClass, m, own);
                break;
        }
        SetRecordCellFromText(own, column, kept);
        return result;
    }

    GraphicObject* order = nullptr;
    GraphicObject* client = nullptr;
};

// A clash with another row is refused even without a model, while one found only in the root of a
// sub-model is left to the user. In the grid, Order passes beside the row code ORDER because case
// counts there, yet the search of the root ignores case: etat finds ETAT.
TEST_F(ListObjectChecks, AnotherRowsNameOrCodeIsRefusedAndARootObjectsIsAskedAbout) {
    const char* kSameName = "An Entity of same name (%s) already exists. Please choose another name.";
    const char* kSameCode = "An Entity of same code (%s) already exists. Please choose another code.";
    const char* kAskName = "An Entity of same name (%s) already exists. Do you really want to attach";
    const char* kAskCode = "An Entity of same code (%s) already exists. Do you really want to attach";
    const struct {
        Check check;
        Model model;
        int ownRow;
        const char* text;
        // 0 means that no question is expected: the box, if there is one, offers just OK.
        int answer;  // to a question
        int result;
        const char* box;  // with %s for the name or code it shows
        const char* shown;
    } cases[] = {
        // Another row's name, whatever its case and accents; the own row's is no clash.
        {Check::NameField, Model::Sub, 1, "ORDER", 0, 0, kSameName, "ORDER"},
        {Check::GridName, Model::Sub, 1, "order", 0, 0, kSameName, "order"},
        {Check::NameField, Model::Sub, 0, "Order", 0, 1, nullptr, nullptr},
        {Check::GridName, Model::Sub, 0, "Order", 0, 1, nullptr, nullptr},
        // Codes compare as stored; the code field is made upper case by the rules first.
        {Check::CodeField, Model::Sub, 1, "ORDER", 0, 0, kSameCode, "ORDER"},
        {Check::CodeField, Model::Sub, 1, "order", 0, 0, kSameCode, "ORDER"},
        {Check::GridCode, Model::Sub, 1, "ORDER", 0, 0, kSameCode, "ORDER"},
        {Check::GridCode, Model::Sub, 1, "Order", 0, 1, nullptr, nullptr},
        // Only in the root: Yes attaches it, No refuses; accents fold in names.
        {Check::NameField, Model::Sub, 0, "etat", IDYES, 1, kAskName, "etat"},
        {Check::NameField, Model::Sub, 0, "ETAT", IDNO, 0, kAskName, "ETAT"},
        {Check::GridName, Model::Sub, 0, "\xc9TAT", IDYES, 1, kAskName, "\xc9TAT"},
        {Check::GridName, Model::Sub, 0, "etat", IDNO, 0, kAskName, "etat"},
        {Check::CodeField, Model::Sub, 0, "etat", IDYES, 1, kAskCode, "ETAT"},
        {Check::GridCode, Model::Sub, 0, "etat", IDNO, 0, kAskCode, "etat"},
        // A deleted root object or one of another class is no clash.
        {Check::NameField, Model::Sub, 0, "Gone", 0, 1, nullptr, nullptr},
        {Check::GridName, Model::Sub, 0, "Weight", 0, 1, nullptr, nullptr},
        // In a root model, or without one, nothing is asked.
        {Check::NameField, Model::Root, 0, "Etat", 0, 1, nullptr, nullptr},
        {Check::CodeField, Model::None, 0, "ETAT", 0, 1, nullptr, nullptr},
        {Check::GridName, Model::Root, 0, "Etat", 0, 1, nullptr, nullptr},
        {Check::GridCode, Model::None, 0, "ETAT", 0, 1, nullptr, nullptr},
        {Check::GridCode, Model::None, 1, "ORDER", 0, 0, kSameCode, "ORDER"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " check " + std::to_string(static_cast<int>(c.check)));
        int result = -1;
        // A box shown during the call is recorded and answered with the given button, so the test
        // does not wait for a user.
        const auto boxes = BoxesShownBy([&] { result = Run(c.check, c.model, c.ownRow, c.text); },
                                        c.answer != 0 ? c.answer : IDOK);
        EXPECT_EQ(result, c.result);
        if (c.box == nullptr) {
            // The streamed text is evaluated only when the check fails, so boxes[0] is not read
            // while the list is empty.
            EXPECT_TRUE(boxes.empty()) << boxes[0].text;
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        char expected[256];
        std::snprintf(expected, sizeof expected, c.box, c.shown);
        // Tests for a prefix, since the expected questions stop before the end of the real
        // message.
        EXPECT_EQ(boxes[0].text.rfind(expected, 0), 0u) << boxes[0].text;
        // The low four bits of a message box type hold its set of buttons; the mask drops the icon
        // and other flags.
        EXPECT_EQ(boxes[0].type & 0xF, static_cast<UINT>(c.answer != 0 ? MB_YESNO : MB_OK));
    }
}

// Blank text counts as missing, while quotes and repeated spaces are accepted in a name. The order
// of the cases matters: the last name and the last code stay in their fields and are read after
// the loop.
TEST_F(ListObjectChecks, BadTextsGetTheFieldMessagesAndNeverCrash) {
    const struct {
        Check check;
        const char* text;
        int result;
        const char* box;
    } cases[] = {
        {Check::NameField, "   ", 0, "Name must be entered !"},
        {Check::CodeField, "\t", 0, "Code must be entered !"},
        {Check::NameField, "a+b", 0, "Invalid name."},
        {Check::CodeField, "A\"B", 0, "Invalid code."},
        {Check::NameField, "O'Brien  \"big\"  line", 1, nullptr},
        {Check::NameField, "\xd6rder with a name far longer than thirty", 1, nullptr},
        {Check::CodeField, "ORD\xc9R", 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int result = -1;
        const std::string boxes = BoxTextsShownBy([&] { result = Run(c.check, Model::Sub, 0, c.text); });
        EXPECT_EQ(result, c.result);
        if (c.box != nullptr)
            EXPECT_NE(boxes.find(c.box), std::string::npos) << boxes;
        else
            EXPECT_EQ(boxes, "");
    }
    char name[64];
    GetDlgText(dialog, kNameField, name, 63);
    EXPECT_STREQ(name, "\xd6rder with a name far longer t") << "cut to 30 characters";
    char code[64];
    GetDlgText(dialog, kCodeField, code, 63);
    // The folded code equals that of row 0, the row being checked, which is why it raised no
    // clash.
    EXPECT_STREQ(code, "ORDER") << "accents folded by the code rules";

    // No list, no model, class 0: only the field's own checks.
    SetDlgText(dialog, kNameField, "Order");
    EXPECT_EQ(CheckNameForSubModel(dialog, 999, kNameColumn, nullptr, 0, nullptr, kNameField), 1);
    // A null name or a null model finds nothing, and the grid check at the end accepts a null row.
    EXPECT_EQ(FindRootObjectByName(dialog, kList, kNameColumn, nullptr, kEntityClass, Sub()), nullptr);
    EXPECT_EQ(FindRootObjectByCode(dialog, kList, kCodeColumn, "ETAT", kEntityClass, nullptr), nullptr);
    EXPECT_EQ(CheckGridNameUnique(dialog, kList, kNameColumn, 0, nullptr, nullptr), 1);
}

}  // namespace
}  // namespace tq::test
