/*
 * Takes a consolidation, comparison or extraction from request to result box. The first two fill a
 * RunContext from the request and the model file's header, while an extraction fills it from the
 * request alone; a dialog then completes it, and the engine picked by model type runs on it. Both
 * the plugged-in steps and the registered types sit in one state shared by the whole program, so
 * they must be in place before a command starts. The sub-model list is lent by the header to the
 * run, so the header is freed after the engine has returned.
 */
#include "repository/run_drivers.h"

#include <strings.h>

#include <string>
#include <vector>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/users_login.h"
#include "foundation/memory_block.h"
#include "foundation/message_boxes.h"
#include "foundation/messages/messages_window.h"
#include "foundation/object_lists.h"
#include "foundation/string_resources.h"
#include "foundation/string_utils.h"
#include "foundation/template_variables.h"
#include "platform/windows.h"
#include "repository/model_file_header.h"
#include "repository/model_file_rewrite.h"
#include "repository/run_progress.h"
#include "repository/run_questions.h"
#include "resources/repository_ids.h"

namespace tq {
namespace {

// Both names count in any case: with "CDM" and "MCD", a file typed "mcd" matches. None of the
// three pointers may be null, so callers test for null first.
bool SameType(const char* type, const char* a, const char* b) {
    return strcasecmp(type, a) == 0 || strcasecmp(type, b) == 0;
}

// The two types whose engines are the step fields.
struct BuiltInType {
    const char* name;
    const char* otherName;
    ConsolidationEngineFn RunDriverSteps::*consolidation;
    ExtractionEngineFn RunDriverSteps::*extraction;
};
// The table holds pointers to members, not engines, so it can be constant while the step is read
// from the state at each lookup: a step assigned later takes effect at the next run.
constexpr BuiltInType kBuiltInTypes[] = {
    {"CDM", "MCD", &RunDriverSteps::conceptualConsolidation, &RunDriverSteps::conceptualExtraction},
    {"PDM", "MPD", &RunDriverSteps::physicalConsolidation, &RunDriverSteps::physicalExtraction},
};

// Names and header table are kept as the entry's own strings, so the caller's text need not
// outlive the registration.
struct RegisteredType {
    std::string name;
    std::string otherName;
    ConsolidationEngineFn consolidation;
    ExtractionEngineFn extraction;
    std::string headerTable;
};

struct RunDriverState {
    RunDriverSteps steps;
    std::vector<RegisteredType> registeredTypes;
};

// Built at the first call, so steps may be set and types registered from any initialiser, whatever
// the order in which source files are initialised.
RunDriverState& State() {
    static RunDriverState state;
    return state;
}

const BuiltInType* FindBuiltInType(const char* type) {
    for (const BuiltInType& t : kBuiltInTypes) {
        if (SameType(type, t.name, t.otherName)) {
            return &t;
        }
    }
    return nullptr;
}

// The pointer leads into the vector: a later registration may move the entries and a reset removes
// them, so use it at once and don't keep it.
RegisteredType* FindRegisteredType(const char* type) {
    for (RegisteredType& t : State().registeredTypes) {
        if (SameType(type, t.name.c_str(), t.otherName.c_str())) {
            return &t;
        }
    }
    return nullptr;
}

// A conceptual or physical type whose step is empty gives null here without a look at the
// registered types; none of those can bear such a name, as registration refuses it. Null thus
// stands for an unknown type and for one with no engine alike.
ConsolidationEngineFn ConsolidationEngineFor(const char* type) {
    if (const BuiltInType* t = FindBuiltInType(type)) {
        return State().steps.*(t->consolidation);
    }
    const RegisteredType* t = FindRegisteredType(type);
    return t ? t->consolidation : nullptr;
}

ExtractionEngineFn ExtractionEngineFor(const char* type) {
    if (const BuiltInType* t = FindBuiltInType(type)) {
        return State().steps.*(t->extraction);
    }
    const RegisteredType* t = FindRegisteredType(type);
    return t ? t->extraction : nullptr;
}

// A string that can't be loaded sets the variable to empty text, so the word of an earlier run
// doesn't linger in it.
void SetWord(const char* variable, UINT stringId) {
    LPSTR text = LoadStringCopy(stringId);
    SetVariable(variable, VAR_TEXT, text ? text : "");
    if (text != nullptr) {
        FreeBlock(text);
    }
}

// With no step plugged in, nothing is opened: the answer is whether a connection already exists.
bool Connected(HWND window) {
    return State().steps.ensureConnected ? State().steps.ensureConnected(window, FALSE, TRUE) != 0
                                         : IsDictionaryConnected();
}

// Only administrators and writers change the dictionary.
bool MayWrite() {
    const UserRecord* user = GetLoggedInDictionaryUser();
    return user != nullptr && (user->LEVL == 3 || user->LEVL == 1);
}

// The lengths leave out the terminator: the type is three characters in a buffer of four.
void TakeHeader(RunContext* run, const ModelFileHeader& header, const char* type) {
    CopyStringN(run->modelType, type, 3);
    CopyStringN(run->projectName, header.projectName, 30);
    CopyStringN(run->projectCode, header.projectCode, 30);
    run->projectId = header.projectId;
    CopyStringN(run->modelName, header.name, 30);
    CopyStringN(run->modelCode, header.code, 30);
    run->modelId = header.id;
}

// Handles are set to null once freed, so a second call doesn't free the texts twice. The run's
// submodels come from this header, so call it when the run is over.
void FreeHeader(ModelFileHeader* header) {
    FreeSubmodelList(header);
    for (HGLOBAL* text : {&header->description, &header->annotation}) {
        if (*text != nullptr) {
            FreeGlobalHandle(*text);
            *text = nullptr;
        }
    }
}

// The context is initialised first, since the request's values are then laid over its defaults.
void StartRun(RunContext* run, const ConsolidationRequest* request) {
    InitRunContext(run);
    run->fromDde = request->fromDde;
    run->callerWindow = request->callerWindow;
    CopyStringN(run->filePath, request->filePath, kPathChars - 1);
}

void ShowRunEnd(HWND window, const RunContext& run, int result) {
    if (run.mode == kRunModeSimulate) {
        result ? ShowInfoBox(window, IDS_RUN_SIMULATION_DONE)
               : ShowErrorBox(window, IDS_RUN_SIMULATION_FAILED);
    } else {
        result ? ShowInfoBox(window, IDS_RUN_CONSOLIDATION_DONE)
               : ShowErrorBox(window, IDS_RUN_CONSOLIDATION_FAILED);
    }
}

// Once the user has chosen: rights, the run, and the file's rewrite. *rewritten says
// whether the file was rewritten.
int RunChosenConsolidation(HWND window, RunContext* run, int* rewritten) {
    // The connection comes before the checks below, which ask about the logged-in user and what
    // the database can do.
    if (!Connected(window)) {
        return 0;
    }
    // A simulation is let through without the right to write; it needs a database that supports
    // comparison instead.
    if (run->mode != kRunModeSimulate && !MayWrite()) {
        ShowErrorBox(window, IDS_NOT_ALLOWED);
        return 0;
    }
    if (run->mode == kRunModeSimulate && !DbSupportsComparison()) {
        ShowErrorBox(window, IDS_RUN_COMPARISON_UNAVAILABLE);
        return 0;
    }
    // The last chance to back out: a refusal returns 0 before the engine starts, and without a
    // closing box.
    if (run->mode == kRunModeReplace &&
        ShowConfirmBox(window, IDS_RUN_ASK_REPLACE_MODEL, MB_OKCANCEL) != IDOK) {
        return 0;
    }
    const int result = RunConsolidationEngine(window, run, 1);
    // The file is rewritten only after a successful run that wasn't a simulation, with AutoExtract
    // on; the question is put only if ConfirmExtraction is on too. In the other cases *rewritten
    // keeps the caller's 0, and a failed rewrite doesn't change the result returned.
    if (result && run->mode != kRunModeSimulate && run->options.AutoExtract &&
        (!run->options.ConfirmExtraction || AskUpdateConsolidatedFile(window))) {
        *rewritten = ReextractModelFile(window, run);
    }
    ShowRunEnd(window, *run, result);
    return result;
}

}  // namespace

RunDriverSteps& RunDriverStepsOf() {
    return State().steps;
}

// Looks for an entry under the first name, then under the second, and updates the one found
// without touching its names. After "ABC"/"XYZ", registering "xyz" alone replaces the engines and
// table of that entry, which still answers to both names. Null engines are accepted: the type then
// has nothing to run, but its header table still counts.
int RegisterModelTypeEngines(const char* name, const char* otherName, ConsolidationEngineFn consolidation,
                             ExtractionEngineFn extraction, const char* headerTable) {
    if (otherName == nullptr) {
        otherName = name;
    }
    // The null test must come first, as the lookups compare the names directly.
    if (name == nullptr || FindBuiltInType(name) || FindBuiltInType(otherName)) {
        return 0;
    }
    RegisteredType* known = FindRegisteredType(name);
    if (known == nullptr) {
        known = FindRegisteredType(otherName);
    }
    const std::string table = headerTable ? headerTable : "QELMODL";
    if (known == nullptr) {
        State().registeredTypes.push_back(RegisteredType{name, otherName, consolidation, extraction, table});
    } else {
        known->consolidation = consolidation;
        known->extraction = extraction;
        known->headerTable = table;
    }
    return 1;
}

// A registration wins over the fixed table: "OFM" registered without a header table gives
// "QELMODL", not "DFDMODL". For a registered type the pointer belongs to its entry, and holds good
// until the next registration or reset.
const char* ModelHeaderTableOf(const char* type) {
    // Data-flow files keep their header in a table of their own, whether or not anything
    // runs them: a file no engine takes is still read, so its run ends with its failure box.
    struct FormatHeader {
        const char* type;
        const char* table;
    };
    static constexpr FormatHeader kFormatHeaders[] = {{"OFM", "DFDMODL"}};
    if (type == nullptr) {
        return "QELMODL";
    }
    if (const RegisteredType* t = FindRegisteredType(type)) {
        return t->headerTable.c_str();
    }
    for (const FormatHeader& f : kFormatHeaders) {
        if (strcasecmp(type, f.type) == 0) {
            return f.table;
        }
    }
    return "QELMODL";
}

// Drops steps and registrations together; after it, types have no engines until they are plugged
// in again.
void ResetRunDriverState() {
    State().steps = RunDriverSteps{};
    State().registeredTypes.clear();
}

}  // namespace tq

