// One object of a run on every backend: what the file's marks, the dictionary row and the
// user's answers make of it, the answers that stick for the rest of a run, the two
// sub-modes that create or match a whole model, and the comparison that writes nothing
// but reports what changed.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "dictionary_db/long_texts.h"
#include "dictionary_db/odbc_api.h"
#include "foundation/date_time.h"
#include "foundation/memory_block.h"
#include "foundation/messages/messages_window.h"
#include "foundation/string_utils.h"
#include "foundation/tabular_file.h"
#include "platform/kernel/memory.h"
#include "platform/user/automation.h"
#include "platform/user/dialog_automation.h"
#include "platform/windows.h"
#include "repository/change_report.h"
#include "repository/class_objects.h"
#include "repository/class_registry.h"
#include "repository/consolidate_object.h"
#include "repository/generic_objects.h"
#include "repository/id_maps.h"
#include "repository/run_context.h"
#include "repository/run_object_rows.h"
#include "repository/run_progress.h"
#include "repository/run_questions.h"
#include "repository/selection_set.h"
#include "repository/stored_texts.h"
#include "resources/messages_window_ids.h"
#include "resources/repository_ids.h"
#include "tests/dictionary_db/dictionary_fixture.h"
#include "tests/repository/test_classes.h"

namespace tq::test {
namespace {

// Rows() spells this number out in its SQL as MODL=70, so a change here has to be made there too,
// or the row counts would look at another model.
constexpr LONG kModel = 70;
constexpr LONG kGoneId = 999999;  // a dictionary id the file remembers and the dictionary lacks

enum TestClass : std::uint32_t {
    kDomain = 2,  // matched by code only
    kEntity = 4,  // matched by code, then name; compared attribute by attribute
    kLink = 6,    // two parents; matched by its own callback
};

// An entity carries two attributes of its own beside the generic ones.
struct TestEntity : ObjectHeader {
    LONG length;
    LONG mandatory;
};

// The entity attributes the dictionary holds, by object id (the tests' stand-in for a
// class table).
struct EntityAttributes {
    // Zero is also what an object id without an entry gives, since the map creates a missing entry
    // with these defaults when it is read.
    LONG length = 0;
    LONG mandatory = 0;
};
// Filled by a test under the id that Row() returned, read by EntityRowFromDictionary and emptied
// in SetUp, so that ids reused by a later test do not bring old values along.
std::map<LONG, EntityAttributes> g_dictionaryAttributes;

// The values are cell positions shared by DescribeEntityColumns and the two functions that fill a
// row. The comparison test expects its report in this same order: name, length, mandatory,
// description. A new column needs its place here, an entry in the definitions, a larger count and
// a cell on both sides.
enum EntityColumn { kNameColumn, kCodeColumn, kLengthColumn, kMandatoryColumn, kDescriptionColumn };

// One layout serves the file's row and the dictionary's row, which lets the comparison set them
// side by side cell by cell. The titles given here are the words the comparison test expects in
// the report, such as "Length: 10 / 12".
RecordTable* DescribeEntityColumns() {
    ColumnDef defs[5]{};
    InitColumnDefEntry(defs, kNameColumn, "Name", CELL_TEXT, 30);
    InitColumnDefEntry(defs, kCodeColumn, "Code", CELL_TEXT, 30);
    InitColumnDefEntry(defs, kLengthColumn, "Length", CELL_LONG, 0);
    InitColumnDefEntry(defs, kMandatoryColumn, "Mandatory", CELL_BOOL, 0);
    InitColumnDefEntry(defs, kDescriptionColumn, "Description", CELL_LONGTEXT, 0);
    return CreateRecordTable(defs, 5);
}

// The file's side of a comparison, taken from the object in memory alone. The cast relies on the
// class being registered with the size of TestEntity. The description cell is given the object's
// own handle; no copy of the text is made here.
BOOL EntityRowFromObject(HWND, TableRecord* row, ObjectHeader* object, LONG, LONG, LONG) {
    const auto* entity = static_cast<const TestEntity*>(object);
    SetRecordCellFromText(row, kNameColumn, entity->name);
    SetRecordCellFromText(row, kCodeColumn, entity->code);
    SetRecordCellLong(row, kLengthColumn, entity->length);
    SetRecordCellBool(row, kMandatoryColumn, entity->mandatory);
    SetRecordCellHandle(row, kDescriptionColumn, entity->description);
    return TRUE;
}

// The dictionary's side of a comparison, gathered from three places: name and code from the
// object's stamp, length and mandatory from the tests' map, the description from its blob. FALSE
// means the object's row could not be read, and the cells are then left unfilled.
BOOL EntityRowFromDictionary(HWND hwnd, TableRecord* row, LONG modelId, LONG objectId) {
    char name[31], code[31];
    if (!ReadObjectStamp(hwnd, modelId, kEntity, objectId, name, code, nullptr, nullptr)) {
        return FALSE;
    }
    SetRecordCellFromText(row, kNameColumn, name);
    SetRecordCellFromText(row, kCodeColumn, code);
    // Indexing the map adds a zero entry for an id no test has described, so such an object
    // compares as length 0 and not mandatory rather than failing.
    const EntityAttributes a = g_dictionaryAttributes[objectId];
    SetRecordCellLong(row, kLengthColumn, a.length);
    SetRecordCellBool(row, kMandatoryColumn, a.mandatory);
    // DSCR holds the number of the text, not the text. Zero or less is taken as no description and
    // the cell is left unset, which the report shows as an empty dictionary value.
    const long description = QueryNumber("SELECT DSCR FROM OBJT WHERE OBJT=" + std::to_string(objectId));
    if (description > 0) {
        SetRecordCellHandle(row, kDescriptionColumn,
                            ReadBlobText(hwnd, 1, static_cast<std::int32_t>(description)));
    }
    return TRUE;
}

// The link's matching, scripted by each test; it notes how it was called.
struct MatchScript {
    // The defaults describe a class that finds nothing: create the object, no dictionary id, keys
    // left as they came.
    SHORT result = kMatchCreate;
    LONG found = 0;
    const char* code = nullptr;  // written into the buffer when set
    const char* name = nullptr;
    int calls = 0;
    // Minus one means the matching was not called, which keeps that apart from 0, called and told
    // not to ask, and 1, called and allowed to ask.
    int ask = -1;
    std::string codeIn, nameIn;
    ParentIds parents{};
};
// The callback's signature has no argument for a test's own data, so the script and the notes pass
// through this global. Tests assign a fresh MatchScript before a call they check, otherwise the
// call count and the recorded keys would carry over from the previous one.
MatchScript g_match;

// Notes the arguments first and writes the answer afterwards: code and name are both input and
// output, so copying them later would record the scripted keys instead of the object's. The found
// id and the scripted keys are handed back whatever the result, which lets a test check that the
// run uses them only for the results that call for them.
SHORT ScriptedMatch(HWND, RunContext*, LONG, ObjectHeader*, int ask, LONG* found, char* code, char* name,
                    const ParentIds* parents) {
    ++g_match.calls;
    g_match.ask = ask;
    g_match.codeIn = code;
    g_match.nameIn = name;
    g_match.parents = *parents;
    *found = g_match.found;
    if (g_match.code != nullptr) {
        CopyStringN(code, g_match.code, 30);
    }
    if (g_match.name != nullptr) {
        CopyStringN(name, g_match.name, 30);
    }
    return g_match.result;
}

// The three classes differ in what the tests need. The domain does not set matchByName, so an
// equal name alone is no match for it. The entity sets it and supplies the three comparison
// callbacks. The link has two parents and no comparison callbacks, so a matched link has nothing
// to report.
void RegisterTestClasses() {
    ClassRecord domain;
    InitClassRecord(&domain);
    domain.classId = kDomain;
    domain.nameStringId = IDS_TC_DOMAIN;
    domain.obeysSelection = 1;
    RegisterClassRecord(&domain);

    ClassRecord entity;
    InitClassRecord(&entity);
    entity.classId = kEntity;
    // The objects have to be allocated with room for the two extra fields; the casts to TestEntity
    // in the row callback and in the comparison test depend on this size.
    entity.objectSize = sizeof(TestEntity);
    entity.nameStringId = IDS_TC_ENTITY;
    entity.vowelInitial = 1;
    entity.matchByName = 1;
    entity.obeysSelection = 1;
    entity.describeColumns = DescribeEntityColumns;
    entity.rowFromObject = EntityRowFromObject;
    entity.rowFromDictionary = EntityRowFromDictionary;
    RegisterClassRecord(&entity);

    ClassRecord link;
    InitClassRecord(&link);
    link.classId = kLink;
    link.nameStringId = IDS_TC_LINK;
    link.parentCount = 2;
    RegisterClassRecord(&link);
}

// Reads back what the run wrote in the messages window, one string per line. Without an edit
// control, as when no messages window is open, the result is an empty list, so a test for silence
// passes whether the window is missing or blank.
std::vector<std::string> MessageLines() {
    HWND edit = GetDlgItem(GetMessagesDialog(), IDC_MESSAGES_EDIT);
    if (edit == nullptr) {
        return {};
    }
    std::string text(static_cast<size_t>(GetWindowTextLength(edit)), '\0');
    // The size passed counts the closing null, which lands on the string's own terminator; passing
    // the bare length would lose the last character.
    GetWindowText(edit, text.data(), static_cast<int>(text.size() + 1));
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // The edit control ends its lines with a carriage return and a line feed, and getline
        // removes only the line feed. The text "a\r\n\r\nb" thus comes back as "a" and "b", the
        // blank line being dropped below.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The buffer starts zero-filled, so a control that is missing or has no text gives an empty
// string. A text of more than 511 characters would be cut.
std::string ControlText(HWND dialog, int id) {
    char text[512] = {};
    GetWindowText(GetDlgItem(dialog, id), text, sizeof text);
    return text;
}

// Counts what was opened since the prompts were last cleared. Message boxes are recorded under
// another kind and do not count, so the figure is the number of questions the run asked in
// dialogs.
int DialogsShown() {
    int count = 0;
    for (const auto& prompt : automation::Prompts()) {
        count += prompt.kind == "Dialog" ? 1 : 0;
    }
    return count;
}

// Runs each test on a logged-in dictionary, with the three test classes registered and a started
// run. The modules under test keep process-wide state, hence the resets on both sides of a test.
// Rows are written in an open transaction that TearDown rolls back, so a test that commits leaves
// its rows to the base fixture.
class ConsolidateObjectTest : public DictionaryTest {
protected:
    void SetUp() override {
        DictionaryTest::SetUp();
        // The base class may skip the test or fail to open its database, and its return does not
        // stop this function. GoogleTest still calls TearDown afterwards, which therefore has to
        // work on a fixture that was only partly set up.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ResetClassRegistryState();
        ResetGenericObjectState();
        ResetIdMapState();
        ResetSelectionState();
        ResetRunQuestionState();
        ResetConsolidateObjectState();
        // Has to follow the reset of the registry and come before any Make(), which creates
        // objects by their class.
        RegisterTestClasses();
        g_dictionaryAttributes.clear();
        g_match = MatchScript{};
        ClearMessagesWindow();
        ASSERT_EQ(CheckDictionaryLogin(nullptr, "ADMIN", kAdminPassword, FALSE, FALSE), 0);
        // The run is started before FreshRun() is called below, because FreshRun() takes its
        // reference date from the stamp of the current run.
        StartConsolidationRun(nullptr, 0);
        SetSelectionFilter(0);
        run_ = FreshRun();
        // Whatever was prompted while setting up is forgotten, so that DialogsShown() starts at
        // zero for the test.
        automation::ClearPrompts();
    }
    void TearDown() override {
        // The objects go first, while their classes are still registered. Tests do not free what
        // Make() or Row() created.
        for (ObjectHeader* o : objects_) {
            FreeClassObject(o);
        }
        automation::ClearAnswers();
        CloseMessagesWindow(false);
        ClearMessagesWindow();
        ResetConsolidateObjectState();
        ResetRunQuestionState();
        ResetRunProgressState();
        ResetSelectionState();
        ResetIdMapState();
        ResetGenericObjectState();
        ResetClassRegistryState();
        // Drops the rows the test inserted without committing, before the base class takes over
        // the clean-up.
        RollbackTransaction(nullptr);
        DictionaryTest::TearDown();
    }

    static TimeValue Stamp() { return CurrentRunStamp().time; }
    // The date decides whether a row was changed after the file was extracted. With a run stamp of
    // 1000 the reference is 1060, so a row stamped 1000 raises no conflict; a test that wants one
    // moves the reference to 940, which makes the same row newer than the file. A fresh context
    // also forgets the answers given to all.
    static RunContext FreshRun() {
        RunContext run;
        InitRunContext(&run);
        run.modelId = kModel;
        run.referenceDate = Stamp() + 60;  // rows written now were read before the extraction
        return run;
    }

    // Builds an object as the file would deliver it, with the marks and the dictionary id the file
    // carries; id 0 stands for none. The fixture keeps the pointer and frees the object in
    // TearDown.
    ObjectHeader* Make(std::uint32_t classId, const char* name, const char* code, DWORD status = 0,
                       LONG id = 0) {
        ObjectHeader* o = CreateClassObject(classId);
        CopyStringN(o->name, name, 30);
        CopyStringN(o->code, code, 30);
        o->status = status;
        o->id = id;
        objects_.push_back(o);
        return o;
    }
    // A dictionary row of the model; its id.
    LONG Row(std::uint32_t classId, const char* name, const char* code, const char* description = nullptr) {
        ObjectHeader* o = Make(classId, name, code);
        o->description = description ? CopyTextToGlobalHandle(description) : nullptr;
        // The insertion puts the new dictionary id in the object, which is what Row() returns. A
        // failure is reported with the database's message but does not stop the test here.
        EXPECT_EQ(InsertObject(nullptr, kModel, o), 1) << GetLastDbMessage();
        return o->id;
    }
    // Returns 1 when the run may go on and 0 when it has to stop. It passes run_ each time, so
    // answers given to all and the run's mode hold from one call to the next until a test assigns
    // a new context.
    int Consolidate(ObjectHeader* o, MatchCallback match = nullptr, LONG p1 = 0, LONG p2 = 0) {
        return ConsolidateObject(nullptr, &run_, kModel, o, match, p1, p2, 0);
    }
    // Reads one column straight from the table, past anything the run holds in memory. A failed
    // statement gives the same "<no row>" as a missing row, so a misspelt column would look like a
    // deletion. The buffer holds the 30 characters of a key and the closing null.
    static std::string Stored(const char* column, LONG id) {
        DbCursor c = AllocateCursor(nullptr);
        char value[31] = {};
        const std::string sql =
            std::string("SELECT ") + column + " FROM OBJT WHERE OBJT=" + std::to_string(id);
        bool ok = c && ExecuteSqlTextOnCursor(nullptr, c, sql.c_str()) &&
                  BindColumnString(c, 1, value, sizeof value) && FetchCursor(nullptr, c);
        if (c) {
            CloseCursor(c);
        }
        return ok ? value : "<no row>";
    }
    // Counts objects of all classes in the test model. Tests compare it before and after a call to
    // show how many rows the call added or removed.
    static long Rows() { return QueryNumber("SELECT COUNT(*) FROM OBJT WHERE MODL=70"); }

    // The next confirmation is answered with the button; its text is kept.
    void AnswerConfirm(int button) {
        // Has to be called before the consolidation, as the handler runs while the dialog is open.
        // The text is read before the button is pressed, since the button closes the dialog.
        automation::OnDialogOpen(IDD_CONFIRM_WITH_ALL, [this, button](HWND dialog) {
            asked_.push_back(ControlText(dialog, IDC_CONFIRM_TEXT));
            automation::PressButton(dialog, button);
        });
    }
    // The next update question is answered with the choice (IDCANCEL: Cancel).
    void AnswerUpdate(int choice, bool display = false) {
        // With display set, the Display button is pressed first and the dialog stays open for the
        // real answer, so one call covers both steps.
        automation::OnDialogOpen(IDD_UPDATE_WITH_ALL, [this, choice, display](HWND dialog) {
            asked_.push_back(ControlText(dialog, IDC_UPDATE_TEXT));
            if (display) {
                automation::PressButton(dialog, IDC_UPDATE_DISPLAY);
            }
            // Cancel is a button of its own and ends the question at once, whereas the other
            // choices are options that take effect only when OK is pressed.
            if (choice == IDCANCEL) {
                automation::PressButton(dialog, IDCANCEL);
                return;
            }
            automation::ClickControl(dialog, choice);
            automation::PressButton(dialog, IDOK);
        });
    }

    RunContext run_{};
    // Owns what Make() created, including the objects Row() used for its insertions.
    std::vector<ObjectHeader*> objects_;
    // The texts of the questions in the order they were asked, for confirmations and update
    // questions alike. It is emptied only by a test that does so itself.
    std::vector<std::string> asked_;
};

// Each case gives the file's marks, the state of the dictionary row and the answer, then checks
// the result, the object's status and id, the stored name and the number of rows. In the status 1
// is created, 2 modified, 4 deleted and 8 skipped.
TEST_P(ConsolidateObjectTest, TheFileMarksTheDictionaryRowAndTheAnswerDecide) {
    // The last two insert the same row; what sets them apart is the run's reference date, moved
    // before the row's stamp for kChangedAfter.
    enum DictionaryRow { kNoRow, kReadBefore, kChangedAfter };
    enum Question {
        kNone,
        kRecreateYes,
        kRecreateNo,
        kRecreateCancel,
        kUpdateThis,
        kUpdateNotThis,
        kUpdateCancel
    };
    // kKept is compared with kGoneId, so it fits only a case without a row, where the file's
    // object was given that id. kRowId needs a row for the same reason.
    enum IdOut { kKept, kNew, kRowId, kNoObject };
    // kAsInDictionary and kFromFile look the name up under the row's id and expect the count
    // unchanged. kGone expects one row fewer if there was one and the same count if not.
    // kNewFromFile looks under the object's new id and expects one more.
    enum RowAfter { kAsInDictionary, kFromFile, kGone, kNewFromFile };
    struct Case {
        const char* what;
        DWORD status;
        DictionaryRow row;
        Question question;
        DWORD statusOut;
        IdOut id;
        int result;
        RowAfter after;
    };
    // Only the lowest three marks count: 0xF2 keeps 2 and is an update, 0x8 keeps nothing and is
    // unchanged. Created outweighs modified, so 3 ends as 1. Created together with deleted, 5 or
    // 7, cancels out: the object is skipped with id 0, and the row that shares its code stays. A
    // cancelled recreation leaves the file's marks as they were, while a cancelled update ends as
    // 8; both return 0.
    const Case cases[] = {
        {"unchanged", 0, kReadBefore, kNone, 0, kRowId, 1, kAsInDictionary},
        {"modified, dictionary untouched since", 2, kReadBefore, kNone, 2, kRowId, 1, kFromFile},
        {"modified on both sides, update", 2, kChangedAfter, kUpdateThis, 2, kRowId, 1, kFromFile},
        {"modified on both sides, keep", 2, kChangedAfter, kUpdateNotThis, 0, kRowId, 1, kAsInDictionary},
        {"modified on both sides, cancel", 2, kChangedAfter, kUpdateCancel, 8, kRowId, 0, kAsInDictionary},
        {"unchanged, gone, not recreated", 0, kNoRow, kRecreateNo, 8, kNoObject, 1, kGone},
        {"unchanged, gone, cancel", 0, kNoRow, kRecreateCancel, 0, kKept, 0, kGone},
        {"modified, gone, cancel", 2, kNoRow, kRecreateCancel, 2, kKept, 0, kGone},
        {"unchanged, gone, recreated", 0, kNoRow, kRecreateYes, 1, kNew, 1, kNewFromFile},
        {"created", 1, kNoRow, kNone, 1, kNew, 1, kNewFromFile},
        {"created and modified", 3, kNoRow, kNone, 1, kNew, 1, kNewFromFile},
        {"deleted", 4, kReadBefore, kNone, 4, kRowId, 1, kGone},
        {"modified and deleted", 6, kChangedAfter, kNone, 4, kRowId, 1, kGone},
        {"deleted, gone already", 4, kNoRow, kNone, 8, kNoObject, 1, kGone},
        {"created and deleted", 5, kReadBefore, kNone, 8, kNoObject, 1, kAsInDictionary},
        {"created, modified and deleted", 7, kReadBefore, kNone, 8, kNoObject, 1, kAsInDictionary},
        {"marks above the three dropped", 0xF2, kReadBefore, kNone, 2, kRowId, 1, kFromFile},
        {"a skipped mark from the file dropped", 0x8, kReadBefore, kNone, 0, kRowId, 1, kAsInDictionary},
    };
    int n = 0;
    // The same, whether the run reads each row when it comes to it or holds the model's rows,
    // read with their stamps or without and the stamps when first asked for.
    enum class Held { No, WithStamps, StampsWhenAsked };
    for (const Held held : {Held::No, Held::WithStamps, Held::StampsWhenAsked}) {
        SCOPED_TRACE(held == Held::No           ? "rows read one by one"
                     : held == Held::WithStamps ? "rows held for the run"
                                                : "rows held for the run, stamps read when asked for");
        // Optional because the first pass runs without held rows. It is declared inside the loop
        // so that the rows are let go at the end of a pass and the next one does not start with
        // them.
        std::optional<RunObjectRowsScope> rows;
        if (held == Held::WithStamps) {
            rows.emplace();
        } else if (held == Held::StampsWhenAsked) {
            rows.emplace([] { return true; });
        }
        for (const Case& c : cases) {
            // The counter runs on through the three passes, 18 cases each, giving C1 to C54.
            // Nothing is rolled back between passes, so starting again at 1 would let a case find
            // the row of an earlier pass by its code.
            const std::string code = "C" + std::to_string(++n);
            // Names of their own, so that no case's object is found by another's name.
            const std::string fileName = "File " + code, dictionaryName = "Dictionary " + code;
            // Without a row the id is 0 here, and the file's object is given kGoneId instead: an
            // id the file remembers and the dictionary cannot find.
            LONG rowId = c.row == kNoRow ? 0 : Row(kEntity, dictionaryName.c_str(), code.c_str());
            ObjectHeader* o =
                Make(kEntity, fileName.c_str(), code.c_str(), c.status, rowId != 0 ? rowId : kGoneId);
            run_ = FreshRun();
            // The row keeps its stamp and the extraction date moves to before it, which makes the
            // row one that was changed after the file was extracted.
            if (c.row == kChangedAfter) {
                run_.referenceDate = Stamp() - 60;
            }
            switch (c.question) {
                case kRecreateYes:
                    AnswerConfirm(IDC_CONFIRM_YES);
                    break;
                case kRecreateNo:
                    AnswerConfirm(IDC_CONFIRM_NO);
                    break;
                case kRecreateCancel:
                    AnswerConfirm(IDCANCEL);
                    break;
                case kUpdateThis:
                    AnswerUpdate(IDC_UPDATE_THIS);
                    break;
                case kUpdateNotThis:
                    AnswerUpdate(IDC_UPDATE_NOT_THIS);
                    break;
                case kUpdateCancel:
                    AnswerUpdate(IDCANCEL);
                    break;
                case kNone:
                    break;
            }
            automation::ClearPrompts();
            // Taken after the case's own row was inserted, so the difference shows only what the
            // consolidation did.
            const long before = Rows();
            EXPECT_EQ(Consolidate(o), c.result) << c.what;
            EXPECT_EQ(o->status, c.statusOut) << c.what;
            EXPECT_EQ(DialogsShown(), c.question == kNone ? 0 : 1) << c.what;
            switch (c.id) {
                case kKept:
                    EXPECT_EQ(o->id, kGoneId) << c.what;
                    break;
                case kRowId:
                    EXPECT_EQ(o->id, rowId) << c.what;
                    break;
                case kNew:
                    EXPECT_NE(o->id, kGoneId) << c.what;
                    EXPECT_GT(o->id, 0) << c.what;
                    break;
                case kNoObject:
                    // A skipped object the dictionary does not hold names none.
                    EXPECT_EQ(o->id, 0) << c.what;
                    break;
            }
            switch (c.after) {
                case kAsInDictionary:
                    EXPECT_EQ(Stored("NAME", rowId), dictionaryName) << c.what;
                    EXPECT_EQ(Rows(), before) << c.what;
                    break;
                case kFromFile:
                    EXPECT_EQ(Stored("NAME", rowId), fileName) << c.what;
                    EXPECT_EQ(Rows(), before) << c.what;
                    break;
                case kGone:
                    // Looks under the object's final id, which differs by case: the deleted row's
                    // id, 0 for a skipped object, or kGoneId after a cancel. None of them may have
                    // a row.
                    EXPECT_EQ(Stored("NAME", o->id), "<no row>") << c.what;
                    EXPECT_EQ(Rows(), before - (c.row == kNoRow ? 0 : 1)) << c.what;
                    break;
                case kNewFromFile:
                    EXPECT_EQ(Stored("NAME", o->id), fileName) << c.what;
                    EXPECT_EQ(Rows(), before + 1) << c.what;
                    break;
            }
        }
    }
    EXPECT_TRUE(automation::PendingAnswers().empty());
}

// Another user changes a row as this user's run reads it: in the row itself, as it used to.
void ChangeAsAnotherUser(LONG id, TimeValue when) {
    // Writes directly to the table, so rows the run already holds do not learn of it. The date
    // decides whether the run sees a conflict. User 4242 is unknown to the dictionary, and a
    // question about the row therefore says "someone". The bound variables have to stay alive
    // until the statement is executed.
    DbCursor c = AllocateCursor(nullptr);
    DbTimestamp stamp{};
    TimeToDbTimestamp(&stamp, when);
    std::int32_t user = 4242, row = id;
    EXPECT_TRUE(PrepareCursorText(c, "UPDATE OBJT SET NAME='Theirs',MDAT=:1,MUSR=:2 WHERE OBJT=:3") &&
                BindParamTimestamp(c, 1, &stamp) && BindParamLong(c, 2, &user) && BindParamLong(c, 3, &row) &&
                ExecuteCursor(nullptr, c));
    FreeCursor(c);
}

// A run holds the model's rows, read a class at a time, so it does not ask again for each
// object; another user may change or delete a row after that read, and the run catches it
// where it writes: the row changed since is asked about, the row deleted since is one the
// dictionary no longer holds.
TEST_P(ConsolidateObjectTest, AnotherUsersChangeAfterTheRunReadTheRowIsCaughtWhereTheRunWrites) {
    RunObjectRowsScope rows;
    const LONG ours = Row(kEntity, "Ours", "OURS");
    const LONG changed = Row(kEntity, "Dictionary", "CHANGED");
    const LONG deleted = Row(kEntity, "Dictionary", "DELETED");
    const LONG deletedToo = Row(kEntity, "Dictionary", "GONE");
    // This first object makes the run read the entity rows. The changes further down have to come
    // after it, otherwise the run would read them at once and there would be nothing to catch on
    // writing.
    ObjectHeader* first = Make(kEntity, "Mine", "OURS", OBJECT_STATUS_MODIFIED, ours);
    EXPECT_EQ(Consolidate(first), 1);
    EXPECT_EQ(first->status, static_cast<DWORD>(OBJECT_STATUS_MODIFIED));
    EXPECT_EQ(Stored("NAME", ours), "Mine");
    // The class is read: an unchanged object costs no statement.
    ObjectHeader* unchanged = Make(kEntity, "Mine", "OURS", 0, ours);
    long before = odbc::ExecutionCount();
    EXPECT_EQ(Consolidate(unchanged), 1);
    // The object is unchanged and its row is already held, so the decision needs no statement. A
    // count above zero would mean the rows are read again for each object.
    EXPECT_EQ(odbc::ExecutionCount() - before, 0);

    // The run's reference is 60 past the stamp and this change 3600 past it, so the row counts as
    // changed after the extraction.
    ChangeAsAnotherUser(changed, Stamp() + 3600);
    // Two rows go: one is met below by a modified object, which leads to the question whether to
    // recreate it, the other by an object the file deletes, which needs no question.
    ASSERT_TRUE(ExecuteSqlText(nullptr, ("DELETE FROM OBJT WHERE OBJT IN (" + std::to_string(deleted) + "," +
                                         std::to_string(deletedToo) + ")")
                                            .c_str()));
    ObjectHeader* mine = Make(kEntity, "File", "CHANGED", OBJECT_STATUS_MODIFIED, changed);
    AnswerUpdate(IDC_UPDATE_NOT_THIS);
    EXPECT_EQ(Consolidate(mine), 1);
    EXPECT_EQ(mine->status, 0u);
    EXPECT_EQ(Stored("NAME", changed), "Theirs");
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_NE(asked_[0].find("has been modified by ... someone"), std::string::npos) << asked_[0];

    ObjectHeader* gone = Make(kEntity, "File", "DELETED", OBJECT_STATUS_MODIFIED, deleted);
    AnswerConfirm(IDC_CONFIRM_NO);
    EXPECT_EQ(Consolidate(gone), 1);
    EXPECT_EQ(gone->status, static_cast<DWORD>(OBJECT_STATUS_SKIPPED));
    ASSERT_EQ(asked_.size(), 2u);
    EXPECT_NE(asked_[1].find("has been deleted from the dictionary"), std::string::npos) << asked_[1];

    ObjectHeader* goneToo = Make(kEntity, "File", "GONE", OBJECT_STATUS_DELETED, deletedToo);
    // No answer is queued for this one. The file wanted the row deleted and it is gone, so the
    // object is skipped without a dialog.
    EXPECT_EQ(Consolidate(goneToo), 1);
    EXPECT_EQ(goneToo->status, static_cast<DWORD>(OBJECT_STATUS_SKIPPED));
    EXPECT_TRUE(automation::PendingAnswers().empty());
}

// Rows read without their stamps, as a run matched by key reads them, give the dictionary's
// stamps all the same once one is asked for: the row changed after the file's extraction is
// asked about, the one changed before it is updated without a question.
TEST_P(ConsolidateObjectTest, StampsReadOnlyWhenAskedForAreTheDictionarys) {
    // Made before the run: the run reads them from the dictionary, as another user left them.
    const LONG after = Row(kEntity, "Dictionary", "AFTER");
    const LONG before = Row(kEntity, "Dictionary", "BEFORE");
    ChangeAsAnotherUser(after, Stamp() + 3600);
    ChangeAsAnotherUser(before, Stamp() - 3600);
    RunObjectRowsScope rows([] { return true; });
    // The reference lies between the two changes: 3600 after the stamp is later and leads to a
    // question, 3600 before it is earlier and does not.
    run_.referenceDate = Stamp() - 60;

    ObjectHeader* changed = Make(kEntity, "File", "AFTER", OBJECT_STATUS_MODIFIED, after);
    AnswerUpdate(IDC_UPDATE_NOT_THIS);
    EXPECT_EQ(Consolidate(changed), 1);
    EXPECT_EQ(changed->status, 0u);
    EXPECT_EQ(Stored("NAME", after), "Theirs");
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_NE(asked_[0].find("has been modified by ... someone"), std::string::npos) << asked_[0];

    // The stamps are read by now, and the update's look at the row finds the stamp the run
    // had: the row read for the update and the update, with no second decision.
    ObjectHeader* older = Make(kEntity, "File", "BEFORE", OBJECT_STATUS_MODIFIED, before);
    const long sent = odbc::ExecutionCount();
    EXPECT_EQ(Consolidate(older), 1);
    EXPECT_EQ(odbc::ExecutionCount() - sent, 2);
    EXPECT_EQ(older->status, static_cast<DWORD>(OBJECT_STATUS_MODIFIED));
    EXPECT_EQ(Stored("NAME", before), "File");
    // Still the one question from the first object; the older row was updated unasked.
    EXPECT_EQ(asked_.size(), 1u);
    EXPECT_TRUE(automation::PendingAnswers().empty());
}

// A run matched by key writes over the row whatever it holds, its texts too: a text someone
// gave the row after the run read it goes as the row's old texts do, and none is left behind.
TEST_P(ConsolidateObjectTest, ATextSomeoneGaveTheRowSinceTheRunReadItGoesWithTheUpdate) {
    RunObjectRowsScope rows;
    run_.subMode = kRunSubModeMatchedByKey;
    Row(kEntity, "First", "FIRST", "first text");
    const LONG row = Row(kEntity, "Theirs", "THEIRS", "old text");
    // Consolidating another entity makes the run read the class, the row "THEIRS" with its old
    // text included. The replacement below must happen after this, or the run would know the new
    // text from the start.
    EXPECT_EQ(Consolidate(Make(kEntity, "First", "FIRST", OBJECT_STATUS_MODIFIED)), 1);

    // Another user replaces the row's text.
    const std::string where = " WHERE OBJT=" + std::to_string(row);
    // The other user's change is done in full: the old text is deleted, a new one stored and the
    // row pointed to it. The number the run still holds then names a text that no longer exists.
    const auto old = static_cast<std::int32_t>(QueryNumber("SELECT DSCR FROM OBJT" + where));
    ASSERT_TRUE(DeleteBlob(nullptr, old));
    HGLOBAL text = CopyTextToGlobalHandle("their text");
    std::int32_t theirs = 0;
    ASSERT_EQ(StoreModelText(nullptr, kModel, text, &theirs), 1);
    FreeGlobalHandle(text);
    ASSERT_TRUE(ExecuteSqlText(nullptr, ("UPDATE OBJT SET DSCR=" + std::to_string(theirs) + where).c_str()));

    // The object has no id, since in this sub-mode it finds its row by the code.
    ObjectHeader* mine = Make(kEntity, "Mine", "THEIRS", OBJECT_STATUS_MODIFIED);
    mine->description = CopyTextToGlobalHandle("my text");
    EXPECT_EQ(Consolidate(mine), 1);
    EXPECT_EQ(mine->status, static_cast<DWORD>(OBJECT_STATUS_MODIFIED));
    EXPECT_EQ(mine->id, row);
    EXPECT_EQ(Stored("NAME", row), "Mine");
    const auto now = static_cast<std::int32_t>(QueryNumber("SELECT DSCR FROM OBJT" + where));
    HGLOBAL stored = ReadBlobText(nullptr, 1, now);
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(stored)), "my text");
    GlobalUnlock(stored);
    FreeGlobalHandle(stored);
    // The row now points to the new text, so the replaced one would be out of reach if its blob
    // had stayed behind.
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM BLBJ WHERE BLBJ=" + std::to_string(theirs)), 0);
}

TEST_P(ConsolidateObjectTest, ANewObjectFoundByCodeOrNameIsReplacedOrLinkedAsTheUserSays) {
    // A null question means that the text is not checked, not that nothing is asked; only a button
    // of 0 stands for no question.
    struct Case {
        const char* what;
        std::uint32_t classId;
        bool sameCode;  // else the same name
        int button;     // 0: no question
        const char* question;
        int result;
        DWORD status;
        bool linked;             // the object took the dictionary id
        const char* objectName;  // the object's keys afterwards
        const char* objectCode;
        const char* storedName;  // the dictionary row afterwards
        const char* storedCode;
    };
    // Yes writes the file's keys to the row and gives status 2. No keeps the row, and the file's
    // object takes over the row's id, name and code with status 0, so "New name" becomes "Old
    // name". Cancel returns 0 and leaves both sides alone. For the domain an equal name is no
    // match, so the object is inserted beside the old row.
    const Case cases[] = {
        {"same code, replaced", kEntity, true, IDC_CONFIRM_YES,
         "Do you want to replace the object 'Old name', 'KEY' by object 'New name', 'KEY'?", 1, 2, true,
         "New name", "KEY", "New name", "KEY"},
        {"same code, kept", kEntity, true, IDC_CONFIRM_NO, nullptr, 1, 0, true, "Old name", "KEY", "Old name",
         "KEY"},
        {"same code, cancelled", kEntity, true, IDCANCEL, nullptr, 0, 1, false, "New name", "KEY", "Old name",
         "KEY"},
        {"same name, replaced", kEntity, false, IDC_CONFIRM_YES,
         "Do you want to replace the object 'Same name', 'OLD' by object 'Same name', 'NEW'?", 1, 2, true,
         "Same name", "NEW", "Same name", "NEW"},
        {"same name, kept", kEntity, false, IDC_CONFIRM_NO, nullptr, 1, 0, true, "Same name", "OLD",
         "Same name", "OLD"},
        {"same name, class matched by code only", kDomain, false, 0, nullptr, 1, 1, false, "Same name", "NEW",
         "Same name", "OLD"},
    };
    for (const Case& c : cases) {
        // The cases share the codes KEY and OLD. Without the rollback a case would find the row an
        // earlier one left behind.
        RollbackTransaction(nullptr);
        const bool byCode = c.sameCode;
        LONG rowId = byCode ? Row(c.classId, "Old name", "KEY") : Row(c.classId, "Same name", "OLD");
        ObjectHeader* o = byCode ? Make(c.classId, "New name", "KEY", OBJECT_STATUS_CREATED)
                                 : Make(c.classId, "Same name", "NEW", OBJECT_STATUS_CREATED);
        run_ = FreshRun();
        asked_.clear();
        automation::ClearPrompts();
        if (c.button != 0) {
            AnswerConfirm(c.button);
        }
        EXPECT_EQ(Consolidate(o), c.result) << c.what;
        EXPECT_EQ(o->status, c.status) << c.what;
        EXPECT_EQ(DialogsShown(), c.button != 0 ? 1 : 0) << c.what;
        if (c.question != nullptr) {
            ASSERT_EQ(asked_.size(), 1u) << c.what;
            EXPECT_EQ(asked_[0], c.question) << c.what;
        }
        if (c.linked) {
            EXPECT_EQ(o->id, rowId) << c.what;
        } else {
            EXPECT_NE(o->id, rowId) << c.what;
        }
        EXPECT_STREQ(o->name, c.objectName) << c.what;
        EXPECT_STREQ(o->code, c.objectCode) << c.what;
        EXPECT_EQ(Stored("NAME", rowId), c.storedName) << c.what;
        EXPECT_EQ(Stored("CODE", rowId), c.storedCode) << c.what;
    }
}

ComparisonContext g_displayed{};
int g_displays = 0;
// Copies the context by value, so the test can look at it after the display call has ended. The
// count shows that Display was pressed exactly once.
int NoteDisplay(HWND, void* context) {
    ++g_displays;
    g_displayed = *static_cast<ComparisonContext*>(context);
    return 1;
}

TEST_P(ConsolidateObjectTest, TheQuestionsNameTheObjectWhoChangedItAndWhen) {
    LONG rowId = Row(kEntity, "Client", "CLIENT");
    ObjectHeader* o = Make(kEntity, "Client", "CLIENT", OBJECT_STATUS_MODIFIED, rowId);
    // The row was stamped by this run, so an earlier reference makes it a conflict and brings up
    // the question.
    run_.referenceDate = Stamp() - 60;
    char when[kDateTimeTextSize];
    // The same date and time format as the question uses; the stamp of the row is that of the run.
    ASSERT_TRUE(FormatDateTimeText(when, Stamp(), DATETIME_DATE | DATETIME_HHMM));
    const std::string user = GetActingDictionaryUser()->NAME;
    SetObjectDisplayHandler(NoteDisplay);
    g_displays = 0;
    AnswerUpdate(IDC_UPDATE_NOT_THIS, true);
    EXPECT_EQ(Consolidate(o), 1);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0], "The object 'Entity \"CLIENT\"' has been modified by " + user + " (" + when +
                             ") after you'd extracted it.");
    // Display shows the object beside its dictionary row.
    EXPECT_EQ(g_displays, 1);
    EXPECT_EQ(g_displayed.modelId, kModel);
    EXPECT_EQ(g_displayed.object, o);
    EXPECT_EQ(g_displayed.objectId, rowId);
    EXPECT_EQ(g_displayed.parents.count, 0);

    // A modifier the dictionary no longer knows is "someone".
    ASSERT_TRUE(
        ExecuteSqlText(nullptr, ("UPDATE OBJT SET MUSR=4242 WHERE OBJT=" + std::to_string(rowId)).c_str()));
    // Keeping the dictionary's version set the status to 0. The mark has to be put back, as an
    // unchanged object raises no conflict and no question.
    o->status = OBJECT_STATUS_MODIFIED;
    AnswerUpdate(IDC_UPDATE_NOT_THIS);
    EXPECT_EQ(Consolidate(o), 1);
    ASSERT_EQ(asked_.size(), 2u);
    EXPECT_EQ(asked_[1], std::string("The object 'Entity \"CLIENT\"' has been modified by ... someone (") +
                             when + ") after you'd extracted it.");

    ObjectHeader* gone = Make(kEntity, "Gone", "GONE", 0, kGoneId);
    AnswerConfirm(IDC_CONFIRM_NO);
    EXPECT_EQ(Consolidate(gone), 1);
    ASSERT_EQ(asked_.size(), 3u);
    EXPECT_EQ(asked_[2],
              "The Entity \"GONE\" has been deleted from the dictionary. Do you want to recreate it?");
}

