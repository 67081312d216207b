// The three commands that move a model between a model file and the dictionary:
// consolidation (in its modes), comparison and extraction, from the menu or from the DDE
// server. The drivers read the file's header, let the user choose in the run's dialog,
// run the engine of the model's type, write the run's opening and closing lines and end
// with one box. The engines and the dialogs live above this layer and are plugged in by
// the program (tq::RunDriverSteps); a step left empty makes its command end at once.
#pragma once

#include "platform/win_types.h"
#include "repository/run_context.h"

// The menu's commands: a request with no file (the user chooses).
int CommandConsolidate(HWND window);
int CommandCompare(HWND window);
int CommandExtract(HWND window);

// From the menu the run's result; from DDE the result of the file's rewrite (0 when the
// file was not rewritten, even when the dictionary was updated).
int ConsolidateModelFile(HWND window, ConsolidationRequest* request);
int CompareModelFile(HWND window, ConsolidationRequest* request);
// On success the request takes the type, project and file finally used.
int ExtractModel(HWND window, ExtractionRequest* request);

// The engine of the run's model type under the progress dialog, between the Messages
// window's run lines; 0 for a type without an engine (no closing line then).
int RunConsolidationEngine(HWND window, RunContext* run, int clearMessages);
int RunExtractionEngine(HWND window, RunContext* run, int clearMessages, int noOverwriteQuestion);

namespace tq {

using ConsolidationEngineFn = int (*)(HWND window, RunContext* run);
using ExtractionEngineFn = int (*)(HWND window, RunContext* run, int noOverwriteQuestion);
// The dialogs fill the run (mode, options, acting user, sub-models; for an extraction the
// model and file) and answer IDOK or IDCANCEL.
using ConsolidationDialogFn = int (*)(HWND window, RunContext* run, ModelFileHeader* header);
using ExtractionDialogFn = int (*)(HWND window, RunContext* run);
// 1 once a dictionary connection is open (asking for one when interactive).
using EnsureConnectedFn = int (*)(HWND window, BOOL reconnect, BOOL interactive);

struct RunDriverSteps {
    ConsolidationEngineFn conceptualConsolidation = nullptr;
    ExtractionEngineFn conceptualExtraction = nullptr;
    ConsolidationEngineFn physicalConsolidation = nullptr;
    ExtractionEngineFn physicalExtraction = nullptr;
    ConsolidationDialogFn consolidationDialog = nullptr;
    ConsolidationDialogFn comparisonDialog = nullptr;
    ExtractionDialogFn extractionDialog = nullptr;
    EnsureConnectedFn ensureConnected = nullptr;
};

RunDriverSteps& RunDriverStepsOf();
void ResetRunDriverState();

// The drivers pick the engines by the run's model type, through a table of types known by
// two names each (any case; a null second name repeats the first): "CDM"/"MCD" and
// "PDM"/"MPD" run the step fields above; a type registered here runs its own engines, and
// its files carry their model header in headerTable (null: "QELMODL"). Registering a known
// name again replaces its entry; a conceptual or physical name is refused (0). Reset with
// the drivers' state.
int RegisterModelTypeEngines(const char* name, const char* otherName, ConsolidationEngineFn consolidation,
                             ExtractionEngineFn extraction, const char* headerTable = nullptr);
// The table that holds the model header in files of the type: the one a type was
// registered with; else DFDMODL for data-flow files ("OFM", any case), which are read
// though nothing runs them; else "QELMODL".
const char* ModelHeaderTableOf(const char* type);

}  // namespace tq