using namespace tq;

int CommandConsolidate(HWND window) {
    ConsolidationRequest request{0, window, ""};
    return ConsolidateModelFile(window, &request);
}

int CommandCompare(HWND window) {
    ConsolidationRequest request{0, window, ""};
    return CompareModelFile(window, &request);
}

int CommandExtract(HWND window) {
    ExtractionRequest request{0, window, "", "", ""};
    return ExtractModel(window, &request);
}

// Cancelling the dialog or failing to read the file gives 0 without a closing box from here.
int ConsolidateModelFile(HWND window, ConsolidationRequest* request) {
    if (request == nullptr) {
        return 0;
    }
    // A global setting for the time of the command: every path from here must reach the matching
    // call with 0 at the end, so don't return early in between.
    SetIncludeDeletedObjects(1);
    RunContext run;
    StartRun(&run, request);
    ModelFileHeader header{};
    char type[4] = {};
    int result = 0;
    int rewritten = 0;
    if (ChooseAndReadModelFile(window, run.filePath, &header, type, 1, kModelFileToConsolidate)) {
        TakeHeader(&run, header, type);
        if (State().steps.consolidationDialog &&
            State().steps.consolidationDialog(window, &run, &header) == IDOK) {
            // The list is shared with the header, not rebuilt, and is taken after the dialog
            // because the dialog may change the choice.
            run.submodels = header.submodels;
            run.confirmAnswer = 0;
            run.updateAnswer = 0;
            result = RunChosenConsolidation(window, &run, &rewritten);
        }
        FreeHeader(&header);
        // The dialog may have chosen another acting user for the run; the logged-in one is put
        // back. Without a connection, as when the dialog was cancelled before one was opened, this
        // is passed over.
        if (IsDictionaryConnected()) {
            SetActingDictionaryUser(window, GetLoggedInDictionaryUser());
        }
    }
    SetIncludeDeletedObjects(0);
    return request->fromDde ? rewritten : result;
}