TEST_P(ConsolidateObjectTest, AnAnswerToAllHoldsForTheRestOfTheRunOnly) {
    // "Don't update any": every later conflict keeps the dictionary version unasked.
    run_.referenceDate = Stamp() - 60;
    std::vector<ObjectHeader*> conflicts;
    for (const char* code : {"A", "B", "C"}) {
        // The row and the object share a code and an id but differ in name, so the stored name
        // tells which side won.
        conflicts.push_back(
            Make(kEntity, "File", code, OBJECT_STATUS_MODIFIED, Row(kEntity, "Dictionary", code)));
    }
    // One answer for three conflicts: if the choice did not hold, the second object would open
    // another dialog and the count below would not be 1.
    AnswerUpdate(IDC_UPDATE_NONE);
    for (ObjectHeader* o : conflicts) {
        EXPECT_EQ(Consolidate(o), 1);
        EXPECT_EQ(o->status, 0u);
        EXPECT_EQ(Stored("NAME", o->id), "Dictionary");
    }
    EXPECT_EQ(DialogsShown(), 1);

    // A new run asks again; "update every" then updates the rest unasked.
    run_ = FreshRun();
    run_.referenceDate = Stamp() - 60;
    automation::ClearPrompts();
    AnswerUpdate(IDC_UPDATE_EVERY);
    for (ObjectHeader* o : conflicts) {
        // The same objects are used again. Their ids still name the rows, but the status was set
        // to 0 by the answers before, so they have to be marked as modified once more.
        o->status = OBJECT_STATUS_MODIFIED;
        EXPECT_EQ(Consolidate(o), 1);
        EXPECT_EQ(o->status, 2u);
        EXPECT_EQ(Stored("NAME", o->id), "File");
    }
    EXPECT_EQ(DialogsShown(), 1);

    // "Yes to all" answers every later confirmation, whatever it asks, but no update
    // question.
    run_ = FreshRun();
    run_.referenceDate = Stamp() - 60;
    automation::ClearPrompts();
    LONG existing = Row(kEntity, "Existing", "TAKEN");
    // Leads to two confirmations in a row: the id is gone, so the run asks whether to recreate the
    // object, and the code TAKEN then finds another row, which raises the question of replacing
    // it. Yes to all at the first settles the second, and the object ends as an update, status 2,
    // of the existing row.
    ObjectHeader* recreated = Make(kEntity, "Recreated", "TAKEN", 0, kGoneId);
    AnswerConfirm(IDC_CONFIRM_YES_ALL);
    EXPECT_EQ(Consolidate(recreated), 1);  // 12006, then 12004 unasked
    EXPECT_EQ(recreated->status, 2u);
    EXPECT_EQ(recreated->id, existing);
    EXPECT_EQ(Stored("NAME", existing), "Recreated");
    EXPECT_EQ(DialogsShown(), 1);
    ObjectHeader* conflict = conflicts[0];
    conflict->status = OBJECT_STATUS_MODIFIED;
    // Needs an answer of its own, because a yes to all confirmations does not cover update
    // questions. The dialog count rises from 1 to 2.
    AnswerUpdate(IDC_UPDATE_NOT_THIS);
    EXPECT_EQ(Consolidate(conflict), 1);
    EXPECT_EQ(DialogsShown(), 2);
    EXPECT_TRUE(automation::PendingAnswers().empty());
}

