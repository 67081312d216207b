// Models on every backend: the writes and look-ups of MODL rows, the deletion of all a
// model owns, the rights to replace a model, and the matching of a model file's model
// with the questions the acting user answers through automation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictionary_db/long_texts.h"
#include "repository/class_registry.h"
#include "repository/model_access.h"
#include "repository/models.h"
#include "repository/stored_texts.h"
#include "tests/foundation/box_log.h"
#include "tests/repository/model_fixture.h"
#include "tests/repository/test_classes.h"

namespace tq::test {
namespace {

using ModelsTest = ModelTest;

// Follows one conceptual model through insert, look-up, read, update and listing. A physical model
// with the same name and code stands beside it, so a look-up that ignored the class could return
// the wrong id.
TEST_P(ModelsTest, WrittenModelsAreFoundReadListedAndReowned) {
    // The \xE9 bytes lie outside ASCII, so later comparisons with m.name also check that the
    // dictionary returns them unchanged. A hex escape runs on over following hex digits; here the
    // 't' ends the first one.
    ModelFileHeader m = ModelHeader("Ventes d'\xE9t\xE9", "VENTES", projectId);
    CopyStringN(m.label, "Summer sales", 80);
    CopyStringN(m.version, "1.2", 8);
    m.description = CopyTextToGlobalHandle("Every sale of the summer.");
    m.annotation = CopyTextToGlobalHandle("Kept.");
    // The insert fills in the header: the new id, and as author the acting user's name, expected
    // in capitals ("admin" gives "ADMIN").
    ASSERT_EQ(InsertModel(nullptr, &m), 1);
    EXPECT_NE(m.id, 0);
    EXPECT_STREQ(m.author, "ADMIN");
    // Accepted although name and code repeat, because the class differs.
    const LONG physical = AddModel("Ventes d'\xE9t\xE9", "VENTES", kPhysicalModelClass);
    EXPECT_NE(physical, m.id);

    // Started at -1, which is neither a model's id nor the 0 that stands for "not found", so an
    // output left unwritten fails the checks.
    LONG id = -1, owner = -1;
    char other[31] = {};
    // The look-up by name hands back the code in `other`; the look-up by code below hands back the
    // name and accepts a null owner pointer.
    EXPECT_EQ(FindModelByName(nullptr, projectId, kConceptualModelClass, m.name, &id, other, &owner), 1);
    EXPECT_EQ(id, m.id);
    EXPECT_STREQ(other, "VENTES");
    EXPECT_EQ(owner, adminId);
    EXPECT_EQ(FindModelByCode(nullptr, projectId, kPhysicalModelClass, "VENTES", &id, other, nullptr), 1);
    EXPECT_EQ(id, physical);
    EXPECT_STREQ(other, m.name);
    // The result tells whether the look-up ran, not whether it found something: a project without
    // such a model still gives 1, and the id is set to 0. Callers have to test the id.
    EXPECT_EQ(FindModelByCode(nullptr, projectId + 1, kConceptualModelClass, "VENTES", &id, other, nullptr),
              1);
    EXPECT_EQ(id, 0);

    LONG project = 0, cls = 0;
    char name[31] = "x", code[31] = "x";
    EXPECT_EQ(ReadModelSummary(nullptr, m.id, &project, &cls, name, code, &owner), 1);
    EXPECT_EQ(std::to_string(project) + "/" + std::to_string(cls) + "/" + name + "/" + code,
              Id(projectId) + "/1/" + m.name + "/VENTES");
    // A missing model is again a 1, with class 0 and an empty name in place of the values left by
    // the previous call.
    EXPECT_EQ(ReadModelSummary(nullptr, m.id + 100, &project, &cls, name, code, &owner), 1);
    EXPECT_EQ(cls, 0);
    EXPECT_STREQ(name, "");
    // Here 0 means that the call was refused: the name and code buffers are required.
    EXPECT_EQ(ReadModelSummary(nullptr, m.id, &project, &cls, nullptr, nullptr, &owner), 0);

    ModelFileHeader read{};
    // The description and annotation come back as global handles that the caller has to free, as
    // FreeRecordTexts does below.
    ASSERT_EQ(ReadModel(nullptr, m.id, &read, 1), 1);
    EXPECT_EQ(
        std::string(read.name) + "/" + read.code + "/" + read.label + "/" + read.version + "/" + read.author,
        std::string(m.name) + "/VENTES/Summer sales/1.2/ADMIN");
    EXPECT_EQ(read.fileNumber, m.id);
    EXPECT_EQ(read.projectId, projectId);
    EXPECT_NE(read.creationDate, 0u);
    EXPECT_EQ(TextOf(read.description), "Every sale of the summer.");
    EXPECT_EQ(TextOf(read.annotation), "Kept.");
    // Unlike ReadModelSummary, ReadModel returns 0 for a model that does not exist.
    EXPECT_EQ(ReadModel(nullptr, m.id + 100, &read, 1), 0);
    FreeRecordTexts(&read.description, &read.annotation);

    // An update that lost the annotation deletes the old text and stores no new one.
    const long texts = QueryNumber("SELECT COUNT(*) FROM BLBJ WHERE MODL=" + Id(m.id));
    // The handle belongs to the test, so it is freed here and then set to null, which is how the
    // header says that there is no annotation. The description stays, so the count of stored texts
    // must drop by exactly one.
    GlobalFree(m.annotation);
    m.annotation = nullptr;
    CopyStringN(m.name, "Sales", 30);
    // Blanked so that the WRITER expected below can only come from the update. The administrator
    // is still acting, so it also shows that the author is the model's owner and that an update
    // leaves the ownership alone.
    CopyStringN(m.author, "", 30);
    EXPECT_EQ(SetModelOwner(nullptr, m.id, writerId), 1);
    EXPECT_EQ(UpdateModel(nullptr, &m, 1), 1);
    EXPECT_STREQ(m.author, "WRITER");
    EXPECT_EQ(QueryNumber("SELECT ANNT FROM MODL WHERE MODL=" + Id(m.id)), 0);
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM BLBJ WHERE MODL=" + Id(m.id)), texts - 1);
    EXPECT_EQ(QueryNumber("SELECT CUSR FROM MODL WHERE MODL=" + Id(m.id)), writerId);
    // A zero id for either the model or the owner is refused with 0, and so is the update of a
    // header whose id is 0.
    EXPECT_EQ(SetModelOwner(nullptr, 0, writerId), 0);
    EXPECT_EQ(SetModelOwner(nullptr, m.id, 0), 0);
    ModelFileHeader none{};
    EXPECT_EQ(UpdateModel(nullptr, &none, 0), 0);

    // The project's list, by name, with the owners' names; the end clears the record.
    ASSERT_TRUE(ExecuteSqlText(nullptr, ("UPDATE MODL SET CUSR=999 WHERE MODL=" + Id(physical)).c_str()));
    std::vector<std::string> listed;
    DbCursor list = OpenProjectModelsCursor(nullptr, "Sales");
    ASSERT_NE(list, 0);
    ModelFileHeader row{};
    // Each fetch overwrites the same record. The call that finds no further row returns false and
    // empties it, which the three checks after the loop rely on.
    while (FetchProjectModel(nullptr, list, &row, 1)) {
        listed.push_back(std::string(row.name) + "/" + std::to_string(row.classId) + "/" + row.author + "/" +
                         TextOf(row.description) + "/" + (row.fileNumber == row.id ? "numbered" : "?"));
    }
    EXPECT_EQ(row.id, 0);
    EXPECT_STREQ(row.name, "");
    EXPECT_EQ(row.description, nullptr);
    // "Sales" is the conceptual model after its renaming, so it sorts before "Ventes". The
    // physical model's owner was set to 999, which is no user: its author is empty, but the row is
    // still listed.
    EXPECT_EQ(listed, (std::vector<std::string>{"Sales/1/WRITER/Every sale of the summer./numbered",
                                                "Ventes d'\xE9t\xE9/33//<none>/numbered"}));
    FreeRecordTexts(&m.description, &m.annotation);
}

// Two models get the same set of rows under their own keys, then the first is deleted. The second
// shows that the deletion is bound to the model's id.
TEST_P(ModelsTest, DeletingAModelLeavesNoRowOfItAndTouchesNoOther) {
    // Tables whose rows carry the model's id in MODL. SUBO and TXTS are reached through SUBM and
    // BLBJ instead, and are checked separately below.
    const char* tables[] = {"MODL", "OBJT", "SUBM", "REDO", "CNST", "EXAT",
                            "EXAV", "FONT", "PENS", "BRSH", "PROP", "BLBJ"};
    LONG models[2];
    for (int i = 0; i < 2; ++i) {
        ModelFileHeader m = ModelHeader(i ? "Second" : "First", i ? "TWO" : "ONE", projectId);
        // Four sentences, 243 characters in all, so that the text takes several TXTS rows under
        // one BLBJ row.
        m.description = CopyTextToGlobalHandle(
            "A description that spans more than one segment of the store. "
            "A description that spans more than one segment of the store. "
            "A description that spans more than one segment of the store. "
            "A description that spans more than one segment of the store.");
        ASSERT_EQ(InsertModel(nullptr, &m), 1);
        FreeRecordTexts(&m.description, &m.annotation);
        // One key serves all the tables, since each has its own key column. Ten times the model's
        // id keeps the two models apart: ids 7 and 8 give 70 and 80.
        const std::string id = Id(m.id), key = Id(m.id * 10);
        models[i] = m.id;
        for (const std::string& sql : {
                 "INSERT INTO OBJT(OBJT,MODL,CLSS,NAME,CODE) VALUES(" + key + "," + id + ",4,'E','E')",
                 "INSERT INTO SUBM(SUBM,MODL,NAME,CODE) VALUES(" + key + "," + id + ",'S','S')",
                 "INSERT INTO SUBO(SUBM,OBJT,NUMR) VALUES(" + key + "," + key + ",1)",
                 "INSERT INTO REDO(REDO,MODL,SUBM,OPER) VALUES(" + key + "," + id + ",0,'ADD')",
                 "INSERT INTO CNST(MODL,CNST,NAME) VALUES(" + id + "," + key + ",'C')",
                 "INSERT INTO EXAT(MODL,EXAT,CLSS,NAME) VALUES(" + id + "," + key + ",4,'X')",
                 "INSERT INTO EXAV(MODL,EXAV,EXAT,OBJT) VALUES(" + id + "," + key + "," + key + "," + key +
                     ")",
                 "INSERT INTO FONT(FONT,MODL) VALUES(" + key + "," + id + ")",
                 "INSERT INTO PENS(PENS,MODL) VALUES(" + key + "," + id + ")",
                 "INSERT INTO BRSH(BRSH,MODL) VALUES(" + key + "," + id + ")",
                 "INSERT INTO PROP(PROP,MODL) VALUES(" + key + "," + id + ")",
             }) {
            ASSERT_TRUE(ExecuteSqlText(nullptr, sql.c_str())) << sql;
        }
    }
    const std::string first = Id(models[0]), second = Id(models[1]);
    // Checked before the deletion: with a single segment, the later search for orphaned TXTS rows
    // would not cover a text in several parts.
    ASSERT_GT(QueryNumber(
                  "SELECT COUNT(*) FROM TXTS WHERE BLBJ IN (SELECT BLBJ FROM BLBJ WHERE MODL=" + first + ")"),
              1);

    ASSERT_EQ(DeleteModel(nullptr, models[0]), 1);
    for (const char* table : tables) {
        SCOPED_TRACE(table);
        EXPECT_EQ(QueryNumber(std::string("SELECT COUNT(*) FROM ") + table + " WHERE MODL=" + first), 0);
        // Exactly one row per table is left for the second model, including the one BLBJ row of
        // its description.
        EXPECT_EQ(QueryNumber(std::string("SELECT COUNT(*) FROM ") + table + " WHERE MODL=" + second), 1);
    }
    // Looked up by the sub-model's key, because the SUBM row that linked it to the model is gone
    // by now.
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM SUBO WHERE SUBM=" + Id(models[0] * 10)), 0);
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM SUBO WHERE SUBM=" + Id(models[1] * 10)), 1);
    // Segments whose BLBJ row is gone can no longer be found through a model, so the whole table
    // is searched for orphans.
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM TXTS WHERE BLBJ NOT IN (SELECT BLBJ FROM BLBJ)"), 0);
    // Deleting a model a second time, or the id 0, returns 0 rather than counting as success.
    EXPECT_EQ(DeleteModel(nullptr, models[0]), 0);
    EXPECT_EQ(DeleteModel(nullptr, 0), 0);
}

// The callback is a plain function with no argument for the test's own data, so it leaves the id
// it was given here. The loop resets it before each case.
LONG g_replaced = 0;
int RecordReplacement(HWND, LONG modelId) {
    g_replaced = modelId;
    return 1;
}

// Checks who may replace a model: an administrator, the model's owner or the owner of its project.
// The callback must receive the id of the model found, and a refusal must come with its box.
TEST_P(ModelsTest, OnlyOwnersAndAdministratorsMayReplaceAModel) {
    // The levels are not a ranking: level 1 may write, while level 2 is refused just like level 0.
    AddUser("viewer", 2);
    const LONG mine = AddModel("Mine", "MINE", kConceptualModelClass, writerId);
    const LONG theirs = AddModel("Theirs", "THEIRS", kConceptualModelClass, otherId);
    ASSERT_TRUE(CommitTransaction(nullptr));
    ProjectRecord owned{};
    CopyStringN(owned.name, "Owned", 30);
    CopyStringN(owned.code, "OWN", 30);
    ASSERT_EQ(InsertProject(nullptr, &owned), 1);
    // The writer owns this project but not the model in it, so access in that case can come from
    // the project alone.
    ASSERT_EQ(SetProjectOwner(nullptr, owned.id, writerId), 1);
    ModelFileHeader inOwned = ModelHeader("Theirs", "THEIRS", owned.id);
    ASSERT_EQ(InsertModel(nullptr, &inOwned), 1);
    ASSERT_EQ(SetModelOwner(nullptr, inOwned.id, otherId), 1);
    ASSERT_TRUE(CommitTransaction(nullptr));

    struct Case {
        const char* what;
        const char* actor;
        const char* project;  // name; the code is found first
        const char* projectCode;
        const char* model;
        const char* modelCode;
        int result;
        // The id the callback must receive; 0 when it must not be called.
        LONG replaced;
        const char* box;
    };
    // The placeholders "x" and "none" match nothing, so "owner by code" depends on the codes and
    // "owner by names" on the fall-back to the names. In the last three cases there is nothing to
    // replace: the result is 1 without a callback, even for a user who may only read.
    const Case cases[] = {
        {"administrator", "admin", "Sales", "SAL", "Theirs", "THEIRS", 1, theirs, ""},
        {"owner by code", "writer", "x", "SAL", "x", "MINE", 1, mine, ""},
        {"owner by names", "writer", "Sales", "none", "Mine", "none", 1, mine, ""},
        {"owner of the project only", "writer", "Owned", "OWN", "Theirs", "THEIRS", 1, inOwned.id, ""},
        {"not the owner", "writer", "Sales", "SAL", "Theirs", "THEIRS", 0, 0,
         "You are not the owner of the model 'Theirs'. You can't update its data."},
        {"read only", "reader", "Sales", "SAL", "Mine", "MINE", 0, 0,
         "You are not allowed to do this operation."},
        {"a level that only reads", "viewer", "Sales", "SAL", "Mine", "MINE", 0, 0,
         "You are not allowed to do this operation."},
        {"no such model", "reader", "Sales", "SAL", "New", "NEW", 1, 0, ""},
        {"no such project", "reader", "New", "NEW", "Mine", "MINE", 1, 0, ""},
        {"another class", "writer", "Sales", "SAL", "Theirs", "THEIRS", 1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ActAs(c.actor);
        RunContext run;
        InitRunContext(&run);
        run.mode = kRunModeReplace;
        CopyStringN(run.projectName, c.project, 30);
        CopyStringN(run.projectCode, c.projectCode, 30);
        CopyStringN(run.modelName, c.model, 30);
        CopyStringN(run.modelCode, c.modelCode, 30);
        // The class hangs on the case's description, so rewording that text would turn the case
        // into a conceptual one, where the writer is refused.
        const LONG cls = std::string(c.what) == "another class" ? kPhysicalModelClass : kConceptualModelClass;
        g_replaced = 0;
        int result = -1;
        const std::string boxes =
            BoxTextsShownBy([&] { result = CheckModelAccess(nullptr, &run, cls, RecordReplacement); });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(g_replaced, c.replaced);
        // An empty string is found in every text, so the search below accepts whatever was shown
        // when no box is expected. This comparison is what catches an unexpected box.
        EXPECT_EQ(boxes.empty(), c.box[0] == '\0') << boxes;
        EXPECT_NE(boxes.find(c.box), std::string::npos) << boxes;
    }
}

// Which id the file's header carries: that of the model in the dictionary, 0, or one that no model
// has.
enum class FileId { Known, None, Missing };

struct MatchCase {
    const char* what;
    std::int32_t mode;
    FileId fileId;
    const char* name;  // the file's model
    const char* code;
    LONG modelClass;
    bool modified;  // the file marks the model row modified
    int answer;     // to every box
    int result;
    // Compared only when the result is 1; the 0 in the refused cases is not checked.
    DWORD status;
    // In the cases below, 1 goes with a model matched by its id or a run stopped early, 2 with a
    // model to create or replace, and 3 with a search by name or code. It is checked for refused
    // runs too.
    std::int32_t subMode;
    const char* after;  // "name/code" of the header afterwards
    const char* id;     // "known", "new" (0), "kept" (as given)
    const char* box;    // part of the one box shown; empty for none
};

// Matches a file's model by id first, then by name or code, and lets the user's answer settle the
// unusual cases. Each case states the header, the run and the box expected afterwards.
TEST_P(ModelsTest, TheFilesModelIsMatchedAsItsUserDecides) {
    const int Y = IDYES, N = IDNO, C = IDCANCEL, K = IDOK;
    const LONG C1 = kConceptualModelClass, P = kPhysicalModelClass;
    // A model known by its id is questioned only when both name and code differ: "Sales 2/SAL"
    // passes silently, "New/NEW" asks. Yes then keeps the file's names with status 2, No takes
    // over the dictionary's names with status 0, and Cancel ends the run with 0. With an unknown
    // id, one equal name or code is enough to find the model, and there No leaves the file's names
    // as they are ("S2/SAL").
    const MatchCase cases[] = {
        {"unchanged row", 1, FileId::Known, "Sales", "SAL", C1, false, K, 1, 0, 1, "Sales/SAL", "known", ""},
        {"modified row", 1, FileId::Known, "Sales", "SAL", C1, true, K, 1, 2, 1, "Sales/SAL", "known", ""},
        {"renamed only by name", 1, FileId::Known, "Sales 2", "SAL", C1, true, K, 1, 2, 1, "Sales 2/SAL",
         "known", ""},
        {"renamed, used as reference", 1, FileId::Known, "New", "NEW", C1, true, Y, 1, 2, 1, "New/NEW",
         "known", "use the model 'New', 'NEW' as the reference for the update of the model 'Sales', 'SAL'"},
        {"renamed, dictionary names kept", 1, FileId::Known, "New", "NEW", C1, true, N, 1, 0, 1, "Sales/SAL",
         "known", "The consolidation conditions are unusual."},
        {"renamed, cancelled", 1, FileId::Known, "New", "NEW", C1, true, C, 0, 0, 1, "New/NEW", "kept",
         "The consolidation conditions are unusual."},
        {"renamed, compared", 3, FileId::Known, "New", "NEW", C1, false, K, 1, 2, 1, "New/NEW", "known",
         "do you want to compare your model 'New','NEW' to the model 'Sales','SAL'?"},
        {"unknown id, same name, reference", 1, FileId::Missing, "Sales", "S2", C1, false, Y, 1, 2, 3,
         "Sales/S2", "known", "The consolidation conditions are unusual."},
        {"unknown id, same code, not updated", 1, FileId::None, "S2", "SAL", C1, false, N, 1, 0, 3, "S2/SAL",
         "known", "The consolidation conditions are unusual."},
        {"unknown id, simulated alike", 3, FileId::None, "Sales", "SAL", C1, false, K, 1, 2, 3, "Sales/SAL",
         "known", ""},
        {"unknown id, created", 1, FileId::None, "New", "NEW", C1, false, Y, 1, 1, 2, "New/NEW", "kept",
         "The model 'New', 'NEW' does not exist.  Do you want to create it in the project 'Sales', 'SAL'?"},
        {"unknown id, not created", 1, FileId::Missing, "New", "NEW", C1, false, N, 0, 0, 3, "New/NEW",
         "kept", "Do you want to create it"},
        {"id of a model of another class", 1, FileId::Known, "New", "NEW", P, false, Y, 1, 1, 2, "New/NEW",
         "kept", "Do you want to create it"},
        {"simulation of a missing model", 3, FileId::None, "New", "NEW", C1, false, K, 0, 0, 3, "New/NEW",
         "kept",
         "The model 'New', 'NEW' does not exist in the project 'Sales', 'SAL'. The operation cannot be "
         "completed."},
        {"comparison of a missing model", 5, FileId::None, "New", "NEW", C1, false, K, 0, 0, 3, "New/NEW",
         "kept", "The operation cannot be completed."},
        {"creation, same name", 4, FileId::None, "Sales", "S2", C1, false, K, 0, 0, 1, "Sales/S2", "kept",
         "There is already a model with the same name (Sales)."},
        {"creation, same code", 4, FileId::None, "S2", "SAL", C1, false, K, 0, 0, 1, "S2/SAL", "kept",
         "There is already a model with the same code (SAL)."},
        {"creation, physical beside conceptual", 4, FileId::None, "Sales", "SAL", P, false, K, 1, 1, 2,
         "Sales/SAL", "kept", ""},
        {"replacement", 2, FileId::Known, "Other", "OTH", C1, false, K, 1, 1, 2, "Other/OTH", "known", ""},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Added afresh and left uncommitted for each case, so that the rollback at the end of the
        // loop removes it and the next case again finds a single "Sales". Its owner differs from
        // the acting administrator, which lets the author check tell the two apart.
        const LONG existing = AddModel("Sales", "SAL", kConceptualModelClass, writerId);
        RunContext run;
        InitRunContext(&run);
        run.mode = c.mode;
        ModelFileHeader h = ModelHeader(c.name, c.code, projectId, c.modelClass);
        CopyStringN(h.projectName, "Sales", 30);
        CopyStringN(h.projectCode, "SAL", 30);
        // One model exists at this point, so its id plus 50 belongs to none.
        h.id = c.fileId == FileId::Known ? existing : c.fileId == FileId::Missing ? existing + 50 : 0;
        const LONG given = h.id;
        h.status = c.modified ? OBJECT_STATUS_MODIFIED : 0;
        int result = -1;
        const auto boxes =
            BoxesShownBy([&] { result = MatchModelForConsolidation(nullptr, &run, &h, 0); }, c.answer);
        EXPECT_EQ(result, c.result);
        if (c.result == 1) {
            EXPECT_EQ(h.status, c.status);
            // The dictionary model's owner; a model to create is the acting user's.
            EXPECT_STREQ(h.author, c.status == kModelCreated ? "ADMIN" : "WRITER");
        }
        EXPECT_EQ(run.subMode, c.subMode);
        EXPECT_EQ(std::string(h.name) + "/" + h.code, c.after);
        const std::string id = c.id;
        // With a known file id both values are the same number. The distinction matters for the
        // others: a header given as 0 or existing + 50 must take the found model's id for "known"
        // and stay untouched for "kept".
        EXPECT_EQ(h.id, id == "known" ? existing : given);
        if (c.box[0] == '\0') {
            // The message is evaluated only when the check fails, which means that there is a
            // first box to read.
            EXPECT_TRUE(boxes.empty()) << boxes[0].text;
        } else {
            // Has to stop the case, since the next line reads the first box. The rollback below is
            // then skipped, and the one in TearDown takes its place.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].text.find(c.box), std::string::npos) << boxes[0].text;
        }
        RollbackTransaction(nullptr);
    }
}

// Id, name and code all agree, so no question is due. The owner 999 is no user, and that alone
// must end the run with an error box and 0.
TEST_P(ModelsTest, AModelWhoseOwnerCannotBeReadStopsTheRun) {
    const LONG existing = AddModel("Sales", "SAL", kConceptualModelClass, 999);
    RunContext run;
    InitRunContext(&run);
    ModelFileHeader h = ModelHeader("Sales", "SAL", projectId);
    h.id = existing;
    int result = -1;
    EXPECT_EQ(BoxTextsShownBy([&] { result = MatchModelForConsolidation(nullptr, &run, &h, 0); }),
              "Model consolidation: Internal Error (user)\n");
    EXPECT_EQ(result, 0);
}

// A model class that compares a model's code and label.
RecordTable* DescribeModelColumns() {
    ColumnDef defs[2] = {};
    // The positions 0 and 1 must agree with the cells that ModelRowFromObject fills.
    InitColumnDefEntry(defs, 0, "Code", CELL_TEXT, 30);
    InitColumnDefEntry(defs, 1, "Label", CELL_TEXT, 80);
    return CreateRecordTable(defs, 2);
}
// Fills the row for both sides of the comparison, so that file and dictionary cannot end up with
// different columns. The cast holds because the function is registered for the model class alone.
BOOL ModelRowFromObject(HWND, TableRecord* row, ObjectHeader* object, LONG, LONG, LONG) {
    const auto* model = static_cast<const ModelFileHeader*>(object);
    SetRecordCellFromText(row, 0, model->code);
    SetRecordCellFromText(row, 1, model->label);
    return TRUE;
}
// Reads the stored model and passes it through the same conversion as the file's. The last
// argument is 0 and no handles are freed: code and label are enough here. A model that cannot be
// read gives FALSE instead of an empty row.
BOOL ModelRowFromDictionary(HWND hwnd, TableRecord* row, LONG, LONG objectId) {
    ModelFileHeader model{};
    if (!ReadModel(hwnd, objectId, &model, 0)) {
        return FALSE;
    }
    return ModelRowFromObject(hwnd, row, &model, 0, 0, 0);
}

// Runs the same differing model through a comparison and a simulation: only the comparison may
// write the differences to the Messages window.
TEST_P(ModelsTest, AComparedModelReportsWhatDiffersFromTheDictionary) {
    // The registry is shared by the whole process. It is emptied before and after, so that no
    // other test meets the record that points to the functions above.
    ResetClassRegistryState();
    ClassRecord r;
    InitClassRecord(&r);
    r.classId = kConceptualModelClass;
    r.nameStringId = IDS_TC_MODEL;
    r.describeColumns = DescribeModelColumns;
    r.rowFromObject = ModelRowFromObject;
    r.rowFromDictionary = ModelRowFromDictionary;
    RegisterClassRecord(&r);
    const LONG existing = AddModel("Sales", "SAL");
    for (std::int32_t mode : {kRunModeCompare, kRunModeSimulate}) {
        SCOPED_TRACE(mode);
        // Without this, the report of the first round would still be there when the second expects
        // an empty window.
        ClearMessagesWindow();
        RunContext run;
        InitRunContext(&run);
        run.mode = mode;
        // Only the code differs, the name stays "Sales", so the model is matched by its id without
        // a question.
        ModelFileHeader h = ModelHeader("Sales", "SAL2", projectId);
        CopyStringN(h.label, "New label", 80);
        h.id = existing;
        ASSERT_EQ(MatchModelForConsolidation(nullptr, &run, &h, 0), 1);
        // The differences found in the columns are only reported; they do not mark the model as
        // modified.
        EXPECT_EQ(h.status, kModelUnchanged);
        const std::string log = MessagesText();
        if (mode == kRunModeCompare) {
            // The stored label is empty, so the expected text stops right after the last
            // "Dictionary:".
            EXPECT_NE(
                log.find(
                    "Changes on the Model \"SAL2\"\n    Code\n        File: SAL2\n        Dictionary: SAL\n"
                    "    Label\n        File: New label\n        Dictionary:"),
                std::string::npos)
                << log;
        } else {
            EXPECT_EQ(log, "");
        }
    }
    ResetClassRegistryState();
}

// Tests written with TEST_P run only through an instantiation; this one repeats them for every
// backend in the list.
INSTANTIATE_TEST_SUITE_P(Backends, ModelsTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
