// Every kind of run over a physical model reads as much of the dictionary for a model of
// every class and side table at one size as at four times that size: what a run reads it
// reads a class (or a side table) at a time, never object by object. Writes may grow with
// what changed; a comparison and an extraction write nothing at all.
//
// The model is the hand-written file with every section, its objects copied: tables,
// columns, references with their column couples, keys, indexes and their columns, table and
// model triggers, procedures, views and rules with their object lists, tablespaces,
// storages, memberships, constants, extended attributes and their values, 4GL rows, redo
// rows, diagram symbols. Its sub-model is kept once, the copies' objects its members.

#include <gtest/gtest.h>

#include <string>

#include "pdm/pdm_extraction.h"
#include "tests/pdm/pdm_run_fixture.h"
#include "tests/support/model_file_copies.h"
#include "tests/support/run_statement_counts.h"

namespace tq::test {
namespace {

class PdmRunStatementsTest : public PdmRunTest {
protected:
    // The model's file as copies of the full one, what `kept` names kept once.
    ModelKindRuns Runs(const CopiesKept& kept = KeepSubmodelsOnce()) {
        ModelKindRuns runs;
        runs.write = [this, kept](const std::string& path, int copies, long shift, const char* name,
                                  const char* code) {
            std::vector<CellEdit> named = {{"QELMODL", "NAME", name}, {"QELMODL", "CODE", code}};
            if (shift != 0) {
                named.insert(named.end(), {{"QELMODL", "OID", "49999"}, {"QELMODL", "MODL", "49999"}});
            }
            return WriteModelFileCopies(Full(), path, copies, 10000, shift, kept) &&
                   EditModelFile(path, named);
        };
        runs.run = [](const std::string& path, int mode, const char* name, const char* code, bool byId) {
            RunContext run = Run(path, mode, name, code);
            if (!byId) {
                run.modelId = 0;
            }
            return ConsolidatePdmModelFile(nullptr, &run);
        };
        runs.extract = [](const std::string& path, const char* code) { return Extract(path, code); };
        runs.messages = Messages;
        runs.change = {{"QELTABL", "@", "2", "CODE", "CUSTOMER"},
                       {"QELTABL", "LABL", "Relabelled", "CODE", "CUSTOMER"}};
        runs.changed = "SELECT COUNT(*) FROM MPDTABL,OBJT WHERE TABL=OBJT AND LABL='Relabelled' AND MODL=#";
        return runs;
    }
};

TEST_P(PdmRunStatementsTest, EveryRunReadsAsMuchForFourTimesTheObjects) {
    // The project exists before, so that each size's first run only creates its model.
    ASSERT_EQ(ConsolidateNew(Full()), 1) << Messages();
    std::vector<long> objects;
    const auto sent = SendingAtTwoSizes(Runs(), dir_, {2, 8}, &objects);
    ExpectFlatReads(sent, 8 - 2);
    // Every object of the file came in once a copy.
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0] * 8, objects[1] * 2);
}

// With a sub-model a copy, each with its own diagram, the runs that write nothing read as
// much: the sub-models' rows and their creators' names are read once for the run. (A run
// that writes still reads each sub-model's row and diagram id as it writes them.)
TEST_P(PdmRunStatementsTest, ASubmodelCostsNoReadToAComparisonOrAnExtractionAndOneToANewModel) {
    ASSERT_EQ(ConsolidateNew(Full()), 1) << Messages();
    std::vector<long> objects;
    const auto sent = SendingAtTwoSizes(Runs(CopiesKept{}), dir_, {2, 8}, &objects);
    ExpectFlatReads(sent, 8 - 2, false);
    // A new model reads each sub-model's diagram id as it writes the diagram, and nothing else
    // a sub-model: the authors the file names are looked up once for the run.
    const auto& created = sent.at("a new model");
    EXPECT_LT(created[1].reads - created[0].reads, 2 * (8 - 2))
        << created[0].reads << " " << created[1].reads;
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM SUBM,MODL WHERE SUBM.MODL=MODL.MODL AND MODL.CODE='SZ2'"), 8);
}

INSTANTIATE_TEST_SUITE_P(Backends, PdmRunStatementsTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
