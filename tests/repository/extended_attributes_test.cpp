// Constants, extended attributes and their values on every backend: each row read from a
// model file stored as its marks, the run and the user's answer decide; values tied to
// the run's objects; the three sections written back; the comparison lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "foundation/files/file_io.h"
#include "foundation/tabular_file.h"
#include "foundation/template_variables.h"
#include "platform/user/automation.h"
#include "repository/class_registry.h"
#include "repository/ext_attribute_comparison.h"
#include "repository/extended_attribute_sections.h"
#include "repository/generic_objects.h"
#include "repository/id_maps.h"
#include "repository/model_lookups.h"
#include "repository/run_questions.h"
#include "resources/repository_ids.h"
#include "tests/dictionary_db/table_dump.h"
#include "tests/foundation/box_log.h"
#include "tests/repository/model_fixture.h"
#include "tests/repository/test_classes.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

constexpr LONG kTableClass = 91;  // registered as "Entity"
// SetUp leaves this class out of the registry, so messages have to fall back on its number and
// write "#55".
constexpr LONG kUnregisteredClass = 55;

// Puts one field on a line, with nothing between rows. The count of strings must therefore be a
// multiple of the section's columns: 7 for QELCNST, 9 for QELEXAT and 6 for QELEXAV. One field too
// few would shift every field after it.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) {
        text += l + "\r\n";
    }
    return text;
}

// The order here is the order in which the fields of a row must be given to Lines. The column "@"
// holds the row's mark, and the widths, such as A30 for NAME, are the ones at which longer values
// are cut.
const char* const kConstantColumns =
    "@       N5\r\nCNST    N8\r\nMODL    N8\r\nNAME    A30\r\nTYPE    A20\r\nVALE    A80\r\nRSRV    N1\r\n";
// TOBJ, the class the attribute belongs to, stands near the end of the row, whereas the helper
// Attribute takes the class third.
const char* const kAttributeColumns =
    "@       N5\r\nEXAT    N8\r\nMODL    N8\r\nNAME    A30\r\nTYPE    A20\r\nLABL    A80\r\nVALE    A80\r\n"
    "TOBJ    N5\r\nRSRV    N1\r\n";
const char* const kValueColumns =
    "@       N5\r\nEXAV    N8\r\nMODL    N8\r\nEXAT    N8\r\nVALE    A80\r\nOBJT    N8\r\n";

// Builds both the files that are read and the text expected from an extraction, so the two share
// one format down to the line ends. Empty rows give a complete section without data.
std::string Section(const std::string& name, const char* columns, const std::string& rows) {
    return "/BEGIN_TABLE " + name + "\r\n" + columns + "/BEGIN_DATA " + name + "\r\n" + rows + "/END_TABLE " +
           name + "\r\n\r\n";
}

// The mark is a sum of 1 for new, 2 for modified and 4 for deleted, so 5 is new and deleted, and 0
// is unmarked. The reserved field stays 0 from the initialiser unless a test sets it.
ConstantRecord Constant(std::int32_t mark, std::int32_t id, const char* name, const char* type,
                        const char* value) {
    ConstantRecord r{};
    r.status = mark;
    r.id = id;
    CopyStringN(r.name, name, 30);
    CopyStringN(r.type, type, 20);
    CopyStringN(r.value, value, 80);
    return r;
}

// The label is fixed to "Label", which is why that word turns up in the rows that Attributes
// returns for attributes stored through this helper.
ExtAttributeRecord Attribute(std::int32_t mark, std::int32_t id, LONG cls, const char* name, const char* type,
                             const char* value, std::int16_t reserved = 0) {
    ExtAttributeRecord r{};
    r.status = mark;
    r.id = id;
    r.classId = cls;
    CopyStringN(r.name, name, 30);
    CopyStringN(r.type, type, 20);
    CopyStringN(r.label, "Label", 80);
    CopyStringN(r.value, value, 80);
    r.reserved = reserved;
    return r;
}

// Prepares what a consolidation relies on: a registered class, an inserted physical model, empty
// id maps, a scratch file and a run context. The helpers then turn stored rows into strings,
// answer the confirmation dialog and read sections from the file. The id maps and the class
// registry live outside the fixture, so they are reset around each test, or one test's objects
// would be found by the next.
class ExtAttributeTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // Returning from the base SetUp does not stop this one, so a skipped backend has to be
        // left here, before any insert.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ClassRecord entity;
        InitClassRecord(&entity);
        entity.classId = kTableClass;
        // This string gives the class its readable name, which the messages show as "Entity".
        entity.nameStringId = IDS_TC_ENTITY;
        ASSERT_EQ(RegisterClassRecord(&entity), 1);
        model = ModelHeader("Stock", "STK", projectId, kPhysicalModelClass);
        ASSERT_EQ(InsertModel(nullptr, &model), 1);
        // Done before the test adds its own mappings, since entries left from elsewhere would tie
        // file numbers to the wrong objects.
        ResetIdMapState();
        path = MakeScratchDir() + "/model.pdm";
        InitRunContext(&run);
    }
    // The shared maps and the registry are put back before the base class takes down what it set
    // up.
    void TearDown() override {
        FreeExtAttributeRunMaps();
        ResetIdMapState();
        ResetClassRegistryState();
        ModelTest::TearDown();
    }
    // The next confirmation is answered with the button; its text is kept.
    void Answer(int button) {
        // The handler is registered now and runs when the dialog opens, inside the call under
        // test. A test that expects no question registers none, and then checks that asked stayed
        // as it was.
        automation::OnDialogOpen(IDD_CONFIRM_WITH_ALL, [this, button](HWND dialog) {
            char text[512] = {};
            GetWindowText(GetDlgItem(dialog, IDC_CONFIRM_TEXT), text, sizeof text);
            // The text is taken before the button is pressed, while the dialog is still there to
            // be read.
            asked.push_back(text);
            automation::PressButton(dialog, button);
        });
    }
    // Gives each stored constant as "id name type value reserved", for example "12 MAXLEN INTEGER
    // 10 0". An argument of 0 stands for the fixture's model.
    std::vector<std::string> Constants(LONG of = 0) {
        std::vector<std::string> rows;
        DbCursor c = OpenConstantCursor(nullptr, of != 0 ? of : model.id, 0);
        ConstantRecord r{};
        // A cursor of 0 was not opened, and the list is then empty instead of the fetch being
        // called on it.
        while (c != 0 && FetchConstant(nullptr, c, &r)) {
            rows.push_back(Id(r.id) + " " + r.name + " " + r.type + " " + r.value + " " + Id(r.reserved));
        }
        return rows;
    }
    // Gives "id class name type label value reserved". Empty fields keep their separators, so an
    // attribute with no label and no value shows three spaces before its reserved number, and one
    // with a label but no value shows two.
    std::vector<std::string> Attributes(LONG of = 0) {
        std::vector<std::string> rows;
        DbCursor c = OpenExtAttributeCursor(nullptr, of != 0 ? of : model.id, 0);
        ExtAttributeRecord r{};
        while (c != 0 && FetchExtAttribute(nullptr, c, &r)) {
            rows.push_back(Id(r.id) + " " + Id(r.classId) + " " + r.name + " " + r.type + " " + r.label +
                           " " + r.value + " " + Id(r.reserved));
        }
        return rows;
    }
    // "attribute object value" of each value.
    std::vector<std::string> Values(LONG of = 0) {
        std::vector<std::string> rows;
        DbCursor c = OpenExtAttributeValueCursor(nullptr, of != 0 ? of : model.id, 0);
        ExtAttributeValueRecord r{};
        // The attribute and the object of a value are not read from the record here: the fetch
        // hands them back beside it.
        LONG attribute = 0, object = 0;
        while (c != 0 && FetchExtAttributeValue(nullptr, c, &r, &attribute, &object)) {
            rows.push_back(Id(attribute) + " " + Id(object) + " " + r.value);
        }
        return rows;
    }
    // Reads the sections after a first table, as the engine does after the model's.
    int Read(const std::string& text, ModelFileHeader* into = nullptr) {
        WriteFile(
            path,
            "/BEGIN_TABLE QELMODL\r\nOID     N8\r\n/BEGIN_DATA QELMODL\r\n1\r\n/END_TABLE QELMODL\r\n\r\n" +
                text);
        FileStream* in = OpenFileStream(nullptr, path.data(), kFileRead);
        char name[TABLE_NAME_CHARS + 1];
        // Moves past the leading QELMODL table, so that the call under test starts in the middle
        // of a file, with the next table name still to be read.
        EXPECT_TRUE(NextTableName(in, name));
        int result = ConsolidateExtendedAttributeSections(nullptr, &run, in, into != nullptr ? into : &model);
        // Asking for one more table name shows where the reading stopped. A section the reader did
        // not take must still be there for whoever reads next; an empty string means that no table
        // was left.
        next = NextTableName(in, name) ? name : "";
        CloseFileStream(in);
        return result;
    }

    ModelFileHeader model{};
    RunContext run{};
    // Read sets next on each call; path is the scratch file that Read writes and the extraction
    // tests overwrite.
    std::string path, next;
    // The questions pile up in the order they were asked, across calls, until a test clears them.
    std::vector<std::string> asked;
};