int CompareModelFile(HWND window, ConsolidationRequest* request) {
    if (request == nullptr) {
        return 0;
    }
    RunContext run;
    StartRun(&run, request);
    ModelFileHeader header{};
    char type[4] = {};
    if (!ChooseAndReadModelFile(window, run.filePath, &header, type, 1, kModelFileToCompare)) {
        return 0;
    }
    TakeHeader(&run, header, type);
    // Set before the dialog opens, so that the dialog sees a comparison.
    run.mode = kRunModeCompare;
    int result = 0;
    if (State().steps.comparisonDialog && State().steps.comparisonDialog(window, &run, &header) == IDOK) {
        run.submodels = header.submodels;
        run.confirmAnswer = 0;
        run.updateAnswer = 0;
        if (Connected(window)) {
            result = RunConsolidationEngine(window, &run, 1);
            result ? ShowInfoBox(window, IDS_RUN_COMPARISON_DONE)
                   : ShowErrorBox(window, IDS_RUN_COMPARISON_FAILED);
        }
    }
    FreeHeader(&header);
    return result;
}

int ExtractModel(HWND window, ExtractionRequest* request) {
    if (request == nullptr) {
        return 0;
    }
    RunContext run;
    InitExtractionContext(&run);
    run.fromDde = request->fromDde;
    run.callerWindow = request->callerWindow;
    CopyStringN(run.modelType, request->modelType, 3);
    CopyStringN(run.projectName, request->projectName, 30);
    CopyStringN(run.filePath, request->filePath, kPathChars - 1);
    // The request's values are already in the run as the dialog's starting point. On cancel the
    // request is left as it came.
    if (State().steps.extractionDialog == nullptr || State().steps.extractionDialog(window, &run) != IDOK) {
        return 0;
    }
    const int result = RunExtractionEngine(window, &run, 1, 0);
    if (result) {
        CopyStringN(request->modelType, run.modelType, 3);
        CopyStringN(request->projectName, run.projectName, 30);
        CopyStringN(request->filePath, run.filePath, kPathChars - 1);
        ShowInfoBox(window, IDS_RUN_EXTRACTION_DONE);
    } else {
        ShowErrorBox(window, IDS_RUN_EXTRACTION_FAILED);
    }
    return result;
}

