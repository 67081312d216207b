/*
 * Checks the window that sets an object's file version beside its dictionary version, using a
 * made-up five-column class. One row builder reads the in-memory object and the other reads OBJT
 * plus a map held by the test; both fill the columns that DescribeThingColumns lays out.
 * ConsolidateObject raises the update question, its Display button opens the differences, and
 * zooms open from there. All of this runs inside that one call, so the dialog handlers are queued
 * beforehand and leave what they saw in local variables for the checks that follow.
 */
#include "shell/object_differences.h"

#include <gtest/gtest.h>

#include <map>

#include "dictionary_db/long_texts.h"
#include "foundation/records/record_lists.h"
#include "foundation/string_utils.h"
#include "repository/class_objects.h"
#include "repository/class_registry.h"
#include "repository/consolidate_object.h"
#include "repository/generic_objects.h"
#include "repository/id_maps.h"
#include "repository/run_progress.h"
#include "repository/run_questions.h"
#include "repository/selection_set.h"
#include "resources/cdm_ids.h"
#include "resources/repository_ids.h"
#include "resources/run_dialogs_ids.h"
#include "tests/shell/run_dialog_fixture.h"

namespace tq::test {
namespace {

constexpr LONG kModel = 70;
constexpr std::uint32_t kThing = 4;

// A class compared on its name, code, a number, a flag and its description; the number and
// the flag the dictionary holds are the test's.
struct Thing : ObjectHeader {
    LONG length;
    LONG mandatory;
};
struct ThingAttributes {
    LONG length = 0;
    LONG mandatory = 0;
};
// Keyed by object id. Looking up an id that was never set adds an entry of zeros, so a test fills
// in its object before the comparison reads it.
std::map<LONG, ThingAttributes> g_dictionary;

// The positions here are a contract: both row builders write cells by index, and the test selects
// list rows by the same numbers. A column added or moved has to change in all of them.
RecordTable* DescribeThingColumns() {
    ColumnDef defs[5]{};
    InitColumnDefEntry(defs, 0, "Name", CELL_TEXT, 30);
    InitColumnDefEntry(defs, 1, "Code", CELL_TEXT, 30);
    InitColumnDefEntry(defs, 2, "Length", CELL_LONG, 0);
    InitColumnDefEntry(defs, 3, "Mandatory", CELL_BOOL, 0);
    InitColumnDefEntry(defs, 4, "Description", CELL_LONGTEXT, 0);
    return CreateRecordTable(defs, 5);
}

BOOL ThingRowFromObject(HWND, TableRecord* row, ObjectHeader* object, LONG, LONG, LONG) {
    const auto* thing = static_cast<const Thing*>(object);
    SetRecordCellFromText(row, 0, thing->name);
    SetRecordCellFromText(row, 1, thing->code);
    SetRecordCellLong(row, 2, thing->length);
    SetRecordCellBool(row, 3, thing->mandatory);
    SetRecordCellHandle(row, 4, thing->description);
    return TRUE;
}

// Builds the dictionary's side of the comparison. FALSE means the object's stamp could not be
// read, and the row is then left unfilled.
BOOL ThingRowFromDictionary(HWND hwnd, TableRecord* row, LONG modelId, LONG objectId) {
    // Thirty characters, as the columns declare, and the terminator.
    char name[31], code[31];
    if (!ReadObjectStamp(hwnd, modelId, kThing, objectId, name, code, nullptr, nullptr)) {
        return FALSE;
    }
    SetRecordCellFromText(row, 0, name);
    SetRecordCellFromText(row, 1, code);
    SetRecordCellLong(row, 2, g_dictionary[objectId].length);
    SetRecordCellBool(row, 3, g_dictionary[objectId].mandatory);
    // OBJT holds the number of the description's blob, not its text. Without a positive number the
    // cell stays unset.
    const long description = QueryNumber("SELECT DSCR FROM OBJT WHERE OBJT=" + std::to_string(objectId));
    if (description > 0) {
        SetRecordCellHandle(row, 4, ReadBlobText(hwnd, 1, static_cast<std::int32_t>(description)));
    }
    return TRUE;
}

// A consolidation meets an object that was changed in the dictionary after the file was
// extracted: the update question's Display shows the differences.
class ObjectDifferencesTest : public RunDialogTest {
protected:
    void SetUp() override {
        RunDialogTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be tested again here before the rest is prepared.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // These modules keep their state between tests. The resets come before the registration
        // below, which a later registry reset would undo.
        ResetClassRegistryState();
        ResetGenericObjectState();
        ResetIdMapState();
        ResetSelectionState();
        ResetRunQuestionState();
        ResetConsolidateObjectState();
        ClassRecord thing;
        InitClassRecord(&thing);
        thing.classId = kThing;
        // Make casts what CreateClassObject returns to Thing, so the size must cover the two
        // fields after the header.
        thing.objectSize = sizeof(Thing);
        // The window's caption is expected to start with this class name: Entity "CUST".
        thing.nameStringId = IDS_CDM_ENTITY_NAME;
        thing.vowelInitial = 1;
        thing.matchByName = 1;
        thing.describeColumns = DescribeThingColumns;
        thing.rowFromObject = ThingRowFromObject;
        thing.rowFromDictionary = ThingRowFromDictionary;
        RegisterClassRecord(&thing);
        g_dictionary.clear();
        StartConsolidationRun(nullptr, 0);
        SetSelectionFilter(0);
        // Connects the question's Display button to the window under test; the first test reaches
        // that window only by this road.
        SetObjectDisplayHandler(DisplayObjectDifferences);
        InitRunContext(&run);
        run.modelId = kModel;
    }
    void TearDown() override {
        // The objects go first, while their class is still registered.
        for (ObjectHeader* o : objects) {
            FreeClassObject(o);
        }
        ResetConsolidateObjectState();
        ResetRunQuestionState();
        ResetRunProgressState();
        ResetSelectionState();
        ResetIdMapState();
        ResetGenericObjectState();
        ResetClassRegistryState();
        RunDialogTest::TearDown();
    }
    // Length and mandatory are left for the caller to set. The fixture keeps the object and frees
    // it in TearDown, so a test must not free it.
    Thing* Make(const char* name, const char* code, const char* description) {
        auto* o = static_cast<Thing*>(CreateClassObject(kThing));
        CopyStringN(o->name, name, 30);
        CopyStringN(o->code, code, 30);
        o->description = description != nullptr ? CopyTextToGlobalHandle(description) : nullptr;
        objects.push_back(o);
        return o;
    }

