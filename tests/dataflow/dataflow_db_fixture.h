// A dictionary at the current release with the data-flow tables installed beside it (as
// whoever keeps data-flow models installs them), the data-flow classes registered, a
// logged-in administrator and a run stamp.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataflow/dataflow_classes.h"
#include "dataflow/dataflow_records.h"
#include "dictionary_db/cursor.h"
#include "dictionary_db/schema_install.h"
#include "dictionary_db/schema_text.h"
#include "foundation/messages/messages_window.h"
#include "foundation/string_utils.h"
#include "platform/kernel/memory.h"
#include "platform/windows.h"
#include "repository/class_engine/class_cursor.h"
#include "repository/class_objects.h"
#include "repository/class_registry.h"
#include "repository/generic_objects.h"
#include "resources/messages_window_ids.h"
#include "tests/dictionary_db/dictionary_fixture.h"
#include "tests/support/messages_text.h"
#include "tests/support/test_env.h"

namespace tq::test {

inline std::string TextOf(HGLOBAL h) {
    if (h == nullptr) {
        return "<none>";
    }
    std::string s(static_cast<const char*>(GlobalLock(h)));
    GlobalUnlock(h);
    return s;
}

// The Messages window's text; empty when it is not open.
inline std::string DfdMessages() {
    return MessagesText();
}

// The fragment's tables, created with the installer's parser and builders.
inline bool InstallDataFlowTables() {
    if (!LoadSchemaTextFrom(ReadFile(TQ_DATAFLOW_TABLES), kSchemaTables)) {
        return false;
    }
    bool ok = !SchemaTables().empty();
    for (const SchemaTable& t : SchemaTables()) {
        ok = ok && CreateSchemaTable(nullptr, t.name.c_str(), FALSE);
    }
    FreeSchemaText();
    return CommitTransaction(nullptr) && ok;
}

inline constexpr const char* kDataFlowTables[] = {"DFDPRCS", "DFDENTT", "DFDSTOR", "DFDSPMG", "DFDDOMN",
                                                  "DFDINFO", "DFDFLOW", "DFDOFFP", "DFDDFDI", "DFDDSDI"};

class DfdDbTest : public DictionaryTest {
protected:
    static constexpr LONG kModel = 70;

    void SetUp() override {
        DictionaryTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(InstallDataFlowTables()) << GetLastDbMessage();
        ResetClassRegistryState();
        ResetGenericObjectState();
        ResetClassCursorState();
        RegisterDataFlowClasses();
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

    // A new record of the class with its OBJT row (which gives it its id), freed with
    // the test.
    template <typename Record = ObjectHeader>
    Record* Make(std::uint32_t classId, const char* code, LONG model = kModel) {
        ObjectHeader* o = CreateClassObject(classId);
        objects_.push_back(o);
        CopyStringN(o->code, code, 30);
        CopyStringN(o->name, code, 30);
        EXPECT_EQ(InsertObject(nullptr, model, o), 1) << GetLastDbMessage();
        return reinterpret_cast<Record*>(o);
    }
    static long Count(const std::string& table, const std::string& where = "1=1") {
        return QueryNumber("SELECT COUNT(*) FROM " + table + " WHERE " + where);
    }

    std::vector<ObjectHeader*> objects_;
};

}  // namespace tq::test