struct RowCase {
    const char* what;
    // 1 stores the rows and 3 is the simulation, which decides in the same way but leaves the
    // dictionary alone.
    std::int32_t mode;
    // 1 goes by the marks and ids of the file, 2 takes every row as new, and 3 ignores the ids and
    // matches by key.
    std::int32_t subMode;
    std::int32_t mark;
    bool sameId;   // the file row carries the stored constant's id (else one unknown)
    bool sameKey;  // its name and type are the stored constant's
    int answer;    // the button pressed when asked, 0 when no question is expected
    int result;
    // The mark the row carries afterwards: 1 inserted, 2 updated, 4 deleted, 0 left as stored and
    // 8 skipped. It is not checked when the result is 0.
    std::int32_t status;
    const char* after;  // the stored row afterwards: "kept", "changed", "gone"; "+new": one more row
};

TEST_P(ExtAttributeTest, EachConstantIsStoredAsItsMarksTheRunAndTheAnswerDecide) {
    // The stored constant is MAXLEN with 10 and the file row carries 20, so a match always finds a
    // different value. Take the row with mark 0 and an unknown id: the id finds nothing, the key
    // finds MAXLEN, the values differ, so the user is asked, and Yes turns the mark into 2 and the
    // stored value into 20. With mark 4 and the same unknown id the key is not tried, and the row
    // is skipped with 8.
    const RowCase cases[] = {
        {"unmarked and stored", 1, 1, 0, true, true, 0, 1, 0, "kept"},
        {"modified and stored: updated without a question", 1, 1, 2, true, true, 0, 1, 2, "changed"},
        {"new, same key, No links it", 1, 1, 1, false, true, IDC_CONFIRM_NO, 1, 0, "kept"},
        {"new, same key, Yes updates", 1, 1, 1, false, true, IDC_CONFIRM_YES, 1, 2, "changed"},
        {"new, same key, Cancel stops", 1, 1, 1, false, true, IDCANCEL, 0, 1, "kept"},
        {"new, another key", 1, 1, 1, false, false, 0, 1, 1, "kept+new"},
        {"unmarked but unknown id: matched by key", 1, 1, 0, false, true, IDC_CONFIRM_YES, 1, 2, "changed"},
        {"deleted and stored", 1, 1, 4, true, true, 0, 1, 4, "gone"},
        {"deleted and unknown", 1, 1, 4, false, true, 0, 1, 8, "kept"},
        {"new and deleted", 1, 1, 5, false, false, 0, 1, 8, "kept"},
        {"every row new: inserted even with the same key", 1, 2, 0, true, true, 0, 1, 1, "kept+new"},
        {"every row new, deleted", 1, 2, 4, true, true, 0, 1, 8, "kept"},
        {"matched by key still asks", 1, 3, 2, true, true, IDC_CONFIRM_NO, 1, 0, "kept"},
        {"matched by key, deleted", 1, 3, 4, true, true, 0, 1, 8, "kept"},
        {"simulation", 3, 1, 2, true, true, 0, 1, 2, "kept"},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Stored afresh for each case, because the rollback at the end of the loop takes it away
        // again.
        ConstantRecord stored = Constant(0, 0, "MAXLEN", "INTEGER", "10");
        ASSERT_EQ(InsertConstant(nullptr, model.id, &stored), 1);
        run.mode = c.mode;
        run.subMode = c.subMode;
        // The run context is shared by the cases, so the fields that steer the decision are set
        // again each time and nothing carries over from the case before.
        run.confirmAnswer = 0;
        asked.clear();
        if (c.answer != 0) {
            Answer(c.answer);
        }
        // 999999 is an id that no stored constant has, and MINLEN keeps the type, so that the name
        // alone makes the key differ.
        ConstantRecord row =
            Constant(c.mark, c.sameId ? stored.id : 999999, c.sameKey ? "MAXLEN" : "MINLEN", "INTEGER", "20");
        EXPECT_EQ(ConsolidateConstant(nullptr, &run, model.id, &row), c.result);
        // An answer that was registered but not used would otherwise wait for the next case and
        // hide a question that should not be asked.
        automation::ClearAnswers();
        if (c.result == 1) {
            EXPECT_EQ(row.status, c.status);
        }
        // Checks both ways: a question that was expected and not asked, and one asked where the
        // marks already decide.
        EXPECT_EQ(asked.size(), c.answer != 0 ? 1u : 0u);
        if (!asked.empty()) {
            EXPECT_EQ(
                asked[0],
                "The constant MAXLEN of type INTEGER already has the value '10'.  Do you want to update it?");
        }
        if (c.answer == IDC_CONFIRM_NO) {
            EXPECT_EQ(row.id, stored.id);  // linked to the dictionary's row
        }
        // Turned into a string so that the comparisons below look at the text and not at the
        // address of a literal.
        const std::string after = c.after;
        const std::string kept = Id(stored.id) + " MAXLEN INTEGER 10 0";
        const std::vector<std::string> rows = Constants();
        if (after == "gone") {
            EXPECT_TRUE(rows.empty());
        } else if (after == "changed") {
            EXPECT_EQ(rows, std::vector<std::string>{Id(stored.id) + " MAXLEN INTEGER 20 0"});
        } else {
            // "kept" leaves one row and "kept+new" two. The size must be right before the rows are
            // indexed.
            ASSERT_EQ(rows.size(), after == "kept" ? 1u : 2u);
            EXPECT_EQ(rows[0], kept);
            if (rows.size() == 2) {
                // The name comes from the file row, since one case inserts a second MAXLEN beside
                // the first: when every row is new, an equal key does not stop the insert.
                EXPECT_EQ(rows[1], Id(row.id) + " " + row.name + " INTEGER 20 0");
                EXPECT_NE(row.id, stored.id);
            }
        }
        // Undoes the stored constant together with whatever the case did to it, so the next case
        // starts with no constants.
        RollbackTransaction(nullptr);
    }
}

