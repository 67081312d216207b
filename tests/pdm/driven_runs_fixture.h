// Conceptual and physical model files through the run drivers, as the menu starts them, for
// tests that run many files over models of both kinds: the run dialogs' stand-ins choose the
// whole model or one sub-model, the boxes a run ends with are answered, and a second model in
// another project takes the same files matched by key.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cdm/cdm_extraction.h"
#include "cdm/cdm_run_engines.h"
#include "pdm/pdm_extraction.h"
#include "pdm/pdm_run_engines.h"
#include "repository/run_drivers.h"
#include "tests/cdm/cdm_file_builder.h"
#include "tests/pdm/model_file_sections.h"
#include "tests/pdm/pdm_run_fixture.h"
#include "tests/repository/run_dialog_stand_ins.h"
#include "tests/support/model_file_reference.h"

namespace tq::test {

struct ModelKind {
    bool physical;
    std::string type;  // "CDM", "PDM"
    std::string name;
    std::string code;
};

class DrivenRunsTest : public PdmRunTest {
protected:
    void SetUp() override {
        PdmRunTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        RegisterCdmRunEngines();
        RegisterPdmRunEngines();
    }
    void TearDown() override {
        ResetRunDriverState();
        PdmRunTest::TearDown();
    }

    // A run through the drivers with the stand-ins' choice: the whole model, or the sub-model
    // `scope` alone. Each box it ends with is answered; `answer` scripts its questions.
    int Drive(
        const ModelKind& kind, const std::string& path, int mode, const std::string& scope,
        const std::function<void()>& answer = [] {}) {
        UseRunDialogStandIns(kind.type.c_str(), scope.empty() ? ChooseEveryModel : ChooseOneSubmodel);
        g_chosenSubmodel = scope;
        g_runChoice.mode = mode;
        g_runChoice.options.Confirmation = confirm_ ? 1 : 0;
        automation::AllowUnusedAnswers();
        for (const char* box :
             {"The consolidation has been completed.", "The consolidation has not been completed.",
              "The comparison has been completed.", "The comparison has not been completed."}) {
            automation::AnswerMessageBox(box, IDOK);
        }
        answer();
        ClearMessagesWindow();
        ConsolidationRequest request{0, nullptr, ""};
        CopyStringN(request.filePath, path.c_str(), kPathChars - 1);
        const int result = mode == kRunModeCompare ? CompareModelFile(nullptr, &request)
                                                   : ConsolidateModelFile(nullptr, &request);
        automation::ClearAnswers();
        return result;
    }
    int Extract(const ModelKind& kind, const std::string& path, LONG model) {
        RunContext run{};
        InitExtractionContext(&run);
        CopyStringN(run.modelType, kind.type.c_str(), 3);
        run.modelId = model;
        CopyStringN(run.filePath, path.c_str(), kPathChars - 1);
        ClearMessagesWindow();
        return kind.physical ? ExtractPdmModelFile(nullptr, &run, 1) : ExtractCdmModelFile(nullptr, &run, 1);
    }
    LONG ModelOf(const ModelKind& kind, const char* project) {
        return QueryNumber(std::string("SELECT m.MODL FROM MODL m, PROJ p WHERE m.PROJ=p.PROJ AND m.CODE='") +
                           kind.code + "' AND p.CODE='" + project + "'");
    }
    // The file moved to the project of the second model: matched there by key.
    bool ToCopy(const std::string& from, const std::string& to) {
        WriteFile(to, ReadFile(from));
        return EditModelFile(
            to, {{"QELMODL", "PNAM", "Copy"}, {"QELMODL", "PCOD", "CPY"}, {"QELMODL", "POID", "0"}});
    }
    static std::vector<std::string> Comparable(const std::string& path, bool physical) {
        return reference::ComparableRows(ReadModelFileSections(path), physical);
    }

    // Whether runs ask before they commit (the test then decides, with the answer it scripts).
    bool confirm_ = false;

    // Answers: the project and model a first run creates; yes to every question of a run over
    // the model; the model of another project taken by key, whose constants, attributes and
    // values are asked about.
    static void CreateWhatIsMissing() {
        automation::AnswerMessageBox("create the project", IDYES);
        automation::AnswerMessageBox("does not exist", IDYES);
    }
    static void YesToEveryQuestion() {
        automation::OnDialogOpen(IDD_CONFIRM_WITH_ALL,
                                 [](HWND dialog) { automation::PressButton(dialog, IDC_CONFIRM_YES_ALL); });
        automation::OnDialogOpen(IDD_UPDATE_WITH_ALL, [](HWND dialog) {
            automation::ClickControl(dialog, IDC_UPDATE_EVERY);
            automation::PressButton(dialog, IDOK);
        });
        for (int i = 0; i < 20; ++i) {
            automation::AnswerMessageBox("update the sub-model", IDYES);
        }
    }
    static void TakeAsReference() {
        automation::AnswerMessageBox("consolidation conditions are unusual", IDYES);
        automation::OnDialogOpen(IDD_CONFIRM_WITH_ALL,
                                 [](HWND dialog) { automation::PressButton(dialog, IDC_CONFIRM_YES_ALL); });
    }
};

}  // namespace tq::test
