// A dictionary at the current release with the conceptual classes registered, a logged-in
// administrator and a run stamp, for the tests of the class rows and cursors.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cdm/cdm_classes.h"
#include "dictionary_db/cursor.h"
#include "foundation/memory_block.h"
#include "foundation/string_utils.h"
#include "platform/kernel/memory.h"
#include "repository/class_engine/class_cursor.h"
#include "repository/class_objects.h"
#include "repository/class_registry.h"
#include "repository/generic_objects.h"
#include "tests/dictionary_db/dictionary_fixture.h"

namespace tq::test {

inline std::string TextOf(HGLOBAL h) {
    if (h == nullptr) {
        return "<none>";
    }
    std::string s(static_cast<const char*>(GlobalLock(h)));
    GlobalUnlock(h);
    return s;
}

inline constexpr LONG kCdmTestModel = 70;

class CdmDbTest : public DictionaryTest {
protected:
    static constexpr LONG kModel = kCdmTestModel;

    void SetUp() override {
        DictionaryTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ResetClassRegistryState();
        ResetGenericObjectState();
        ResetClassCursorState();
        RegisterCdmClasses(nullptr);
        ASSERT_EQ(CheckDictionaryLogin(nullptr, "ADMIN", kAdminPassword, FALSE, FALSE), 0);
        StartConsolidationRun(nullptr, 0);
    }
    void TearDown() override {
        for (ObjectHeader* o : objects_) {
            FreeClassObject(o);
        }
        RollbackTransaction(nullptr);
        ResetClassCursorState();
        ResetGenericObjectState();
        ResetClassRegistryState();
        DictionaryTest::TearDown();
    }

    // A new record of the class, freed with the test.
    template <typename Record = ObjectHeader>
    Record* Make(std::uint32_t classId) {
        ObjectHeader* o = CreateClassObject(classId);
        objects_.push_back(o);
        return reinterpret_cast<Record*>(o);
    }
    // The object's OBJT row, which gives it its id.
    void InsertHead(ObjectHeader* o, LONG model = kModel) {
        ASSERT_EQ(InsertObject(nullptr, model, o), 1) << GetLastDbMessage();
    }
    static long Count(const std::string& table, const std::string& where) {
        return QueryNumber("SELECT COUNT(*) FROM " + table + " WHERE " + where);
    }
    static long Value(const std::string& sql) { return QueryNumber(sql); }

    std::vector<ObjectHeader*> objects_;
};

}  // namespace tq::test