// The ids a file holds name rows of the model it is read into: another model's ids (a file of
// that model read into this one, a copy edited by hand) name nothing, so the rows come in as
// new, or are skipped when deleted, and the other model keeps every row as it was, whether
// the model's rows were read once for the run or are asked one by one.
TEST_P(ExtAttributeTest, AFilesIdsOfAnotherModelsRowsNeverReachThatModel) {
    ConstantRecord constant = Constant(0, 0, "MAXLEN", "INTEGER", "10");
    ExtAttributeRecord attribute = Attribute(0, 0, kPhysicalModelClass, "Version", "String", "");
    ASSERT_EQ(InsertConstant(nullptr, model.id, &constant), 1);
    ASSERT_EQ(InsertExtAttribute(nullptr, model.id, &attribute), 1);
    // The fields are the id, the value and the mark, in that order, unlike the helper Constant,
    // which takes the mark first. The insert fills in the id, which the test uses later.
    ExtAttributeValueRecord value{0, "1.0", 0};
    ASSERT_EQ(InsertExtAttributeValue(nullptr, model.id, &value, attribute.id, model.id), 1);
    ModelFileHeader other = ModelHeader("Depot", "DPT", projectId, kPhysicalModelClass);
    ASSERT_EQ(InsertModel(nullptr, &other), 1);
    // The rows of both models are committed so that the rollback after each case removes what the
    // case did and leaves these in place.
    ASSERT_TRUE(CommitTransaction(nullptr));
    // Reads the three tables directly, without the cursors. CDAT, CUSR, MDAT and MUSR are dumped
    // along with the values, so a row that was rewritten with the same value can still show as
    // changed.
    const auto rowsOf = [](LONG of) {
        const std::string where = "MODL=" + std::to_string(of);
        std::vector<std::string> rows;
        for (const DumpedTable& t : {
                 DumpedTable{"CNST",
                             {"MODL", "CNST", "NAME", "DTTP", "VALE", "RSRV", "CDAT", "CUSR", "MDAT", "MUSR"},
                             {}},
                 DumpedTable{"EXAT",
                             {"MODL", "EXAT", "CLSS", "NAME", "DTTP", "VALE", "RSRV", "LABL", "CDAT", "CUSR",
                              "MDAT", "MUSR"},
                             {}},
                 DumpedTable{
                     "EXAV", {"MODL", "EXAV", "EXAT", "OBJT", "VALE", "CDAT", "CUSR", "MDAT", "MUSR"}, {}},
             }) {
            const std::vector<std::string> some = DumpTable(t, where);
            rows.insert(rows.end(), some.begin(), some.end());
        }
        return rows;
    };
    const std::vector<std::string> before = rowsOf(model.id);
    ASSERT_EQ(before.size(), 3u);

    struct Case {
        const char* what;
        int mark;
        bool added;  // the rows come into the other model as new
    } cases[] = {
        {"unmarked", 0, true},
        {"modified", 2, true},
        {"deleted", 4, false},
        {"modified and deleted", 6, false},
    };
    // Every mark is tried twice, since ids are looked up in one way when the model's rows are read
    // at once and in another when each is asked for.
    for (const bool readOnce : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (readOnce ? ", the model's rows read once" : ""));
            // An optional lets one loop body run with and without the scope, and lets the scope be
            // ended at a chosen point.
            std::optional<ModelLookupScope> scope;
            if (readOnce) {
                scope.emplace(ModelLookupScope::RunWrites::Yes);
            }
            const std::string m = std::to_string(c.mark);
            // The ids, and the model number in the MODL column, are those of the first model,
            // while the file is read into the other one. The values differ from the stored ones
            // (20 for 10, 2.0 for 1.0), so a row that reached the first model would change its
            // dump.
            const std::string file =
                Section("QELCNST", kConstantColumns,
                        Lines({m, Id(constant.id), Id(model.id), "MAXLEN", "INTEGER", "20", "0"})) +
                Section("QELEXAT", kAttributeColumns,
                        Lines({m, Id(attribute.id), Id(model.id), "Version", "String", "Label", "",
                               Id(kPhysicalModelClass), "0"})) +
                Section("QELEXAV", kValueColumns,
                        Lines({m, Id(value.id), Id(model.id), Id(attribute.id), "2.0", Id(model.id)}));
            EXPECT_EQ(Read(file, &other), 1);
            EXPECT_EQ(rowsOf(model.id), before);
            EXPECT_TRUE(asked.empty());
            const std::vector<std::string> attributes = Attributes(other.id);
            const std::vector<std::string> constants = Constants(other.id);
            // Tested with a plain condition because a failed ASSERT would return from the test and
            // pass over the rollback below. The branch that indexes the rows is entered only when
            // there is one of each.
            if (c.added && (attributes.size() != 1u || constants.size() != 1u)) {
                ADD_FAILURE() << attributes.size() << " attributes and " << constants.size()
                              << " constants added";
            } else if (c.added) {
                // The id is the first word of a row. The new one is assigned by the insert, so the
                // test takes it from the result in order to build the rows it expects.
                const std::string added = attributes[0].substr(0, attributes[0].find(' '));
                EXPECT_EQ(attributes[0], added + " " + Id(kPhysicalModelClass) + " Version String Label  0");
                EXPECT_NE(added, Id(attribute.id));
                EXPECT_EQ(constants[0].substr(constants[0].find(' ')), " MAXLEN INTEGER 20 0");
                EXPECT_NE(constants[0].substr(0, constants[0].find(' ')), Id(constant.id));
                // Both references of the value were translated: the file's attribute id became the
                // id of the new attribute, and the object became the model that was read into,
                // because the attribute belongs to the model's class.
                EXPECT_EQ(Values(other.id), std::vector<std::string>{added + " " + Id(other.id) + " 2.0"});
                // The value must have an id of its own; had the file's id been kept, this count
                // would be 1.
                EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM EXAV WHERE MODL=" + Id(other.id) +
                                      " AND EXAV=" + Id(value.id)),
                          0);
            } else {
                EXPECT_TRUE(attributes.empty());
                EXPECT_TRUE(constants.empty());
                EXPECT_TRUE(Values(other.id).empty());
            }
            // Ended before the rollback, so that the rows it holds do not outlive the changes they
            // reflect.
            scope.reset();
            RollbackTransaction(nullptr);
        }
    }
}

