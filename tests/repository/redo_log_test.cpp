// The redo log on every backend: its rows written to a model file and read back, each row
// stored as its mark and the run decide, and its failures stopping the run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/files/file_io.h"
#include "foundation/tabular_file.h"
#include "repository/id_maps.h"
#include "repository/redo_log.h"
#include "tests/foundation/box_log.h"
#include "tests/repository/model_fixture.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

// Builds the data part of a section, where each value stands on a line of its own ended by CR LF.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) {
        text += l + "\r\n";
    }
    return text;
}

// The texts are cut to 20 and 240 characters here already, so a record made this way cannot carry
// a text longer than its column. The model and the id stay 0 for the caller to set.
RedoRecord Redo(const char* operation, std::int16_t cls, LONG submodel = 0, const char* p1 = "",
                const char* p2 = "") {
    RedoRecord r{};
    CopyStringN(r.operation, operation, 20);
    r.classValue = cls;
    r.submodel = submodel;
    CopyStringN(r.parameter1, p1, 240);
    CopyStringN(r.parameter2, p2, 240);
    return r;
}

class RedoLogTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // The model can be inserted only if the base fixture got through; its skip or failure does
        // not end this function by itself.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        model = ModelHeader("Stock", "STK", projectId, kPhysicalModelClass);
        ASSERT_EQ(InsertModel(nullptr, &model), 1);
        // The id map is global, so entries left by another test could translate this test's
        // sub-model numbers.
        ResetIdMapState();
        path = MakeScratchDir() + "/model.pdm";
    }
    void TearDown() override {
        ResetIdMapState();
        ModelTest::TearDown();
    }
    // The model's rows as "id oper class subm p1 p2" lines.
    std::vector<std::string> Rows(LONG of = 0) {
        std::vector<std::string> rows;
        DbCursor c = OpenModelRedoCursor(nullptr, of != 0 ? of : model.id);
        RedoRecord r{};
        // A cursor that could not be opened gives an empty list, as a model without rows does.
        while (c != 0 && FetchModelRedo(nullptr, c, 0, &r)) {
            rows.push_back(std::to_string(r.id) + " " + r.operation + " " + std::to_string(r.classValue) +
                           " " + std::to_string(r.submodel) + " " + r.parameter1 + " " + r.parameter2);
        }
        return rows;
    }
    std::string WriteSection() {
        RunContext run;
        InitRunContext(&run);
        FileStream* out = OpenFileStream(nullptr, path.data(), kFileCreate);
        EXPECT_NE(out, nullptr);
        EXPECT_EQ(WriteRedoSection(nullptr, &run, out, &model), 1);
        // Closed before the file is read back, so that nothing written is still held in the
        // stream.
        CloseFileStream(out);
        return ReadFile(path);
    }
    // Reads the file's sections after a first table, as the engine does after the model's.
    int ReadSection(RunContext* run, const std::string& text, ModelFileHeader* into = nullptr) {
        WriteFile(
            path,
            "/BEGIN_TABLE QELMODL\r\nOID     N8\r\n/BEGIN_DATA QELMODL\r\n1\r\n/END_TABLE QELMODL\r\n\r\n" +
                text);
        FileStream* in = OpenFileStream(nullptr, path.data(), kFileRead);
        char name[TABLE_NAME_CHARS + 1];
        // Only the first table's name is consumed here; its columns and data still lie ahead when
        // ReadRedoSection starts looking for its own section.
        EXPECT_TRUE(NextTableName(in, name));
        int result = ReadRedoSection(nullptr, run, in, into != nullptr ? into : &model);
        // What follows the section is read next.
        next = NextTableName(in, name) ? name : "";
        CloseFileStream(in);
        return result;
    }

    ModelFileHeader model{};
    // After ReadSection, next holds the name of the table that follows, or is empty at the end of
    // the file.
    std::string path, next;
};

