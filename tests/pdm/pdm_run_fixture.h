// Physical model files through the whole engine: a dictionary with a logged-in
// administrator, the hand-written model file copied into a scratch folder (and edited there
// by the tests), runs of any mode over it, and the dictionary's rows of a model as text, so
// that a run that must change nothing can be compared with the state before it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dictionary_db/long_texts.h"
#include "foundation/messages/messages_window.h"
#include "pdm/four_gl_rows.h"
#include "pdm/pdm_consolidation_run.h"
#include "pdm/pdm_extraction.h"
#include "platform/user/automation.h"
#include "platform/user/dialog_automation.h"
#include "repository/consolidate_object.h"
#include "repository/extended_attribute_sections.h"
#include "repository/graphic_sections.h"
#include "repository/redo_log.h"
#include "repository/run_context.h"
#include "repository/selection_set.h"
#include "resources/messages_window_ids.h"
#include "resources/repository_ids.h"
#include "tests/dictionary_db/table_dump.h"
#include "tests/pdm/pdm_db_fixture.h"
#include "tests/support/messages_text.h"
#include "tests/support/test_env.h"

namespace tq::test {

// The Messages window's text; empty when it is not open.
inline std::string Messages() {
    return MessagesText();
}

inline const std::vector<DumpedTable>& PdmDumpTables() {
    static const std::vector<DumpedTable> tables = {
        {"MODL", {"MODL", "PROJ", "MCLS", "NAME", "CODE", "VERS", "LABL"}, {"DSCR", "ANNT"}},
        {"MPDMODL", {"MODL", "DBMS", "DEFF"}, {"HEAD", "FOOT", "OPTT"}},
        {"OBJT", {"OBJT", "MODL", "CLSS", "CODE", "NAME", "NUMR", "LNKT", "LNKS"}, {"DSCR", "ANNT"}},
        {"MPDDOMN",
         {"DOMN", "DTTP", "MLEN", "PREC", "UNIT", "FRMT", "LVAL", "HVAL", "DVAL", "UPPR", "LOWR", "NMDF",
          "SOID"},
         {"VALS", "CRUL", "SRUL"}},
        {"MPDTABL", {"TABL", "NBRC", "TOBJ", "COBJ", "SOID", "LABL"}, {"OPTT", "PKOP"}},
        {"MPDCOLN",
         {"COLN", "TABL", "DOMN", "DTTP", "MLEN", "PREC", "UNIT", "FRMT", "LVAL", "HVAL", "DVAL",
          "UPPR", "LOWR", "NMDF", "PRIM", "FORN", "MAND", "DISP", "TOBJ", "COBJ", "SOID", "LABL"},
         {"VALS", "CRUL", "SRUL"}},
        {"MPDREFR", {"REFR", "SRCE", "TRGT", "URUL", "DRUL", "MAND", "CPRT", "TOBJ", "COBJ", "SOID"}, {}},
        {"MPDCREF", {"CREF", "REFR", "SRCE", "TRGT"}, {}},
        {"MPDINDX", {"INDX", "TABL", "PRIM", "FORN", "UNIQ", "CLUS", "COBJ"}, {"OPTT"}},
        {"MPDCIDX", {"CIDX", "INDX", "COLN", "ASCD"}, {}},
        {"MPDAKEY", {"AKEY", "TABL"}, {"OPTS"}},
        {"MPDCKEY", {"CKEY", "AKEY", "COLN"}, {}},
        {"MPDTRGR", {"TRGR", "TABL", "UNAM", "ALWS"}, {"TXTS"}},
        {"MPDPRCD", {"PRCD", "LABL", "FUNC"}, {"TXTS"}},
        {"MPDVIWS", {"VIWS", "LABL", "UPDT", "GENE", "CHCK"}, {"LOBJ", "QURY"}},
        {"MPDRULE", {"RULS", "LABL", "TRUL", "FLAG", "COBJ", "SOID"}, {"CEXP", "SEXP", "LOBJ"}},
        {"MPDTSPC", {"TSPC", "LABL"}, {"OPTS"}},
        {"MPDSTOR", {"STOR", "LABL"}, {"OPTS"}},
        // Edit styles are written again whole with new ids: their ids are left out.
        {"GXNEDIT", {"MODL", "NAME", "SEQN", "ETXT", "ETYP", "CNTR", "FLAG", "RSVD"}, {}},
        {"GXNFRMT", {"FMTN", "MODL", "NAME", "FRMT", "FTYP", "CNTR", "GENE"}, {}},
        {"GXNVALD", {"VLDN", "MODL", "NAME", "VTYP", "CNTR", "GENE", "VALD", "VMSG"}, {}},
        {"CNST", {"MODL", "CNST", "NAME", "DTTP", "CTGR", "RSRV", "VALE"}, {}},
        {"EXAT", {"MODL", "EXAT", "CLSS", "NAME", "DTTP", "CTGR", "RSRV", "VALE", "LABL"}, {}},
        {"EXAV", {"MODL", "EXAV", "EXAT", "OBJT", "VALE"}, {}},
        {"REDO", {"REDO", "MODL", "SUBM", "OPER", "CLSS", "PAR1", "PAR2"}, {}},
        {"SUBM", {"SUBM", "MODL", "NAME", "CODE", "PRIV", "VERS", "LABL"}, {"DSCR", "ANNT"}},
        {"SUBO", {"SUBM", "OBJT", "NUMR"}, {}},
    };
    return tables;
}

inline std::string DumpDictionary() {
    std::string out;
    for (const DumpedTable& t : PdmDumpTables()) {
        for (const std::string& row : DumpTable(t)) {
            out += row + "\n";
        }
    }
    return out;
}

class PdmRunTest : public PdmDbTest {
protected:
    void SetUp() override {
        PdmDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        dir_ = MakeScratchDir();
        ClearMessagesWindow();
        WriteFile(Path("full.pdm"), ReadFile(std::string(TQ_PDM_TEST_DATA) + "/full_model.pdm"));
    }
    void TearDown() override {
        for (const std::string& answer : automation::PendingAnswers()) {
            ADD_FAILURE() << "unused answer: " << answer;
        }
        automation::ClearAnswers();
        CloseMessagesWindow(false);
        ClearMessagesWindow();
        ResetConsolidateObjectState();
        ResetSelectionState();
        ResetIdMapState();
        ResetFourGlRowState();
        ResetRedoLogState();
        ResetExtAttributeSectionState();
        PdmDbTest::TearDown();
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    std::string Full() const { return Path("full.pdm"); }

    static RunContext Run(const std::string& path, int mode, const char* model = "Warehouse",
                          const char* code = "WHS") {
        RunContext run{};
        InitRunContext(&run);
        CopyStringN(run.modelType, "PDM", 3);
        CopyStringN(run.projectName, "Logistics", 30);
        CopyStringN(run.projectCode, "LOG", 30);
        CopyStringN(run.modelName, model, 30);
        CopyStringN(run.modelCode, code, 30);
        CopyStringN(run.filePath, path.c_str(), kPathChars - 1);
        run.mode = mode;
        run.modelId = ModelId(code);
        return run;
    }
    static int RunFile(const std::string& path, int mode, const char* model = "Warehouse",
                       const char* code = "WHS") {
        RunContext run = Run(path, mode, model, code);
        return ConsolidatePdmModelFile(nullptr, &run);
    }
    // A first consolidation creates the project and the model.
    static int ConsolidateNew(const std::string& path, int mode = kRunModeConsolidate) {
        automation::AnswerMessageBox("create the project", IDYES);
        return RunFile(path, mode);
    }
    // Yes to all at the first question of a run whose file marks every object new: each is
    // asked whether it replaces the dictionary object of its key.
    static void AnswerYesToAllReplacements() {
        automation::OnDialogOpen(IDD_CONFIRM_WITH_ALL,
                                 [](HWND dialog) { automation::PressButton(dialog, IDC_CONFIRM_YES_ALL); });
    }
    // Yes to every question of a second run over the same model.
    static void AnswerYesToAll() {
        AnswerYesToAllReplacements();
        automation::OnDialogOpen(IDD_UPDATE_WITH_ALL, [](HWND dialog) {
            automation::ClickControl(dialog, IDC_UPDATE_EVERY);
            automation::PressButton(dialog, IDOK);
        });
        automation::AnswerMessageBox("update the sub-model", IDYES);
    }
    // The whole model of that code extracted into `path`.
    static int Extract(const std::string& path, const std::string& code = "WHS") {
        RunContext run{};
        InitExtractionContext(&run);
        CopyStringN(run.modelType, "PDM", 3);
        run.modelId = ModelId(code.c_str());
        CopyStringN(run.filePath, path.c_str(), kPathChars - 1);
        return ExtractPdmModelFile(nullptr, &run, 1);
    }
    static LONG ModelId(const char* code = "WHS") {
        const long id = QueryNumber(std::string("SELECT MODL FROM MODL WHERE CODE='") + code + "'");
        return id > 0 ? id : 0;
    }
    // The dictionary id of an object of the model by its class and code (or name).
    static long Object(int classId, const std::string& code) {
        return QueryNumber("SELECT OBJT FROM OBJT WHERE CLSS=" + std::to_string(classId) + " AND (CODE='" +
                           code + "' OR NAME='" + code + "')");
    }
    // The file with the text `from` replaced by `to` once.
    void Edit(const std::string& path, const std::string& from, const std::string& to) {
        std::string text = ReadFile(path);
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        WriteFile(path, text);
    }

    std::string dir_;
};

}  // namespace tq::test