// A row the run deleted is no longer the key's: a new row of the same key after it is added,
// whether the model's rows were read once before the run deleted it or not.
TEST_P(ExtAttributeTest, ARowTheRunDeletedIsNotFoundByItsKeyAgain) {
    ConstantRecord constant = Constant(0, 0, "MAXLEN", "INTEGER", "10");
    ASSERT_EQ(InsertConstant(nullptr, model.id, &constant), 1);
    ASSERT_TRUE(CommitTransaction(nullptr));
    for (const bool readOnce : {false, true}) {
        SCOPED_TRACE(readOnce ? "the model's rows read once" : "asked row by row");
        std::optional<ModelLookupScope> scope;
        if (readOnce) {
            scope.emplace(ModelLookupScope::RunWrites::Yes);
        }
        asked.clear();
        // The first row deletes MAXLEN and the second, marked new with id 0, brings in the same
        // name and type with 30. The order matters: by the time the second row is looked up by its
        // key, the first must already be gone from the database and from any rows read earlier.
        const std::string file =
            Section("QELCNST", kConstantColumns,
                    Lines({"4", Id(constant.id), Id(model.id), "MAXLEN", "INTEGER", "10", "0", "1", "0",
                           Id(model.id), "MAXLEN", "INTEGER", "30", "0"}));
        EXPECT_EQ(Read(file), 1);
        // A question here would mean that the deleted row was still found by its key.
        EXPECT_TRUE(asked.empty());
        const std::vector<std::string> constants = Constants();
        ASSERT_EQ(constants.size(), 1u);
        EXPECT_EQ(constants[0].substr(constants[0].find(' ')), " MAXLEN INTEGER 30 0");
        // A different id shows that a row was added and that the old one was not brought back with
        // a new value.
        EXPECT_NE(constants[0].substr(0, constants[0].find(' ')), Id(constant.id));
        scope.reset();
        RollbackTransaction(nullptr);
    }
}

// The values of an object the run deletes go with it: the model's rows, read before, no longer
// answer that they are there, by their id or by their key.
TEST_P(ExtAttributeTest, TheValuesOfAnObjectTheRunDeletesAreNotFoundAgain) {
    ObjectHeader object{};
    object.classId = kTableClass;
    CopyStringN(object.name, "Customer", 30);
    CopyStringN(object.code, "CUST", 30);
    // The object has to exist in the dictionary here, because the test deletes it through
    // DeleteObject and expects its value to go with it.
    ASSERT_EQ(InsertObject(nullptr, model.id, &object), 1);
    ExtAttributeRecord attribute = Attribute(0, 0, kTableClass, "Owner", "String", "");
    ASSERT_EQ(InsertExtAttribute(nullptr, model.id, &attribute), 1);
    ExtAttributeValueRecord value{0, "sales", 0};
    ASSERT_EQ(InsertExtAttributeValue(nullptr, model.id, &value, attribute.id, object.id), 1);
    ASSERT_TRUE(CommitTransaction(nullptr));
    {
        // The block ends the scope before the rollback that follows it.
        const ModelLookupScope scope(ModelLookupScope::RunWrites::Yes);
        LONG found = 0;
        char text[81] = {};
        // Both lookups must succeed first. Without that, the zeros after the deletion would prove
        // nothing, and the model's rows might not have been read before it.
        ASSERT_EQ(ExtAttributeValueOfModelExists(nullptr, model.id, value.id), 1);
        ASSERT_EQ(FindExtAttributeValueByKey(nullptr, model.id, attribute.id, object.id, &found, text), 1);
        ASSERT_EQ(found, value.id);
        ASSERT_EQ(DeleteObject(nullptr, object.id), 1);
        EXPECT_EQ(ExtAttributeValueOfModelExists(nullptr, model.id, value.id), 0);
        // The return value says that the lookup worked, and found says whether there is a row: 1
        // with found at 0 means "no such value", not an error.
        EXPECT_EQ(FindExtAttributeValueByKey(nullptr, model.id, attribute.id, object.id, &found, text), 1);
        EXPECT_EQ(found, 0);
    }
    RollbackTransaction(nullptr);
}

TEST_P(ExtAttributeTest, YesToAllAnswersEveryKindAndAnUnregisteredClassIsNamedByItsId) {
    ConstantRecord constant = Constant(0, 0, "MAXLEN", "INTEGER", "10");
    ExtAttributeRecord attribute = Attribute(0, 0, kUnregisteredClass, "Owner", "String", "none");
    ASSERT_EQ(InsertConstant(nullptr, model.id, &constant), 1);
    ASSERT_EQ(InsertExtAttribute(nullptr, model.id, &attribute), 1);
    ExtAttributeValueRecord value{0, "old", 0};
    // The value is stored for object 5000 although the test inserts no such object; all that
    // counts later is that the file's value has the same attribute and object.
    ASSERT_EQ(InsertExtAttributeValue(nullptr, model.id, &value, attribute.id, 5000), 1);

    // A plain Yes settles one question. The constant below has to be asked about again, and it is
    // the Yes to all given there that covers the rest.
    Answer(IDC_CONFIRM_YES);
    // The id 77 is not the stored attribute's, so the match comes from the class, the name and the
    // type, and the difference between "none" and "someone" raises the question.
    ExtAttributeRecord fileAttribute = Attribute(1, 77, kUnregisteredClass, "Owner", "String", "someone");
    ASSERT_EQ(ConsolidateExtAttribute(nullptr, &run, model.id, &fileAttribute), 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0],
              "The attribute Owner on object type #55 already has the value 'none'.  Do you want to "
              "update it?");
    automation::ClearAnswers();

    Answer(IDC_CONFIRM_YES_ALL);
    ConstantRecord fileConstant = Constant(1, 0, "MAXLEN", "INTEGER", "20");
    ASSERT_EQ(ConsolidateConstant(nullptr, &run, model.id, &fileConstant), 1);
    automation::ClearAnswers();
    // The rest of the run is answered without a dialog, whatever the kind.
    ExtAttributeValueRecord fileValue{0, "new", 1};
    ASSERT_EQ(ConsolidateExtAttributeValue(nullptr, &run, model.id, &fileValue, attribute.id, 5000, 0), 1);
    // Still two: the value differed from the stored one but was updated on the earlier answer,
    // which the run context carries from one kind of row to the next.
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(fileValue.status, 2);
    // The row came in with id 0 and leaves with the id of the stored value it was matched to.
    EXPECT_EQ(fileValue.id, value.id);
    EXPECT_EQ(Constants(), std::vector<std::string>{Id(constant.id) + " MAXLEN INTEGER 20 0"});
    EXPECT_EQ(Attributes(), std::vector<std::string>{Id(attribute.id) + " 55 Owner String Label someone 0"});
    EXPECT_EQ(Values(), std::vector<std::string>{Id(attribute.id) + " 5000 new"});
}

