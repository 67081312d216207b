// Reads any bytes as a physical model file in a simulation over a small SQLite dictionary
// that already holds the model: the header, the object sections, the constants and
// extended attributes, the 4GL sections and the redo log, each with its id-map lookups and
// dictionary queries. Model files come from other users, so nothing here may crash,
// over-read or leak; and a simulation must leave the dictionary exactly as it was.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cdm/cdm_classes.h"
#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/schema_install.h"
#include "dictionary_db/users_login.h"
#include "foundation/ini_profile.h"
#include "foundation/messages/messages_window.h"
#include "foundation/string_utils.h"
#include "fuzz/fuzz_support.h"
#include "pdm/four_gl_rows.h"
#include "pdm/pdm_classes.h"
#include "pdm/pdm_consolidation_run.h"
#include "platform/user/automation.h"
#include "repository/consolidate_object.h"
#include "repository/extended_attribute_sections.h"
#include "repository/id_maps.h"
#include "repository/redo_log.h"
#include "repository/run_context.h"
#include "repository/selection_set.h"

namespace {

constexpr const char* kPassword = "Fuzz Sesame 42";
// Sub-models of one input whose question is answered; a later one ends the run.
constexpr int kSubmodelAnswers = 4;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "pdm model file fuzz: %s\n", what);
    std::abort();
}

std::string Driver() {
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc",
                            "/usr/lib/odbc", "/usr/lib64", "/usr/local/lib"}) {
        const std::string path = std::string(dir) + "/libsqlite3odbc.so";
        if (std::filesystem::exists(path)) {
            return path;
        }
    }
    return "libsqlite3odbc.so";
}

long Count(const char* sql) {
    DbCursor c = AllocateCursor(nullptr);
    std::int32_t value = -1;
    const bool ok = c && ExecuteSqlTextOnCursor(nullptr, c, sql) && BindColumnLong(c, 1, &value) &&
                    FetchCursor(nullptr, c);
    if (c) {
        CloseCursor(c);
    }
    RollbackTransaction(nullptr);
    return ok ? value : -1;
}

// What a simulation may never change, read in one statement: a statement per figure cost
// as much as a small input's whole run.
std::string Footprint() {
    DbCursor c = AllocateCursor(nullptr);
    constexpr int kFigures = 11;
    char values[kFigures][32] = {};
    bool ok = c && ExecuteSqlTextOnCursor(nullptr, c,
                                          "SELECT (SELECT COUNT(*) FROM OBJT),(SELECT COUNT(*) FROM MODL),"
                                          "(SELECT COUNT(*) FROM PROJ),(SELECT COUNT(*) FROM BLBJ),"
                                          "(SELECT COUNT(*) FROM GXNEDIT),(SELECT COUNT(*) FROM GXNFRMT),"
                                          "(SELECT COUNT(*) FROM GXNVALD),(SELECT COUNT(*) FROM MPDMODL),"
                                          "(SELECT COUNT(*) FROM REDO),(SELECT COUNT(*) FROM CNST),"
                                          "(SELECT MAX(MDAT) FROM OBJT)");
    for (int i = 0; ok && i < kFigures; ++i) {
        ok = BindColumnString(c, i + 1, values[i], sizeof values[i]);
    }
    ok = ok && FetchCursor(nullptr, c);
    if (c) {
        CloseCursor(c);
    }
    RollbackTransaction(nullptr);
    std::string out = ok ? "" : "unreadable";
    for (const auto& v : values) {
        out += std::string(v) + " ";
    }
    return out;
}

RunContext Run(const std::string& path, int mode, LONG modelId) {
    RunContext run{};
    InitRunContext(&run);
    CopyStringN(run.modelType, "PDM", 3);
    CopyStringN(run.projectName, "Logistics", 30);
    CopyStringN(run.projectCode, "LOG", 30);
    CopyStringN(run.modelName, "Warehouse", 30);
    CopyStringN(run.modelCode, "WHS", 30);
    CopyStringN(run.filePath, path.c_str(), tq::kPathChars - 1);
    run.mode = mode;
    run.modelId = modelId;
    return run;
}

