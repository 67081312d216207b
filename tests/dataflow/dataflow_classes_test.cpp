// The data-flow classes in the registry: the documented order, the filled slots, grammar
// by edition, texts freed; a second registration changes nothing. The table's own
// invariants are checked where it is written. The program's own dictionary has none of
// their tables.

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <vector>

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

// As the header documents it.
const std::uint32_t kOrder[] = {129, 131, 132, 130, 135, 137, 136, 133, 134, 138, 139};

class DataFlowClassesTest : public ::testing::Test {
protected:
    void TearDown() override {
        ResetClassRegistryState();
        ResetBuildSwitchState();
    }
};

TEST_F(DataFlowClassesTest, RegistersElevenClassesInTheDocumentedOrderWithTheirSlots) {
    EXPECT_EQ(RegisterDataFlowClasses(), 1);
    ASSERT_EQ(RegisteredClassCount(), 11);
    for (std::size_t i = 0; i < std::size(kOrder); ++i) {
        SCOPED_TRACE(kOrder[i]);
        const ClassRecord* r = FindClassRecord(kOrder[i]);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(FindClassIndex(kOrder[i]), static_cast<int>(i));
        // The short name's string follows the name's.
        EXPECT_EQ(r->shortNameStringId, r->nameStringId + 1);
        EXPECT_GE(r->objectSize, static_cast<std::int16_t>(sizeof(ObjectHeader)));
        EXPECT_EQ(r->matchByName, 0);
        // Every class is compared; the model alone is written through its record, every
        // other class is listed by its cursor.
        const bool model = kOrder[i] == kDfdModelClass;
        EXPECT_TRUE(r->describeColumns != nullptr && r->rowFromDictionary != nullptr &&
                    r->rowFromObject != nullptr);
        EXPECT_EQ(r->dbCreate != nullptr && r->dbUpdate != nullptr && r->dbDelete != nullptr, model);
        EXPECT_EQ(r->dbCreate == nullptr && r->dbUpdate == nullptr && r->dbDelete == nullptr, !model);
        EXPECT_EQ(r->dbOpen != nullptr && r->dbFetch != nullptr && r->dbClose != nullptr, !model);
        EXPECT_EQ(r->free != nullptr, kOrder[i] == kDfdDomainClass || kOrder[i] == kDfdInfoClass);
    }
}

// The other edition's articles differ for exactly the classes the edition is asked for.
TEST_F(DataFlowClassesTest, TheEditionChangesTheGrammarOfItsFourClassesOnly) {
    std::vector<ClassRecord> english;
    SetEnglishEdition(1);
    RegisterDataFlowClasses();
    for (std::uint32_t id : kOrder) {
        english.push_back(*FindClassRecord(id));
    }
    ResetClassRegistryState();
    SetEnglishEdition(0);
    RegisterDataFlowClasses();
    const std::set<std::uint32_t> byEdition = {kDfdEntityClass, kDfdOffpClass, kDfdInfoClass,
                                               kDfdStoreInfoClass};
    for (std::size_t i = 0; i < std::size(kOrder); ++i) {
        SCOPED_TRACE(kOrder[i]);
        const ClassRecord* other = FindClassRecord(kOrder[i]);
        const bool differs =
            other->masculine != english[i].masculine || other->vowelInitial != english[i].vowelInitial;
        EXPECT_EQ(differs, byEdition.count(kOrder[i]) == 1);
        // Nothing else depends on the edition.
        ClassRecord same = *other;
        same.masculine = english[i].masculine;
        same.vowelInitial = english[i].vowelInitial;
        EXPECT_EQ(std::memcmp(&same, &english[i], sizeof same), 0);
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