TEST_P(ConsolidateObjectTest, ANewModelTakesEveryObjectAndAModelMatchedByKeyAsksNothing) {
    LONG taken = Row(kEntity, "Taken", "TAKEN");
    LONG named = Row(kEntity, "Named", "OTHER");
    LONG doomed = Row(kEntity, "Doomed", "DOOMED");

    // Sub-mode 2: every object is inserted, even under a code the dictionary holds.
    run_.subMode = kRunSubModeNewModel;
    struct NewCase {
        DWORD status;
        DWORD statusOut;
    };
    // Marks 0, 2 and 1 all end as created and add a row, although the code TAKEN exists already.
    // The deleted ones, 4 and 6, are skipped, as a new model has nothing to delete.
    for (NewCase c : {NewCase{0, 1}, NewCase{2, 1}, NewCase{1, 1}, NewCase{4, 8}, NewCase{6, 8}}) {
        ObjectHeader* o = Make(kEntity, "Taken", "TAKEN", c.status, taken);
        const long before = Rows();
        EXPECT_EQ(Consolidate(o), 1) << c.status;
        EXPECT_EQ(o->status, c.statusOut) << c.status;
        EXPECT_EQ(Rows(), before + (c.statusOut == 1 ? 1 : 0)) << c.status;
        if (c.statusOut == 8) {
            // The file's id is no object of a new model.
            EXPECT_EQ(o->id, 0) << c.status;
        }
        // Logging these operations has to succeed and yet leave the messages window empty, which
        // is checked after the loop.
        EXPECT_EQ(LogObjectOperation(nullptr, &run_, o, 0, 0, 0, -1), 1);
    }
    EXPECT_TRUE(MessageLines().empty());

    // Sub-mode 3: matched by code, then by name; never a question.
    run_ = FreshRun();
    run_.subMode = kRunSubModeMatchedByKey;
    // In the normal sub-mode this date would make the rows conflicts. Here they are updated
    // without a question, as the dialog count at the end of the test shows.
    run_.referenceDate = Stamp() - 60;
    struct KeyCase {
        const char* what;
        const char* name;
        const char* code;
        DWORD status;
        DWORD statusOut;
        LONG id;  // 0: a new one; -1: skipped, naming no object
    };
    constexpr LONG kNoObjectId = -1;
    // The file's id plays no part: each object comes with kGoneId and is found by its code, else
    // by its name. The loop above left three more rows with the code TAKEN, and the first case
    // still expects the oldest one's id. An object created and deleted in the file is skipped even
    // though its code exists.
    const KeyCase cases[] = {
        {"same code", "Renamed", "TAKEN", 0, 2, taken},
        {"same name", "Named", "NEWCODE", 2, 2, named},
        {"neither", "Fresh", "FRESH", 0, 1, 0},
        {"deleted and found", "Doomed", "DOOMED", 4, 4, doomed},
        {"deleted and not found", "Nowhere", "NOWHERE", 4, 8, kNoObjectId},
        {"created and deleted", "Renamed", "TAKEN", 5, 8, kNoObjectId},
    };
    for (const KeyCase& c : cases) {
        ObjectHeader* o = Make(kEntity, c.name, c.code, c.status, kGoneId);
        EXPECT_EQ(Consolidate(o), 1) << c.what;
        EXPECT_EQ(o->status, c.statusOut) << c.what;
        if (c.id == kNoObjectId) {
            EXPECT_EQ(o->id, 0) << c.what;
        } else if (c.id != 0) {
            EXPECT_EQ(o->id, c.id) << c.what;
        } else {
            EXPECT_EQ(Stored("CODE", o->id), c.code) << c.what;
        }
    }
    EXPECT_EQ(Stored("NAME", taken), "Renamed");
    EXPECT_EQ(Stored("CODE", named), "NEWCODE");
    EXPECT_EQ(Stored("NAME", doomed), "<no row>");

    // A class's own matching is told it must not ask.
    struct MatchCase {
        SHORT result;
        int goOn;
        DWORD statusOut;
    };
    // Update and skip let the run go on; stop and the undefined result 9 both end it and leave the
    // status as it came.
    for (MatchCase c : {MatchCase{kMatchUpdate, 1, 2}, MatchCase{kMatchSkip, 1, 8},
                        MatchCase{kMatchStop, 0, 0}, MatchCase{9, 0, 0}}) {
        g_match = MatchScript{};
        g_match.result = c.result;
        g_match.found = taken;
        ObjectHeader* link = Make(kLink, "Link", "LINK", 0, kGoneId);
        EXPECT_EQ(Consolidate(link, ScriptedMatch, taken, named), c.goOn) << c.result;
        EXPECT_EQ(link->status, c.statusOut) << c.result;
        // The question flag is 0, so the callback has to decide without a dialog.
        EXPECT_EQ(g_match.ask, 0);
    }
    EXPECT_EQ(DialogsShown(), 0);
}

