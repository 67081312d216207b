// The data-flow classes in the registry: ids, order, sizes, names, grammar by edition,
// selection and link settings and the filled slots; a second registration changes
// nothing. The program's own dictionary has none of their tables.

#include <gtest/gtest.h>

#include <cctype>

#include "dataflow/dataflow_classes.h"
#include "dataflow/dataflow_records.h"
#include "dictionary_db/schema_text.h"
#include "foundation/build_switches.h"
#include "platform/user/automation.h"
#include "platform/windows.h"
#include "repository/class_registry.h"
#include "resources/dataflow_ids.h"
#include "tests/dataflow/dataflow_db_fixture.h"

namespace tq::test {
namespace {

struct Expected {
    std::uint32_t id;
    std::size_t size;
    UINT name;
    int masculine[2];  // English edition, the other
    int vowel[2];
    int selection;
    int linkKind;
    bool freeSlot;
    bool cursors;
    bool rows;  // the model's dbCreate/dbUpdate/dbDelete
};

const Expected kTable[] = {
    {129, sizeof(DfdModelRecord), IDS_DFD_MODEL_NAME, {1, 1}, {0, 0}, 0, 0, false, false, true},
    {131, sizeof(DfdPrcsRecord), IDS_DFD_PROCESS_NAME, {1, 1}, {0, 0}, 1, 0, false, true, false},
    {132, sizeof(DfdEnttRecord), IDS_DFD_ENTITY_NAME, {0, 1}, {1, 1}, 1, 0, false, true, false},
    {130, sizeof(DfdStorRecord), IDS_DFD_STORE_NAME, {1, 1}, {0, 0}, 1, 0, false, true, false},
    {135, sizeof(DfdSpmgRecord), IDS_DFD_SPMG_NAME, {1, 1}, {0, 0}, 1, 0, false, true, false},
    {137, sizeof(DfdDomnRecord), IDS_DFD_DOMAIN_NAME, {1, 1}, {0, 0}, 0, 0, true, true, false},
    {136, sizeof(DfdInfoRecord), IDS_DFD_INFO_NAME, {1, 0}, {0, 1}, 0, 0, true, true, false},
    {133, sizeof(DfdFlowRecord), IDS_DFD_FLOW_NAME, {1, 1}, {0, 0}, 1, 0, false, true, false},
    {134, sizeof(DfdOffpRecord), IDS_DFD_OFFP_NAME, {1, 1}, {1, 0}, 1, 3, false, true, false},
    {138, sizeof(DfdDfdiRecord), IDS_DFD_DFDI_NAME, {1, 1}, {0, 0}, 0, 2, false, true, false},
    {139, sizeof(DfdDsdiRecord), IDS_DFD_DSDI_NAME, {1, 0}, {0, 1}, 0, 2, false, true, false},
};

class DataFlowClassesTest : public ::testing::Test {
protected:
    void TearDown() override {
        ResetClassRegistryState();
        ResetBuildSwitchState();
    }
};

TEST_F(DataFlowClassesTest, RegistrationFollowsTheTableInBothEditions) {
    for (int edition : {1, 0}) {
        SCOPED_TRACE(edition ? "English" : "other");
        ResetClassRegistryState();
        SetEnglishEdition(edition);
        EXPECT_EQ(RegisterDataFlowClasses(), 1);
        const int e = edition ? 0 : 1;
        for (std::size_t i = 0; i < std::size(kTable); ++i) {
            const Expected& x = kTable[i];
            SCOPED_TRACE(x.id);
            const ClassRecord* r = FindClassRecord(x.id);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(FindClassIndex(x.id), static_cast<int>(i));
            EXPECT_EQ(r->objectSize, static_cast<std::int16_t>(x.size));
            EXPECT_EQ(r->nameStringId, x.name);
            EXPECT_EQ(r->shortNameStringId, x.name + 1);
            EXPECT_EQ(r->masculine, x.masculine[e]);
            EXPECT_EQ(r->vowelInitial, x.vowel[e]);
            EXPECT_EQ(r->matchByName, 0);
            EXPECT_EQ(r->obeysSelection, x.selection);
            EXPECT_EQ(r->parentCount, x.linkKind);
            EXPECT_EQ(r->allocate, nullptr);
            EXPECT_EQ(r->init, nullptr);
            EXPECT_EQ(r->free != nullptr, x.freeSlot);
            EXPECT_EQ(r->dbOpen != nullptr && r->dbFetch != nullptr && r->dbClose != nullptr, x.cursors);
            EXPECT_EQ(r->dbCreate != nullptr && r->dbUpdate != nullptr && r->dbDelete != nullptr, x.rows);
            EXPECT_NE(r->describeColumns, nullptr);
            EXPECT_NE(r->rowFromDictionary, nullptr);
            EXPECT_NE(r->rowFromObject, nullptr);
        }
    }
}

TEST_F(DataFlowClassesTest, ASecondRegistrationChangesNothing) {
    SetEnglishEdition(1);
    RegisterDataFlowClasses();
    const ClassRecord before = *FindClassRecord(kDfdEntityClass);
    SetEnglishEdition(0);
    EXPECT_EQ(RegisterDataFlowClasses(), 1);
    const ClassRecord* after = FindClassRecord(kDfdEntityClass);
    EXPECT_EQ(after->masculine, before.masculine);
    EXPECT_EQ(after->vowelInitial, before.vowelInitial);
    EXPECT_EQ(FindClassIndex(kDfdStoreInfoClass), 10);
    EXPECT_EQ(FindClassIndex(kDfdModelClass), 0);
}

TEST_F(DataFlowClassesTest, DomainAndInformationRecordsFreeTheirThreeTexts) {
    RegisterDataFlowClasses();
    for (std::uint32_t id : {kDfdDomainClass, kDfdInfoClass}) {
        ObjectHeader* o = CreateClassObject(id);
        ASSERT_NE(o, nullptr);
        auto* fields = id == kDfdDomainClass ? &reinterpret_cast<DfdDomnRecord*>(o)->domain
                                             : &reinterpret_cast<DfdInfoRecord*>(o)->domain;
        fields->VALS = CopyTextToGlobalHandle("A\r\nB");
        fields->SRUL = CopyTextToGlobalHandle("x > 0");
        EXPECT_EQ((id == kDfdDomainClass ? FreeDfdDomnTexts : FreeDfdInfoTexts)(o), 1);
        EXPECT_EQ(fields->VALS, nullptr);
        EXPECT_EQ(fields->SRUL, nullptr);
        FreeClassObject(o);  // nothing left to free twice
    }
    EXPECT_EQ(FreeDfdDomnTexts(nullptr), 0);
}

std::string Lower(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

// The program's own install knows nothing of data-flow tables.
class FreshDictionaryTest : public DictionaryTest {};

TEST_P(FreshDictionaryTest, HasNoDataFlowTable) {
    ASSERT_TRUE(LoadSchemaText(kSchemaAll));
    for (const char* table : kDataFlowTables) {
        EXPECT_EQ(FindSchemaTable(table), nullptr) << table;
        EXPECT_EQ(FindSchemaTable(Lower(table).c_str()), nullptr) << table;
    }
    FreeSchemaText();
    for (const char* table : kDataFlowTables) {
        automation::AnswerMessageBox("", IDOK, "SQL Error");
        EXPECT_EQ(QueryNumber(std::string("SELECT COUNT(*) FROM ") + table), -1) << table;
        RollbackTransaction(nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, FreshDictionaryTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
