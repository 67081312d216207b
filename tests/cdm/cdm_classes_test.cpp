// The conceptual model's classes in the registry: the documented order, names that load,
// the slots the engine reaches each class through, texts freed through the record, and a
// second registration that changes nothing. The table's own invariants are checked where
// it is written.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "cdm/cdm_classes.h"
#include "cdm/cdm_records.h"
#include "foundation/string_resources.h"
#include "foundation/string_utils.h"
#include "repository/class_objects.h"
#include "repository/class_registry.h"

namespace tq::test {
namespace {

// As the header documents it.
const std::uint32_t kOrder[] = {1, 2, 3, 4, 7, 5, 6, 8, 9, 10, 11, 13};

std::string StringOf(UINT id) {
    char buffer[256] = {};
    LoadString(nullptr, id, buffer, sizeof buffer);
    return buffer;
}

class CdmClassesTest : public ::testing::Test {
protected:
    void SetUp() override { ResetClassRegistryState(); }
    void TearDown() override { ResetClassRegistryState(); }
};

TEST_F(CdmClassesTest, RegistersTwelveNamedClassesInTheDocumentedOrder) {
    EXPECT_EQ(RegisterCdmClasses(nullptr), 1);
    ASSERT_EQ(RegisteredClassCount(), 12);
    EXPECT_EQ(FindClassRecord(12), nullptr);
    std::set<std::string> names;
    std::set<std::string> shortNames;
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(kOrder[i]);
        const ClassRecord* r = FindClassRecord(kOrder[i]);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(FindClassIndex(kOrder[i]), i);
        // Messages name an object by its class, the lists by the short name.
        names.insert(StringOf(r->nameStringId));
        shortNames.insert(StringOf(r->shortNameStringId));
        EXPECT_GE(r->objectSize, static_cast<std::int16_t>(sizeof(ObjectHeader)));
    }
    EXPECT_EQ(names.size(), 12u);
    EXPECT_EQ(shortNames.size(), 12u);
    EXPECT_EQ(names.count(""), 0u);
    EXPECT_EQ(shortNames.count(""), 0u);
}

// The engine reaches a class only through its record: every class is compared, the model
// row alone is written through it, and every other class is listed by its cursor.
TEST_F(CdmClassesTest, EveryClassIsReachableForComparisonAndListing) {
    RegisterCdmClasses(nullptr);
    for (std::uint32_t id : kOrder) {
        SCOPED_TRACE(id);
        const ClassRecord* r = FindClassRecord(id);
        ASSERT_NE(r, nullptr);
        const bool model = id == kCdmModelClass;
        EXPECT_TRUE(r->describeColumns != nullptr && r->rowFromDictionary != nullptr &&
                    r->rowFromObject != nullptr);
        EXPECT_EQ(r->dbCreate != nullptr && r->dbUpdate != nullptr && r->dbDelete != nullptr, model);
        EXPECT_EQ(r->dbCreate == nullptr && r->dbUpdate == nullptr && r->dbDelete == nullptr, !model);
        EXPECT_EQ(r->dbOpen != nullptr && r->dbFetch != nullptr && r->dbClose != nullptr, !model);
        EXPECT_EQ(r->allocate, nullptr);
        EXPECT_EQ(r->init, nullptr);
    }
}

// Domains, data items and rules own texts that only their class knows how to free.
TEST_F(CdmClassesTest, FreeingThroughTheRecordReleasesTheClassTexts) {
    RegisterCdmClasses(nullptr);
    for (std::uint32_t id : {kCdmDomainClass, kCdmDataItemClass}) {
        SCOPED_TRACE(id);
        ObjectHeader* o = CreateClassObject(id);
        ASSERT_NE(o, nullptr);
        CdmDomainFields* fields = id == kCdmDomainClass ? &reinterpret_cast<CdmDomainRecord*>(o)->domain
                                                        : &reinterpret_cast<CdmDataItemRecord*>(o)->domain;
        fields->VALS = CopyTextToGlobalHandle("A\r\nB");
        fields->CRUL = CopyTextToGlobalHandle("x > 0");
        fields->SRUL = CopyTextToGlobalHandle("x > 1");
        FindClassRecord(id)->free(o);
        EXPECT_EQ(fields->VALS, nullptr);
        EXPECT_EQ(fields->CRUL, nullptr);
        EXPECT_EQ(fields->SRUL, nullptr);
        FreeClassObject(o);
    }
    auto* rule = reinterpret_cast<CdmRuleRecord*>(CreateClassObject(kCdmRuleClass));
    ASSERT_NE(rule, nullptr);
    rule->CEXP = CopyTextToGlobalHandle("a = b");
    rule->SEXP = CopyTextToGlobalHandle("a == b");
    rule->LOBJ = CopyTextToGlobalHandle("4\r\n5");
    FindClassRecord(kCdmRuleClass)->free(&rule->header);
    EXPECT_EQ(rule->CEXP, nullptr);
    EXPECT_EQ(rule->SEXP, nullptr);
    EXPECT_EQ(rule->LOBJ, nullptr);
    FreeClassObject(&rule->header);
}

TEST_F(CdmClassesTest, RegisteringTwiceLeavesTheRegistryUnchanged) {
    RegisterCdmClasses(nullptr);
    std::vector<ClassRecord> first;
    for (std::uint32_t id : kOrder) {
        first.push_back(*FindClassRecord(id));
    }
    EXPECT_EQ(RegisterCdmClasses(nullptr), 1);
    EXPECT_EQ(RegisteredClassCount(), 12);
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(std::memcmp(&first[i], FindClassRecord(kOrder[i]), sizeof(ClassRecord)), 0) << kOrder[i];
        EXPECT_EQ(FindClassIndex(kOrder[i]), static_cast<int>(i));
    }
}

}  // namespace
}  // namespace tq::test