TEST_P(RedoLogTest, RowsGoToTheFileInOrderAndComeBackWithTheirClassUntranslated) {
    EXPECT_EQ(WriteSection(), "");  // no rows, no section
    RedoRecord a = Redo("ADDTABLE", 3, 0, "Customer", "");
    RedoRecord b = Redo("RENAME", 4, 0, std::string(250, 'x').c_str(), "second \xE9t\xE9");
    for (RedoRecord* r : {&a, &b}) {
        r->model = model.id;
        ASSERT_EQ(InsertRedoRow(nullptr, r), 1);
    }
    // Ids grow with each insertion, so the order of the ids is the order in which the operations
    // were logged.
    EXPECT_LT(a.id, b.id);
    const std::string file = WriteSection();
    // The section must open the file, hence position 0. The first value of the row, under the
    // column "@", is its mark: rows are written with 0, unmarked.
    EXPECT_EQ(
        file.find("/BEGIN_TABLE QELREDO\r\n@       N5\r\nREDO    N8\r\nOPER    A20\r\nMODL    N8\r\n"
                  "SUBM    N8\r\nOBJT    N5\r\nPRM1    A240\r\nPRM2    A240\r\n/BEGIN_DATA QELREDO\r\n0\r\n" +
                  std::to_string(a.id) + "\r\nADDTABLE\r\n"),
        0u)
        << file;
    EXPECT_NE(file.find("/END_TABLE QELREDO"), std::string::npos);

    // The same file consolidated into a new model: every row is new there, classes kept.
    const std::string section = file;
    ModelFileHeader first = model;
    // Rows and ReadSection use the member model by default, so the new model takes its place for a
    // while and the first is put back at the end.
    model = ModelHeader("Stock 2", "ST2", projectId, kPhysicalModelClass);
    ASSERT_EQ(InsertModel(nullptr, &model), 1);
    RunContext run;
    InitRunContext(&run);
    // The rows in the file carry mark 0, which an ordinary run passes over; a run that creates the
    // model inserts them all the same.
    run.subMode = kRunSubModeNewModel;
    ASSERT_EQ(ReadSection(&run, section + "/BEGIN_TABLE QELNEXT\r\nOID     N8\r\n/BEGIN_DATA QELNEXT\r\n"
                                          "/END_TABLE QELNEXT\r\n"),
              1);
    EXPECT_EQ(next, "QELNEXT");
    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    // The search starts after the id, which is newly given and not known here.
    EXPECT_NE(rows[0].find(" ADDTABLE 3 0 Customer "), std::string::npos) << rows[0];
    EXPECT_NE(rows[1].find(" RENAME 4 0 " + std::string(240, 'x') + " second \xE9t\xE9"), std::string::npos)
        << rows[1];
    model = first;
}

TEST_P(RedoLogTest, AnotherSectionIsPutBackAndASectionWithoutDataStopsTheRun) {
    RunContext run;
    InitRunContext(&run);
    // A table of another name means that the file has no redo log, which is no error. Its name has
    // been read to find that out, yet the next reader still has to get it.
    EXPECT_EQ(
        ReadSection(&run,
                    "/BEGIN_TABLE QELOTHR\r\nOID     N8\r\n/BEGIN_DATA QELOTHR\r\n/END_TABLE QELOTHR\r\n"),
        1);
    EXPECT_EQ(next, "QELOTHR");
    // The columns are there but the data never begins, so the result is 0; a file that ends
    // without a redo section gives 1, as the following check shows.
    EXPECT_EQ(ReadSection(&run, "/BEGIN_TABLE QELREDO\r\nREDO    N8\r\n"), 0);
    EXPECT_EQ(ReadSection(&run, ""), 1);
}

TEST_P(RedoLogTest, TextsLongerThanTheirColumnsAreCut) {
    RunContext run;
    InitRunContext(&run);
    // Written by hand because Redo would cut the texts before they reach the file. The 25 letters
    // of the operation must come back as 20, and the 300 of the first parameter as 240.
    const std::string section =
        "/BEGIN_TABLE QELREDO\r\n@       N5\r\nREDO    N8\r\nOPER    A20\r\nMODL    N8\r\n"
        "SUBM    N8\r\nOBJT    N5\r\nPRM1    A240\r\nPRM2    A240\r\n"
        "/BEGIN_DATA QELREDO\r\n" +
        Lines({"1", "1", std::string(25, 'o'), "1", "0", "7", std::string(300, 'p'), "q"}) +
        "/END_TABLE QELREDO\r\n";
    ASSERT_EQ(ReadSection(&run, section), 1);
    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].find(" " + std::string(20, 'o') + " 7 0 " + std::string(240, 'p') + " q"),
              std::string::npos)
        << rows[0];
}

struct RowCase {
    const char* what;
    std::int32_t mode;
    std::int32_t subMode;
    DWORD mark;
    // When false, the file names the id 4242, which was not inserted.
    bool stored;    // the row's id is in the dictionary before
    LONG submodel;  // number in the file; its id-map entry below
    std::int32_t submodelStatus;
    DWORD outcome;
    const char* after;  // the model's rows afterwards: "old", "new" (another id), "changed", "none"
};