// Sets the words for the messages, finds the engine, then runs it under the progress dialog with
// database errors also sent to the Messages window. Modes other than simulation and comparison,
// replacement included, use the consolidation words.
int RunConsolidationEngine(HWND window, RunContext* run, int clearMessages) {
    if (run == nullptr) {
        return 0;
    }
    if (clearMessages) {
        ClearMessagesWindow();
    }
    UINT word = IDS_RUN_WORD_CONSOLIDATING, act = IDS_RUN_WORD_CONSOLIDATION, end = IDS_RUN_END_CONSOLIDATION;
    if (run->mode == kRunModeSimulate) {
        word = IDS_RUN_WORD_SIMULATING;
        act = IDS_RUN_WORD_SIMULATION;
        end = IDS_RUN_END_SIMULATION;
    } else if (run->mode == kRunModeCompare) {
        word = IDS_RUN_WORD_COMPARING;
        act = IDS_RUN_WORD_COMPARISON;
        end = IDS_RUN_END_COMPARISON;
    }
    SetWord("@OPERATION", word);
    SetWord("@OPERATIONACT", act);
    const ConsolidationEngineFn engine = ConsolidationEngineFor(run->modelType);
    // Leaves before the error display mode is touched, so there is nothing to restore on this
    // path.
    if (engine == nullptr) {
        return 0;
    }
    // Setting the mode is what returns the old one, so it is set to 0 for a moment to read it,
    // then set again with the Messages flag added. The old value is put back after the closing
    // line.
    const std::uint32_t previous = SetDbErrorDisplayMode(0);
    SetDbErrorDisplayMode(previous | kDbShowInMessages);
    // Lives until the function returns, so it covers the engine's whole run and the closing line.
    const tq::RunHoldsTransaction held;
    const int result = RunUnderProgressDialog(window, run, engine);
    AppendMessageIdToMessagesWindow(window, end);
    SetDbErrorDisplayMode(previous);
    return result;
}

int RunExtractionEngine(HWND window, RunContext* run, int clearMessages, int noOverwriteQuestion) {
    if (run == nullptr) {
        return 0;
    }
    if (clearMessages) {
        ClearMessagesWindow();
    }
    SetWord("@OPERATION", IDS_RUN_WORD_EXTRACTING);
    SetWord("@OPERATIONACT", IDS_RUN_WORD_EXTRACTION);
    // Both clauses are emptied so that text left in them earlier doesn't reach this extraction.
    SetVariable("@CLAUSE", VAR_TEXT, "");
    SetVariable("@ANDCLAUSE", VAR_TEXT, "");
    const ExtractionEngineFn engine = ExtractionEngineFor(run->modelType);
    const tq::RunHoldsTransaction held;
    // A type without an engine gives 0 but goes on to the closing line, whereas
    // RunConsolidationEngine returns before writing its own.
    const int result = engine ? engine(window, run, noOverwriteQuestion) : 0;
    AppendMessageIdToMessagesWindow(window, IDS_RUN_END_EXTRACTION);
    return result;
}
