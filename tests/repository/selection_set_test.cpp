// The selection set of a run: which objects pass the filter of the chosen sub-models.

#include <gtest/gtest.h>

#include <string>

#include "repository/class_registry.h"
#include "repository/run_context.h"
#include "repository/selection_set.h"

namespace tq::test {
namespace {

// Checks how IsObjectSelected weighs the obeysSelection flag of a class, the run's subMode, the
// filter switch and the set of chosen file numbers. The set and the class registry live outside
// the fixture, so SetUp and TearDown reset both, and SetUp then registers one class that obeys the
// selection and one that does not. kUnknown is never registered, which lets the table show what
// happens to a class without a record.
constexpr std::uint32_t kEntity = 4;  // obeys the selection
constexpr std::uint32_t kDomain = 2;  // does not
constexpr std::uint32_t kUnknown = 99;

class SelectionSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSelectionState();
        ResetClassRegistryState();
        for (auto [id, obeys] : {std::pair{kEntity, 1}, std::pair{kDomain, 0}}) {
            ClassRecord r;
            InitClassRecord(&r);
            r.classId = id;
            r.obeysSelection = obeys;
            // A fatal failure here keeps the test body from running, so no case is judged with one
            // of its classes unregistered.
            ASSERT_EQ(RegisterClassRecord(&r), 1);
        }
        InitRunContext(&run);
    }
    void TearDown() override {
        ResetSelectionState();
        ResetClassRegistryState();
    }
    static ObjectHeader Object(std::uint32_t classId, LONG fileNumber) {
        ObjectHeader o{};
        o.classId = static_cast<LONG>(classId);
        o.fileNumber = fileNumber;
        return o;
    }
    RunContext run;
};

TEST_F(SelectionSetTest, OnlyChosenObjectsOfFilteredClassesAreHeldBack) {
    // Sub-model 1 holds entities 10 and 11; entity 12 belongs only to sub-model 2.
    struct Case {
        const char* what;
        bool filterOff;
        std::int32_t subMode;
        std::vector<LONG> chosen;
        std::uint32_t classId;
        LONG fileNumber;
        bool passes;
    };
    const Case cases[] = {
        {"all sub-models chosen: filter off", true, 1, {}, kEntity, 12, true},
        {"entity of the chosen sub-model", false, 1, {10, 11}, kEntity, 10, true},
        {"entity of the other sub-model only", false, 1, {10, 11}, kEntity, 12, false},
        {"domain, which does not obey the selection", false, 1, {10, 11}, kDomain, 12, true},
        {"a new model takes everything", false, kRunSubModeNewModel, {10, 11}, kEntity, 12, true},
        {"a chosen sub-model without objects lets none through", false, 1, {}, kEntity, 10, false},
        {"an unregistered class is tested against the set", false, 1, {10}, kUnknown, 10, true},
        {"an unregistered class not in the set", false, 1, {10}, kUnknown, 12, false},
        {"a number chosen twice is harmless", false, 1, {10, 10}, kEntity, 10, true},
    };
    for (const Case& c : cases) {
        ResetSelectionState();
        // Two cases choose no number and so add nothing; the set is made here for them too, since
        // FreeConsolidationSelection answers 1 below and 0 in the next test, where there is no set
        // to free.
        ASSERT_EQ(EnsureSelectionSet(nullptr), 1);
        if (c.filterOff) {
            SetSelectionFilter(0);
        }
        for (LONG n : c.chosen) {
            ASSERT_EQ(AddToSelection(n), 1);
        }
        run.subMode = c.subMode;
        ObjectHeader o = Object(c.classId, c.fileNumber);
        EXPECT_EQ(IsObjectSelected(nullptr, &run, &o), c.passes) << c.what;
        EXPECT_EQ(FreeConsolidationSelection(), 1) << c.what;
    }
}

TEST_F(SelectionSetTest, BetweenRunsTheFilterIsOnAndNothingIsSelected) {
    ObjectHeader entity = Object(kEntity, 10);
    ObjectHeader domain = Object(kDomain, 10);
    EXPECT_EQ(FreeConsolidationSelection(), 0);
    EXPECT_FALSE(IsObjectSelected(nullptr, &run, &entity));
    EXPECT_TRUE(IsObjectSelected(nullptr, &run, &domain));
    // A run that switched the filter off leaves it on again when it ends.
    ASSERT_EQ(AddToSelection(10), 1);
    // With the filter off the entity passes; freeing the set must also bring the filter back, or
    // the next run would let every entity through.
    SetSelectionFilter(0);
    EXPECT_EQ(EnsureSelectionSet(nullptr), 1);  // an existing set keeps the filter off
    EXPECT_TRUE(IsObjectSelected(nullptr, &run, &entity));
    EXPECT_EQ(FreeConsolidationSelection(), 1);
    EXPECT_FALSE(IsObjectSelected(nullptr, &run, &entity));
}

TEST_F(SelectionSetTest, AHundredThousandChosenObjectsAreEachFound) {
    // The chosen numbers are the even ones from 2 to 200000, so each has an unchosen neighbour on
    // both sides.
    for (LONG n = 1; n <= 100000; ++n) {
        ASSERT_EQ(AddToSelection(n * 2), 1);
    }
    int passed = 0;
    for (LONG n = 1; n <= 200001; ++n) {
        ObjectHeader o = Object(kEntity, n);
        // A chosen number that passes counts 1 and an odd one 1000000, so one wrong pass lifts the
        // sum far above 100000 and can't make up for a chosen number that was not found.
        passed += IsObjectSelected(nullptr, &run, &o) ? (n % 2 == 0 ? 1 : 1000000) : 0;
    }
    EXPECT_EQ(passed, 100000);
}

}  // namespace
}  // namespace tq::test