    RunContext run{};
    std::vector<ObjectHeader*> objects;
};

TEST_P(ObjectDifferencesTest, DisplayShowsEveryComparedAttributeAndZoomsShowTheWholeValues) {
    const std::string longFile =
        "Each customer of the shop, with the addresses it is billed and delivered at.\r\n"
        "Kept for ten years after the last order.";
    Thing* row = Make("Customer", "CUST", "A customer.");
    ASSERT_EQ(InsertObject(nullptr, kModel, row), 1);
    // The id is read after the insert, and the file's object takes the same one below so that the
    // two are versions of one object. Length 12 will agree on both sides; mandatory 1 will differ
    // from the file's 0.
    g_dictionary[row->id] = {12, 1};
    Thing* file = Make("Customers of the shop", "CUST", longFile.c_str());
    file->id = row->id;
    file->length = 12;
    file->mandatory = 0;
    file->status = OBJECT_STATUS_MODIFIED;
    // Puts the file's extraction before the insert just made, so the dictionary's row counts as
    // changed since then and the question is asked.
    run.referenceDate = CurrentRunStamp().time - 60;

    std::vector<std::string> rows;
    std::string caption, textZoom, longZoomFile, longZoomDictionary;
    // Runs while ConsolidateObject is still waiting on the dialog. Each zoom's handler is queued
    // just before the action that opens it.
    automation::OnDialogOpen(IDD_OBJECT_DIFFERENCES, [&](HWND dialog) {
        char text[256] = "";
        GetWindowText(dialog, text, sizeof text);
        caption = text;
        RecordTable* table = GetListControlTable(dialog, IDC_DIFF_LIST);
        ASSERT_NE(table, nullptr);
        for (int i = 0; i < CountTableRows(table); ++i) {
            std::string line;
            // The four columns are the attribute, the file's value, the dictionary's value and the
            // mark of a difference.
            for (int c = 0; c < 4; ++c) {
                char cell[128] = "";
                FormatTableCell(table, i, c, cell, 120);
                line += std::string(c ? "|" : "") + cell;
            }
            rows.push_back(line);
        }
        SavePicture(dialog, "object_differences");
        automation::OnDialogOpen(IDD_TEXT_DIFFERENCE, [&](HWND zoom) {
            textZoom = Text(zoom, IDC_ZOOM_ATTRIBUTE) + ":" + Text(zoom, IDC_ZOOM_FILE) + "/" +
                       Text(zoom, IDC_ZOOM_DICTIONARY);
            SavePicture(zoom, "text_difference");
            automation::PressButton(zoom, IDOK);
        });
        SendDlgItemMessage(dialog, IDC_DIFF_LIST, LB_SETCURSEL, 0, 0);
        automation::PressButton(dialog, IDC_DIFF_ZOOM);
        automation::OnDialogOpen(IDD_LONG_TEXT_DIFFERENCE, [&](HWND zoom) {
            longZoomFile = Text(zoom, IDC_ZOOM_FILE);
            longZoomDictionary = Text(zoom, IDC_ZOOM_DICTIONARY);
            SavePicture(zoom, "long_text_difference");
            automation::PressButton(zoom, IDOK);
        });
        // Row 4 is the description. Selecting by message sends no double-click, so the
        // notification is sent by hand; it must open the long text zoom as the button does.
        SendDlgItemMessage(dialog, IDC_DIFF_LIST, LB_SETCURSEL, 4, 0);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_DIFF_LIST, LBN_DBLCLK),
                    reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_DIFF_LIST)));
        // A number has no zoom.
        SendDlgItemMessage(dialog, IDC_DIFF_LIST, LB_SETCURSEL, 2, 0);
        // No handler is queued for this press, because no dialog should open.
        automation::PressButton(dialog, IDC_DIFF_ZOOM);
        automation::PressButton(dialog, IDOK);
    });
    // Queued last but opened first: the question leads to the differences, and only then is the
    // object refused.
    automation::OnDialogOpen(IDD_UPDATE_WITH_ALL, [](HWND question) {
        automation::PressButton(question, IDC_UPDATE_DISPLAY);
        automation::ClickControl(question, IDC_UPDATE_NOT_THIS);
        automation::PressButton(question, IDOK);
    });
    // The result is 1 even though the user kept the dictionary's version.
    EXPECT_EQ(ConsolidateObject(nullptr, &run, kModel, file, nullptr, 0, 0, 0), 1);
    EXPECT_TRUE(automation::PendingAnswers().empty());

    EXPECT_EQ(caption, "Entity \"CUST\"");
    // The first line is 76 characters long. The carriage return and line feed after it show as two
    // asterisks, and the K of "Kept" is the last character the cell holds, 79 in all.
    const std::string cutFile = std::string(longFile.substr(0, 76)) + "**K";
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], "Name|Customers of the shop|Customer|*");
    EXPECT_EQ(rows[1], "Code|CUST|CUST| ");
    EXPECT_EQ(rows[2], "Length|12|12| ");
    EXPECT_EQ(rows[3], "Mandatory|False|True|*");
    EXPECT_EQ(rows[4], "Description|" + cutFile + "|A customer.|*");
    EXPECT_EQ(textZoom, "Name:Customers of the shop/Customer");
    // The zoom gives all 118 characters with the line break intact, where the list stopped at 79.
    EXPECT_EQ(longZoomFile, longFile);
    EXPECT_EQ(longZoomDictionary, "A customer.");
}

// Each call must return 0 without a dialog: first with no object, then with class 99, which SetUp
// does not register, and last with neither table nor row to take a cell from.
TEST_P(ObjectDifferencesTest, NothingShowsForAnObjectWithoutAComparableClass) {
    ComparisonContext none{kModel, nullptr, 0, {}};
    EXPECT_EQ(ShowObjectDifferences(nullptr, &none), 0);
    ObjectHeader plain{};
    plain.classId = 99;
    ComparisonContext unknown{kModel, &plain, 1, {}};
    EXPECT_EQ(ShowObjectDifferences(nullptr, &unknown), 0);
    EXPECT_EQ(ShowCellDifference(nullptr, "x", nullptr, nullptr, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, ObjectDifferencesTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
