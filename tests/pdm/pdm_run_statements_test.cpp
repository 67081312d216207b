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

#include <map>
#include <string>
#include <vector>

#include "dictionary_db/odbc_api.h"
#include "pdm/pdm_extraction.h"
#include "tests/cdm/cdm_file_builder.h"
#include "tests/pdm/pdm_run_fixture.h"
#include "tests/support/model_file_copies.h"

namespace tq::test {
namespace {

struct Sent {
    long reads = 0;
    long statements = 0;
};

class PdmRunStatementsTest : public PdmRunTest {
protected:
    int Extract(const std::string& path, const char* code) {
        RunContext run{};
        InitExtractionContext(&run);
        CopyStringN(run.modelType, "PDM", 3);
        run.modelId = ModelId(code);
        CopyStringN(run.filePath, path.c_str(), kPathChars - 1);
        return ExtractPdmModelFile(nullptr, &run, 1);
    }
    // What `run` sends, with whatever questions it asks answered Yes.
    template <typename Run>
    static Sent Sending(Run run) {
        automation::AllowUnusedAnswers();
        AnswerYesToAll();
        automation::AnswerMessageBox("The consolidation conditions are unusual", IDYES);
        const Sent before{odbc::ReadExecutionCount(), odbc::ExecutionCount()};
        EXPECT_EQ(run(), 1) << Messages();
        const Sent sent{odbc::ReadExecutionCount() - before.reads,
                        odbc::ExecutionCount() - before.statements};
        automation::ClearAnswers();
        ClearMessagesWindow();
        return sent;
    }
};

// One change in a file: the customer table relabelled, and marked changed as a modelling
// program marks it.
const std::vector<CellEdit> kOneChange = {{"QELTABL", "@", "2", "CODE", "CUSTOMER"},
                                          {"QELTABL", "LABL", "Relabelled", "CODE", "CUSTOMER"}};

TEST_P(PdmRunStatementsTest, EveryRunReadsAsMuchForFourTimesTheObjects) {
    // The project exists before, so that each size's first run only creates its model.
    ASSERT_EQ(ConsolidateNew(Full()), 1) << Messages();
    struct Size {
        int copies;
        const char* name;
        const char* code;
    };
    const Size sizes[] = {{2, "Small", "SML"}, {8, "Larger", "LRG"}};
    std::map<std::string, std::vector<Sent>> sent;  // run kind -> what it sent at each size
    std::vector<long> objects;
    for (const Size& size : sizes) {
        const std::string file = Path(std::string(size.code) + ".pdm");
        const std::string extracted = Path(std::string(size.code) + "-extracted.pdm");
        const std::string byKey = Path(std::string(size.code) + "-by-key.pdm");
        const std::vector<CellEdit> named = {{"QELMODL", "NAME", size.name}, {"QELMODL", "CODE", size.code}};
        ASSERT_TRUE(WriteModelFileCopies(Full(), file, size.copies, 10000, 0, KeepSubmodelsOnce()));
        ASSERT_TRUE(EditModelFile(file, named));
        // Another model's file of the same model: every number another, so it is matched by key.
        ASSERT_TRUE(WriteModelFileCopies(Full(), byKey, size.copies, 10000, 50000, KeepSubmodelsOnce()));
        std::vector<CellEdit> another = named;
        another.insert(another.end(), {{"QELMODL", "OID", "49999"},
                                       {"QELMODL", "MODL", "49999"},
                                       {"QELTABL", "LABL", "Relabelled by key", "CODE", "CUSTOMER"}});
        ASSERT_TRUE(EditModelFile(byKey, another));

        automation::AnswerMessageBox("create it", IDYES);
        sent["a new model"].push_back(
            Sending([&] { return RunFile(file, kRunModeConsolidate, size.name, size.code); }));
        const std::string model = std::to_string(ModelId(size.code));
        objects.push_back(QueryNumber("SELECT COUNT(*) FROM OBJT WHERE MODL=" + model));

        // A first run over the model's own extraction settles what the file numbers afresh.
        ASSERT_EQ(Extract(extracted, size.code), 1) << Messages();
        Sending([&] { return RunFile(extracted, kRunModeConsolidate, size.name, size.code); });

        sent["an extraction"].push_back(Sending([&] { return Extract(extracted, size.code); }));
        ASSERT_TRUE(EditModelFile(extracted, kOneChange));
        sent["a comparison"].push_back(
            Sending([&] { return RunFile(extracted, kRunModeCompare, size.name, size.code); }));
        sent["a run by id"].push_back(
            Sending([&] { return RunFile(extracted, kRunModeConsolidate, size.name, size.code); }));
        EXPECT_EQ(
            QueryNumber("SELECT COUNT(*) FROM MPDTABL,OBJT WHERE TABL=OBJT AND LABL='Relabelled' AND MODL=" +
                        model),
            1)
            << size.name;
        sent["a run by key"].push_back(Sending([&] {
            RunContext run = Run(byKey, kRunModeConsolidate, size.name, size.code);
            run.modelId = 0;
            return ConsolidatePdmModelFile(nullptr, &run);
        }));
        EXPECT_EQ(
            QueryNumber("SELECT COUNT(*) FROM MPDTABL,OBJT WHERE TABL=OBJT AND LABL='Relabelled by key' "
                        "AND MODL=" +
                        model),
            1)
            << size.name;
        EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM OBJT WHERE MODL=" + model), objects.back()) << size.name;
    }
    // Every object of the file came in once per copy.
    EXPECT_EQ(objects[0] * sizes[1].copies, objects[1] * sizes[0].copies);

    // A new model draws its ids in blocks that double: a read or two more for four times
    // the ids, where a read an object would be one more a copy at least.
    const auto& created = sent["a new model"];
    EXPECT_LT(created[1].reads - created[0].reads, sizes[1].copies - sizes[0].copies)
        << created[0].reads << " " << created[1].reads;
    for (const char* kind : {"an extraction", "a comparison", "a run by id", "a run by key"}) {
        EXPECT_EQ(sent[kind][0].reads, sent[kind][1].reads) << kind;
    }
    for (const char* kind : {"an extraction", "a comparison"}) {
        EXPECT_EQ(sent[kind][0].statements, sent[kind][1].statements) << kind;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, PdmRunStatementsTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