// The stored row is "ADD" of class 3 and the file's row is "MOVE" of class 12, so the text of what
// remains tells which one won. Mark 2 on a stored row gives "MOVE" under the old id, while the
// same mark on a missing row gives "MOVE" under a new id. In modes 3 and 5 nothing is written,
// whatever the mark.
TEST_P(RedoLogTest, EachRowIsStoredAsItsMarkAndTheRunDecide) {
    const RowCase cases[] = {
        {"unmarked", 1, 1, 0, true, 0, 0, 0, "old"},
        {"created", 1, 1, 1, false, 0, 0, 1, "new"},
        {"modified", 1, 1, 2, true, 0, 0, 2, "changed"},
        {"modified but missing", 1, 1, 2, false, 0, 0, 1, "new"},
        {"deleted", 1, 1, 4, true, 0, 0, 4, "none"},
        {"deleted and missing", 1, 1, 4, false, 0, 0, 8, "none"},
        {"created and deleted", 1, 1, 5, false, 0, 0, 8, "none"},
        {"simulation", 3, 1, 2, true, 0, 0, 8, "old"},
        {"comparison", 5, 1, 1, false, 0, 0, 8, "none"},
        {"matched by key", 1, 3, 1, false, 0, 0, 8, "none"},
        {"creating run", 1, 2, 0, false, 0, 0, 1, "new"},
        {"creation", 4, 1, 2, false, 0, 0, 1, "new"},
        {"creating run, deleted", 1, 2, 4, false, 0, 0, 8, "none"},
        {"sub-model taken", 1, 1, 1, false, 7, 2, 1, "new in 900"},
        {"sub-model near the limit", 1, 1, 1, false, 2147483600, 1, 1, "new in 900"},
        {"sub-model not chosen", 1, 1, 1, false, 7, 8, 99, "none"},
        {"sub-model deleted", 1, 1, 1, false, 7, 4, 99, "none"},
        {"sub-model unknown", 1, 1, 1, false, 8, 2, 99, "none"},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.what);
        ResetIdMapState();
        RedoRecord old = Redo("ADD", 3);
        old.model = model.id;
        if (c.stored) {
            ASSERT_EQ(InsertRedoRow(nullptr, &old), 1);
        } else {
            old.id = 4242;
        }
        if (c.submodel != 0) {
            // The file's number 8 is one the run does not know.
            const std::int64_t known = c.submodel == 8 ? 7 : c.submodel;
            // Sub-models are mapped with an offset added on both sides, but the row stores the
            // plain number: 7 in the file becomes 900. The sum is made in 64 bits, because a
            // number such as 2147483600 leaves only 47 before a 32-bit value overflows.
            ASSERT_TRUE(AddIdMapping(c.submodelStatus, kPhysicalModelClass, "S", "S",
                                     known + kSubmodelIdOffset, 0, 900 + kSubmodelIdOffset, 0, 0, 0));
        }
        RunContext run;
        InitRunContext(&run);
        run.mode = c.mode;
        run.subMode = c.subMode;
        // The model number in the file is deliberately not that of the model read into; the rows
        // are still expected under the latter.
        const std::string rowText =
            Lines({std::to_string(c.mark), std::to_string(old.id), "MOVE", std::to_string(model.id + 1000),
                   std::to_string(c.submodel), "12", "a", "b"});
        const std::string section =
            "/BEGIN_TABLE QELREDO\r\n@       N5\r\nREDO    N8\r\nOPER    A20\r\nMODL    N8\r\n"
            "SUBM    N8\r\nOBJT    N5\r\nPRM1    A240\r\nPRM2    A240\r\n"
            "/BEGIN_DATA QELREDO\r\n" +
            rowText + "/END_TABLE QELREDO\r\n";
        // A row that is skipped, even for a sub-model the run does not know, does not stop the
        // run: the section still returns 1.
        ASSERT_EQ(ReadSection(&run, section), 1);
        const std::vector<std::string> rows = Rows();
        const std::string after = c.after;
        // Two spaces end the text because both parameters are empty.
        const std::string oldRow = std::to_string(old.id) + " ADD 3 0  ";
        if (after == "old") {
            EXPECT_EQ(rows, std::vector<std::string>{oldRow});
        } else if (after == "changed") {
            EXPECT_EQ(rows, std::vector<std::string>{std::to_string(old.id) + " MOVE 12 0 a b"});
        } else if (after == "none") {
            EXPECT_TRUE(rows.empty()) << rows[0];
        } else {
            ASSERT_EQ(rows.size(), 1u);
            // A search from the end limited to position 0 tests whether the line starts with the
            // file's id; it must not, since an inserted row gets an id of its own.
            EXPECT_NE(rows[0].rfind(std::to_string(old.id) + " ", 0), 0u) << rows[0];
            EXPECT_NE(rows[0].find(after == "new" ? " MOVE 12 0 a b" : " MOVE 12 900 a b"), std::string::npos)
                << rows[0];
        }
        // Takes back the stored row and the ones read in, so that the next case starts from a
        // model without rows.
        RollbackTransaction(nullptr);
    }
}