TEST_P(ConsolidateObjectTest, TheMatchingOfANewObjectDecidesItsFate) {
    LONG a = Row(kEntity, "A", "A");
    LONG b = Row(kEntity, "B", "B");
    LONG existing = Row(kLink, "Old link", "OLD");
    struct Case {
        SHORT result;
        int goOn;
        DWORD status;
        const char* name;  // the object's keys afterwards
        const char* code;
        const char* stored;  // the name of the existing link afterwards
    };
    // The script writes "Kept name" and "KEPT" for each case, but only a link takes them over,
    // together with the dictionary's id. An undefined result, -1 or 5, ends the run like
    // kMatchStop, with the object left as it came.
    const Case cases[] = {
        {kMatchLink, 1, 0, "Kept name", "KEPT", "Old link"},
        {kMatchCreate, 1, 1, "New link", "NEW", "Old link"},
        {kMatchSkip, 1, 8, "New link", "NEW", "Old link"},
        {kMatchStop, 0, 1, "New link", "NEW", "Old link"},
        {-1, 0, 1, "New link", "NEW", "Old link"},
        {5, 0, 1, "New link", "NEW", "Old link"},
        {kMatchUpdate, 1, 2, "New link", "NEW", "New link"},  // last: it changes the existing link
    };
    for (const Case& c : cases) {
        g_match = MatchScript{};
        g_match.result = c.result;
        g_match.found = existing;
        g_match.name = "Kept name";
        g_match.code = "KEPT";
        ObjectHeader* link = Make(kLink, "New link", "NEW", OBJECT_STATUS_CREATED);
        const long before = Rows();
        EXPECT_EQ(Consolidate(link, ScriptedMatch, a, b), c.goOn) << c.result;
        EXPECT_EQ(link->status, c.status) << c.result;
        EXPECT_STREQ(link->name, c.name) << c.result;
        EXPECT_STREQ(link->code, c.code) << c.result;
        EXPECT_EQ(Stored("NAME", existing), c.stored) << c.result;
        EXPECT_EQ(Rows(), before + (c.result == kMatchCreate ? 1 : 0)) << c.result;
        if (c.result == kMatchUpdate || c.result == kMatchLink) {
            EXPECT_EQ(link->id, existing) << c.result;
        }
        // Once on either database: no other user's run writes to the model meanwhile.
        EXPECT_EQ(g_match.calls, 1);
        EXPECT_EQ(g_match.ask, 1);
        EXPECT_EQ(g_match.codeIn, "NEW");
        EXPECT_EQ(g_match.nameIn, "New link");
        EXPECT_EQ(g_match.parents.p1, a);
        EXPECT_EQ(g_match.parents.p2, b);
        EXPECT_EQ(g_match.parents.count, 2);
    }
}