TEST_P(ExtAttributeTest, ASmallFileIsReadWithValuesTiedToTheRunsObjectsAndTheModel) {
    // Objects of the run: file number 3 is a table stored as 4003; 4 was skipped.
    ASSERT_TRUE(CreateConsolidationIdMap());
    // The first argument is the mark the object ended with, the fifth its number in the file and
    // the seventh its id in the dictionary. The values are tied to their objects through these
    // pairs.
    ASSERT_TRUE(AddIdMapping(2, kTableClass, "Customer", "CUST", 3, 0, 4003, 0, 0, 0));
    // Mark 8 is a skipped object: it has a mapping, but values that depend on it must not be
    // stored.
    ASSERT_TRUE(AddIdMapping(8, kTableClass, "Skipped", "SKIP", 4, 0, 4004, 0, 0, 0));
    ASSERT_TRUE(AddIdMapping(1, kTableClass, "Order", "ORD", 5, 0, 4005, 0, 0, 0));
    ASSERT_TRUE(AddIdMapping(1, kTableClass, "Item", "ITM", 6, 0, 4006, 0, 0, 0));
    // The model already holds a value of its own "Version" that the file changes.
    ExtAttributeRecord version = Attribute(0, 0, kPhysicalModelClass, "Version", "String", "");
    ASSERT_EQ(InsertExtAttribute(nullptr, model.id, &version), 1);
    ExtAttributeValueRecord stored{0, "1.0", 0};
    ASSERT_EQ(InsertExtAttributeValue(nullptr, model.id, &stored, version.id, model.id), 1);
    // The message text is compared as a whole further down, so it has to start empty.
    ClearMessagesWindow();

    // The type "(object)" makes the value itself an object number. Row 21 therefore has two
    // numbers to translate: its value 3 and its object 3 both become 4003. In row 23 the object 6
    // becomes 4006, while "x1" is no number and stays as it is. Row 26 belongs to an attribute of
    // the model's class, so it is tied to the model.
    const std::string file =
        Section("QELCNST", kConstantColumns, Lines({"1", "1", "9", "PI", "FLOAT", "3.14", "0"})) +
        Section("QELEXAT", kAttributeColumns,
                Lines({"1", "11", "9", "Parent", "(object)", "", "", Id(kTableClass), "1",
                       // unmarked: the stored attribute, without a question
                       "0", Id(version.id), "9", "Version", "String", "Label", "", Id(kPhysicalModelClass),
                       "0", "5", "13", "9", "Gone", "String", "", "", Id(kTableClass), "0"})) +
        Section("QELEXAV", kValueColumns,
                Lines({
                    "1", "21", "9", "11",           "3",   "3",  // object value: file object 3
                    "1", "22", "9", "11",           "77",  "5",  // unknown object number: said
                    "1", "23", "9", "11",           "x1",  "6",  // not a number: unchanged
                    "1", "24", "9", "11",           "3",   "4",  // object skipped
                    "1", "25", "9", "13",           "3",   "3",  // attribute skipped: new, said
                    "1", "26", "9", Id(version.id), "2.0", "1",  // the model's own value
                })) +
        Section("QELNEXT", "OID     N8\r\n", "");
    // The variable supplies the first word of the heading line, "Consolidating the extended
    // attributes".
    SetVariable("@OPERATION", VAR_TEXT, "Consolidating");
    Answer(IDC_CONFIRM_YES);
    ASSERT_EQ(Read(file), 1);
    EXPECT_EQ(next, "QELNEXT");  // the value section ends the reading
    // Of the rows in the file just one raises a question: the value of Version, stored as 1.0 and
    // read as 2.0. The unmarked attribute is taken as it stands.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0],
              "The attribute \"Version\"' already takes the value '1.0' for the model.  Do you want to "
              "update it?");
    // Rows 22 and 25 are named. Row 24, whose object was skipped, is left out without a line of
    // its own.
    EXPECT_EQ(MessagesText(),
              "Consolidating the extended attributes\n"
              "Warning: the row 22 of the table QELEXAV is left aside: its column VALE names 77, which is no "
              "object of the run\n"
              "Warning: the row 25 of the table QELEXAV is left aside: the file adds or changes it, but an "
              "object it depends on is skipped");

    const std::vector<std::string> attributes = Attributes();
    ASSERT_EQ(attributes.size(), 2u);  // the new-and-deleted one is skipped
    const std::string parentId = attributes[1].substr(0, attributes[1].find(' '));
    // The empty label and the empty value account for the three spaces before the reserved number.
    EXPECT_EQ(attributes[1], parentId + " 91 Parent (object)   1");
    // Three of the six values are stored. The second row shows 4003 twice, once as the object and
    // once as the translated value.
    EXPECT_EQ(Values(), (std::vector<std::string>{Id(version.id) + " " + Id(model.id) + " 2.0",
                                                  parentId + " 4003 4003", parentId + " 4006 x1"}));
    ASSERT_EQ(Constants().size(), 1u);
}

TEST_P(ExtAttributeTest, OtherTablesAreLeftForTheNextReaderAndASimulationReadsNothing) {
    const std::string constants =
        Section("QELCNST", kConstantColumns, Lines({"1", "1", "9", "PI", "FLOAT", "3.14", "0"}));
    const std::string other = Section("QELSYMB", "OID     N8\r\n", "");
    // A simulation answers 1 and takes nothing from the file, so QELCNST is still the next table
    // and no heading is written.
    run.mode = kRunModeSimulate;
    ASSERT_EQ(Read(constants + other), 1);
    EXPECT_EQ(next, "QELCNST");
    EXPECT_TRUE(Constants().empty());
    EXPECT_EQ(MessagesText(), "");

    run.mode = kRunModeConsolidate;
    // The reader meets a table it does not know, leaves it for the next reader and still answers
    // 1.
    ASSERT_EQ(Read(other), 1);
    EXPECT_EQ(next, "QELSYMB");
    EXPECT_EQ(MessagesText(), "");  // none of the three met: no line
    // The same file as in the simulation: the constant is now stored and the reading stops at
    // QELSYMB.
    ASSERT_EQ(Read(constants + other), 1);
    EXPECT_EQ(next, "QELSYMB");
    EXPECT_EQ(Constants().size(), 1u);
    // A section without its data stops the run.
    EXPECT_EQ(Read("/BEGIN_TABLE QELEXAT\r\nEXAT    N8\r\n"), 0);
}