// A file's id of another model's row names nothing in the model it is read into: modified, the
// row comes in as new; deleted, it is skipped; the other model's row stays as it was.
TEST_P(RedoLogTest, AFilesIdOfAnotherModelsRowNeverReachesThatRow) {
    RedoRecord theirs = Redo("ADD", 3);
    theirs.model = model.id;
    ASSERT_EQ(InsertRedoRow(nullptr, &theirs), 1);
    ModelFileHeader other = ModelHeader("Depot", "DPT", projectId, kPhysicalModelClass);
    ASSERT_EQ(InsertModel(nullptr, &other), 1);
    // Committed, so that the rollback after mark 2 leaves both models and the row in place for
    // mark 4.
    ASSERT_TRUE(CommitTransaction(nullptr));
    const std::vector<std::string> before = Rows();
    for (const int mark : {2, 4}) {
        SCOPED_TRACE(mark);
        RunContext run;
        InitRunContext(&run);
        const std::string section =
            "/BEGIN_TABLE QELREDO\r\n@       N5\r\nREDO    N8\r\nOPER    A20\r\nMODL    N8\r\n"
            "SUBM    N8\r\nOBJT    N5\r\nPRM1    A240\r\nPRM2    A240\r\n"
            "/BEGIN_DATA QELREDO\r\n" +
            Lines({std::to_string(mark), std::to_string(theirs.id), "MOVE", std::to_string(model.id), "0",
                   "12", "a", "b"}) +
            "/END_TABLE QELREDO\r\n";
        ASSERT_EQ(ReadSection(&run, section, &other), 1);
        // Compares whole lines, so a changed text in the other model's row would show as well as a
        // missing row.
        EXPECT_EQ(Rows(), before);
        const std::vector<std::string> added = Rows(other.id);
        if (mark == 2) {
            ASSERT_EQ(added.size(), 1u);
            EXPECT_NE(added[0].rfind(std::to_string(theirs.id) + " ", 0), 0u) << added[0];
            EXPECT_NE(added[0].find(" MOVE 12 0 a b"), std::string::npos) << added[0];
        } else {
            EXPECT_TRUE(added.empty());
        }
        RollbackTransaction(nullptr);
    }
}

TEST_P(RedoLogTest, UpdatesOfVanishedRowsInsertAndFailedDeletesStopTheRun) {
    RedoRecord r = Redo("ADD", 3);
    r.model = model.id;
    // No row has been inserted, so this id matches none and the update turns into an insertion,
    // which puts the new id into the record.
    r.id = 777;
    ASSERT_EQ(UpdateRedoRow(nullptr, &r), 1);
    EXPECT_NE(r.id, 777);
    EXPECT_EQ(Rows().size(), 1u);
    CopyStringN(r.operation, "DROP", 20);
    // Now the id in the record exists, so the row is changed in place and the model still has just
    // one.
    ASSERT_EQ(UpdateRedoRow(nullptr, &r), 1);
    EXPECT_EQ(Rows(), std::vector<std::string>{std::to_string(r.id) + " DROP 3 0  "});

    EXPECT_EQ(DeleteRedoRow(nullptr, r.id), 1);
    EXPECT_TRUE(Rows().empty());
    // With the table renamed the statement itself fails, which is different from finding no row to
    // delete.
    ASSERT_TRUE(ExecuteSqlText(nullptr, "ALTER TABLE REDO RENAME TO REDO_GONE"));
    int result = -1;
    // The failure may show a box, so the call runs where boxes are answered. The result starts at
    // -1, so a 0 comes from the call.
    BoxesShownBy([&] { result = DeleteRedoRow(nullptr, r.id); });
    EXPECT_EQ(result, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, RedoLogTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
