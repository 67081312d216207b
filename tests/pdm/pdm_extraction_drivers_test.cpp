// A physical model extracted through the run drivers on every backend: from the menu, from
// a DDE request and as the automatic rewrite after a consolidation, the same file but for
// its extraction time; a DDE request over an existing file asks before replacing it.

#include <gtest/gtest.h>

#include <string>

#include "pdm/pdm_run_engines.h"
#include "repository/model_file_rewrite.h"
#include "repository/run_drivers.h"
#include "tests/pdm/model_file_sections.h"
#include "tests/pdm/pdm_run_fixture.h"
#include "tests/repository/run_dialog_stand_ins.h"

namespace tq::test {
namespace {

// The file's sections without the extraction time.
std::vector<FileSection> Extracted(const std::string& path) {
    std::vector<FileSection> sections = ReadModelFileSections(path);
    for (FileSection& s : sections) {
        for (auto& row : s.rows) {
            if (s.name == "QELMODL") {
                row.erase("EDAT");
            }
        }
    }
    return sections;
}

class PdmExtractionDriversTest : public PdmRunTest {
protected:
    void SetUp() override {
        PdmRunTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        RegisterPdmRunEngines();
        UseRunDialogStandIns("PDM");
    }
    void TearDown() override {
        ResetRunDriverState();
        PdmRunTest::TearDown();
    }
    int Extract(const std::string& path, int fromDde) {
        CopyStringN(g_runChoice.filePath, path.c_str(), kPathChars - 1);
        ExtractionRequest request{fromDde, nullptr, "", "", ""};
        return ExtractModel(nullptr, &request);
    }
};

TEST_P(PdmExtractionDriversTest, MenuDdeAndRewriteGiveTheSameFile) {
    // The consolidation from the menu rewrites the file it read from the dictionary.
    automation::AnswerMessageBox("create the project", IDYES);
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    g_runChoice.mode = kRunModeConsolidate;
    g_runChoice.options.AutoExtract = 1;
    ConsolidationRequest consolidation{0, nullptr, ""};
    CopyStringN(consolidation.filePath, Full().c_str(), kPathChars - 1);
    ASSERT_EQ(ConsolidateModelFile(nullptr, &consolidation), 1) << Messages();
    g_runChoice.modelId = ModelId();

    const std::string menu = Path("menu.pdm"), dde = Path("dde.pdm");
    automation::AnswerMessageBox("The extraction has been completed.", IDOK);
    ASSERT_EQ(Extract(menu, 0), 1) << Messages();
    automation::AnswerMessageBox("The extraction has been completed.", IDOK);
    ASSERT_EQ(Extract(dde, 1), 1) << Messages();
    EXPECT_EQ(Extracted(menu), Extracted(Full()));
    EXPECT_EQ(Extracted(dde), Extracted(Full()));

    // A DDE request over an existing file asks first, as the menu does.
    const std::string kept = ReadFile(dde);
    automation::AnswerMessageBox("already exists", IDNO);
    automation::AnswerMessageBox("The extraction has not been completed.", IDOK);
    EXPECT_EQ(Extract(dde, 1), 0);
    EXPECT_EQ(ReadFile(dde), kept);
}

INSTANTIATE_TEST_SUITE_P(Backends, PdmExtractionDriversTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