TEST_P(ExtAttributeTest, TheThreeSectionsAreWrittenAsExpected) {
    ConstantRecord constant = Constant(0, 0, "PI", "FLOAT", "3.14");
    constant.reserved = 1;
    // The spelling "(Object)" must come out as it was stored, capital included.
    ExtAttributeRecord attribute = Attribute(0, 0, kTableClass, "Parent", "(Object)", "");
    attribute.reserved = 1;
    ASSERT_EQ(InsertConstant(nullptr, model.id, &constant), 1);
    ASSERT_EQ(InsertExtAttribute(nullptr, model.id, &attribute), 1);
    ExtAttributeValueRecord value{0, "4003", 0};
    // The value looks like an object number and belongs to an object type attribute; it is written
    // out as stored, 4003, with no translation.
    ASSERT_EQ(InsertExtAttributeValue(nullptr, model.id, &value, attribute.id, 4004), 1);
    FileStream* out = OpenFileStream(nullptr, path.data(), kFileCreate);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(ExtractExtendedAttributeSections(nullptr, model.id, out, &model), 1);
    CloseFileStream(out);
    const std::string m = Id(model.id);
    // Rows are written with mark 0, the ids of the dictionary and the model's own id in MODL. The
    // class goes into TOBJ as its number, 91.
    const std::string expected =
        Section("QELCNST", kConstantColumns, Lines({"0", Id(constant.id), m, "PI", "FLOAT", "3.14", "1"})) +
        Section("QELEXAT", kAttributeColumns,
                Lines({"0", Id(attribute.id), m, "Parent", "(Object)", "Label", "", "91", "1"})) +
        Section("QELEXAV", kValueColumns, Lines({"0", Id(value.id), m, Id(attribute.id), "4003", "4004"}));
    // Compares the whole file, so the order of the sections, the columns, the line ends and the
    // blank line after each section are all checked.
    EXPECT_EQ(ReadFile(path), expected);

    // A model without side data still gets its three sections, empty.
    ModelFileHeader empty = ModelHeader("Empty", "EMP", projectId, kPhysicalModelClass);
    ASSERT_EQ(InsertModel(nullptr, &empty), 1);
    // Opening with kFileCreate replaces the earlier file, otherwise its sections would still be in
    // the text compared below.
    out = OpenFileStream(nullptr, path.data(), kFileCreate);
    ASSERT_EQ(ExtractExtendedAttributeSections(nullptr, empty.id, out, &empty), 1);
    CloseFileStream(out);
    EXPECT_EQ(ReadFile(path), Section("QELCNST", kConstantColumns, "") +
                                  Section("QELEXAT", kAttributeColumns, "") +
                                  Section("QELEXAV", kValueColumns, ""));
}

TEST_P(ExtAttributeTest, AComparisonWritesWhatTheFileWouldChangeAndWhatItNoLongerHolds) {
    // One constant for each outcome: PI is equal in the file and gives no line, E differs and is
    // reported as an update, and ZETA is not in the file and is listed as missing.
    ConstantRecord same = Constant(0, 0, "PI", "FLOAT", "3.14");
    ConstantRecord changed = Constant(0, 0, "E", "FLOAT", "2.71");
    ConstantRecord missing = Constant(0, 0, "ZETA", "FLOAT", "1");
    for (ConstantRecord* r : {&same, &changed, &missing}) {
        ASSERT_EQ(InsertConstant(nullptr, model.id, r), 1);
    }
    ExtAttributeRecord lost = Attribute(0, 0, kUnregisteredClass, "Lost", "String", "");
    ASSERT_EQ(InsertExtAttribute(nullptr, model.id, &lost), 1);
    ExtAttributeValueRecord value{0, "v", 0};
    ASSERT_EQ(InsertExtAttributeValue(nullptr, model.id, &value, lost.id, model.id), 1);
    ClearMessagesWindow();
    run.mode = kRunModeCompare;
    // Asks for the closing lists of rows that the dictionary holds and the file does not.
    run.listMissing = 1;
    const std::string file =
        Section("QELCNST", kConstantColumns,
                Lines({"0",     Id(same.id), "9",     "PI",   "FLOAT", "3.14", "0", "2", Id(changed.id),
                       "9",     "E",         "FLOAT", "2.72", "0",     "1",    "1", "9", "NEW",
                       "FLOAT", "0",         "0"})) +
        Section("QELEXAT", kAttributeColumns,
                Lines({"1", "11", "9", "Fresh", "String", "", "", Id(kTableClass), "0"})) +
        Section("QELEXAV", kValueColumns, Lines({"1", "21", "9", "11", "x", "3"}));
    // The map is created but left empty, so object 3, which the value in the file names, cannot be
    // found and the row is left aside with a warning.
    ASSERT_TRUE(CreateConsolidationIdMap());
    SetVariable("@OPERATION", VAR_TEXT, "Comparing");
    ASSERT_EQ(Read(file), 1);
    // The differences come first, in the order of the file, followed by the three lists of missing
    // rows in the order of the sections. Lost belongs to the class that is not registered, hence
    // "#55".
    EXPECT_EQ(
        MessagesText(),
        "Comparing the extended attributes\n"
        "Updating the constant \"E\"\n"
        "        File: 2.72\n"
        "        Dictionary: 2.71\n"
        "Creating the constant \"NEW\"\n"
        "Creating the attribute\"Fresh\"\n"
        // The value's object is none of the run's.
        "Warning: the row 21 of the table QELEXAV is left aside: an object it depends on is not in the run\n"
        "Constants missing from the file:\n"
        "    ZETA [FLOAT]\n"
        "Attributes missing from the file:\n"
        "    Lost on #55\n"
        "Attribute values missing from the file:\n"
        "    Lost on ");
    // Nothing was stored.
    EXPECT_EQ(Constants().size(), 3u);
    // The attribute reported as created was not added: Lost is still the one stored.
    EXPECT_EQ(Attributes().size(), 1u);
}

