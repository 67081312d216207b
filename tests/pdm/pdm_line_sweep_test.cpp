// The small physical model file with each of its whole value lines deleted, and then
// repeated: every copy is either refused as damaged, with nothing kept, or gives the objects
// of the whole file, less rows left aside with a warning. Each run stops at the question
// whether to commit, where the dictionary's rows are read and the run is rolled back, so one
// dictionary serves every copy.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/dictionary_db/table_dump.h"
#include "tests/pdm/pdm_run_fixture.h"
#include "tests/support/value_line_sweep.h"

namespace tq::test {
namespace {

// Every row of the dumped tables, the dictionary's ids shown as the codes of what they stand for.
std::vector<std::string> DictionaryRows() {
    const auto objects = IdNames("SELECT OBJT, CODE FROM OBJT");
    const std::map<std::string, std::map<std::string, std::string>> names = {
        {"PROJ", IdNames("SELECT PROJ, CODE FROM PROJ")},
        {"MODL", IdNames("SELECT MODL, CODE FROM MODL")},
        {"OBJT", objects},
        {"TABL", objects},
        {"COLN", objects},
        {"DOMN", objects}};
    std::vector<std::string> rows;
    for (const std::string& row : WithNames(DumpTable({"PROJ", {"CODE", "NAME"}, {}}), names)) {
        rows.push_back(row);
    }
    for (const DumpedTable& t : PdmDumpTables()) {
        for (const std::string& row : WithNames(DumpTable(t), names)) {
            rows.push_back(row);
        }
    }
    return rows;
}

class PdmLineSweepTest : public PdmRunTest {
protected:
    // A consolidation of the bytes as a new model, read at its commit question and rolled back.
    SweptRun Consolidate(const std::string& bytes) {
        const std::string path = Path("swept.pdm");
        WriteFile(path, bytes);
        ClearMessagesWindow();
        SweptRun seen = RunToCommitQuestion(DictionaryRows, [&] {
            RunContext run = Run(path, kRunModeConsolidate);
            run.options.Confirmation = 1;
            ConsolidatePdmModelFile(nullptr, &run);
        });
        seen.messages = Messages();
        ResetConsolidateObjectState();
        ResetSelectionState();
        ResetIdMapState();
        ResetFourGlRowState();
        ResetRedoLogState();
        ResetExtAttributeSectionState();
        EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM OBJT"), 0);
        return seen;
    }
};

TEST_P(PdmLineSweepTest, EveryDeletedOrRepeatedValueLineIsRefusedOrLeftAside) {
    const std::string file = ReadFile(std::string(TQ_PDM_TEST_DATA) + "/hand_typed.pdm");
    const SweptRun whole = Consolidate(file);
    ASSERT_TRUE(whole.reachedCommit) << whole.messages;
    ASSERT_GT(whole.rows.size(), 10u);
    // PostgreSQL takes a sample: the reading is the same, each run costs more there.
    const std::size_t step = GetParam() == DbBackend::SQLite ? 1 : 9;
    SweepValueLines(file, whole.rows, step, [&](const std::string& bytes) { return Consolidate(bytes); });
}

// A file cut right after its sub-models is read as far as it goes, and said to lack every
// table that the extraction always writes after them.
TEST_P(PdmLineSweepTest, AFileCutAfterItsSubModelsNamesEveryTableItLacks) {
    const std::string full = ReadFile(std::string(TQ_PDM_TEST_DATA) + "/full_model.pdm");
    const std::string end = "/END_TABLE QELSUBM\r\n\r\n";
    const std::size_t at = full.find(end);
    ASSERT_NE(at, std::string::npos);
    const SweptRun seen = Consolidate(full.substr(0, at + end.size()));
    ASSERT_TRUE(seen.reachedCommit) << seen.messages;
    for (const char* table : {"QELCNST", "QELEXAT", "QELEXAV"}) {
        EXPECT_NE(seen.messages.find(std::string("Warning: the file has no table ") + table +
                                     ", which every model file of its kind holds: the file may be cut"),
                  std::string::npos)
            << seen.messages;
    }
    EXPECT_EQ(seen.messages.find("Warning: the file has no table QELSUBM"), std::string::npos)
        << seen.messages;
}

INSTANTIATE_TEST_SUITE_P(Backends, PdmLineSweepTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