// A new object the class's matching finds on a dictionary object another row of the run stands
// for is left aside, with its line, whether the matching would update that object or link the
// file object to it: either way one dictionary object would stand for two rows of the file.
TEST_P(ConsolidateObjectTest, ANewObjectMatchedOnAnotherRowsObjectIsLeftAsideWhateverTheAnswer) {
    LONG a = Row(kEntity, "A", "A");
    LONG b = Row(kEntity, "B", "B");
    LONG existing = Row(kLink, "Old link", "OLD");
    for (const SHORT answer : {kMatchUpdate, kMatchLink}) {
        // Forgets the claim of the previous pass, so the one on the next line is made on an empty
        // map.
        ResetIdMapState();
        // Row 501 of the file now stands for the existing link. The object tested below is row
        // 502; with the same number it would not be another row's object.
        ASSERT_TRUE(ClaimDictionaryObject(existing, kLink, 501));
        g_match = MatchScript{};
        g_match.result = answer;
        g_match.found = existing;
        g_match.name = "Kept name";
        g_match.code = "KEPT";
        ObjectHeader* link = Make(kLink, "New link", "NEW", OBJECT_STATUS_CREATED);
        link->fileNumber = 502;
        ClearMessagesWindow();
        const long before = Rows();
        EXPECT_EQ(Consolidate(link, ScriptedMatch, a, b), 1) << answer;
        EXPECT_EQ(link->status, OBJECT_STATUS_SKIPPED) << answer;
        EXPECT_EQ(link->id, 0) << answer;
        // The object keeps its own code, although the script offered "KEPT" and linking would
        // normally take it.
        EXPECT_STREQ(link->code, "NEW") << answer;
        EXPECT_EQ(Stored("NAME", existing), "Old link") << answer;
        EXPECT_EQ(Rows(), before) << answer;
        // The run's map, which would name the parents, is not the test's.
        EXPECT_EQ(MessageLines(),
                  (std::vector<std::string>{"Warning: the Link \"NEW\" between Obj. #" + std::to_string(a) +
                                            " and Obj. #" + std::to_string(b) +
                                            " is left aside: another row of the file stands for "
                                            "the same dictionary object"}))
            << answer;
    }
}

