// Every kind of run over a data-flow model, through the run drivers, reads as much of the
// dictionary for a model of every class at one size as at four times that size: processes,
// entities, stores, sub-model references, domains, data items, flows, off-page connectors
// and the pairs of flows and stores with their data items.

#include <gtest/gtest.h>

#include <string>

#include "dataflow/dataflow_run_engines.h"
#include "foundation/messages/messages_window.h"
#include "platform/user/automation.h"
#include "repository/consolidate_object.h"
#include "repository/id_maps.h"
#include "repository/run_drivers.h"
#include "repository/selection_set.h"
#include "repository/submodels.h"
#include "tests/dataflow/dataflow_db_fixture.h"
#include "tests/dataflow/dataflow_file_builder.h"
#include "tests/repository/run_dialog_stand_ins.h"
#include "tests/support/run_statement_counts.h"

namespace tq::test {
namespace {

// As the dialog leaves it by default: the whole model chosen.
int ChooseWholeModel(HWND window, RunContext* run, ModelFileHeader* header) {
    ChooseRun(window, run, header);
    for (LONG i = 0; header->submodels != nullptr && i < GetArrayCount(header->submodels); ++i) {
        SetSubmodelSelected(nullptr, static_cast<SubmodelRecord*>(GetPointerAt(header->submodels, i)), 1);
    }
    return IDOK;
}

class DfdRunStatementsTest : public DfdDbTest {
protected:
    void SetUp() override {
        DfdDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        dir_ = MakeScratchDir();
        ASSERT_EQ(RegisterDataFlowRunEngines(), 1);
        UseRunDialogStandIns("OFM", ChooseWholeModel);
        ClearMessagesWindow();
    }
    void TearDown() override {
        automation::ClearAnswers();
        CloseMessagesWindow(false);
        ClearMessagesWindow();
        ResetRunDriverState();
        ResetConsolidateObjectState();
        ResetSelectionState();
        ResetIdMapState();
        DfdDbTest::TearDown();
    }
    static int Consolidate(const std::string& path, int mode) {
        g_runChoice.mode = mode;
        ConsolidationRequest request{0, nullptr, ""};
        CopyStringN(request.filePath, path.c_str(), kPathChars - 1);
        return mode == kRunModeCompare ? CompareModelFile(nullptr, &request)
                                       : ConsolidateModelFile(nullptr, &request);
    }
    static ModelKindRuns Runs() {
        ModelKindRuns runs;
        runs.write = [](const std::string& path, int size, long shift, const char* name, const char* code) {
            return GenerateDfdModelFile(path, size, nullptr, 1000 + shift, name, code);
        };
        // The drivers match the model as the file's header says: by id for its extraction.
        runs.run = [](const std::string& path, int mode, const char*, const char*, bool) {
            return Consolidate(path, mode);
        };
        runs.extract = [](const std::string& path, const char* code) {
            g_runChoice.modelId = QueryNumber(std::string("SELECT MODL FROM MODL WHERE CODE='") + code + "'");
            CopyStringN(g_runChoice.filePath, path.c_str(), kPathChars - 1);
            ExtractionRequest request{1, nullptr, "", "", ""};
            return ExtractModel(nullptr, &request);
        };
        runs.messages = DfdMessages;
        runs.answer = [] { automation::AnswerMessageBox("has been completed.", IDOK); };
        runs.change = {{"DFDPRCS", "@", "2", "CODE", "PRC0"},
                       {"DFDPRCS", "LABL", "Relabelled", "CODE", "PRC0"}};
        runs.changed = "SELECT COUNT(*) FROM DFDPRCS,OBJT WHERE PRCS=OBJT AND LABL='Relabelled' AND MODL=#";
        return runs;
    }

    std::string dir_;
};

TEST_P(DfdRunStatementsTest, EveryRunReadsAsMuchForFourTimesTheObjects) {
    // The project exists before, so that each size's first run only creates its model.
    const std::string first = dir_ + "/first.ofm";
    ASSERT_TRUE(GenerateDfdModelFile(first, 1));
    automation::AnswerMessageBox("create the project", IDYES);
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    ASSERT_EQ(Consolidate(first, kRunModeConsolidate), 1) << DfdMessages();
    std::vector<long> objects;
    const auto sent = SendingAtTwoSizes(Runs(), dir_, {5, 20}, &objects);
    ExpectFlatReads(sent, 20 - 5);
}

INSTANTIATE_TEST_SUITE_P(Backends, DfdRunStatementsTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
