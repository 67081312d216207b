// Conceptual model files through the whole engine: a dictionary with a logged-in
// administrator, a scratch folder for the files, and runs of any mode over them for the
// model Orders (ORD) of the project Sales.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "cdm/cdm_consolidation_run.h"
#include "cdm/cdm_extraction.h"
#include "foundation/messages/messages_window.h"
#include "platform/user/automation.h"
#include "repository/consolidate_object.h"
#include "repository/id_maps.h"
#include "repository/run_context.h"
#include "repository/selection_set.h"
#include "resources/messages_window_ids.h"
#include "resources/repository_ids.h"
#include "tests/cdm/cdm_db_fixture.h"
#include "tests/support/messages_text.h"
#include "tests/support/test_env.h"

namespace tq::test {

// The Messages window's text; empty when it is not open.
inline std::string Messages() {
    return MessagesText();
}

// Tests queue the answers to the run's questions, run a file kept under dir_, then check the
// returned result, the dictionary's rows and the Messages text.
class CdmRunTest : public CdmDbTest {
protected:
    void SetUp() override {
        CdmDbTest::SetUp();
        // A skip or fatal failure in the base set-up only returns from that function, so it has to
        // be checked here before going on.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        dir_ = MakeScratchDir();
        ClearMessagesWindow();
    }
    void TearDown() override {
        // An answer still queued means a question the test expected was never asked. This must be
        // read before ClearAnswers empties the queue.
        for (const std::string& answer : automation::PendingAnswers()) {
            ADD_FAILURE() << "unused answer: " << answer;
        }
        automation::ClearAnswers();
        CloseMessagesWindow(false);
        ClearMessagesWindow();
        ResetConsolidateObjectState();
        ResetSelectionState();
        ResetIdMapState();
        CdmDbTest::TearDown();
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    // Only fills the context and runs nothing. It sets no modelId: a test that means an existing
    // model by its id sets that on the returned copy.
    static RunContext Run(const std::string& path, int mode, const char* model = "Orders",
                          const char* code = "ORD") {
        RunContext run{};
        InitRunContext(&run);
        CopyStringN(run.modelType, "CDM", 3);
        CopyStringN(run.projectName, "Sales", 30);
        CopyStringN(run.projectCode, "SAL", 30);
        CopyStringN(run.modelName, model, 30);
        CopyStringN(run.modelCode, code, 30);
        CopyStringN(run.filePath, path.c_str(), kPathChars - 1);
        run.mode = mode;
        return run;
    }
    // A first consolidation creates the project and the model.
    static int ConsolidateNew(const std::string& path, const char* model = "Orders",
                              const char* code = "ORD") {
        // Queued before the run, which asks while it works. If the project already exists the
        // answer can stay unused and fail TearDown, so tests adding a second model queue their
        // own.
        automation::AnswerMessageBox("create the project", IDYES);
        RunContext run = Run(path, kRunModeConsolidate, model, code);
        return ConsolidateCdmModelFile(nullptr, &run);
    }
    // Searches by code alone, whatever the project, so a test's models need distinct codes.
    static LONG ModelId(const char* code = "ORD") {
        return QueryNumber(std::string("SELECT MODL FROM MODL WHERE CODE='") + code + "'");
    }
    // Unlike Run, this names the model by its dictionary id alone, so the model must already be
    // consolidated.
    int Extract(const std::string& path, const char* code = "ORD") {
        RunContext run{};
        InitExtractionContext(&run);
        CopyStringN(run.modelType, "CDM", 3);
        run.modelId = ModelId(code);
        CopyStringN(run.filePath, path.c_str(), kPathChars - 1);
        return ExtractCdmModelFile(nullptr, &run, 1);
    }
    // Counts the objects of all models together.
    static long Objects() { return QueryNumber("SELECT COUNT(*) FROM OBJT"); }

    std::string dir_;
};

}  // namespace tq::test
