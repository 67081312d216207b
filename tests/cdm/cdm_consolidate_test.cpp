// Consolidating one conceptual object on every backend: the generic row first, then the
// class row created, updated or deleted as the generic layer decided; nothing in a
// comparison; a missing parent refused before anything is written.

#include <gtest/gtest.h>

#include <string>

#include "cdm/cdm_consolidate.h"
#include "cdm/cdm_records.h"
#include "cdm/cdm_rows.h"
#include "foundation/messages/messages_window.h"
#include "repository/consolidate_object.h"
#include "repository/id_maps.h"
#include "repository/run_context.h"
#include "repository/selection_set.h"
#include "tests/cdm/cdm_db_fixture.h"

namespace tq::test {
namespace {

// Drives the consolidation calls with records built in memory, then queries the dictionary tables
// for what was stored. A test fills a record through FileObject, passes it with run_ and model_ to
// a ConsolidateCdm call, and reads back the status and id left in its header. Later records and
// queries reuse those ids, so the order of steps within a test matters. SetUp prepares the run on
// top of the logged-in dictionary of CdmDbTest, and TearDown clears the messages, selection and id
// map before the base class cleans up.
class CdmConsolidateTest : public CdmDbTest {
protected:
    void SetUp() override {
        CdmDbTest::SetUp();
        // A skip or a fatal failure in the base SetUp ends only that function, so it must be
        // tested here before the run stamp is relied on.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        SetSelectionFilter(0);  // every object of the file is chosen
        InitRunContext(&run_);
        run_.modelId = kModel;
        run_.referenceDate = CurrentRunStamp().time + 60;  // no one changed the rows since the file
        model_.id = kModel;
    }
    // Called even when SetUp returned early. The base call comes last because it frees the records
    // and rolls the transaction back.
    void TearDown() override {
        CloseMessagesWindow(false);
        ClearMessagesWindow();
        ResetConsolidateObjectState();
        ResetSelectionState();
        ResetIdMapState();
        CdmDbTest::TearDown();
    }
    // The cast relies on the record starting with its ObjectHeader. Make keeps the record for
    // TearDown to free, so a test must not free it. The default id 0 suits an object the
    // dictionary does not hold yet; modified and deleted ones pass the id an earlier step
    // obtained.
    template <typename Record>
    Record* FileObject(std::uint32_t classId, const char* name, const char* code, DWORD status, LONG id = 0) {
        Record* r = Make<Record>(classId);
        auto* o = reinterpret_cast<ObjectHeader*>(r);
        CopyStringN(o->name, name, 30);
        CopyStringN(o->code, code, 30);
        o->status = status;
        o->id = id;
        return r;
    }
    static std::string Id(LONG id) { return std::to_string(id); }