// Outside the chosen sub-models an object is skipped in every sub-mode, even where the
// dictionary holds it under its key, and nothing is written. It keeps the dictionary id
// that lists naming it are to store: by id the file's, unless the file created it; by key
// the one its key finds, as the run's matching finds it (asked not to ask), else none.
TEST_P(ConsolidateObjectTest, AnObjectOutsideTheSelectionIsSkippedUntouchedAndNamesItsDictionaryObject) {
    LONG rowId = Row(kEntity, "Dictionary", "IN");
    LONG outsideId = Row(kEntity, "Outside", "OUT");
    struct Case {
        const char* what;
        std::int32_t subMode;
        bool matching;
        SHORT matched;  // what the class's matching answers
        const char* name;
        const char* code;
        DWORD status;
        LONG id;  // the id it keeps
    };
    // An id of 0 means the skipped object names nothing in the dictionary. The extra mark 0x40 is
    // put on some objects to show that the status comes out as exactly 8. When the class has its
    // own matching, its answer settles the id: kMatchCreate and kMatchSkip give 0, even though a
    // row has the object's code.
    const Case cases[] = {
        {"by id", kRunSubModeNormal, false, 0, "Changed", "OUT", OBJECT_STATUS_MODIFIED | 0x40, outsideId},
        {"by id, created in the file", kRunSubModeNormal, false, 0, "Changed", "OUT", OBJECT_STATUS_CREATED,
         0},
        {"by id, gone from the dictionary", kRunSubModeNormal, false, 0, "Changed", "OUT", 0, 0},
        {"by key", kRunSubModeMatchedByKey, false, 0, "Changed", "OUT", OBJECT_STATUS_MODIFIED | 0x40,
         outsideId},
        {"by key, by its name", kRunSubModeMatchedByKey, false, 0, "Outside", "ELSEWHERE", 0, outsideId},
        {"by key, not found", kRunSubModeMatchedByKey, false, 0, "Changed", "NOWHERE", 0, 0},
        {"by key, found by the class's matching", kRunSubModeMatchedByKey, true, kMatchUpdate, "Changed",
         "OUT", 0, outsideId},
        {"by key, the matching finds none", kRunSubModeMatchedByKey, true, kMatchCreate, "Changed", "OUT", 0,
         0},
        {"by key, the matching skips it", kRunSubModeMatchedByKey, true, kMatchSkip, "Changed", "OUT", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(EnsureSelectionSet(nullptr), 1);
        // Only file number 1 is chosen. The object numbered 2 falls outside the selection, and the
        // one numbered 1 at the end of the loop falls inside it.
        ASSERT_TRUE(AddToSelection(1));
        run_ = FreshRun();
        run_.subMode = c.subMode;
        g_match = MatchScript{};
        g_match.result = c.matched;
        g_match.found = outsideId;
        const MatchCallback match = c.matching ? ScriptedMatch : nullptr;
        // By id the file holds the dictionary's id (or one it lost); by key some other file's.
        const LONG fileId = c.subMode != kRunSubModeNormal ? 4711 : c.id != 0 ? outsideId : kGoneId;
        ObjectHeader* other = Make(kEntity, c.name, c.code, c.status, fileId);
        other->fileNumber = 2;
        const long before = Rows();
        EXPECT_EQ(Consolidate(other, match), 1);
        EXPECT_EQ(other->status, 8u);
        EXPECT_EQ(other->id, c.id);
        EXPECT_EQ(g_match.calls, c.matching ? 1 : 0);
        // Zero where the class's matching was called, as an object outside the selection is not
        // worth a question, and -1 where it was not called.
        EXPECT_EQ(g_match.ask, c.matching ? 0 : -1);
        EXPECT_EQ(Rows(), before);
        EXPECT_EQ(Stored("NAME", outsideId), "Outside");
        // The case's position in the table makes the name different each time, so the stored name
        // proves that this pass wrote it. The subtraction works because the loop takes the case by
        // reference.
        const std::string name = "File " + std::to_string(&c - cases);
        // A counter-check under the same selection: an object that is chosen is still updated, so
        // the skipping is not caused by the mode or the matching.
        ObjectHeader* chosen = Make(kEntity, name.c_str(), "IN", OBJECT_STATUS_MODIFIED, rowId);
        chosen->fileNumber = 1;
        g_match.result = kMatchUpdate;
        g_match.found = rowId;
        EXPECT_EQ(Consolidate(chosen, match), 1);
        EXPECT_EQ(chosen->status, 2u);
        EXPECT_EQ(Stored("NAME", rowId), name);
        // Each case builds its selection anew.
        FreeConsolidationSelection();
    }
}

TEST_P(ConsolidateObjectTest, AnObjectWithoutACodeStopsTheRunAndIsNamed) {
    struct Case {
        const char* what;
        std::int32_t mode, subMode;
        DWORD status;
    };
    const Case cases[] = {
        {"consolidation", kRunModeConsolidate, kRunSubModeNormal, OBJECT_STATUS_CREATED},
        {"matched by key", kRunModeConsolidate, kRunSubModeMatchedByKey, 0},
        {"comparison", kRunModeCompare, kRunSubModeNormal, 0},
    };
    for (const Case& c : cases) {
        ClearMessagesWindow();
        run_ = FreshRun();
        run_.mode = c.mode;
        run_.subMode = c.subMode;
        // The accented letters are given as single bytes and have to reach the message unchanged.
        // Each escape ends where a character that is no hexadecimal digit follows, here the j and
        // the quote.
        ObjectHeader* o = Make(kEntity, "Nameless 'd\xE9j\xE0'", "", c.status);
        const long before = Rows();
        // The missing code stops the run before anything is written, in consolidation, in matching
        // by key and in comparison alike.
        EXPECT_EQ(Consolidate(o), 0) << c.what;
        EXPECT_EQ(Rows(), before) << c.what;
        EXPECT_EQ(
            MessageLines(),
            std::vector<std::string>{"The Entity \"Nameless 'd\xE9j\xE0'\" has no code: the run stops."})
            << c.what;
    }
}

TEST_P(ConsolidateObjectTest, ADictionaryErrorReadingTheRowIsShownAndTakenAsAbsence) {
    LONG rowId = Row(kEntity, "Dictionary", "ROW");
    // Makes the row permanent before the table is altered, so that it certainly exists when the
    // read fails.
    ASSERT_TRUE(CommitTransaction(nullptr));
    // Renaming a column makes the statement that reads the row fail, which is different from a
    // statement that finds nothing.
    ASSERT_TRUE(RunAndCommit("ALTER TABLE OBJT RENAME COLUMN MUSR TO MUSRGONE"));
    ObjectHeader* o = Make(kEntity, "File", "ROW", OBJECT_STATUS_MODIFIED, rowId);
    automation::AnswerNextMessageBox(IDOK);
    AnswerConfirm(IDC_CONFIRM_NO);
    EXPECT_EQ(Consolidate(o), 1);
    EXPECT_EQ(o->status, 8u);
    ASSERT_FALSE(automation::Prompts().empty());
    // The error box comes first and the question about the deleted object after it; had the
    // failure been swallowed, the first prompt would be the question.
    EXPECT_EQ(automation::Prompts().front().kind, "MessageBox");
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0],
              "The Entity \"ROW\" has been deleted from the dictionary. Do you want to recreate it?");
    EXPECT_TRUE(automation::PendingAnswers().empty());
}