void ResetRunState() {
    tq::ResetConsolidateObjectState();
    tq::ResetSelectionState();
    tq::ResetIdMapState();
    tq::ResetFourGlRowState();
    tq::ResetRedoLogState();
    tq::ResetExtAttributeSectionState();
}

// The model the simulations run against, once the dictionary holds it.
LONG g_modelId = 0;

// The dictionary with the model, made once; its footprint.
const std::string& Dictionary() {
    static const std::string* footprint = new std::string([] {
        const std::string dir = tq::fuzz::ScratchPath("odbc");
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "/odbcinst.ini")
            << "[FuzzSQLite3]\nDriver = " << Driver() << "\nDontDLClose = 1\n";
        // Every input ends in a rollback; the scratch dictionary needs no durability, so no
        // input waits for the disk, and its rollback journal stays in memory.
        std::ofstream(dir + "/odbc.ini")
            << "[fuzzdict]\nDriver = FuzzSQLite3\nDatabase = " << tq::fuzz::ScratchPath("dictionary.db")
            << "\nTimeout = 10000\nSyncPragma = OFF\nJournalMode = MEMORY\n";
        setenv("ODBCSYSINI", dir.c_str(), 1);
        setenv("ODBCINI", (dir + "/odbc.ini").c_str(), 1);
        WriteAppIniInt("DictPasswordCost", 10);
        if (!InitDatabaseDrivers(nullptr) || !OpenDictionaryConnection(nullptr, "fuzzdict", "", "") ||
            !InstallDictionary(nullptr, FALSE, kPassword) ||
            CheckDictionaryLogin(nullptr, "ADMIN", kPassword, FALSE, FALSE) != 0) {
            Fail("no dictionary");
        }
        RegisterCdmClasses(nullptr);
        RegisterPdmClasses(nullptr);
        // The model the simulations run against, from the seed that holds every section.
        const std::string seed = TQ_FUZZ_PDM_SEED;
        std::ifstream in(seed, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string path = tq::fuzz::ScratchPath("seed.pdm");
        const std::string text = bytes.str();
        if (text.empty() ||
            !tq::fuzz::WriteBytes(path, reinterpret_cast<const uint8_t*>(text.data()), text.size())) {
            Fail("no seed model file");
        }
        tq::automation::AnswerMessageBox("create the project", IDYES);
        RunContext run = Run(path, kRunModeConsolidate, 0);
        if (ConsolidatePdmModelFile(nullptr, &run) != 1) {
            Fail("the seed model was not consolidated");
        }
        tq::automation::ClearAnswers();
        ResetRunState();
        // The Messages window still takes every line, hidden: nobody looks at it here, and
        // repainting it after each input's lines cost more than the input's own work.
        ClearMessagesWindow();
        ShowWindow(GetMessagesDialog(), SW_HIDE);
        g_modelId = static_cast<LONG>(Count("SELECT MODL FROM MODL WHERE CODE='WHS'"));
        return Footprint();
    }());
    return *footprint;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& before = Dictionary();
    const std::string path = tq::fuzz::ScratchPath("input.pdm");
    if (!tq::fuzz::WriteBytes(path, data, size)) {
        return 0;
    }
    RunContext run = Run(path, kRunModeSimulate, g_modelId);
    // Every question of the objects answered "Yes to all" before it is asked: a dialog opened
    // and painted for each one cost most of an input's time, and nobody answers it here (it
    // would end the run at the first one, leaving the later sections unread).
    run.confirmAnswer = IDYES;
    run.updateAnswer = IDYES;
    // The sub-models' own question has no run-wide answer: unanswered, it ended every run that
    // reached the sub-models, so the sections after them were never read.
    tq::automation::AllowUnusedAnswers();
    for (int i = 0; i < kSubmodelAnswers; ++i) {
        tq::automation::AnswerMessageBox("sub-model", IDYES);
    }
    ConsolidatePdmModelFile(nullptr, &run);
    // The Messages window, the prompt log and the failure list would otherwise grow by every
    // input's lines, each appended line costing more than the one before.
    ClearMessagesWindow();
    ResetRunState();
    tq::automation::ClearAnswers();
    tq::automation::ClearPrompts();
    tq::automation::TakeFailures();
    if (Footprint() != before) {
        Fail("a simulation changed the dictionary");
    }
    return 0;
}