    RunContext run_{};
    CdmModelRecord model_{};
};

TEST_P(CdmConsolidateTest, TheClassRowFollowsWhatTheGenericLayerDecided) {
    auto* entity = FileObject<CdmEntityRecord>(kCdmEntityClass, "Client", "CLIENT", OBJECT_STATUS_CREATED);
    auto* assoc =
        FileObject<CdmAssociationRecord>(kCdmAssociationClass, "Commande", "CMD", OBJECT_STATUS_CREATED);
    entity->NBRC = 40;
    ASSERT_EQ(ConsolidateCdmEntity(nullptr, &run_, &model_, entity), 1) << GetLastDbMessage();
    ASSERT_EQ(ConsolidateCdmAssociation(nullptr, &run_, &model_, assoc), 1);
    ASSERT_EQ(entity->header.status, OBJECT_STATUS_CREATED);
    EXPECT_EQ(Value("SELECT NBRC FROM MCDENTT WHERE ENTT=" + Id(entity->header.id)), 40);
    // A link finds its parents among the run's objects.
    ASSERT_TRUE(CreateConsolidationIdMap());
    // Both parents must be mapped before the link is consolidated. The status and id come from the
    // calls above, and the one dictionary id serves for all three id arguments.
    for (const ObjectHeader* parent : {&entity->header, &assoc->header}) {
        ASSERT_TRUE(AddIdMapping(static_cast<std::int32_t>(parent->status),
                                 static_cast<std::int32_t>(parent->classId), parent->name, parent->code,
                                 parent->id, parent->id, parent->id, 0, 0, 0));
    }

    // A link without a code is matched and stored under its name.
    auto* link = FileObject<CdmLinkRecord>(kCdmLinkClass, "Passe", "", OBJECT_STATUS_CREATED);
    CopyStringN(link->CMIN, "0", 2);
    ASSERT_EQ(ConsolidateCdmLink(nullptr, &run_, &model_, link, entity->header.id, assoc->header.id), 1);
    EXPECT_STREQ(link->header.code, "Passe");
    EXPECT_EQ(Count("OBJT", "OBJT=" + Id(link->header.id) + " AND CODE='Passe'"), 1);
    EXPECT_EQ(Count("MCDLINK", "LNKN=" + Id(link->header.id)), 1);

    // Modified in the file: the class row is rewritten.
    auto* changed = FileObject<CdmEntityRecord>(kCdmEntityClass, "Client", "CLIENT", OBJECT_STATUS_MODIFIED,
                                                entity->header.id);
    // The record is new but carries the first entity's id, so reading 41 where 40 was stored shows
    // that the same row was updated.
    changed->NBRC = 41;
    ASSERT_EQ(ConsolidateCdmEntity(nullptr, &run_, &model_, changed), 1) << GetLastDbMessage();
    EXPECT_EQ(changed->header.status, OBJECT_STATUS_MODIFIED);
    EXPECT_EQ(Value("SELECT NBRC FROM MCDENTT WHERE ENTT=" + Id(entity->header.id)), 41);

    // Deleted in the file: the class row goes with the generic one.
    auto* gone =
        FileObject<CdmLinkRecord>(kCdmLinkClass, "Passe", "Passe", OBJECT_STATUS_DELETED, link->header.id);
    ASSERT_EQ(ConsolidateCdmLink(nullptr, &run_, &model_, gone, entity->header.id, assoc->header.id), 1);
    EXPECT_EQ(gone->header.status, OBJECT_STATUS_DELETED);
    EXPECT_EQ(Count("MCDLINK", "LNKN=" + Id(link->header.id)), 0);
    EXPECT_EQ(Count("OBJT", "OBJT=" + Id(link->header.id)), 0);
}

TEST_P(CdmConsolidateTest, AComparisonWritesNoClassRowAndAMissingParentNothingAtAll) {
    run_.mode = kRunModeCompare;
    auto* entity = FileObject<CdmEntityRecord>(kCdmEntityClass, "Client", "CLIENT", OBJECT_STATUS_CREATED);
    // A comparison also returns 1, so only the two counts below show that neither the class row
    // nor the generic row was written.
    ASSERT_EQ(ConsolidateCdmEntity(nullptr, &run_, &model_, entity), 1);
    EXPECT_EQ(Count("MCDENTT", "1=1"), 0);
    EXPECT_EQ(Count("OBJT", "MODL=" + Id(kModel)), 0);

    run_.mode = kRunModeConsolidate;
    // Counted again after the comparison, so the last check measures the refused calls alone.
    const long before = Count("OBJT", "MODL=" + Id(kModel));
    auto* pent = FileObject<CdmPropertyRecord>(kCdmEntityPropertyClass, "", "", OBJECT_STATUS_CREATED);
    // The missing parent is the first of the pair here (0, 12) and the second for the inheritance
    // link (5, 0), which covers both positions.
    EXPECT_EQ(ConsolidateCdmEntityProperty(nullptr, &run_, &model_, pent, 0, 12), 0);
    auto* linh = FileObject<ObjectHeader>(kCdmInheritanceLinkClass, "", "", OBJECT_STATUS_CREATED);
    EXPECT_EQ(ConsolidateCdmInheritanceLink(nullptr, &run_, &model_, linh, 5, 0), 0);
    // This entity was accepted above, so the 0 comes from the null run, and on the next line from
    // the null model.
    EXPECT_EQ(ConsolidateCdmEntity(nullptr, nullptr, &model_, entity), 0);
    EXPECT_EQ(ConsolidateCdmEntity(nullptr, &run_, nullptr, entity), 0);
    EXPECT_EQ(Count("OBJT", "MODL=" + Id(kModel)), before);
}

INSTANTIATE_TEST_SUITE_P(Backends, CdmConsolidateTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
