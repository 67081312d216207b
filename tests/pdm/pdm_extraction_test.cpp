// A physical model of the dictionary written into a model file on every backend: the
// sections and their order for an empty model and for one with every class, the numbers
// that tie rows together, and the failures that leave the user's file as it was.

#include <gtest/gtest.h>

#include <dirent.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/application.h"
#include "foundation/messages/messages_window.h"
#include "pdm/pdm_extraction.h"
#include "platform/user/automation.h"
#include "platform/user/cursor.h"
#include "repository/run_context.h"
#include "tests/pdm/model_file_sections.h"
#include "tests/pdm/pdm_model_builder.h"
#include "tests/support/folder_listing.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

// Each test adds rows to the dictionary, commits them, has ExtractPdmModelFile write a file in a
// scratch folder, then reads that file back as sections and compares them with the ids the rows
// received. The fixture's model_ links the steps: Request copies it into the run, so it must name
// the wanted model before Extract is called. This list is the expected order of the class
// sections, used whole for the empty model and name by name for the full one. The failure test
// instead starts from a file with known content and checks that nothing around it has moved.
const std::vector<std::string> kClassSections = {
    "QELDOMN", "QELTABL", "QELCOLN", "QELREFR", "QELCCOL", "QELCREF", "QELINDX", "QELCIDX",
    "QELAKEY", "QELCKEY", "QELTRGR", "QELPROC", "QELVIEW", "QELRULE", "QELTSPC", "QELSTOR",
};

