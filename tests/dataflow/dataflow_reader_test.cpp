// The data-flow reader on files as others write them, on every backend: one table of
// small files, each with what the run gives, the boxes and warnings it shows and what the
// dictionary holds after it. Bad files stop the run with nothing kept; rows that cannot
// be taken are left aside with a warning line and the rest is read.

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>

#include "dataflow/dataflow_consolidation_run.h"
#include "dataflow/dataflow_extraction.h"
#include "dictionary_db/odbc_api.h"
#include "foundation/date_time.h"
#include "foundation/messages/messages_window.h"
#include "platform/user/automation.h"
#include "platform/windows.h"
#include "repository/consolidate_object.h"
#include "repository/id_maps.h"
#include "repository/model_file_sections.h"
#include "repository/selection_set.h"
#include "resources/messages_window_ids.h"
#include "tests/dataflow/dataflow_db_fixture.h"
#include "tests/dataflow/dataflow_file_builder.h"

namespace tq::test {
namespace {

using Writer = std::function<void(CdmFileBuilder&)>;
using Check = std::function<void()>;

// One process whose name equals its code, with "L" in front for the label. PRCS and MODL are not
// given, so OID alone numbers it. The caller opens the table first.
void Process(CdmFileBuilder& b, long oid, const std::string& code, const std::string& numr = "") {
    b.Row(
        {{"@", "1"}, {"OID", N(oid)}, {"NAME", code}, {"CODE", code}, {"LABL", "L" + code}, {"NUMR", numr}});
}

// A model with processes 11 and 12, an information object 21 and a store 31.
void Basics(CdmFileBuilder& b) {
    // Head and model table come first, as the reader requires, so a case that uses this must call
    // it before writing anything else. The store table is still the current one on return; a case
    // opens its own next.
    b.Head("T-Quorvane/OFM");
    WriteDfdModelTable(b, 1, "Flows", "FLW");
    b.Begin(kDfdPrcsDescription);
    Process(b, 11, "P1");
    Process(b, 12, "P2");
    b.Begin(kDfdInfoDescription);
    b.Row({{"@", "1"}, {"OID", "21"}, {"NAME", "I1"}, {"CODE", "I1"}});
    b.Begin(kDfdStorDescription);
    b.Row({{"@", "1"}, {"OID", "31"}, {"NAME", "S1"}, {"CODE", "S1"}});
}

// The caller opens the table, because one case writes flows under a layout of its own. `type` is
// text so that a value too big for the format can be written as well.
void Flow(CdmFileBuilder& b, long oid, const std::string& code, long end1, long end2,
          const std::string& type = "0") {
    b.Row({{"@", "1"},
           {"OID", N(oid)},
           {"NAME", code},
           {"CODE", code},
           {"OBJ1", N(end1)},
           {"OBJ2", N(end2)},
           {"TYPE", type}});
}

// The case lambdas live outside the fixture class and cannot reach its protected Count, hence this
// one.
long Count(const std::string& table, const std::string& where = "1=1") {
    return QueryNumber("SELECT COUNT(*) FROM " + table + " WHERE " + where);
}

// One file and what its run must give. The test writes the file, runs the consolidation, compares
// result and message, and calls `check` while the dictionary still holds what the run left.
struct ReaderCase {
    const char* name;
    Writer write;
    // 1 when the run is kept, 0 when it stops. Rows left aside with a warning still give 1.
    int result;
    // Decides which answer is queued as well: with null, the run is expected to ask whether to
    // create the project.
    const char* box;      // expected box, or null
    const char* warning;  // expected Messages line, or null
    Check check;
    const char* noColumns = nullptr;  // a table whose column lines the file lacks
};

// The cases share one dictionary, emptied after each, so the checks can count whole tables.
const ReaderCase kCases[] = {
    {"first table not QELHEAD",
     [](CdmFileBuilder& b) {
         // Without Head the file opens with DFDMODL, and the run must stop before it asks about
         // the project.
         WriteDfdModelTable(b, 1, "Flows", "FLW");
         b.Begin(kDfdPrcsDescription);
         Process(b, 11, "P1");
     },
     0, "Unknown file format", nullptr, [] { EXPECT_EQ(Count("OBJT"), 0); }},
    {"second table not DFDMODL",
     [](CdmFileBuilder& b) {
         b.Head("T-Quorvane/OFM");
         b.Begin(kDfdPrcsDescription);
         Process(b, 11, "P1");
         WriteDfdModelTable(b, 1, "Flows", "FLW");
     },
     0, "Unknown file format", nullptr, [] { EXPECT_EQ(Count("OBJT"), 0); }},
    {"reordered and extra columns",
     [](CdmFileBuilder& b) {
         b.Head("T-Quorvane/OFM");
         WriteDfdModelTable(b, 1, "Flows", "FLW");
         // The order differs from the usual layout and XTRA is unknown to it. The check on LABL
         // and LLVL holds only if cells are matched by column name and not by position.
         static const LayoutColumn kColumns[] = {
             {"LLVL", CELL_INT, 1}, {"XTRA", CELL_TEXT, 10}, {"CODE", CELL_TEXT, 30}, {"LABL", CELL_TEXT, 80},
             {"OID", CELL_LONG, 8}, {"NAME", CELL_TEXT, 30}, {"@", CELL_INT, 5},
         };
         b.Begin("DFDPRCS", BuildSectionLayout(kColumns));
         b.Row({{"LLVL", "1"},
                {"XTRA", "ignored"},
                {"CODE", "P1"},
                {"LABL", "moved"},
                {"OID", "11"},
                {"NAME", "P1"},
                {"@", "1"}});
     },
     1, nullptr, nullptr, [] { EXPECT_EQ(Count("DFDPRCS", "LABL='moved' AND LLVL=1"), 1); }},
    {"OBJ2 naming no object of the file",
     [](CdmFileBuilder& b) {
         Basics(b);
         b.Begin(kDfdFlowDescription);
         // 999 is no object of the file, so this flow is dropped together with its OBJT row. The
         // next flow, from process 11 to store 31, shows that reading goes on.
         Flow(b, 41, "F1", 11, 999);
         Flow(b, 42, "F2", 11, 31);
     },
     1, nullptr, "the object 41 of the table DFDFLOW is left aside",
     [] {
         EXPECT_EQ(Count("DFDFLOW"), 1);
         EXPECT_EQ(Count("OBJT", "CODE='F1'"), 0);
     }},
    {"flow items before their flows",
     [](CdmFileBuilder& b) {
         Basics(b);
         b.Begin(kDfdDfdiDescription);
         // Flow 41 has not been read yet when this pair names it. References are resolved against
         // the rows read so far, with no second pass, so the pair is dropped while the flow below
         // is kept.
         b.Row({{"@", "1"}, {"OID", "51"}, {"FLOW", "41"}, {"INFO", "21"}});
         b.Begin(kDfdFlowDescription);
         Flow(b, 41, "F1", 11, 12);
     },
     1, nullptr, "the object 51 of the table DFDDFDI is left aside",
     [] {
         EXPECT_EQ(Count("DFDDFDI"), 0);
         EXPECT_EQ(Count("DFDFLOW"), 1);
     }},
    {"information without domain, and naming an unknown one",
     [](CdmFileBuilder& b) {
         b.Head("T-Quorvane/OFM");
         WriteDfdModelTable(b, 1, "Flows", "FLW");
         b.Begin(kDfdInfoDescription);
         b.Row({{"@", "1"}, {"OID", "21"}, {"NAME", "I1"}, {"CODE", "I1"}, {"DOMN", "0"}});
         // Unlike a flow with an unknown end, an item with an unknown domain is kept; it is stored
         // with DOMN 0, just like the item above that has none.
         b.Row({{"@", "1"}, {"OID", "22"}, {"NAME", "I2"}, {"CODE", "I2"}, {"DOMN", "777"}});
     },
     1, nullptr, nullptr, [] { EXPECT_EQ(Count("DFDINFO", "DOMN=0"), 2); }},
    {"no sub-models and numbered processes",
     [](CdmFileBuilder& b) {
         b.Head("T-Quorvane/OFM");
         WriteDfdModelTable(b, 1, "Flows", "FLW");
         b.Begin(kDfdPrcsDescription);
         Process(b, 11, "P1", "1");
         Process(b, 12, "P2", "2");
         Process(b, 13, "P3", "3");
         // The table has its columns but no rows. The numbers of the processes must come through
         // regardless: 1 + 2 + 3 = 6, and P3 keeps 3.
         b.Begin("QELSUBM", CreateObjectListTable());
     },
     1, nullptr, nullptr,
     [] {
         EXPECT_EQ(QueryNumber("SELECT SUM(NUMR) FROM OBJT WHERE CLSS=131"), 6);
         EXPECT_EQ(QueryNumber("SELECT NUMR FROM OBJT WHERE CODE='P3'"), 3);
     }},
    {"a flow type that does not fit its 16 bits",
     [](CdmFileBuilder& b) {
         Basics(b);
         // Written by a program that gives the type more room than the format does.
         static const LayoutColumn kColumns[] = {
             {"@", CELL_INT, 5},     {"OID", CELL_LONG, 8},  {"NAME", CELL_TEXT, 30}, {"CODE", CELL_TEXT, 30},
             {"OBJ1", CELL_LONG, 8}, {"OBJ2", CELL_LONG, 8}, {"TYPE", CELL_LONG, 8}};
         b.Begin("DFDFLOW", BuildSectionLayout(kColumns));
         // 70000 is above 32767, the largest signed 16-bit number, and cut to 16 bits it would
         // turn into 4464; the flow is left aside instead. -32768 is the smallest value that fits,
         // so the second flow is stored unchanged.
         Flow(b, 41, "F1", 11, 12, "70000");
         Flow(b, 42, "F2", 11, 12, "-32768");
     },
     1, nullptr, "the object 41 of the table DFDFLOW is left aside: a number does not fit",
     [] {
         EXPECT_EQ(Count("DFDFLOW"), 1);
         EXPECT_EQ(Count("DFDFLOW", "TYPE=-32768"), 1);
     }},
    {"junk numbers and a duplicate number",
     [](CdmFileBuilder& b) {
         b.Head("T-Quorvane/OFM");
         WriteDfdModelTable(b, 1, "Flows", "FLW");
         b.Begin(kDfdPrcsDescription);
         // "x" in a number column does not cost the row. The next process repeats number 11: both
         // are stored, and the flow that names 11 at both ends still finds an object.
         b.Row({{"@", "1"}, {"OID", "11"}, {"NAME", "P1"}, {"CODE", "P1"}, {"LLVL", "x"}});
         Process(b, 11, "P2");
         b.Begin(kDfdFlowDescription);
         Flow(b, 41, "F1", 11, 11);
     },
     1, nullptr, nullptr,
     [] {
         EXPECT_EQ(Count("DFDPRCS"), 2);
         EXPECT_EQ(Count("DFDFLOW"), 1);
     }},
    {"entities without column lines",
     [](CdmFileBuilder& b) {
         Basics(b);
         b.Begin(kDfdEnttDescription);
         // The test removes the column lines of this table, so the row cannot be read. For
         // entities that costs the table alone, and the flow after it is still read.
         b.Row({{"@", "1"}, {"OID", "71"}, {"NAME", "E1"}, {"CODE", "E1"}});
         b.Begin(kDfdFlowDescription);
         Flow(b, 41, "F1", 11, 31);
     },
     1, nullptr, "the table DFDENTT is left unread",
     [] {
         EXPECT_EQ(Count("DFDENTT"), 0);
         EXPECT_EQ(Count("DFDFLOW"), 1);
     },
     "DFDENTT"},
    {"processes without column lines",
     [](CdmFileBuilder& b) {
         b.Head("T-Quorvane/OFM");
         WriteDfdModelTable(b, 1, "Flows", "FLW");
         b.Begin(kDfdPrcsDescription);
         // For processes the same defect ends the run: the result is 0, nothing is kept, and the
         // milder "left unread" line must not appear.
         Process(b, 11, "P1");
     },
     0, nullptr, "The columns of the table DFDPRCS cannot be read: the run stops.",
     [] {
         EXPECT_EQ(Count("OBJT"), 0);
         EXPECT_EQ(DfdMessages().find("left unread"), std::string::npos) << DfdMessages();
     },
     "DFDPRCS"},
};

// Adds to the dictionary fixture a scratch directory for the files, queued answers for the message
// boxes, and the clearing of what consolidation runs leave in memory.
class DfdReaderTest : public DfdDbTest {
protected:
    void SetUp() override {
        DfdDbTest::SetUp();
        // A failed assertion or a skip in the base SetUp returns from that function alone, so it
        // has to be asked about again here.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        dir_ = MakeScratchDir();
        ClearMessagesWindow();
    }
    void TearDown() override {
        // An answer still queued means that an expected box was not shown, which fails the test.
        for (const std::string& answer : automation::PendingAnswers()) {
            ADD_FAILURE() << "unused answer: " << answer;
        }
        automation::ClearAnswers();
        CloseMessagesWindow(false);
        ClearMessagesWindow();
        ResetConsolidateObjectState();
        ResetSelectionState();
        ResetIdMapState();
        DfdDbTest::TearDown();
    }
    // The context of a run on `path`. Project Sales (SAL) and model Flows (FLW) match what
    // WriteDfdModelTable and its callers here put in the files.
    static RunContext Run(const std::string& path, int mode) {
        RunContext run{};
        InitRunContext(&run);
        CopyStringN(run.modelType, "OFM", 3);
        CopyStringN(run.projectName, "Sales", 30);
        CopyStringN(run.projectCode, "SAL", 30);
        CopyStringN(run.modelName, "Flows", 30);
        CopyStringN(run.modelCode, "FLW", 30);
        CopyStringN(run.filePath, path.c_str(), kPathChars - 1);
        run.mode = mode;
        return run;
    }
    // The model Flows (FLW) without objects, consolidated; an extraction of it into `out`.
    void ConsolidateEmptyModel(RunContext* extraction, const std::string& out) {
        const std::string path = dir_ + "/empty.ofm";
        {
            CdmFileBuilder b(path);
            b.Head("T-Quorvane/OFM");
            WriteDfdModelTable(b, 1, "Flows", "FLW");
            // A failed assertion leaves this function only, so callers wrap the call in
            // ASSERT_NO_FATAL_FAILURE.
            ASSERT_TRUE(b.Close());
        }
        automation::AnswerMessageBox("create the project", IDYES);
        RunContext run = Run(path, kRunModeConsolidate);
        ASSERT_EQ(ConsolidateDataFlowModelFile(nullptr, &run), 1) << DfdMessages();
        InitExtractionContext(extraction);
        CopyStringN(extraction->modelType, "ofm", 3);
        // The dictionary gives the model an id of its own, so it is looked up by code; the 1 in
        // the file is of no use here.
        extraction->modelId = QueryNumber("SELECT MODL FROM MODL WHERE CODE='FLW'");
        CopyStringN(extraction->filePath, out.c_str(), kPathChars - 1);
    }

