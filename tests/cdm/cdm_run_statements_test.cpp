// Every kind of run over a conceptual model reads as much of the dictionary for a model of
// every class at one size as at four times that size: domains, data items, entities,
// associations and their links, relationships, properties of entities and associations,
// inheritances and their links, rules with their object lists, memberships and the
// diagram's symbols, the model's sub-model kept once.

#include <gtest/gtest.h>

#include <string>

#include "tests/cdm/cdm_file_builder.h"
#include "tests/cdm/cdm_run_fixture.h"
#include "tests/support/run_statement_counts.h"

namespace tq::test {
namespace {

class CdmRunStatementsTest : public CdmRunTest {
protected:
    ModelKindRuns Runs() {
        ModelKindRuns runs;
        runs.write = [](const std::string& path, int entities, long shift, const char* name,
                        const char* code) {
            return GenerateCdmModelFile(path, entities, name, code, 1000 + shift, true);
        };
        runs.run = [](const std::string& path, int mode, const char* name, const char* code, bool byId) {
            RunContext run = Run(path, mode, name, code);
            if (byId) {
                run.modelId = ModelId(code);
            }
            return ConsolidateCdmModelFile(nullptr, &run);
        };
        runs.extract = [this](const std::string& path, const char* code) { return Extract(path, code); };
        runs.messages = Messages;
        runs.change = {{"QELENTT", "@", "2", "CODE", "ENT0"},
                       {"QELENTT", "LABL", "Relabelled", "CODE", "ENT0"}};
        runs.changed = "SELECT COUNT(*) FROM MCDENTT,OBJT WHERE ENTT=OBJT AND LABL='Relabelled' AND MODL=#";
        return runs;
    }
};

TEST_P(CdmRunStatementsTest, EveryRunReadsAsMuchForFourTimesTheObjects) {
    // The project exists before, so that each size's first run only creates its model.
    const std::string first = Path("first.cdm");
    ASSERT_TRUE(GenerateCdmModelFile(first, 1));
    ASSERT_EQ(ConsolidateNew(first), 1) << Messages();
    std::vector<long> objects;
    const auto sent = SendingAtTwoSizes(Runs(), dir_, {6, 24}, &objects);
    ExpectFlatReads(sent, 24 - 6);
}

INSTANTIATE_TEST_SUITE_P(Backends, CdmRunStatementsTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
