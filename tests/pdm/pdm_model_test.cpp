// The physical model's own rows on every backend: the MPDMODL row with its three texts
// written through the class's slots, written again on update (inserted when the model had
// none), and gone with the model and its 4GL rows.

#include <gtest/gtest.h>

#include <string>

#include "pdm/four_gl_rows.h"
#include "pdm/pdm_model.h"
#include "repository/models.h"
#include "repository/projects.h"
#include "tests/pdm/pdm_db_fixture.h"

namespace tq::test {
namespace {

class PdmModelTest : public PdmDbTest {
protected:
    void SetUp() override {
        PdmDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ProjectRecord p{};
        CopyStringN(p.name, "Stock", 30);
        CopyStringN(p.code, "STK", 30);
        ASSERT_EQ(InsertProject(nullptr, &p), 1) << GetLastDbMessage();
        model_.classId = kPdmModelClass;
        model_.projectId = p.id;
        CopyStringN(model_.name, "Depot", 30);
        CopyStringN(model_.code, "DEP", 30);
        CopyStringN(model_.DBMS, "SQL Standard", 30);
        CopyStringN(model_.FILE, "standard.def", 30);
    }
    void TearDown() override {
        for (HGLOBAL* text : {&model_.HEAD, &model_.FOOT, &model_.OPTS}) {
            FreeGlobalHandle(*text);
            *text = nullptr;
        }
        PdmDbTest::TearDown();
    }
    void SetTexts(const char* head, const char* foot, const char* options) {
        for (HGLOBAL* text : {&model_.HEAD, &model_.FOOT, &model_.OPTS}) {
            FreeGlobalHandle(*text);
        }
        model_.HEAD = head ? CopyTextToGlobalHandle(head) : nullptr;
        model_.FOOT = foot ? CopyTextToGlobalHandle(foot) : nullptr;
        model_.OPTS = options ? CopyTextToGlobalHandle(options) : nullptr;
    }
    std::string Texts() const {
        const LONG m = model_.id;
        return StoredText("MPDMODL", "MODL", "HEAD", m) + "|" + StoredText("MPDMODL", "MODL", "FOOT", m) +
               "|" + StoredText("MPDMODL", "MODL", "OPTT", m);
    }
    long Blobs() const { return Count("BLBJ", "MODL=" + Id(model_.id)); }

    PdmModelRecord model_{};
};

TEST_P(PdmModelTest, TheModelsTextsAreWrittenReplacedAndGoneWithIt) {
    const ClassRecord* cls = FindClassRecord(kPdmModelClass);
    ASSERT_NE(cls, nullptr);
    // Empty and absent texts are no texts.
    SetTexts("", nullptr, "");
    ASSERT_EQ(cls->dbCreate(nullptr, &model_), TRUE) << GetLastDbMessage();
    EXPECT_EQ(Texts(), "<none>|<none>|<none>");
    EXPECT_EQ(Blobs(), 0);
    EXPECT_EQ(QueryText("SELECT DEFF FROM MPDMODL WHERE MODL=" + Id(model_.id)), "standard.def");

    SetTexts("begin", "end", "opts");
    ASSERT_EQ(cls->dbUpdate(nullptr, &model_), TRUE) << GetLastDbMessage();
    EXPECT_EQ(Texts(), "begin|end|opts");
    SetTexts("begin 2", nullptr, "opts 2");
    ASSERT_EQ(cls->dbUpdate(nullptr, &model_), TRUE);
    EXPECT_EQ(Texts(), "begin 2|<none>|opts 2");
    EXPECT_EQ(Blobs(), 2);  // the old texts went

    DisplayFormatRecord format{};
    CopyStringN(format.NAME, "Money", 30);
    ASSERT_TRUE(InsertDisplayFormat(nullptr, model_.id, &format));
    ASSERT_EQ(cls->dbDelete(nullptr, model_.id), TRUE) << GetLastDbMessage();
    EXPECT_EQ(Count("MPDMODL", "MODL=" + Id(model_.id)), 0);
    EXPECT_EQ(Count("MODL", "MODL=" + Id(model_.id)), 0);
    EXPECT_EQ(Count("GXNFRMT", "1=1"), 0);
    EXPECT_EQ(Blobs(), 0);
    EXPECT_EQ(cls->dbDelete(nullptr, 0), FALSE);
}

// A physical model written without its own row (by another program, or a failed run of
// old) gets it at its next update.
TEST_P(PdmModelTest, UpdatingAModelWithoutItsRowInsertsIt) {
    ASSERT_EQ(InsertModel(nullptr, &model_), 1) << GetLastDbMessage();
    SetTexts("begin", "", "");
    ASSERT_EQ(UpdatePdmModel(nullptr, &model_), TRUE) << GetLastDbMessage();
    EXPECT_EQ(Count("MPDMODL", "MODL=" + Id(model_.id)), 1);
    EXPECT_EQ(Texts(), "begin|<none>|<none>");
}

INSTANTIATE_TEST_SUITE_P(Backends, PdmModelTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