// Adds a scratch folder and the extraction calls to PdmModelTest, whose helpers put the objects
// into the dictionary and whose model_ is the model extracted by default.
class PdmExtractionTest : public PdmModelTest {
protected:
    void SetUp() override {
        PdmModelTest::SetUp();
        // A skip or a fatal failure inside the base SetUp only returns from that function, so it
        // has to be asked for here before going on.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // The folder starts out empty, and the FilesIn checks count on that: a single stray file
        // makes them fail.
        dir_ = MakeScratchDir();
        ClearMessagesWindow();
    }
    // GoogleTest calls this even when SetUp returned early. Queued answers and the messages window
    // live outside the fixture, so they are cleared here to keep them from reaching the next test.
    void TearDown() override {
        automation::ClearAnswers();
        CloseMessagesWindow(false);
        ClearMessagesWindow();
        PdmModelTest::TearDown();
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    RunContext Request(const std::string& path, const char* type = "PDM") const {
        RunContext run{};
        // The general set-up comes before the fields below, so that it cannot overwrite the type,
        // model and path chosen by the caller.
        InitExtractionContext(&run);
        CopyStringN(run.modelType, type, 3);
        run.modelId = model_;
        CopyStringN(run.filePath, path.c_str(), kPathChars - 1);
        return run;
    }
    // Gives 1 for a written file and 0 for a refused or failed one. It takes the model from
    // model_; a test that needs another id builds the run with Request and changes modelId itself.
    int Extract(const std::string& path, const char* type = "PDM") {
        RunContext run = Request(path, type);
        return ExtractPdmModelFile(nullptr, &run, 1);
    }

    std::string dir_;
};

// The model is committed with no object in it, so whatever sections appear are those an extraction
// writes regardless of content.
TEST_P(PdmExtractionTest, AnEmptyModelGivesEveryClassSectionEmptyAndNoOptionalSection) {
    AddModelRows("EMPTY", "ORA7", "begin", "end");
    ASSERT_TRUE(CommitTransaction(nullptr));
    const std::string path = Path("empty.pdm");
    ASSERT_EQ(Extract(path), 1);
    const auto sections = ReadModelFileSections(path);
    // Built in three parts: 2 leading sections, the 16 class sections and 9 closing ones, 27 names
    // in all.
    std::vector<std::string> expected = {"QELHEAD", "QELMODL"};
    expected.insert(expected.end(), kClassSections.begin(), kClassSections.end());
    for (const char* s : {"QELSUBM", "QELCNST", "QELEXAT", "QELEXAV", "QELFONT", "QELPENS", "QELBRSH",
                          "QELPROP", "QELSYMB"}) {
        expected.push_back(s);
    }
    // Comparing the whole vectors checks order and absence together: an optional section such as
    // GXFRMT or QELREDO would make the list longer and fail here.
    EXPECT_EQ(SectionNames(sections), expected);
    for (const std::string& name : kClassSections) {
        EXPECT_TRUE(FindSection(sections, name)->rows.empty()) << name;
    }
    const FileSection* head = FindSection(sections, "QELHEAD");
    // An assertion that stops the test, because rows[0] is read next and an empty vector has no
    // such element.
    ASSERT_EQ(head->rows.size(), 1u);
    EXPECT_EQ(head->rows[0].at("NAME"), "T-Quorvane/PDM");
    EXPECT_EQ(head->rows[0].at("VERS"), "4.0.0");
    EXPECT_EQ(head->rows[0].at("USER"), "ADMIN");
    const FileSection* model = FindSection(sections, "QELMODL");
    ASSERT_EQ(model->rows.size(), 1u);
    const auto& m = model->rows[0];
    EXPECT_EQ(m.at("OID"), Id(model_));
    EXPECT_EQ(m.at("MODL"), Id(model_));
    EXPECT_EQ(m.at("CODE"), "EMPTY");
    EXPECT_EQ(m.at("DBMS"), "ORA7");
    EXPECT_EQ(m.at("FILE"), "def.xdb");
    EXPECT_EQ(m.at("HEAD"), "begin");
    EXPECT_EQ(m.at("FOOT"), "end");
    EXPECT_EQ(m.at("PCOD"), "PROJ");
    // The extraction time changes from run to run, so the test can only ask that one was written.
    EXPECT_NE(m.at("EDAT"), "0");
    // Also shows that no working file stays beside the result.
    EXPECT_EQ(FilesIn(dir_), std::vector<std::string>{"empty.pdm"});
}

// At least one object of each class is created, so no class section may be empty. The expected
// numbers are read from the created records with IdOf instead of being written into the test.
TEST_P(PdmExtractionTest, RowsCarryDictionaryIdsAndTieCouplesTogether) {
    AddModelRows("FULL");
    auto* dom = Domain("D1");
    auto* t1 = Table("T1");
    auto* t2 = Table("T2");
    auto* c1 = Column(t1, "C1", 1, dom);
    auto* c2 = Column(t2, "C2", 1);
    auto* ref = Reference("R1", t1, t2);
    auto* cp = Couple(ref, c1, c2, 1);
    auto* idx = Index("I1", t1);
    IndexColumn(idx, c1, 1);
    auto* key = AlternateKey("K1", t1, 1);
    KeyColumn(key, c1, 1);
    // Two triggers share the word INSERT on different tables, so only TABL tells their rows apart.
    Trigger("INSERT", t1, "begin end");
    Trigger("INSERT", t2);
    // Created last and without a table, yet expected as the first row below: the order in the file
    // does not follow the order of creation.
    Trigger("CONNECT", nullptr);
    Procedure("P1");
    View("V1");
    Rule("RU1", 3);
    Tablespace("TS1");
    Storage("ST1");
    ASSERT_TRUE(CommitTransaction(nullptr));
    const std::string path = Path("full.pdm");
    ASSERT_EQ(Extract(path), 1);
    const auto sections = ReadModelFileSections(path);
    for (const std::string& name : kClassSections) {
        const FileSection* s = FindSection(sections, name);
        // Stops the test on a missing section, since the pointer is followed on the next line.
        ASSERT_NE(s, nullptr) << name;
        EXPECT_FALSE(s->rows.empty()) << name;
        for (const auto& row : s->rows) {
            EXPECT_EQ(row.at("@"), "0") << name;
        }
    }
    // Each couple: one QELCCOL row and one QELCREF row under the couple's own id.
    const FileSection* ccol = FindSection(sections, "QELCCOL");
    const FileSection* cref = FindSection(sections, "QELCREF");
    ASSERT_EQ(ccol->rows.size(), 1u);
    ASSERT_EQ(cref->rows.size(), 1u);
    EXPECT_EQ(ccol->rows[0].at("OID"), Id(IdOf(cp)));
    EXPECT_EQ(ccol->rows[0].at("CCOL"), Id(IdOf(cp)));
    // The path from a reference to its columns takes two steps: QELCREF ties R1 to the couple, and
    // QELCCOL ties the couple to C1 and C2, in the same order as TABL1 and TABL2 of the reference.
    EXPECT_EQ(ccol->rows[0].at("COLN1"), Id(IdOf(c1)));
    EXPECT_EQ(ccol->rows[0].at("COLN2"), Id(IdOf(c2)));
    EXPECT_EQ(cref->rows[0].at("CREF"), Id(IdOf(cp)));
    EXPECT_EQ(cref->rows[0].at("CCOL"), Id(IdOf(cp)));
    EXPECT_EQ(cref->rows[0].at("REFR"), Id(IdOf(ref)));
    // Triggers have no number of their own; the model's trigger has table 0 and comes first.
    const FileSection* trgr = FindSection(sections, "QELTRGR");
    // Compares the full column list, so an added OID column or a changed order fails as well.
    EXPECT_EQ(trgr->columns, (std::vector<std::string>{"@", "TEMP", "TEXT", "NAME", "TABL", "ALWS"}));
    ASSERT_EQ(trgr->rows.size(), 3u);
    EXPECT_EQ(trgr->rows[0].at("TEMP"), "CONNECT");
    EXPECT_EQ(trgr->rows[0].at("TABL"), "0");
    EXPECT_EQ(trgr->rows[1].at("TABL"), Id(IdOf(t1)));
    EXPECT_EQ(trgr->rows[1].at("TEXT"), "begin end");
    EXPECT_EQ(trgr->rows[2].at("TABL"), Id(IdOf(t2)));
    EXPECT_EQ(trgr->rows[1].at("NAME"), "u_INSERT");
    // Parents by their dictionary ids; running numbers count rows.
    const FileSection* coln = FindSection(sections, "QELCOLN");
    EXPECT_EQ(coln->rows[0].at("TABL"), Id(IdOf(t1)));
    EXPECT_EQ(coln->rows[0].at("DOMN"), Id(IdOf(dom)));
    // C2 was created without a domain, and a missing parent is written as 0, not as an empty
    // value.
    EXPECT_EQ(coln->rows[1].at("DOMN"), "0");
    const FileSection* tabl = FindSection(sections, "QELTABL");
    EXPECT_EQ(tabl->rows[1].at("NUMR"), "2");
    EXPECT_EQ(tabl->rows[1].at("MODL"), Id(model_));
    const FileSection* refr = FindSection(sections, "QELREFR");
    EXPECT_EQ(refr->rows[0].at("TABL1"), Id(IdOf(t1)));
    EXPECT_EQ(refr->rows[0].at("TABL2"), Id(IdOf(t2)));
    EXPECT_EQ(refr->rows[0].at("DRUL"), "2");
    EXPECT_EQ(FindSection(sections, "QELRULE")->rows[0].at("TYPE"), "3");
}

// The second and third accepted types find ok.pdm already there and still return 1 with no answer
// queued: at this level an existing file is replaced without a question.
TEST_P(PdmExtractionTest, TypesPdmAndMpdInAnyCaseAreTakenAndOthersRefused) {
    AddModelRows("M1");
    ASSERT_TRUE(CommitTransaction(nullptr));
    for (const char* type : {"PDM", "mpd", "Pdm"}) {
        EXPECT_EQ(Extract(Path("ok.pdm"), type), 1) << type;
    }
    // One check after the loop is enough for the three refused types, because a write by any of
    // them would have replaced this text.
    WriteFile(Path("kept.pdm"), "old content");
    for (const char* type : {"CDM", "MCD", ""}) {
        EXPECT_EQ(Extract(Path("kept.pdm"), type), 0) << type;
    }
    EXPECT_EQ(ReadFile(Path("kept.pdm")), "old content");
}

// Whatever stops an extraction, the user's file stays as it was, no other file is left,
// the read transaction is rolled back and the cursor comes back.
TEST_P(PdmExtractionTest, AFailedExtractionLeavesTheOldFileAndNothingElse) {
    // Kept in a local variable because model_ is changed below, while the last case and the
    // missing folder still need the physical model.
    const LONG pdm = AddModelRows("M1");
    Table("T1");
    model_ = kModel;
    ModelFileHeader cdm{};
    cdm.classId = kConceptualModelClass;
    cdm.projectId = QueryNumber("SELECT PROJ FROM PROJ");
    CopyStringN(cdm.name, "Concept", 30);
    CopyStringN(cdm.code, "CDM1", 30);
    // The conceptual model's id is read from cdm when the cases are built, so the insertion has to
    // come first.
    ASSERT_EQ(InsertModel(nullptr, &cdm), 1);
    ASSERT_TRUE(CommitTransaction(nullptr));
    const std::string path = Path("kept.pdm");
    WriteFile(path, "old content");

    // One way to make an extraction fail; dropped is null when the dictionary's tables stay
    // complete.
    struct Case {
        const char* what;
        LONG model;
        const char* dropped;
    };
    // The case that drops a table must stay last: the drop is committed and not undone, so later
    // cases would fail because of it and not for their own reason.
    const Case cases[] = {
        {"an unknown model", 999999, nullptr},
        {"a conceptual model", cdm.id, nullptr},
        {"a class table dropped", pdm, "MPDINDX"},
    };
    for (const Case& c : cases) {
        if (c.dropped != nullptr) {
            // PostgreSQL refuses to drop a table that other objects depend on unless CASCADE is
            // given.
            const std::string cascade = GetParam() == DbBackend::PostgreSQL ? " CASCADE" : "";
            // Committed at once, so that the rollback under test cannot bring the table back.
            ASSERT_TRUE(RunAndCommit(std::string("DROP TABLE ") + c.dropped + cascade));
        }
        // An uncommitted row that the extraction's rollback takes away.
        ASSERT_TRUE(ExecuteSqlText(nullptr, "INSERT INTO CNST(MODL,CNST,NAME) VALUES(1,424242,'marker')"));
        // Taken just before the run, to be compared with the cursor found after it.
        const HCURSOR before = GetCursor();
        RunContext run = Request(path);
        run.modelId = c.model;
        {
            // The inner block ends the capture before the checks below run.
            DisplayCapture capture(c.dropped ? 1 : 0);
            EXPECT_EQ(ExtractPdmModelFile(nullptr, &run, 1), 0) << c.what;
        }
        EXPECT_EQ(ReadFile(path), "old content") << c.what;
        EXPECT_EQ(FilesIn(dir_), std::vector<std::string>{"kept.pdm"}) << c.what;
        // A transaction sees its own pending rows, so a count of 0 means the marker was really
        // rolled back and is not merely uncommitted.
        EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM CNST WHERE CNST=424242"), 0) << c.what;
        EXPECT_EQ(GetCursor(), before) << c.what;
    }
    // A folder that does not exist: nothing is written anywhere.
    model_ = pdm;
    // Queued before the call, because the box has to find its answer while the extraction is
    // running; ClearAnswers then drops it if it was not used.
    automation::AnswerMessageBox("", IDOK);
    EXPECT_EQ(Extract(dir_ + "/missing/out.pdm"), 0);
    automation::ClearAnswers();
    EXPECT_EQ(FilesIn(dir_), std::vector<std::string>{"kept.pdm"});
}

// Runs each test once per backend; GetParam in the failure test reads the same value to choose its
// DROP statement.
INSTANTIATE_TEST_SUITE_P(Backends, PdmExtractionTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
