// The conceptual model's own row on every backend: written and read back through the
// class's slots with its project's name and code, and a whole model emptied class table
// by class table before its shared rows go.

#include <gtest/gtest.h>

#include <string>

#include "cdm/cdm_model.h"
#include "cdm/cdm_records.h"
#include "cdm/cdm_rows.h"
#include "foundation/status_bar.h"
#include "platform/kernel/resources.h"
#include "repository/models.h"
#include "repository/projects.h"
#include "resources/cdm_ids.h"
#include "tests/cdm/cdm_db_fixture.h"

namespace tq::test {
namespace {

// Checks a model's own row, and the deletion of a whole model, against the dictionary database.
// SetUp stores a project, whose id every model made here carries; Populate fills a model with one
// object for each of eleven classes, and ClassRows counts their class rows back. The deletion test
// fills two models alike, so that the one kept shows whether the delete reached too far. The
// fixture also holds the records whose text handles TearDown frees.
class CdmModelTest : public CdmDbTest {
protected:
    void SetUp() override {
        CdmDbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be looked for here before the project is inserted.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ProjectRecord p{};
        CopyStringN(p.name, "Ventes", 30);
        CopyStringN(p.code, "VTE", 30);
        ASSERT_EQ(InsertProject(nullptr, &p), 1) << GetLastDbMessage();
        projectId_ = p.id;
    }
    void TearDown() override {
        // The records start zeroed, so a test that never fills them passes null handles here. The
        // annotation of model_ is not in the list because no test sets it.
        FreeGlobalHandle(read_.description);
        FreeGlobalHandle(read_.annotation);
        FreeGlobalHandle(model_.description);
        CdmDbTest::TearDown();
    }
    LONG NewModel(const char* code) {
        CdmModelRecord m{};
        CopyStringN(m.name, code, 30);
        CopyStringN(m.code, code, 30);
        m.classId = kCdmModelClass;
        m.projectId = projectId_;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns one.
        EXPECT_EQ(FindClassRecord(kCdmModelClass)->dbCreate(nullptr, &m), 1) << GetLastDbMessage();
        return m.id;
    }
    // One object of every class in the model, with long texts where the class has them.
    void Populate(LONG model) {
        // The shared part is written before the class row, which depends on header.id. Later
        // objects also refer to earlier ones by id, so the domain must precede the data item, and
        // the entity and association must precede whatever joins them. Both models get the same
        // codes, so only the model tells their objects apart.
        auto head = [&](ObjectHeader* o, const char* code) {
            CopyStringN(o->name, code, 30);
            CopyStringN(o->code, code, 30);
            o->description = CopyTextToGlobalHandle("description");
            InsertHead(o, model);
        };
        auto* d = Make<CdmDomainRecord>(kCdmDomainClass);
        head(&d->header, "D");
        // A long text besides the description that every object gets; the data item and the rule
        // carry an extra one too.
        d->domain.VALS = CopyTextToGlobalHandle("1\r\n2");
        ASSERT_EQ(InsertCdmDomainRow(nullptr, model, d, 0, 0, 0), 1);
        auto* i = Make<CdmDataItemRecord>(kCdmDataItemClass);
        head(&i->header, "I");
        i->domain.CRUL = CopyTextToGlobalHandle("x > 1");
        ASSERT_EQ(InsertCdmDataItemRow(nullptr, model, i, d->header.id, 0, 0, 0), 1);
        auto* e = Make<CdmEntityRecord>(kCdmEntityClass);
        head(&e->header, "E");
        ASSERT_EQ(InsertCdmEntityRow(nullptr, e), 1);
        auto* a = Make<CdmAssociationRecord>(kCdmAssociationClass);
        head(&a->header, "A");
        ASSERT_EQ(InsertCdmAssociationRow(nullptr, a), 1);
        auto* k = Make<CdmLinkRecord>(kCdmLinkClass);
        head(&k->header, "K");
        ASSERT_EQ(InsertCdmLinkRow(nullptr, k, e->header.id, a->header.id), 1);
        auto* r = Make<CdmRelationshipRecord>(kCdmRelationshipClass);
        head(&r->header, "R");
        ASSERT_EQ(InsertCdmRelationshipRow(nullptr, r, e->header.id, e->header.id), 1);
        auto* pe = Make<CdmPropertyRecord>(kCdmEntityPropertyClass);
        head(&pe->header, "PE");
        ASSERT_EQ(InsertCdmEntityPropertyRow(nullptr, pe, e->header.id, i->header.id), 1);
        auto* pa = Make<CdmPropertyRecord>(kCdmAssociationPropertyClass);
        head(&pa->header, "PA");
        ASSERT_EQ(InsertCdmAssociationPropertyRow(nullptr, pa, a->header.id, i->header.id), 1);
        auto* h = Make<CdmInheritanceRecord>(kCdmInheritanceClass);
        head(&h->header, "H");
        ASSERT_EQ(InsertCdmInheritanceRow(nullptr, h, e->header.id), 1);
        // The record here is the bare header, so hl itself goes to head and to the insert.
        auto* hl = Make<ObjectHeader>(kCdmInheritanceLinkClass);
        head(hl, "HL");
        ASSERT_EQ(InsertCdmInheritanceLinkRow(nullptr, hl, h->header.id, e->header.id), 1);
        auto* u = Make<CdmRuleRecord>(kCdmRuleClass);
        head(&u->header, "U");
        u->LOBJ = CopyTextToGlobalHandle("1");
        ASSERT_EQ(InsertCdmRuleRow(nullptr, model, u, 0, 0, 0), 1);
    }
    static long ClassRows(LONG model) {
        static const char* const kTables[][2] = {
            {"MCDDOMN", "DOMN"}, {"MCDINFO", "INFO"}, {"MCDENTT", "ENTT"}, {"MCDASSC", "ASSC"},
            {"MCDLINK", "LNKN"}, {"MCDRLSH", "RLSH"}, {"MCDPENT", "PENT"}, {"MCDPASS", "PASS"},
            {"MCDINHR", "INHR"}, {"MCDLINH", "LINH"}, {"MCDRULE", "RULS"},
        };
        long total = 0;
        for (const auto& t : kTables) {
            // A class row is tied to its model through its object. For MCDDOMN and model 7 the
            // condition reads EXISTS (SELECT 1 FROM OBJT WHERE MODL=7 AND OBJT=MCDDOMN.DOMN),
            // where the OBJT after AND is the id column.
            total += Count(t[0], std::string("EXISTS (SELECT 1 FROM OBJT WHERE MODL=") +
                                     std::to_string(model) + " AND OBJT=" + t[0] + "." + t[1] + ")");
        }
        return total;
    }

