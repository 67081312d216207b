// The conceptual model's classes in the registry: every option of every class, the order
// of registration, and a second registration that changes nothing.

#include <gtest/gtest.h>

#include <cstring>

#include "cdm/cdm_classes.h"
#include "cdm/cdm_cursors.h"
#include "cdm/cdm_model.h"
#include "cdm/cdm_records.h"
#include "cdm/cdm_section_layouts.h"
#include "foundation/string_resources.h"
#include "repository/class_registry.h"

namespace tq::test {
namespace {

struct ExpectedClass {
    std::uint32_t id;
    int size;
    const char* name;
    const char* shortName;
    int masculine, vowel, matchByName, submodelMember, linkKind;
    bool freeHook, cursor;
};

// In registration order.
const ExpectedClass kExpected[] = {
    {1, sizeof(CdmModelRecord), "Model", "Model", 1, 0, 0, 0, 0, false, false},
    {2, sizeof(CdmDomainRecord), "Domain", "Domn", 1, 0, 0, 0, 0, true, true},
    {3, sizeof(CdmDataItemRecord), "Data item", "Info", 1, 0, 0, 0, 0, true, true},
    {4, sizeof(CdmEntityRecord), "Entity", "Ent", 0, 1, 1, 1, 0, false, true},
    {7, sizeof(CdmRelationshipRecord), "Relationship", "Rlsh", 0, 0, 0, 1, 2, false, true},
    {5, sizeof(CdmAssociationRecord), "Association", "Assoc", 0, 1, 0, 1, 0, false, true},
    {6, sizeof(CdmLinkRecord), "Link", "Link", 1, 0, 0, 1, 2, false, true},
    {8, sizeof(CdmPropertyRecord), "Property of Entity", "Pent", 0, 0, 0, 0, 2, false, true},
    {9, sizeof(CdmPropertyRecord), "Property of Association", "Pass", 0, 0, 0, 0, 2, false, true},
    {10, sizeof(CdmInheritanceRecord), "Inheritance", "Inhr", 1, 1, 0, 1, 1, false, true},
    {11, sizeof(ObjectHeader), "Inheritance Link", "Linh", 1, 1, 0, 1, 2, false, true},
    {13, sizeof(CdmRuleRecord), "Business Rule", "Rule", 0, 0, 0, 0, 0, true, true},
};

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

TEST_F(CdmClassesTest, RegistersTwelveClassesWithTheirOptionsInOrder) {
    EXPECT_EQ(RegisterCdmClasses(nullptr), 1);
    ASSERT_EQ(RegisteredClassCount(), 12);
    EXPECT_EQ(FindClassRecord(12), nullptr);
    for (int i = 0; i < 12; ++i) {
        const ExpectedClass& e = kExpected[i];
        SCOPED_TRACE(e.name);
        const ClassRecord* r = FindClassRecord(e.id);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(FindClassIndex(e.id), i);
        EXPECT_EQ(r->objectSize, e.size);
        EXPECT_EQ(StringOf(r->nameStringId), e.name);
        EXPECT_EQ(StringOf(r->shortNameStringId), e.shortName);
        EXPECT_EQ(r->masculine, e.masculine);
        EXPECT_EQ(r->vowelInitial, e.vowel);
        EXPECT_EQ(r->matchByName, e.matchByName);
        EXPECT_EQ(r->obeysSelection, e.submodelMember);
        EXPECT_EQ(r->parentCount, e.linkKind);
        EXPECT_EQ(r->allocate, nullptr);
        EXPECT_EQ(r->init, nullptr);
        EXPECT_EQ(r->free != nullptr, e.freeHook);
        EXPECT_EQ(r->dbOpen != nullptr, e.cursor);
        EXPECT_EQ(r->dbFetch != nullptr, e.cursor);
        EXPECT_EQ(r->dbClose != nullptr, e.cursor);
    }
    EXPECT_EQ(FindClassRecord(1)->dbCreate, &InsertCdmModel);
    EXPECT_EQ(FindClassRecord(1)->dbUpdate, &UpdateCdmModel);
    EXPECT_EQ(FindClassRecord(1)->dbDelete, &DeleteCdmModel);
    for (std::uint32_t id : {2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 13u}) {
        EXPECT_EQ(FindClassRecord(id)->dbCreate, nullptr);
        EXPECT_EQ(FindClassRecord(id)->dbDelete, nullptr);
    }
    EXPECT_EQ(FindClassRecord(2)->dbOpen, &OpenCdmDomainCursor);
    EXPECT_EQ(FindClassRecord(11)->dbFetch, &FetchCdmInheritanceLink);
    EXPECT_EQ(FindClassRecord(13)->dbClose, &CloseCdmRuleCursor);
}

TEST_F(CdmClassesTest, RegisteringTwiceLeavesTheRegistryUnchanged) {
    RegisterCdmClasses(nullptr);
    std::vector<ClassRecord> first;
    for (const ExpectedClass& e : kExpected) {
        first.push_back(*FindClassRecord(e.id));
    }
    EXPECT_EQ(RegisterCdmClasses(nullptr), 1);
    EXPECT_EQ(RegisteredClassCount(), 12);
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(std::memcmp(&first[i], FindClassRecord(kExpected[i].id), sizeof(ClassRecord)), 0)
            << kExpected[i].name;
    }
}

}  // namespace
}  // namespace tq::test
