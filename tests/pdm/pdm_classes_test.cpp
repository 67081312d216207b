// The physical model's classes in the registry beside the conceptual ones: every option
// of every class, the order of registration, a second registration that changes nothing,
// and how a trigger is named with and without its table.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cdm/cdm_classes.h"
#include "foundation/object_header.h"
#include "foundation/string_resources.h"
#include "foundation/string_utils.h"
#include "pdm/pdm_classes.h"
#include "pdm/pdm_records.h"
#include "pdm/pdm_section_layouts.h"
#include "repository/class_registry.h"
#include "repository/id_maps.h"
#include "repository/object_designation.h"

namespace tq::test {
namespace {

struct ExpectedClass {
    std::uint32_t id;
    int size;
    const char* name;
    const char* shortName;
    int masculine, vowel, matchByName, submodelMember, linkKind;
    int (*freeHook)(ObjectHeader*);
};

// In registration order.
const ExpectedClass kExpected[] = {
    {33, sizeof(PdmModelRecord), "Model", "Model", 1, 0, 0, 0, 0, nullptr},
    {41, sizeof(PdmDomainRecord), "Domain", "Domn", 1, 0, 0, 0, 0, FreePdmDomainTexts},
    {34, sizeof(PdmTableRecord), "Table", "Tab", 0, 0, 1, 1, 0, FreePdmTableTexts},
    {35, sizeof(PdmColumnRecord), "Column", "Col", 0, 0, 0, 0, 1, FreePdmColumnTexts},
    {36, sizeof(PdmReferenceRecord), "Reference", "Ref", 0, 0, 0, 1, 2, nullptr},
    {37, sizeof(ObjectHeader), "Columns Couple", "CplCol", 1, 0, 0, 0, 0, nullptr},
    {38, sizeof(ObjectHeader), "Reference Couple", "CplRef", 1, 0, 0, 0, 3, nullptr},
    {39, sizeof(PdmIndexRecord), "Index", "Index", 1, 1, 0, 0, 1, FreePdmIndexTexts},
    {40, sizeof(PdmIndexColumnRecord), "Index Column", "ColInd", 0, 1, 0, 0, 2, nullptr},
    {42, sizeof(PdmAlternateKeyRecord), "Alternate Key", "Akey", 0, 1, 0, 0, 1, FreePdmAlternateKeyTexts},
    {43, sizeof(ObjectHeader), "Alt. Key Column", "ColAkey", 0, 1, 0, 0, 2, nullptr},
    {45, sizeof(PdmTriggerRecord), "Trigger", "Trgr", 1, 0, 0, 0, -1, FreePdmTriggerTexts},
    {44, sizeof(PdmProcedureRecord), "Procedure", "Proc", 0, 0, 0, 0, 0, FreePdmProcedureTexts},
    {46, sizeof(PdmViewRecord), "View", "View", 0, 0, 0, 1, 0, FreePdmViewTexts},
    {47, sizeof(PdmRuleRecord), "Business Rule", "Rule", 0, 0, 0, 0, 0, FreePdmRuleTexts},
    {48, sizeof(PdmTablespaceRecord), "Tablespace", "Tspc", 0, 0, 0, 0, 0, FreePdmTablespaceTexts},
    {49, sizeof(PdmTablespaceRecord), "Storage", "Stor", 0, 0, 0, 0, 0, FreePdmStorageTexts},
};

std::string StringOf(UINT id) {
    char buffer[256] = {};
    LoadString(nullptr, id, buffer, sizeof buffer);
    return buffer;
}

class PdmClassesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetClassRegistryState();
        ResetIdMapState();
    }
    void TearDown() override {
        ResetIdMapState();
        ResetClassRegistryState();
    }
};

TEST_F(PdmClassesTest, RegistersSeventeenClassesAfterTheConceptualOnesWithTheirOptions) {
    EXPECT_EQ(RegisterCdmClasses(nullptr), 1);
    EXPECT_EQ(RegisterPdmClasses(nullptr), 1);
    ASSERT_EQ(RegisteredClassCount(), 29);
    for (int i = 0; i < 17; ++i) {
        const ExpectedClass& e = kExpected[i];
        SCOPED_TRACE(e.name);
        const ClassRecord* r = FindClassRecord(e.id);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(FindClassIndex(e.id), 12 + i);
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
        EXPECT_EQ(r->free != nullptr, e.freeHook != nullptr);
        // Every class but the model is written by its consolidation, never through its record.
        if (e.id != kPdmModelClass) {
            EXPECT_EQ(r->dbCreate, nullptr);
            EXPECT_EQ(r->dbUpdate, nullptr);
            EXPECT_EQ(r->dbDelete, nullptr);
        }
    }
    // The column couple has its names and nothing else.
    ClassRecord bare;
    InitClassRecord(&bare);
    ClassRecord couple = *FindClassRecord(kPdmColumnCoupleClass);
    couple.classId = bare.classId;
    couple.nameStringId = bare.nameStringId;
    couple.shortNameStringId = bare.shortNameStringId;
    EXPECT_EQ(std::memcmp(&couple, &bare, sizeof bare), 0);
}

TEST_F(PdmClassesTest, RegisteringAgainChangesNothing) {
    RegisterCdmClasses(nullptr);
    RegisterPdmClasses(nullptr);
    std::vector<ClassRecord> first;
    for (const ExpectedClass& e : kExpected) {
        first.push_back(*FindClassRecord(e.id));
    }
    EXPECT_EQ(RegisterPdmClasses(nullptr), 1);
    EXPECT_EQ(RegisterCdmClasses(nullptr), 1);
    EXPECT_EQ(RegisteredClassCount(), 29);
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(std::memcmp(&first[i], FindClassRecord(kExpected[i].id), sizeof(ClassRecord)), 0)
            << kExpected[i].name;
        EXPECT_EQ(FindClassIndex(kExpected[i].id), 12 + static_cast<int>(i));
    }
}

TEST_F(PdmClassesTest, ATableTriggerIsNamedOnItsTableAndAModelTriggerByItself) {
    RegisterPdmClasses(nullptr);
    ASSERT_TRUE(CreateConsolidationIdMap());
    ASSERT_TRUE(AddIdMapping(1, kPdmTableClass, "Client", "CLIENT", 5, 100, 100, 0, 0, 0));
    PdmTriggerRecord trigger{};
    trigger.header.classId = kPdmTriggerClass;
    CopyStringN(trigger.header.name, "BeforeInsert", 30);
    auto describe = [&](LONG tableId) {
        const ParentIds parents{tableId, 0, 0, GetClassParentCount(kPdmTriggerClass, tableId, 0, 0)};
        char text[kDesignationChars] = {};
        EXPECT_EQ(DescribeObject(&trigger.header, text, sizeof text, &parents, nullptr), 1);
        return std::string(text);
    };
    EXPECT_EQ(describe(100), "Trigger \"BeforeInsert\" on the Table \"CLIENT\"");
    EXPECT_EQ(describe(0), "Trigger \"BeforeInsert\"");
}

}  // namespace
}  // namespace tq::test