    LONG projectId_ = 0;
    CdmModelRecord model_{}, read_{};
};

TEST_P(CdmModelTest, TheModelRowIsWrittenAndReadWithItsProject) {
    CopyStringN(model_.name, "Mod\xE8le", 30);
    CopyStringN(model_.code, "MOD", 30);
    CopyStringN(model_.label, "Libell\xE9", 80);
    CopyStringN(model_.version, "1.2", 8);
    model_.classId = kCdmModelClass;
    model_.projectId = projectId_;
    model_.description = CopyTextToGlobalHandle("Mod\xE8le des ventes");
    ASSERT_EQ(InsertCdmModel(nullptr, &model_), 1) << GetLastDbMessage();
    ASSERT_NE(model_.id, 0);
    ASSERT_EQ(ReadCdmModelRow(nullptr, model_.id, &read_), 1) << GetLastDbMessage();
    EXPECT_STREQ(read_.name, "Mod\xE8le");
    // The record inserted carried only the project's id, so the name and code must come from the
    // project's own row.
    EXPECT_STREQ(read_.projectName, "Ventes");
    EXPECT_STREQ(read_.projectCode, "VTE");
    EXPECT_EQ(TextOf(read_.description), "Mod\xE8le des ventes");

    CopyStringN(model_.name, "Renamed", 30);
    // The id set by the insert is still in model_, so the same row is changed and read back.
    ASSERT_EQ(UpdateCdmModel(nullptr, &model_), 1) << GetLastDbMessage();
    ASSERT_EQ(ReadCdmModelRow(nullptr, model_.id, &read_), 1);
    EXPECT_STREQ(read_.name, "Renamed");
    // No such model: no record and no texts.
    EXPECT_EQ(ReadCdmModelRow(nullptr, 987654, &read_), 0);
    // The first read left a description here, so null shows that a read finding no model clears
    // the handle.
    EXPECT_EQ(read_.description, nullptr);
    EXPECT_EQ(read_.annotation, nullptr);
    EXPECT_EQ(InsertCdmModel(nullptr, nullptr), 0);
}

TEST_P(CdmModelTest, DeletingAModelLeavesNoneOfItsRowsAndTouchesNoOtherModel) {
    LONG doomed = NewModel("DOOMED");
    LONG kept = NewModel("KEPT");
    Populate(doomed);
    Populate(kept);
    // A failed ASSERT inside Populate leaves only Populate, so this count also stops the test when
    // the filling broke off early.
    ASSERT_EQ(ClassRows(doomed), 11);
    ASSERT_GT(Count("BLBJ", "MODL=" + std::to_string(doomed)), 0);
    // Taken before the delete, so the kept model's long texts are compared with their own earlier
    // count and not with a fixed number.
    const long keptBlobs = Count("BLBJ", "MODL=" + std::to_string(kept));

    EXPECT_EQ(FindClassRecord(kCdmModelClass)->dbDelete(nullptr, doomed), 1) << GetLastDbMessage();
    EXPECT_EQ(ClassRows(doomed), 0);
    EXPECT_EQ(Count("OBJT", "MODL=" + std::to_string(doomed)), 0);
    EXPECT_EQ(Count("BLBJ", "MODL=" + std::to_string(doomed)), 0);
    EXPECT_EQ(Count("MODL", "MODL=" + std::to_string(doomed)), 0);
    EXPECT_EQ(ClassRows(kept), 11);
    EXPECT_EQ(Count("BLBJ", "MODL=" + std::to_string(kept)), keptBlobs);

    // A model without objects goes as well; model 0 gives 0 and touches nothing.
    LONG empty = NewModel("EMPTY");
    EXPECT_EQ(DeleteCdmModel(nullptr, empty), 1);
    EXPECT_EQ(Count("MODL", "MODL=" + std::to_string(empty)), 0);
    EXPECT_EQ(DeleteCdmModel(nullptr, 0), 0);
    EXPECT_EQ(ClassRows(kept), 11);

    char text[64] = {};
    LoadString(nullptr, IDS_CDM_DELETING_RULES, text, sizeof text);
    // The comparison is exact, so this text must follow the resource string letter for letter,
    // "Delating" included; changing one without the other fails the test.
    EXPECT_STREQ(text, "Delating the business rules");
}

INSTANTIATE_TEST_SUITE_P(Backends, CdmModelTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