// Consolidates two objects under the progress dialog; Cancel is confirmed after the first.
ObjectHeader* g_progressObjects[2];
int g_progressResults[2];
// Has the signature RunUnderProgressDialog calls, which leaves no room for the objects or the
// results, so these pass through globals. It ends the transaction itself: a rollback as soon as
// one object returns 0, a commit once both are through.
int ConsolidateTwo(HWND window, RunContext* run) {
    for (int i = 0; i < 2; ++i) {
        g_progressResults[i] = ConsolidateObject(window, run, kModel, g_progressObjects[i], nullptr, 0, 0, 0);
        if (g_progressResults[i] == 0) {
            RollbackTransaction(window);
            return 0;
        }
        // The message is posted, not sent, so the press waits in the queue until the run handles
        // messages again, which happens at the next object.
        PostMessage(GetProgressDialog(), WM_COMMAND, IDCANCEL, 0);
    }
    return CommitTransaction(window) ? 1 : 0;
}

TEST_P(ConsolidateObjectTest, ACancelledRunStopsAtTheNextObjectBeforeLookingAtIt) {
    ASSERT_TRUE(CommitTransaction(nullptr));
    const long before = Rows();
    g_progressObjects[0] = Make(kEntity, "First", "FIRST", OBJECT_STATUS_CREATED);
    // The extra mark 0x10 would be dropped as soon as the run looked at the object. That it is
    // still there afterwards shows the run stopped before that.
    g_progressObjects[1] = Make(kEntity, "Second", "SECOND", OBJECT_STATUS_CREATED | 0x10);
    automation::AnswerMessageBox("stop", IDYES);
    EXPECT_EQ(RunUnderProgressDialog(nullptr, &run_, ConsolidateTwo), 0);
    EXPECT_EQ(g_progressResults[0], 1);
    EXPECT_EQ(g_progressResults[1], 0);
    EXPECT_EQ(g_progressObjects[1]->status, OBJECT_STATUS_CREATED | 0x10u);
    // The first object was consolidated with result 1, but its row went with the rollback.
    EXPECT_EQ(Rows(), before);
    EXPECT_TRUE(automation::PendingAnswers().empty());
}

