// The small conceptual model file with each of its whole value lines deleted, and then
// repeated: every copy is either refused as damaged, with nothing kept, or gives the objects
// of the whole file, less rows left aside with a warning. Each run stops at the question
// whether to commit, where the dictionary's rows are read and the run is rolled back, so one
// dictionary serves every copy.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/cdm/cdm_file_builder.h"
#include "tests/cdm/cdm_run_fixture.h"
#include "tests/dictionary_db/table_dump.h"
#include "tests/support/value_line_sweep.h"

namespace tq::test {
namespace {

const std::vector<DumpedTable> kTables = {
    {"PROJ", {"CODE", "NAME"}, {}},
    {"MODL", {"MODL", "PROJ", "MCLS", "NAME", "CODE", "VERS", "LABL"}, {"DSCR", "ANNT"}},
    {"OBJT", {"OBJT", "MODL", "CLSS", "CODE", "NAME", "NUMR"}, {"DSCR", "ANNT"}},
    {"MCDDOMN",
     {"DOMN", "DTTP", "MLEN", "PREC", "UNIT", "FRMT", "LVAL", "HVAL", "DVAL", "UPPR", "LOWR", "NMDF"},
     {"VALS", "CRUL", "SRUL"}},
    {"MCDINFO",
     {"INFO", "DTTP", "MLEN", "PREC", "DOMN", "UNIT", "FRMT", "LVAL", "HVAL", "DVAL", "UPPR", "LOWR", "NMDF",
      "LABL"},
     {"VALS", "CRUL", "SRUL"}},
    {"MCDENTT", {"ENTT", "GENE", "NBRC", "LABL"}, {}},
    {"MCDPENT", {"PENT", "ENTT", "INFO", "IDTF", "MAND", "DISP"}, {}},
};

// Every row of the tables, the dictionary's ids shown as the codes of what they stand for.
std::vector<std::string> DictionaryRows() {
    auto objects = IdNames(
        "SELECT P.PENT, E.CODE||'.'||I.CODE FROM MCDPENT P, OBJT E, OBJT I WHERE E.OBJT=P.ENTT AND "
        "I.OBJT=P.INFO");
    objects.merge(IdNames("SELECT OBJT, CODE FROM OBJT"));
    const std::map<std::string, std::map<std::string, std::string>> names = {
        {"PROJ", IdNames("SELECT PROJ, CODE FROM PROJ")},
        {"MODL", IdNames("SELECT MODL, CODE FROM MODL")},
        {"OBJT", objects},
        {"DOMN", objects},
        {"INFO", objects},
        {"ENTT", objects},
        {"PENT", objects}};
    std::vector<std::string> rows;
    for (const DumpedTable& t : kTables) {
        for (const std::string& row : WithNames(DumpTable(t), names)) {
            rows.push_back(row);
        }
    }
    return rows;
}

class CdmLineSweepTest : public CdmRunTest {
protected:
    // A consolidation of the bytes as a new model, read at its commit question and rolled back.
    SweptRun Consolidate(const std::string& bytes) {
        const std::string path = Path("swept.cdm");
        WriteFile(path, bytes);
        ClearMessagesWindow();
        SweptRun seen = RunToCommitQuestion(DictionaryRows, [&] {
            RunContext run = Run(path, kRunModeConsolidate);
            run.options.Confirmation = 1;
            ConsolidateCdmModelFile(nullptr, &run);
        });
        seen.messages = Messages();
        ResetConsolidateObjectState();
        ResetSelectionState();
        ResetIdMapState();
        EXPECT_EQ(Objects(), 0);
        return seen;
    }
};

TEST_P(CdmLineSweepTest, EveryDeletedOrRepeatedValueLineIsRefusedOrLeftAside) {
    const std::string file = ReadFile(std::string(TQ_CDM_TEST_DATA) + "/hand_typed.cdm");
    const SweptRun whole = Consolidate(file);
    ASSERT_TRUE(whole.reachedCommit) << whole.messages;
    ASSERT_GT(whole.rows.size(), 10u);
    // PostgreSQL takes a sample: the reading is the same, each run costs more there.
    const std::size_t step = GetParam() == DbBackend::SQLite ? 1 : 9;
    SweepValueLines(file, whole.rows, step, [&](const std::string& bytes) { return Consolidate(bytes); });
}

// A generated model, larger: a line lost in one row is taken back by a long text rows later,
// and the rows between must not be stored as the shifted lines make them.
TEST_P(CdmLineSweepTest, AGeneratedModelLosingOrRepeatingALineIsRefusedOrLeftAside) {
    const std::string path = Path("generated.cdm");
    ASSERT_TRUE(GenerateCdmModelFile(path, 6));
    const std::string file = ReadFile(path);
    const SweptRun whole = Consolidate(file);
    ASSERT_TRUE(whole.reachedCommit) << whole.messages;
    const std::size_t step = GetParam() == DbBackend::SQLite ? 7 : 37;
    SweepValueLines(file, whole.rows, step, [&](const std::string& bytes) { return Consolidate(bytes); });
}

INSTANTIATE_TEST_SUITE_P(Backends, CdmLineSweepTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