TEST_P(ExtAttributeTest, ValuesAreNamedByTheRunsAttributesAndObjectsElseByTheirIds) {
    ExtAttributeRecord attribute = Attribute(0, 0, kTableClass, "Parent", "String", "");
    ASSERT_EQ(InsertExtAttribute(nullptr, model.id, &attribute), 1);
    ExtAttributeValueRecord stored{0, "old", 0};
    ASSERT_EQ(InsertExtAttributeValue(nullptr, model.id, &stored, attribute.id, 4003), 1);
    // Supplies the designation of object 4003: its class name and code, which the messages show as
    // Entity "CUST".
    ASSERT_TRUE(AddIdMapping(2, kTableClass, "Customer", "CUST", 3, 0, 4003, 0, 0, 0));
    ASSERT_EQ(InitExtAttributeRunMaps(), 1);
    // Ties the file's attribute number 11 to the stored attribute and keeps its name, so a message
    // can say "Parent". For the unknown attribute 777 there is no entry, and the message falls
    // back on the number.
    FileExtAttributeEntry entry{2, 11, static_cast<std::int32_t>(attribute.id), kTableClass, 0, "Parent"};
    RememberFileExtAttribute(entry);
    ClearMessagesWindow();
    run.mode = kRunModeCompare;
    struct Case {
        const char* what;
        LONG attribute;
        LONG object;
        const char* value;
        // The exact message text, empty when the comparison finds no difference.
        const char* lines;
        bool found;  // the row takes the dictionary's id, else a provisional one
    } cases[] = {
        {"equal", attribute.id, 4003, "old", "", true},
        {"different", attribute.id, 4003, "new",
         "Updating the attribute\"Parent\" of the Entity \"CUST\"\n        File: new\n        Dictionary: "
         "old",
         true},
        {"absent, unknown to the run", 777, 888, "x", "Creating the attribute#777 of object #888", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearMessagesWindow();
        // The row starts with id 5 and mark 1. The id must be replaced in every case, while the
        // mark must still be 1 afterwards.
        ExtAttributeValueRecord file{5, "", 1};
        CopyStringN(file.value, c.value, 80);
        EXPECT_EQ(ConsolidateExtAttributeValue(nullptr, &run, model.id, &file, c.attribute, c.object, 0), 1);
        EXPECT_EQ(MessagesText(), c.lines);
        // A comparison keeps the file's marks, and the row takes the id it was matched to.
        if (c.found) {
            EXPECT_EQ(file.id, stored.id);
        } else {
            // A row without a match gets an id from the provisional range, which sets it apart
            // from rows matched to the dictionary.
            EXPECT_GE(file.id, kFirstProvisionalId);
        }
        EXPECT_EQ(file.status, 1);
    }
    // After the three comparisons the stored value is still the old one.
    EXPECT_EQ(Values(), std::vector<std::string>{Id(attribute.id) + " 4003 old"});

    // The same row consolidated asks about the object by its designation.
    run.mode = kRunModeConsolidate;
    // No keeps the stored value, but the row still takes the stored id and its mark drops to 0, as
    // checked below.
    Answer(IDC_CONFIRM_NO);
    ExtAttributeValueRecord file{5, "new", 1};
    ASSERT_EQ(ConsolidateExtAttributeValue(nullptr, &run, model.id, &file, attribute.id, 4003, 0), 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0],
              "The attribute \"Parent\"' already takes the value 'old' for the Entity \"CUST\".  Do you "
              "want to update it?");
    EXPECT_EQ(file.id, stored.id);
    EXPECT_EQ(file.status, 0);

    // Without the list-missing flag a comparison lists nothing.
    ClearMessagesWindow();
    run.mode = kRunModeCompare;
    run.listMissing = 0;
    SetVariable("@OPERATION", VAR_TEXT, "Comparing");
    // The section is empty, so the stored value is missing from the file; with the flag at 0 the
    // heading is the whole output.
    EXPECT_EQ(Read(Section("QELEXAV", kValueColumns, "")), 1);
    EXPECT_EQ(MessagesText(), "Comparing the extended attributes");
}

// A compared file tells no difference for the rows the dictionary holds as it has them,
// however the file numbers them (its own numbers, or the dictionary's), nor for the rows it
// deletes that the dictionary no longer holds: its attribute is matched by class and name,
// and its values are looked up under the dictionary's attribute.
TEST_P(ExtAttributeTest, AComparisonMatchesRowsByTheirKeysAndPassesOverRowsTheFileDeletes) {
    ConstantRecord constant = Constant(0, 0, "PI", "FLOAT", "3.14");
    ASSERT_EQ(InsertConstant(nullptr, model.id, &constant), 1);
    ExtAttributeRecord owner = Attribute(0, 0, kTableClass, "Owner", "Text", "nobody");
    ExtAttributeRecord version = Attribute(0, 0, kPhysicalModelClass, "Version", "String", "");
    ASSERT_EQ(InsertExtAttribute(nullptr, model.id, &owner), 1);
    ASSERT_EQ(InsertExtAttribute(nullptr, model.id, &version), 1);
    // One value on an object of the run and one on the model itself, since the two are tied to
    // their owners in different ways.
    ExtAttributeValueRecord sales{0, "sales", 0}, release{0, "1.0", 0};
    ASSERT_EQ(InsertExtAttributeValue(nullptr, model.id, &sales, owner.id, 4003), 1);
    ASSERT_EQ(InsertExtAttributeValue(nullptr, model.id, &release, version.id, model.id), 1);
    struct Numbering {
        const char* what;
        // The ids that the file gives to the five stored rows. The second set, 31 to 35, makes the
        // match depend on the keys.
        LONG constant, owner, version, sales, release;
    } numberings[] = {
        {"the dictionary's numbers", constant.id, owner.id, version.id, sales.id, release.id},
        {"numbers of its own", 31, 32, 33, 34, 35},
    };
    for (const Numbering& n : numberings) {
        SCOPED_TRACE(n.what);
        // Each pass starts with empty maps, or the numbers remembered from the first file would
        // help to match the second.
        ResetIdMapState();
        ASSERT_TRUE(CreateConsolidationIdMap());
        ASSERT_TRUE(AddIdMapping(0, kTableClass, "Customer", "CUST", 3, 0, 4003, 0, 0, 0));
        ASSERT_TRUE(AddIdMapping(0, kTableClass, "Order", "ORD", 5, 0, 4005, 0, 0, 0));
        run.mode = kRunModeCompare;
        run.listMissing = 1;
        SetVariable("@OPERATION", VAR_TEXT, "Comparing");
        ClearMessagesWindow();
        // Each table also has rows the file deletes and the dictionary does not hold.
        const std::string file =
            Section("QELCNST", kConstantColumns,
                    Lines({"1", Id(n.constant), "9", "PI", "FLOAT", "3.14", "0",  //
                           "4", "41", "9", "GONE", "FLOAT", "1", "0"})) +
            Section("QELEXAT", kAttributeColumns,
                    Lines({"1",      Id(n.owner),   "9",      "Owner",
                           "Text",   "Label",       "nobody", Id(kTableClass),
                           "0",  //
                           "1",      Id(n.version), "9",      "Version",
                           "String", "Label",       "",       Id(kPhysicalModelClass),  //
                           "0",                                                         //
                           "4",      "42",          "9",      "Gone",
                           "Text",   "Label",       "",       Id(kTableClass),
                           "0"})) +
            Section("QELEXAV", kValueColumns,
                    Lines({"1", Id(n.sales),   "9", Id(n.owner),   "sales",
                           "3",  //
                           "1", Id(n.release), "9", Id(n.version), "1.0",
                           "1",  //
                           "4", "43",          "9", Id(n.owner),   "gone",
                           "5",  //
                           "1", "44",          "9", "42",          "of a deleted attribute",
                           "3"}));
        ASSERT_EQ(Read(file), 1);
        // The heading alone means that three things held: the stored rows were matched whichever
        // numbers the file used, none was listed as missing although listMissing is set, and rows
        // 41 to 43, which the file deletes, gave no line. Row 44 is marked new, but it belongs to
        // the deleted attribute 42 and is passed over as well.
        EXPECT_EQ(MessagesText(), "Comparing the extended attributes");
    }
    EXPECT_EQ(Constants().size(), 1u);
    EXPECT_EQ(Values().size(), 2u);
}

