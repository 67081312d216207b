// Stand-ins for the run dialogs: they fill a run with what the test chose, as the user would
// in the dialogs, and count how often they were asked.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "foundation/dyn_array.h"
#include "foundation/pointer_list.h"
#include "foundation/string_utils.h"
#include "platform/user/automation.h"
#include "repository/run_context.h"
#include "repository/run_drivers.h"
#include "repository/submodels.h"

namespace tq::test {

// What the user picks in the run dialogs: the mode and options of a consolidation or
// comparison; the model, its type and the file of an extraction.
inline RunContext g_runChoice;
inline int g_runDialogs = 0;

inline int ChooseRun(HWND, RunContext* run, ModelFileHeader*) {
    ++g_runDialogs;
    run->mode = g_runChoice.mode;
    run->options = g_runChoice.options;
    return IDOK;
}

// The run dialog as a user who takes the whole model: every (sub-)model of the file chosen.
inline int ChooseEveryModel(HWND hwnd, RunContext* run, ModelFileHeader* header) {
    for (LONG i = 0; header->submodels && i < GetArrayCount(header->submodels); ++i) {
        SetSubmodelSelected(hwnd, static_cast<SubmodelRecord*>(GetPointerAt(header->submodels, i)), 1);
    }
    return ChooseRun(hwnd, run, header);
}

// The code of the one sub-model that ChooseOneSubmodel takes.
inline std::string g_chosenSubmodel;

// The run dialog as a user who takes the sub-model g_chosenSubmodel alone.
inline int ChooseOneSubmodel(HWND hwnd, RunContext* run, ModelFileHeader* header) {
    for (LONG i = 0; header->submodels && i < GetArrayCount(header->submodels); ++i) {
        auto* entry = static_cast<SubmodelRecord*>(GetPointerAt(header->submodels, i));
        if (g_chosenSubmodel == entry->code) {
            SetSubmodelSelected(hwnd, entry, 1);
        }
    }
    return ChooseRun(hwnd, run, header);
}

inline int ChooseExtraction(HWND, RunContext* run) {
    ++g_runDialogs;
    run->modelId = g_runChoice.modelId;
    CopyStringN(run->modelType, g_runChoice.modelType, 3);
    CopyStringN(run->filePath, g_runChoice.filePath, kPathChars - 1);
    return IDOK;
}

// The stand-ins in the drivers' dialog steps and a fresh choice: no mode, the default
// options, an extraction of `modelType`. `chooseRun` replaces the consolidation and
// comparison stand-in where a test's dialog does more.
inline void UseRunDialogStandIns(const char* modelType, ConsolidationDialogFn chooseRun = ChooseRun) {
    RunDriverSteps& steps = RunDriverStepsOf();
    steps.consolidationDialog = chooseRun;
    steps.comparisonDialog = chooseRun;
    steps.extractionDialog = ChooseExtraction;
    InitRunContext(&g_runChoice);
    g_runChoice.options = ConsolidationOptions{};
    CopyStringN(g_runChoice.modelType, modelType, 3);
    g_runDialogs = 0;
}

// A consolidation of the file started as the menu starts it, with the stand-ins' choice: its
// result and how many "Unknown file format !" boxes it showed. Every answer scripted for it
// must have met its box; the prompts are cleared first.
struct CommandRun {
    int result = 0;
    int formatBoxes = 0;
};
inline CommandRun ConsolidateAsTheMenuDoes(const std::string& path) {
    automation::ClearPrompts();
    ConsolidationRequest request{0, nullptr, ""};
    CopyStringN(request.filePath, path.c_str(), kPathChars - 1);
    CommandRun run;
    run.result = ConsolidateModelFile(nullptr, &request);
    for (const std::string& answer : automation::PendingAnswers()) {
        ADD_FAILURE() << "no box: " << answer;
    }
    automation::ClearAnswers();
    for (const automation::Prompt& p : automation::Prompts()) {
        run.formatBoxes += p.text.find("Unknown file format !") != std::string::npos ? 1 : 0;
    }
    return run;
}

}  // namespace tq::test
