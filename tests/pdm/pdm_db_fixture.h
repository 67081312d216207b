// A dictionary at the current release with the conceptual and physical classes
// registered, a logged-in administrator and a run stamp, for the tests of the physical
// classes' rows and consolidation.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cdm/cdm_classes.h"
#include "dictionary_db/cursor.h"
#include "dictionary_db/long_texts.h"
#include "foundation/memory_block.h"
#include "foundation/string_utils.h"
#include "pdm/pdm_classes.h"
#include "platform/kernel/memory.h"
#include "repository/class_objects.h"
#include "repository/class_registry.h"
#include "repository/generic_objects.h"
#include "repository/id_maps.h"
#include "tests/dictionary_db/dictionary_fixture.h"

namespace tq::test {

inline constexpr LONG kPdmTestModel = 71;

inline std::string TextOf(HGLOBAL h) {
    if (h == nullptr) {
        return "<none>";
    }
    std::string s(static_cast<const char*>(GlobalLock(h)));
    GlobalUnlock(h);
    return s;
}

// One text from a query run directly; "<no row>" when it finds none.
inline std::string QueryText(const std::string& sql) {
    DbCursor c = AllocateCursor(nullptr);
    char value[256] = {};
    bool ok = c && ExecuteSqlTextOnCursor(nullptr, c, sql.c_str()) &&
              BindColumnString(c, 1, value, sizeof value) && FetchCursor(nullptr, c);
    if (c) {
        CloseCursor(c);
    }
    return ok ? value : "<no row>";
}

class PdmDbTest : public DictionaryTest {
protected:
    static constexpr LONG kModel = kPdmTestModel;

    void SetUp() override {
        DictionaryTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ResetClassRegistryState();
        ResetGenericObjectState();
        ResetIdMapState();
        RegisterCdmClasses(nullptr);
        RegisterPdmClasses(nullptr);
        ASSERT_EQ(CheckDictionaryLogin(nullptr, "ADMIN", kAdminPassword, FALSE, FALSE), 0);
        StartConsolidationRun(nullptr, 0);
    }
    void TearDown() override {
        for (ObjectHeader* o : objects_) {
            FreeClassObject(o);
        }
        RollbackTransaction(nullptr);
        ResetIdMapState();
        ResetGenericObjectState();
        ResetClassRegistryState();
        DictionaryTest::TearDown();
    }

    // A new record of the class, freed with the test.
    template <typename Record = ObjectHeader>
    Record* Make(std::uint32_t classId, const char* name = "", const char* code = "") {
        ObjectHeader* o = CreateClassObject(classId);
        objects_.push_back(o);
        CopyStringN(o->name, name, 30);
        CopyStringN(o->code, code, 30);
        return reinterpret_cast<Record*>(o);
    }
    // The object's OBJT row, which gives it its id.
    void InsertHead(ObjectHeader* o, LONG model = kModel) {
        ASSERT_EQ(InsertObject(nullptr, model, o), 1) << GetLastDbMessage();
    }
    template <typename Record>
    Record* Stored(std::uint32_t classId, const char* code) {
        Record* r = Make<Record>(classId, code, code);
        InsertHead(reinterpret_cast<ObjectHeader*>(r));
        return r;
    }
    static std::string Id(LONG id) { return std::to_string(id); }
    static long Count(const std::string& table, const std::string& where) {
        return QueryNumber("SELECT COUNT(*) FROM " + table + " WHERE " + where);
    }
    static long Value(const std::string& sql) { return QueryNumber(sql); }
    long BlobCount() { return Count("BLBJ", "MODL=" + Id(kModel)); }
    // The long text a row's column names, "<none>" for 0.
    static std::string StoredText(const std::string& table, const std::string& key, const std::string& column,
                                  LONG id) {
        long blob = QueryNumber("SELECT " + column + " FROM " + table + " WHERE " + key + "=" + Id(id));
        if (blob <= 0) {
            return blob == 0 ? "<none>" : "<no row>";
        }
        HGLOBAL h = ReadBlobText(nullptr, 1, static_cast<std::int32_t>(blob));
        std::string text = TextOf(h);
        if (h) {
            FreeGlobalHandle(h);
        }
        return text;
    }

    std::vector<ObjectHeader*> objects_;
};

}  // namespace tq::test
