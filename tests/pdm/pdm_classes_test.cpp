// The physical model's classes in the registry beside the conceptual ones: the documented
// order, names that load, the slots the engine reaches each class through, a second
// registration that changes nothing, and how a trigger is named with and without its
// table. The table's own invariants are checked where it is written.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "cdm/cdm_classes.h"
#include "foundation/object_header.h"
#include "foundation/string_resources.h"
#include "foundation/string_utils.h"
#include "pdm/pdm_classes.h"
#include "pdm/pdm_records.h"
#include "pdm/pdm_section_layouts.h"
#include "repository/class_objects.h"
#include "repository/class_registry.h"
#include "repository/id_maps.h"
#include "repository/object_designation.h"

namespace tq::test {
namespace {

// As the header documents it.
const std::uint32_t kOrder[] = {33, 41, 34, 35, 36, 37, 38, 39, 40, 42, 43, 45, 44, 46, 47, 48, 49};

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

TEST_F(PdmClassesTest, RegistersSeventeenNamedClassesAfterTheConceptualOnes) {
    EXPECT_EQ(RegisterCdmClasses(nullptr), 1);
    EXPECT_EQ(RegisterPdmClasses(nullptr), 1);
    ASSERT_EQ(RegisteredClassCount(), 29);
    std::set<std::string> names;
    std::set<std::string> shortNames;
    for (int i = 0; i < 17; ++i) {
        SCOPED_TRACE(kOrder[i]);
        const ClassRecord* r = FindClassRecord(kOrder[i]);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(FindClassIndex(kOrder[i]), 12 + i);
        names.insert(StringOf(r->nameStringId));
        shortNames.insert(StringOf(r->shortNameStringId));
        EXPECT_GE(r->objectSize, static_cast<std::int16_t>(sizeof(ObjectHeader)));
    }
    EXPECT_EQ(names.size(), 17u);
    EXPECT_EQ(shortNames.size(), 17u);
    EXPECT_EQ(names.count(""), 0u);
    EXPECT_EQ(shortNames.count(""), 0u);
}

// The engine reaches a class only through its record: the model row alone is written
// through it, every other class is listed by its cursor, and all are compared, except the
// column couple, which never reaches the dictionary and has its names and nothing else.
TEST_F(PdmClassesTest, EveryClassButTheCoupleIsReachableForComparisonAndListing) {
    RegisterPdmClasses(nullptr);
    for (std::uint32_t id : kOrder) {
        if (id == kPdmColumnCoupleClass) {
            continue;
        }
        SCOPED_TRACE(id);
        const ClassRecord* r = FindClassRecord(id);
        ASSERT_NE(r, nullptr);
        const bool model = id == kPdmModelClass;
        EXPECT_TRUE(r->describeColumns != nullptr && r->rowFromDictionary != nullptr &&
                    r->rowFromObject != nullptr);
        EXPECT_EQ(r->dbCreate != nullptr && r->dbUpdate != nullptr && r->dbDelete != nullptr, model);
        EXPECT_EQ(r->dbCreate == nullptr && r->dbUpdate == nullptr && r->dbDelete == nullptr, !model);
        EXPECT_EQ(r->dbOpen != nullptr && r->dbFetch != nullptr && r->dbClose != nullptr, !model);
        EXPECT_EQ(r->allocate, nullptr);
        EXPECT_EQ(r->init, nullptr);
    }
    ClassRecord bare;
    InitClassRecord(&bare);
    ClassRecord couple = *FindClassRecord(kPdmColumnCoupleClass);
    couple.classId = bare.classId;
    couple.nameStringId = bare.nameStringId;
    couple.shortNameStringId = bare.shortNameStringId;
    EXPECT_EQ(std::memcmp(&couple, &bare, sizeof bare), 0);
}

TEST_F(PdmClassesTest, FreeingATableThroughItsRecordReleasesItsTexts) {
    RegisterPdmClasses(nullptr);
    auto* table = reinterpret_cast<PdmTableRecord*>(CreateClassObject(kPdmTableClass));
    ASSERT_NE(table, nullptr);
    table->OPTS = CopyTextToGlobalHandle("tablespace T");
    table->PKOP = CopyTextToGlobalHandle("using index");
    FindClassRecord(kPdmTableClass)->free(&table->header);
    EXPECT_EQ(table->OPTS, nullptr);
    EXPECT_EQ(table->PKOP, nullptr);
    FreeClassObject(&table->header);
}

TEST_F(PdmClassesTest, RegisteringAgainChangesNothing) {
    RegisterCdmClasses(nullptr);
    RegisterPdmClasses(nullptr);
    std::vector<ClassRecord> first;
    for (std::uint32_t id : kOrder) {
        first.push_back(*FindClassRecord(id));
    }
    EXPECT_EQ(RegisterPdmClasses(nullptr), 1);
    EXPECT_EQ(RegisterCdmClasses(nullptr), 1);
    EXPECT_EQ(RegisteredClassCount(), 29);
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(std::memcmp(&first[i], FindClassRecord(kOrder[i]), sizeof(ClassRecord)), 0) << kOrder[i];
        EXPECT_EQ(FindClassIndex(kOrder[i]), 12 + static_cast<int>(i));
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