TEST_P(ConsolidateObjectTest, AComparisonReportsChangesAndNewObjectsAndWritesNothing) {
    // Name and text differ from the dictionary's only in what they end with, two blanks and a line
    // break, and neither may count as a change.
    auto* same = static_cast<TestEntity*>(Make(kEntity, "Same  ", "SAME"));
    LONG sameId = Row(kEntity, "Same", "SAME", "Text");
    same->description = CopyTextToGlobalHandle("Text\r\n");
    same->length = 10;
    g_dictionaryAttributes[sameId] = {10, 0};

    auto* changed = static_cast<TestEntity*>(Make(kEntity, "Changed", "CHANGED"));
    LONG changedId = Row(kEntity, "Was changed", "CHANGED");
    changed->description = CopyTextToGlobalHandle("Line 1\r\nLine 2");
    changed->length = 10;
    changed->mandatory = 1;
    g_dictionaryAttributes[changedId] = {12, 0};

    ObjectHeader* fresh = Make(kEntity, "Fresh", "FRESH");
    // Carries the code of an existing row and both the deleted and the modified mark. It comes out
    // as 4, and the row is still there at the end of the test.
    ObjectHeader* deleted =
        Make(kEntity, "Deleted", "CHANGED", OBJECT_STATUS_DELETED | OBJECT_STATUS_MODIFIED);
    // The run names parents from its id map, new ones under their provisional ids.
    ASSERT_TRUE(AddIdMapping(0, kEntity, "Same", "SAME", 1, sameId, sameId, 0, 0, 0));
    // The id is known in advance: Fresh is the first new object of the comparison and gets the
    // first provisional id. The mapping has to agree with it for the link's message to name this
    // parent.
    ASSERT_TRUE(AddIdMapping(1, kEntity, "Fresh", "FRESH", 3, 0, kFirstProvisionalId, 0, 0, 0));

    run_.mode = kRunModeCompare;
    const long before = Rows();
    EXPECT_EQ(Consolidate(same), 1);
    EXPECT_EQ(same->status, 0u);
    EXPECT_EQ(same->id, sameId);
    EXPECT_TRUE(MessageLines().empty());  // equal but for trailing blanks: not even a heading

    EXPECT_EQ(Consolidate(changed), 1);
    EXPECT_EQ(changed->id, changedId);
    EXPECT_EQ(changed->status, 0u);
    EXPECT_EQ(MessageLines(), (std::vector<std::string>{
                                  "Changes on the Entity \"CHANGED\"",
                                  "    Name",
                                  "        File: Changed",
                                  "        Dictionary: Was changed",
                                  "    Length: 10 / 12",
                                  "    Mandatory: True / False",
                                  "    Description",
                                  "        File: Line 1",
                                  "Line 2",
                                  "        Dictionary: ",
                              }));

    ClearMessagesWindow();
    EXPECT_EQ(Consolidate(fresh), 1);
    EXPECT_EQ(fresh->status, 1u);
    EXPECT_EQ(fresh->id, kFirstProvisionalId);
    EXPECT_EQ(Consolidate(deleted), 1);
    EXPECT_EQ(deleted->status, 4u);

    // A link to the new entity is new as well, without asking its class.
    g_match = MatchScript{};
    g_match.result = kMatchUpdate;
    ObjectHeader* link = Make(kLink, "Link", "LINK");
    // One parent has a provisional id, so the dictionary cannot hold the link yet. The script
    // would answer kMatchUpdate, and the call count of 0 shows that it was not consulted.
    EXPECT_EQ(Consolidate(link, ScriptedMatch, sameId, fresh->id), 1);
    EXPECT_EQ(g_match.calls, 0);
    EXPECT_EQ(link->status, 1u);
    EXPECT_EQ(link->id, kFirstProvisionalId + 1);
    EXPECT_EQ(MessageLines(),
              (std::vector<std::string>{
                  "Creating the Entity \"FRESH\"",
                  "Creating the Link \"LINK\" between the Entity \"SAME\" and the Entity \"FRESH\"",
              }));

    // Between known parents the class matches, without asking; its outcome decides.
    struct Case {
        SHORT result;
        int goOn;
        DWORD status;
        LONG id;
    };
    LONG existingLink = Row(kLink, "Link", "LINK");
    // Provisional ids go on counting: the entity took the first and the link the next, so created
    // gets + 2. A skipped link uses one up too, hence + 3. An expected id of 0 is not checked. The
    // undefined result 7 lets a comparison go on, while a consolidation stops at it.
    const Case cases[] = {
        {kMatchUpdate, 1, 0, existingLink},
        {kMatchLink, 1, 0, existingLink},
        {kMatchCreate, 1, 1, kFirstProvisionalId + 2},
        {kMatchSkip, 1, 8, kFirstProvisionalId + 3},
        {kMatchStop, 0, 8, 0},
        {7, 1, 0, 0},  // undefined: the object stays as it came and the comparison goes on
    };
    const long withLink = Rows();
    for (const Case& c : cases) {
        g_match = MatchScript{};
        g_match.result = c.result;
        g_match.found = existingLink;
        ObjectHeader* l = Make(kLink, "Link", "LINK");
        EXPECT_EQ(Consolidate(l, ScriptedMatch, sameId, sameId), c.goOn) << c.result;
        EXPECT_EQ(l->status, c.status) << c.result;
        if (c.id != 0) {
            EXPECT_EQ(l->id, c.id) << c.result;
        }
        EXPECT_EQ(g_match.calls, 1) << c.result;
        EXPECT_EQ(g_match.ask, 0) << c.result;
    }
    // The link's class has no comparison slots: a matched link reports nothing.
    for (const std::string& line : MessageLines()) {
        // The search is held to position 0, so it returns 0 only for a line that begins with
        // "Changes".
        EXPECT_NE(line.rfind("Changes", 0), 0u) << line;
    }
    EXPECT_EQ(Rows(), withLink);
    // The one row more is the link the test inserted itself, after the first count was taken.
    EXPECT_EQ(Rows(), before + 1);
    EXPECT_EQ(Stored("NAME", changedId), "Was changed");
    EXPECT_EQ(DialogsShown(), 0);
}

// Runs the tests above once for each database listed in TQ_DB_BACKENDS.
INSTANTIATE_TEST_SUITE_P(Backends, ConsolidateObjectTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