// A value longer than its column is kept cut, with a line that names its row, its column and
// the width kept; a constant or attribute whose name, cut, is an earlier row's of its kind is
// left aside with a word, so that its value never lands on the earlier row.
TEST_P(ExtAttributeTest, ValuesLongerThanTheirColumnsAreKeptCutWithAWordAndACutNameStandsForNoOther) {
    const std::string name = "MaximumNumberOfOrdersInOneDay_";  // as long as its column
    // The name fills its 30 characters, so adding "1", "2" or "3" gives 31, and cutting makes the
    // three equal. Constant 3 then has the name and type of constant 2 and is left aside, while
    // constant 4 has another type and is kept. The attributes follow the same pattern, with the
    // class making the difference: 13 repeats 12, and 14 does not.
    const std::string file =
        Section("QELCNST", kConstantColumns,
                Lines({"1", "1", "9", "PI",       "FLOAT",   std::string(90, 'V'),
                       "0",  //
                       "1", "2", "9", name + "1", "INTEGER", "500",
                       "0",  //
                       "1", "3", "9", name + "2", "INTEGER", "600",
                       "0",  //
                       "1", "4", "9", name + "3", "FLOAT",   "700",
                       "0"})) +
        Section("QELEXAT", kAttributeColumns, Lines({"1",      "11",
                                                     "9",      "Owner",
                                                     "String", std::string(90, 'L'),
                                                     "",       Id(kTableClass),
                                                     "0",  //
                                                     "1",      "12",
                                                     "9",      name + "1",
                                                     "String", "",
                                                     "",       Id(kTableClass),
                                                     "0",  //
                                                     "1",      "13",
                                                     "9",      name + "2",
                                                     "String", "",
                                                     "",       Id(kTableClass),
                                                     "0",  //
                                                     "1",      "14",
                                                     "9",      name + "3",
                                                     "String", "",
                                                     "",       Id(kPhysicalModelClass),
                                                     "0"})) +
        Section("QELEXAV", kValueColumns, Lines({"1", "21", "9", "11", std::string(90, 'E'), "3"}));
    // The value in the file belongs to object 3, so the run needs a mapping for it or the row
    // would be left aside before its text mattered.
    ASSERT_TRUE(CreateConsolidationIdMap());
    ASSERT_TRUE(AddIdMapping(2, kTableClass, "Customer", "CUST", 3, 0, 4003, 0, 0, 0));
    ClearMessagesWindow();
    ASSERT_EQ(Read(file), 1);
    const auto cut = [](const char* column, const char* row, const char* table, int width) {
        return "Warning: the value of the column " + std::string(column) + " of the row " + row +
               " of the table " + table + " is longer than its column: it is cut to " +
               std::to_string(width) + " characters";
    };
    const auto aside = [](const char* row, const char* table) {
        return "Warning: the row " + std::string(row) + " of the table " + table +
               " is left aside: its name, cut to its column, is the name of another row of its table";
    };
    const std::string messages = MessagesText();
    // The warnings follow the order of the file. A row that is both cut and left aside gives two
    // lines, the cut first, because the clash of names appears once the name has been shortened.
    EXPECT_EQ(WarningLines(messages),
              (std::vector<std::string>{
                  cut("VALE", "1", "QELCNST", 80),
                  cut("NAME", "2", "QELCNST", 30),
                  cut("NAME", "3", "QELCNST", 30),
                  aside("3", "QELCNST"),
                  cut("NAME", "4", "QELCNST", 30),  // another type: another constant
                  cut("LABL", "11", "QELEXAT", 80),
                  cut("NAME", "12", "QELEXAT", 30),
                  cut("NAME", "13", "QELEXAT", 30),
                  aside("13", "QELEXAT"),
                  cut("NAME", "14", "QELEXAT", 30),  // another class: another attribute
                  cut("VALE", "21", "QELEXAV", 80),
              }))
        << messages;
    std::vector<std::string> constants;
    for (const std::string& row : Constants()) {
        // The id is dropped because the insert assigns it, and the rows are sorted so that the
        // order they were read in does not matter.
        constants.push_back(row.substr(row.find(' ') + 1));
    }
    std::sort(constants.begin(), constants.end());
    EXPECT_EQ(constants, (std::vector<std::string>{name + " FLOAT 700 0", name + " INTEGER 500 0",
                                                   "PI FLOAT " + std::string(80, 'V') + " 0"}));
    std::vector<std::string> attributes = Attributes();
    // Owner and the attributes 12 and 14 are stored; 13 was left aside.
    ASSERT_EQ(attributes.size(), 3u);
    std::string owner;
    // Finds Owner by its name, since the id it was given is needed to check its value.
    for (const std::string& row : attributes) {
        if (row.find(" Owner ") != std::string::npos) {
            owner = row.substr(0, row.find(' '));
            EXPECT_EQ(row, owner + " " + Id(kTableClass) + " Owner String " + std::string(80, 'L') + "  0");
        }
    }
    // The 90 characters of the value were cut to 80, and the object number 3 became 4003. If Owner
    // had not been found, owner would be empty and this would fail.
    EXPECT_EQ(Values(), std::vector<std::string>{owner + " 4003 " + std::string(80, 'E')});
}

TEST_P(ExtAttributeTest, ADatabaseErrorStopsTheReadingAndTheExtraction) {
    // With the table renamed, the next statement that names CNST fails, which gives a real
    // database error on every backend. The constants come first in the reading and in the
    // extraction, so both meet it at once.
    ASSERT_TRUE(ExecuteSqlText(nullptr, "ALTER TABLE CNST RENAME TO CNST_GONE"));
    // Started at -1 so that the 0 checked below can come from nothing but the calls themselves.
    int read = -1, written = -1;
    BoxesShownBy([&] {
        read = Read(Section("QELCNST", kConstantColumns, Lines({"1", "1", "9", "PI", "FLOAT", "3.14", "0"})));
    });
    EXPECT_EQ(read, 0);
    FileStream* out = OpenFileStream(nullptr, path.data(), kFileCreate);
    ASSERT_NE(out, nullptr);
    // The stream is open and good, so the 0 expected here comes from the failed query and not from
    // the file.
    BoxesShownBy([&] { written = ExtractExtendedAttributeSections(nullptr, model.id, out, &model); });
    CloseFileStream(out);
    EXPECT_EQ(written, 0);
}

// Runs each test of the fixture once for every backend that TQ_DB_BACKENDS yields.
INSTANTIATE_TEST_SUITE_P(Backends, ExtAttributeTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