    std::string dir_;
};

TEST_P(DfdReaderTest, FilesAsOthersWriteThem) {
    for (const ReaderCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_ + "/case.ofm";
        {
            CdmFileBuilder b(path);
            c.write(b);
            ASSERT_TRUE(b.Close());
        }
        if (c.noColumns != nullptr) {
            std::string text = ReadFile(path);
            // Cuts out what lies between the line "/BEGIN_TABLE DFDENTT" and "/BEGIN_DATA
            // DFDENTT", for example. Both of these lines and the rows stay, so only the column
            // definitions are gone.
            const std::size_t from = text.find("/BEGIN_TABLE " + std::string(c.noColumns));
            const std::size_t columns = text.find('\n', from) + 1;
            text.erase(columns, text.find("/BEGIN_DATA " + std::string(c.noColumns)) - columns);
            WriteFile(path, text);
        }
        // Emptied before the run, so that a warning from an earlier case cannot satisfy this one.
        ClearMessagesWindow();
        if (c.box != nullptr) {
            automation::AnswerMessageBox(c.box, IDOK);
        } else {
            // The case without process columns has no box but gives 0: its run still asks about
            // the project, and stops later.
            automation::AnswerMessageBox("create the project", IDYES);
        }
        RunContext run = Run(path, kRunModeConsolidate);
        EXPECT_EQ(ConsolidateDataFlowModelFile(nullptr, &run), c.result) << DfdMessages();
        if (c.warning != nullptr) {
            EXPECT_NE(DfdMessages().find(c.warning), std::string::npos) << DfdMessages();
        }
        c.check();
        for (const std::string& answer : automation::PendingAnswers()) {
            ADD_FAILURE() << "unused answer: " << answer;
        }
        // Keeps an unused answer from being given to a box of the next case.
        automation::ClearAnswers();
        // Each case starts from an empty dictionary.
        ASSERT_TRUE(RunAndCommit("DELETE FROM OBJT"));
        // With PROJ empty, the next case is asked again whether to create the project, which its
        // queued answer relies on.
        for (const char* table : {"MODL", "PROJ", "BLBJ", "TXTS"}) {
            ASSERT_TRUE(RunAndCommit(std::string("DELETE FROM ") + table));
        }
        for (const char* table : kDataFlowTables) {
            ASSERT_TRUE(RunAndCommit(std::string("DELETE FROM ") + table));
        }
    }
}

TEST_P(DfdReaderTest, AnExtractionDateOfZeroTakesTheTimeOfTheRun) {
    const std::string path = dir_ + "/undated.ofm";
    {
        CdmFileBuilder b(path);
        Basics(b);
        ASSERT_TRUE(b.Close());
    }
    automation::AnswerMessageBox("create the project", IDYES);
    RunContext run = Run(path, kRunModeConsolidate);
    // Basics writes no extraction date, so the run fills referenceDate itself. It must lie between
    // the times before and after the call, with a second of slack on either side.
    const long before = static_cast<long>(std::time(nullptr));
    ASSERT_EQ(ConsolidateDataFlowModelFile(nullptr, &run), 1) << DfdMessages();
    EXPECT_GE(static_cast<long>(run.referenceDate), before - 1);
    EXPECT_LE(static_cast<long>(run.referenceDate), static_cast<long>(std::time(nullptr)) + 1);
}

TEST_P(DfdReaderTest, AFileCutShortKeepsNothing) {
    const std::string whole = dir_ + "/whole.ofm";
    ASSERT_TRUE(GenerateDfdModelFile(whole, 5));
    const std::string text = ReadFile(whole);
    const std::string cut = dir_ + "/cut.ofm";
    // The cut falls inside the row of the fourth flow, after whole tables and three whole flows.
    // Rows already taken must therefore be undone, and so must the project whose creation was
    // confirmed.
    WriteFile(cut, text.substr(0, text.find("Flow 3")));
    automation::AnswerMessageBox("create the project", IDYES);
    automation::AnswerMessageBox("Unknown file format", IDOK);
    RunContext run = Run(cut, kRunModeConsolidate);
    EXPECT_EQ(ConsolidateDataFlowModelFile(nullptr, &run), 0);
    EXPECT_EQ(Count("OBJT"), 0);
    EXPECT_EQ(Count("PROJ"), 0);
}

TEST_P(DfdReaderTest, AModelWithoutObjectsIsExtractedWithEveryTableAndNoSubObjects) {
    RunContext extraction{};
    const std::string out = dir_ + "/out.ofm";
    ASSERT_NO_FATAL_FAILURE(ConsolidateEmptyModel(&extraction, out));
    ASSERT_EQ(ExtractDataFlowModelFile(nullptr, &extraction, 1), 1);
    const std::string text = ReadFile(out);
    // Tables without rows are still written and closed. QELSUBO is the exception looked for below:
    // without objects it is left out.
    for (const char* table : {"DFDMODL", "DFDPRCS", "DFDENTT", "DFDSTOR", "DFDSPMG", "DFDDOMN", "DFDINFO",
                              "DFDFLOW", "DFDOFFP", "DFDDFDI", "DFDDSDI", "QELSUBM"}) {
        EXPECT_NE(text.find(std::string("/END_TABLE ") + table), std::string::npos) << table;
    }
    EXPECT_EQ(text.find("QELSUBO"), std::string::npos);
    // Only a data-flow run is taken; the file stays as it was.
    CopyStringN(extraction.modelType, "CDM", 3);
    // The refusal has to come before the file is opened for writing, or its old content would be
    // lost.
    EXPECT_EQ(ExtractDataFlowModelFile(nullptr, &extraction, 1), 0);
    EXPECT_EQ(ReadFile(out), text);
}

// A clock that tells the time by the statements run so far.
constexpr TimeValue kClockBase = 1600000000;
// Each executed statement moves this clock on by one second, so a time taken from it tells how
// many had run: 1600000012 means twelve.
TimeValue StatementClock() {
    return kClockBase + static_cast<TimeValue>(odbc::ExecutionCount());
}

// The extraction date is taken before the model is read, so that a change made while it is
// read counts as later than the extraction.
TEST_P(DfdReaderTest, TheExtractionDateIsTakenBeforeTheModelIsRead) {
    RunContext extraction{};
    const std::string out = dir_ + "/model.ofm";
    ASSERT_NO_FATAL_FAILURE(ConsolidateEmptyModel(&extraction, out));
    char file[kPathChars];
    CopyStringN(file, out.c_str(), kPathChars - 1);
    FileStream* stream = OpenFileStream(nullptr, file, kFileCreate);
    ASSERT_NE(stream, nullptr);
    // The destructor takes the statement clock away again however the block is left, so it cannot
    // reach later tests.
    struct ClockInUse {
        ClockInUse() { test_hooks::UseClock(StatementClock); }
        ~ClockInUse() { test_hooks::UseClock(nullptr); }
    };
    DfdModelRecord header{};
    long before = 0;
    {
        ClockInUse clock;
        // Counted just before the call. If the date is taken first, EDAT is the base plus exactly
        // this count; each statement run earlier would make it larger.
        before = odbc::ExecutionCount();
        EXPECT_EQ(WriteDfdModlSection(nullptr, &extraction, stream, &header), 1);
    }
    const long after = odbc::ExecutionCount();
    // The section fills the header with texts that the caller has to free.
    FreeModelFileTexts(&header);
    ASSERT_TRUE(CloseFileStream(stream));
    // Without this the date check would prove nothing: had no statement run, the count would be
    // the same whenever the clock was read.
    EXPECT_GT(after, before) << "the model is read from the dictionary";
    // The space that follows each value in the canonical text is part of the search, so a longer
    // number starting with the same digits does not match.
    EXPECT_NE(CanonicalDfdFile(out, {}).find("EDAT=" + std::to_string(kClockBase + before) + " "),
              std::string::npos)
        << CanonicalDfdFile(out, {});
}

// Runs each test of the suite once per backend in TQ_DB_BACKENDS.
INSTANTIATE_TEST_SUITE_P(Backends, DfdReaderTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
