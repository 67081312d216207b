// Generic OBJT rows on every backend: insert, update and delete with their texts and side
// rows, the run stamp, look-ups that tell "not found" from an error, deletion by a select,
// designations, the operation lines of a run and the report of objects a file lacks.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dictionary_db/long_texts.h"
#include "foundation/memory_block.h"
#include "foundation/messages/messages_window.h"
#include "foundation/string_utils.h"
#include "foundation/template_expansion.h"
#include "foundation/template_variables.h"
#include "platform/kernel/memory.h"
#include "repository/class_objects.h"
#include "repository/class_registry.h"
#include "repository/class_variables.h"
#include "repository/generic_objects.h"
#include "repository/id_maps.h"
#include "repository/object_designation.h"
#include "repository/run_context.h"
#include "resources/messages_window_ids.h"
#include "tests/dictionary_db/dictionary_fixture.h"
#include "tests/repository/test_classes.h"

namespace tq::test {
namespace {

// The raw SQL in these tests repeats this value as a literal (MODL=70, and MODL=71 for kModel +
// 1), so a change here must be carried into those strings.
constexpr LONG kModel = 70;

// Classes of the tests: the number of parents that designate them, and whether a report
// of missing objects can read them.
enum TestClass : std::uint32_t {
    // The values are class ids as stored in OBJT.CLSS, and they also order the report: its test
    // expects entity (4), association (5) and link (6) lines in that sequence.
    kDomain = 2,
    kEntity = 4,
    kAssociation = 5,
    kLink = 6,
    kTrigger = 45,
    kColumnCouple = 37,
    kReferenceCouple = 38,
};

// The report of missing objects reads one object at a time through the class's slots.
struct OpenObject {
    // These members are bound to the cursor by address: id and model as input parameters, name and
    // code as output columns. The arrays hold 30 characters and a terminator.
    std::int32_t id = 0, model = 0;
    char name[31] = {}, code[31] = {};
};
// It has to outlive OpenOne, because the cursor keeps reading and writing through the bound
// addresses until it is closed. There is a single instance, so opening a second object before the
// first is fetched would overwrite the first.
OpenObject g_open;
// Parents by object id, filled by the test itself: the open statement delivers just a name and a
// code, so FetchOne takes the parents from here.
std::map<LONG, ParentIds> g_parents;

// Looks an object up by id and model alone, which is why one function can serve classes of
// different kinds. The && chain stops at the first failing step; parameters are bound before the
// execution that uses them, columns after it. Returns an open cursor that the caller closes, or 0.
DbCursor OpenOne(HWND hwnd, LONG modelId, LONG objectId) {
    g_open = OpenObject{objectId, modelId};
    DbCursor c = OpenStatementCursor(hwnd, IDS_TC_OPEN_OBJECT);
    if (c != 0 && BindParamLong(c, 1, &g_open.id) && BindParamLong(c, 2, &g_open.model) &&
        ExecuteCursor(hwnd, c) && BindColumnString(c, 1, g_open.name, sizeof g_open.name) &&
        BindColumnString(c, 2, g_open.code, sizeof g_open.code)) {
        return c;
    }
    // Reached with a cursor when a bind or the execution failed. It is closed here because the
    // caller gets 0 and would have nothing left to close.
    if (c != 0) {
        CloseCursor(c);
    }
    return 0;
}

// The fetch fills g_open through the bound columns, and the values are then copied to the object.
// Without a row the outputs stay untouched and FALSE is returned.
BOOL FetchOne(HWND hwnd, DbCursor c, ObjectHeader* object, LONG* p1, LONG* p2, LONG* p3) {
    if (!FetchCursor(hwnd, c)) {
        return FALSE;
    }
    object->id = g_open.id;
    CopyStringN(object->name, g_open.name, 30);
    CopyStringN(object->code, g_open.code, 30);
    // An id that no test registered gets a zeroed entry from operator[], hence three zero parents.
    // The count is not handed on; the slot has room for the ids only.
    ParentIds p = g_parents[g_open.id];
    *p1 = p.p1;
    *p2 = p.p2;
    *p3 = p.p3;
    return TRUE;
}

void CloseOne(HWND, DbCursor c) {
    CloseCursor(c);
}

void RegisterTestClasses() {
    struct Def {
        std::uint32_t id;
        UINT name;
        // The trigger registers -1 parents; the designation test gives it its single parent
        // through ParentIds::count instead.
        int masculine, vowel, parents;
    };
    const Def defs[] = {
        {kDomain, IDS_TC_DOMAIN, 1, 0, 0},           {kEntity, IDS_TC_ENTITY, 0, 1, 0},
        {kAssociation, IDS_TC_ASSOCIATION, 0, 1, 0}, {kLink, IDS_TC_LINK, 1, 0, 2},
        {kTrigger, IDS_TC_TRIGGER, 1, 0, -1},        {kColumnCouple, IDS_TC_COUPLE, 1, 0, 3},
        {kReferenceCouple, IDS_TC_COUPLE, 1, 0, 3},
    };
    // The classes differ in name, gender, initial vowel and parent count but share the same three
    // database slots.
    for (const Def& d : defs) {
        ClassRecord r;
        InitClassRecord(&r);
        r.classId = d.id;
        r.nameStringId = static_cast<std::uint16_t>(d.name);
        r.masculine = d.masculine;
        r.vowelInitial = d.vowel;
        r.parentCount = d.parents;
        r.dbOpen = OpenOne;
        r.dbFetch = FetchOne;
        r.dbClose = CloseOne;
        RegisterClassRecord(&r);
    }
}

std::string TextOf(HGLOBAL h) {
    if (h == nullptr) {
        return "<none>";
    }
    std::string s(static_cast<const char*>(GlobalLock(h)));
    GlobalUnlock(h);
    return s;
}

// Returns the window's non-empty lines without their line ends: "a\r\n\r\n    b" gives "a" and "
// b". Leading blanks survive, and the report test relies on them for its indentation; blank lines
// between messages go unnoticed.
std::vector<std::string> MessageLines() {
    HWND edit = GetDlgItem(GetMessagesDialog(), IDC_MESSAGES_EDIT);
    // The string is sized without the terminator, while GetWindowText counts it, hence the + 1
    // below; the extra character lands on the string's own terminator.
    std::string text(static_cast<size_t>(GetWindowTextLength(edit)), '\0');
    GetWindowText(edit, text.data(), static_cast<int>(text.size() + 1));
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Gives each test a fresh registry, id map and messages window, a logged-in user and a started
// run, and owns the objects made through Make.
class GenericObjectsTest : public DictionaryTest {
protected:
    void SetUp() override {
        DictionaryTest::SetUp();
        // A skip or fatal failure in the base set-up only returns from that function, so it has to
        // be checked here before anything uses the connection.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // Module state is global to the process, so what an earlier test registered or mapped is
        // dropped before the test classes are registered.
        ResetClassRegistryState();
        ResetGenericObjectState();
        ResetIdMapState();
        RegisterTestClasses();
        g_parents.clear();
        ClearMessagesWindow();
        // The user comes before the run and before any insert: rows are stamped with the acting
        // user, and the tests compare CUSR with that user's id.
        ASSERT_EQ(CheckDictionaryLogin(nullptr, "ADMIN", kAdminPassword, FALSE, FALSE), 0);
        StartConsolidationRun(nullptr, 0);
    }
    // GoogleTest calls this even when SetUp stopped early, so each step must also work on a set-up
    // that was not completed. The rollback discards uncommitted rows before the base class
    // finishes.
    void TearDown() override {
        for (ObjectHeader* o : objects_) {
            FreeClassObject(o);
        }
        CloseMessagesWindow(false);
        ClearMessagesWindow();
        ResetIdMapState();
        ResetGenericObjectState();
        ResetClassRegistryState();
        RollbackTransaction(nullptr);
        DictionaryTest::TearDown();
    }

    // Builds an object in memory without writing a row. The fixture keeps the pointer and frees it
    // in TearDown, so a test must not free the object itself. An omitted text leaves a null
    // handle; names and codes are limited to 30 characters.
    ObjectHeader* Make(std::uint32_t classId, const char* name, const char* code,
                       const char* description = nullptr, const char* annotation = nullptr) {
        ObjectHeader* o = CreateClassObject(classId);
        CopyStringN(o->name, name, 30);
        CopyStringN(o->code, code, 30);
        o->description = description ? CopyTextToGlobalHandle(description) : nullptr;
        o->annotation = annotation ? CopyTextToGlobalHandle(annotation) : nullptr;
        objects_.push_back(o);
        return o;
    }
    // EXPECT is used because ASSERT cannot return from a function with a result. A failed insert
    // is therefore reported while the test goes on with the object.
    ObjectHeader* Insert(std::uint32_t classId, const char* name, const char* code, LONG model = kModel) {
        ObjectHeader* o = Make(classId, name, code);
        EXPECT_EQ(InsertObject(nullptr, model, o), 1) << GetLastDbMessage();
        return o;
    }
    // Reads numeric columns only. For DSCR and ANNT the number is the id of a BLBJ row that holds
    // the text, not the text itself.
    static long Column(const char* column, LONG id) {
        return QueryNumber(std::string("SELECT ") + column + " FROM OBJT WHERE OBJT=" + std::to_string(id));
    }
    static long Count(const std::string& table, const std::string& where) {
        return QueryNumber("SELECT COUNT(*) FROM " + table + " WHERE " + where);
    }

    std::vector<ObjectHeader*> objects_;
};

// The name, code and description contain quotes, semicolons, a comment marker and line ends that
// would break or end a statement if pasted into it; the bytes \xE9 and \xE0 check characters
// outside ASCII.
TEST_P(GenericObjectsTest, InsertedRowsKeepTheirTextsAsData) {
    const char* name = "Client d'\xE9t\xE9; DROP";
    const char* code = "CLI'\";--";
    ObjectHeader* o = Make(kEntity, name, code, "Line 1\r\nQuote ' and \"; done", "Note \xE0");
    o->numr = 12;
    ASSERT_EQ(InsertObject(nullptr, kModel, o), 1) << GetLastDbMessage();
    // The caller leaves the id at its initial value; InsertObject assigns it and writes it back
    // into the object.
    ASSERT_NE(o->id, 0);
    LONG found = -1;
    char foundName[31] = {}, foundCode[31] = {};
    ASSERT_EQ(FindObjectByCode(nullptr, kModel, kEntity, code, &found, foundName), 1);
    EXPECT_EQ(found, o->id);
    EXPECT_STREQ(foundName, name);
    ASSERT_EQ(FindObjectByName(nullptr, kModel, kEntity, name, &found, foundCode), 1);
    EXPECT_EQ(found, o->id);
    EXPECT_STREQ(foundCode, code);
    EXPECT_EQ(Column("NUMR", o->id), 12);
    EXPECT_EQ(Column("CLSS", o->id), kEntity);
    HGLOBAL d = ReadBlobText(nullptr, 1, static_cast<std::int32_t>(Column("DSCR", o->id)));
    HGLOBAL a = ReadBlobText(nullptr, 1, static_cast<std::int32_t>(Column("ANNT", o->id)));
    EXPECT_EQ(TextOf(d), "Line 1\r\nQuote ' and \"; done");
    EXPECT_EQ(TextOf(a), "Note \xE0");
    FreeGlobalHandle(d);
    FreeGlobalHandle(a);
    // Another model or class holds nothing under that code.
    ASSERT_EQ(FindObjectByCode(nullptr, kModel + 1, kEntity, code, &found, foundName), 1);
    // The variable still held the id of the earlier hit, so a zero here shows that a look-up
    // without a match overwrites it while returning 1.
    EXPECT_EQ(found, 0);
    ASSERT_EQ(FindObjectByCode(nullptr, kModel, kDomain, code, &found, foundName), 1);
    EXPECT_EQ(found, 0);
}

TEST_P(GenericObjectsTest, AnUpdateReplacesTheTextsAndALostDescriptionLeavesZero) {
    ObjectHeader* o = Make(kEntity, "Client", "CLIENT", "Old description", "Old note");
    ASSERT_EQ(InsertObject(nullptr, kModel, o), 1);
    // The text ids are read before the update because the row loses them; they are needed
    // afterwards to check that the old BLBJ rows are gone.
    long oldDescription = Column("DSCR", o->id), oldNote = Column("ANNT", o->id);
    FreeGlobalHandle(o->description);
    o->description = nullptr;
    FreeGlobalHandle(o->annotation);
    o->annotation = CopyTextToGlobalHandle("New note");
    CopyStringN(o->name, "Customer", 30);
    ASSERT_EQ(UpdateObject(nullptr, kModel, o), 1) << GetLastDbMessage();
    EXPECT_EQ(Column("DSCR", o->id), 0);
    EXPECT_EQ(Count("BLBJ", "BLBJ=" + std::to_string(oldDescription)), 0);
    EXPECT_EQ(Count("BLBJ", "BLBJ=" + std::to_string(oldNote)), 0);
    HGLOBAL a = ReadBlobText(nullptr, 1, static_cast<std::int32_t>(Column("ANNT", o->id)));
    EXPECT_EQ(TextOf(a), "New note");
    FreeGlobalHandle(a);
    char name[31], code[31];
    TimeValue modified = 0;
    LONG by = 0;
    ASSERT_EQ(ReadObjectStamp(nullptr, kModel, kEntity, o->id, name, code, &modified, &by), 1);
    EXPECT_STREQ(name, "Customer");
    // The modification time is the stamp of the run, not the clock at the moment of the update.
    EXPECT_EQ(modified, CurrentRunStamp().time);
    EXPECT_EQ(by, GetActingDictionaryUser()->id);
    // An object without a row cannot be updated, nor its stamp read.
    ObjectHeader* ghost = Make(kEntity, "Ghost", "GHOST");
    // The id has no row, so the update must report 0 instead of succeeding on zero rows.
    ghost->id = 999999;
    EXPECT_EQ(UpdateObject(nullptr, kModel, ghost), 0);
    EXPECT_EQ(ReadObjectStamp(nullptr, kModel, kEntity, 999999, name, code, nullptr, nullptr), 0);
}

TEST_P(GenericObjectsTest, ADeleteTakesTheTextsMembershipsAndValuesWithIt) {
    ObjectHeader* o = Make(kEntity, "Client", "CLIENT", "Description", "Note");
    ASSERT_EQ(InsertObject(nullptr, kModel, o), 1);
    std::string id = std::to_string(o->id);
    // Must be read while the row exists; after the delete nothing leads to the BLBJ row any more.
    long description = Column("DSCR", o->id);
    ASSERT_TRUE(
        ExecuteSqlText(nullptr, ("INSERT INTO SUBO (SUBM, OBJT, NUMR) VALUES (5, " + id + ", 1)").c_str()));
    ASSERT_TRUE(ExecuteSqlText(
        nullptr,
        ("INSERT INTO EXAV (MODL, EXAV, EXAT, OBJT, VALE) VALUES (70, 1, 1, " + id + ", 'v')").c_str()));
    ASSERT_EQ(DeleteObject(nullptr, o->id), 1) << GetLastDbMessage();
    EXPECT_EQ(Count("OBJT", "OBJT=" + id), 0);
    EXPECT_EQ(Count("SUBO", "OBJT=" + id), 0);
    EXPECT_EQ(Count("EXAV", "OBJT=" + id), 0);
    EXPECT_EQ(Count("BLBJ", "BLBJ=" + std::to_string(description)), 0);
    // A second delete finds no row and returns 0, so deleting an absent object counts as a
    // failure.
    EXPECT_EQ(DeleteObject(nullptr, o->id), 0);
}

TEST_P(GenericObjectsTest, RowsOfOneRunShareTheirStamp) {
    ObjectHeader* first = Insert(kEntity, "A", "A");
    // The pause is longer than one second, so a time taken per row would differ even in a column
    // that stores whole seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ObjectHeader* second = Insert(kDomain, "B", "B");
    std::string a = std::to_string(first->id), b = std::to_string(second->id);
    // The self-join counts one pair only if both times and both users agree. Comparing inside the
    // database avoids reading timestamps in each backend's format.
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM OBJT x, OBJT y WHERE x.OBJT=" + a + " AND y.OBJT=" + b +
                          " AND x.CDAT=y.CDAT AND x.MDAT=y.MDAT AND x.CDAT=x.MDAT AND x.CUSR=y.CUSR AND "
                          "x.MUSR=y.MUSR"),
              1);
    EXPECT_EQ(Column("CUSR", first->id), GetActingDictionaryUser()->id);
    // Without this check the comparison above could pass with zero on both sides.
    EXPECT_NE(GetActingDictionaryUser()->id, 0);
}

TEST_P(GenericObjectsTest, LookupsTellNotFoundFromAnError) {
    LONG id = -1;
    char name[31];
    EXPECT_EQ(FindObjectByCode(nullptr, kModel, kEntity, "NONE", &id, name), 1);
    EXPECT_EQ(id, 0);
    // An empty code, a missing output pointer and a null name are refused with 0, unlike a code
    // that is merely unknown, which gives 1 and id 0.
    EXPECT_EQ(FindObjectByCode(nullptr, kModel, kEntity, "", &id, name), 0);
    EXPECT_EQ(FindObjectByCode(nullptr, kModel, kEntity, "X", nullptr, name), 0);
    EXPECT_EQ(FindObjectByName(nullptr, kModel, kEntity, nullptr, &id, name), 0);
    // The table gone, every look-up is an error.
    ASSERT_TRUE(RunAndCommit("ALTER TABLE OBJT RENAME TO OBJTGONE"));
    // The errors below are expected, so the display mode is set to 0 for them and the previous one
    // is put back at the end.
    std::uint32_t held = SetDbErrorDisplayMode(0);
    // Reset to a non-zero value so that the next check proves a failing look-up also writes 0.
    // Callers must therefore test the return value, not the id.
    id = -1;
    EXPECT_EQ(FindObjectByCode(nullptr, kModel, kEntity, "NONE", &id, name), 0);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(FindObjectByName(nullptr, kModel, kEntity, "NONE", &id, name), 0);
    SetDbErrorDisplayMode(held);
}

int g_deleted = 0;
int g_failAt = 0;
// Counts first and compares afterwards, so the first call sees 1 and a g_failAt of 0 means no
// failure. With 3, the third call returns 0. It deletes nothing itself.
int CountDeleted(HWND, LONG) {
    return ++g_deleted != g_failAt;
}

TEST_P(GenericObjectsTest, DeletingBySelectGoesThroughEveryIdAndStopsAtAFailure) {
    for (int i = 0; i < 2500; ++i) {
        std::string code = "O" + std::to_string(i);
        // A local object is enough here; going through Make would keep 2500 objects alive until
        // TearDown.
        ObjectHeader o{};
        o.classId = kEntity;
        CopyStringN(o.code, code.c_str(), 30);
        ASSERT_EQ(InsertObject(nullptr, kModel, &o), 1) << i;
    }
    Insert(kEntity, "Other model", "OTHER", kModel + 1);
    g_deleted = 0;
    g_failAt = 3;
    EXPECT_EQ(DeleteDictionaryObjectsBySelect(nullptr, IDS_TC_SELECT_MODEL_OBJECTS, kModel, CountDeleted), 0);
    EXPECT_EQ(g_deleted, 3);
    // 2500 - 3 = 2497: the row is already deleted when the callback refuses it, and the deletions
    // made before the stop are not undone.
    EXPECT_EQ(Count("OBJT", "MODL=70"), 2497);
    g_deleted = 0;
    g_failAt = 0;
    EXPECT_EQ(DeleteDictionaryObjectsBySelect(nullptr, IDS_TC_SELECT_MODEL_OBJECTS, kModel, CountDeleted), 1);
    EXPECT_EQ(g_deleted, 2497);
    EXPECT_EQ(Count("OBJT", "MODL=70"), 0);
    // The row of the neighbouring model shows that the select was limited to the model passed in.
    EXPECT_EQ(Count("OBJT", "MODL=71"), 1);
}

TEST_P(GenericObjectsTest, DesignationsNameTheClassTheCodeAndTheParents) {
    ObjectHeader* customer = Insert(kEntity, "Customer", "CUSTOMER");
    ObjectHeader* order = Insert(kAssociation, "Order", "ORDER");
    // This object and the next one test the fallbacks for a parent: the code first, then the name,
    // then "#" with the id.
    ObjectHeader* named = Insert(kEntity, "Named only", "");
    ObjectHeader* bare = Insert(kEntity, "", "");
    // No row has this id, so the parent can only be shown as "Obj. #4242"; the designation still
    // succeeds.
    const LONG gone = 4242;
    struct Case {
        const char* what;
        std::uint32_t classId;
        const char* name;
        const char* code;
        std::vector<LONG> parents;
        // A template such as %@THE% is expanded for the class, a literal is taken as it is, and
        // null means no article. After "l'" no blank follows, as in "l'Entity"; after "the" one
        // does.
        const char* article;
        std::string text;
    };
    const Case cases[] = {
        {"no parent", kDomain, "Money", "MONEY", {}, "%@THE%", "the Domain \"MONEY\""},
        {"name when no code", kDomain, "Money", "", {}, nullptr, "Domain \"Money\""},
        {"class alone", kDomain, "", "", {}, "%@CONE%", "A Domain"},
        {"elided article", kEntity, "", "E", {}, "l'", "l'Entity \"E\""},
        {"one parent",
         kTrigger,
         "T",
         "TRG",
         {customer->id},
         "%@THE%",
         "the Trigger \"TRG\" on the Entity \"CUSTOMER\""},
        {"two parents",
         kLink,
         "L",
         "L1",
         {customer->id, order->id},
         "%@THE%",
         "the Link \"L1\" between the Entity \"CUSTOMER\" and the Association \"ORDER\""},
        {"three parents",
         kColumnCouple,
         "",
         "C",
         {customer->id, named->id, bare->id},
         nullptr,
         "Reference couple \"C\" between the Entity \"CUSTOMER\", the Entity \"Named only\" and the Entity "
         "#" +
             std::to_string(bare->id)},
        {"unknown parent", kTrigger, "T", "TRG", {gone}, nullptr, "Trigger \"TRG\" on Obj. #4242"},
    };
    auto Expanded = [](const char* text) {
        char* expanded = ExpandTemplate(text);
        std::string result = expanded != nullptr ? expanded : "";
        FreeBlock(expanded);
        return result;
    };
    // A comparison keeps each class's words for its run: twice in a scope, the second time
    // from what it kept, reads the same and leaves the variables set to the object's class.
    for (const int scopes : {0, 1}) {
        std::optional<tq::DesignationScope> scope;
        if (scopes != 0) {
            scope.emplace();
        }
        for (int pass = 0; pass < 2; ++pass) {
            for (const Case& c : cases) {
                ParentIds p{};
                // The count selects the wording: one parent gives "on", two give "between ...
                // and", three add a comma.
                p.count = static_cast<LONG>(c.parents.size());
                LONG* slots[] = {&p.p1, &p.p2, &p.p3};
                for (std::size_t i = 0; i < c.parents.size(); ++i) {
                    *slots[i] = c.parents[i];
                }
                // If kept words were reused without setting the variable again, "stale" would
                // remain and the comparison with the class name below would fail.
                SetVariable("@CLSSNAME", VAR_TEXT, "stale");
                char text[kDesignationChars];
                ASSERT_EQ(FormatObjectDesignation(c.classId, c.name, c.code, 1, text, sizeof text, &p,
                                                  c.article, 1),
                          1)
                    << c.what;
                EXPECT_EQ(std::string(text), c.text) << c.what << " scope " << scopes << " pass " << pass;
                char name[TEMPLATE_TEXT_MAX + 1];
                LoadClassDisplayName(c.classId, name, sizeof name);
                EXPECT_EQ(Expanded("%@CLSSNAME%"), name) << c.what << " scope " << scopes << " pass " << pass;
            }
        }
    }
    // A run names its parents from its own id map, not from the dictionary.
    ASSERT_TRUE(AddIdMapping(1, kEntity, "File customer", "FILE_CUST", 17, 0, customer->id, 0, 0, 0));
    ParentIds one{customer->id, 0, 0, 1};
    char text[kDesignationChars];
    ASSERT_EQ(FormatObjectDesignation(kTrigger, "T", "TRG", 1, text, sizeof text, &one, "%@THE%", 0), 1);
    EXPECT_STREQ(text, "the Trigger \"TRG\" on the Entity \"FILE_CUST\"");
    ParentIds none{};
    // Class 0 and a null parent structure are both refused; an object without parents needs an
    // empty ParentIds.
    EXPECT_EQ(FormatObjectDesignation(0, "T", "T", 1, text, sizeof text, &none, nullptr, 1), 0);
    EXPECT_EQ(FormatObjectDesignation(kDomain, "T", "T", 1, text, sizeof text, nullptr, nullptr, 1), 0);
}

TEST_P(GenericObjectsTest, OperationLinesNameWhatTheRunWrote) {
    ObjectHeader* customer = Insert(kEntity, "Customer", "CUSTOMER");
    // The operation line takes the parent's code from the id map, so the customer needs an entry
    // as well as its row.
    ASSERT_TRUE(AddIdMapping(1, kEntity, "Customer", "CUSTOMER", 3, 0, customer->id, 0, 0, 0));
    RunContext run;
    InitRunContext(&run);
    ObjectHeader* link = Make(kLink, "L", "L1");
    struct Case {
        DWORD status;
        std::int32_t subMode;
        int logging;
        // The empty cases cover a zero status, a skipped object, a run for a new model and logging
        // switched off. The call still returns 1 for them, because writing no line is not an
        // error.
        const char* line;  // empty: none
    };
    const Case cases[] = {
        {OBJECT_STATUS_CREATED, 1, 1, "Creating the Link \"L1\" on the Entity \"CUSTOMER\""},
        {OBJECT_STATUS_MODIFIED, 1, 1, "Updating the Link \"L1\" on the Entity \"CUSTOMER\""},
        {OBJECT_STATUS_DELETED, 1, 1, "Deleting the Link \"L1\" on the Entity \"CUSTOMER\""},
        {0, 1, 1, ""},
        {OBJECT_STATUS_SKIPPED, 1, 1, ""},
        {OBJECT_STATUS_CREATED, kRunSubModeNewModel, 1, ""},
        {OBJECT_STATUS_CREATED, 1, 0, ""},
    };
    for (const Case& c : cases) {
        ClearMessagesWindow();
        link->status = c.status;
        run.subMode = c.subMode;
        SetObjectLogging(c.logging);
        // Only the first parent id is set, so the line reads "on the Entity" although the class is
        // registered with two parents.
        EXPECT_EQ(LogObjectOperation(nullptr, &run, link, customer->id, 0, 0, -1), 1);
        // The window may not exist when nothing was logged, which counts as no lines.
        std::vector<std::string> lines = GetMessagesDialog() ? MessageLines() : std::vector<std::string>{};
        EXPECT_EQ(lines.empty() ? std::string() : lines.back(), c.line) << c.status << " " << c.subMode;
    }
    // The last case left logging off, and the line checked below needs it on.
    SetObjectLogging(1);
    // A designation longer than a template variable holds still reaches the line whole.
    std::string longName(30, 'N');
    // Codes of the full 30 characters make the line as long as this class allows: four codes are
    // 120 characters and the words around them 87, so 207 in total.
    ObjectHeader* a = Insert(kEntity, "", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    ObjectHeader* b = Insert(kEntity, "", "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBB");
    ObjectHeader* c = Insert(kEntity, "", "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCC");
    ASSERT_TRUE(AddIdMapping(1, kEntity, "", a->code, 4, 0, a->id, 0, 0, 0));
    ASSERT_TRUE(AddIdMapping(1, kEntity, "", b->code, 5, 0, b->id, 0, 0, 0));
    ASSERT_TRUE(AddIdMapping(1, kEntity, "", c->code, 6, 0, c->id, 0, 0, 0));
    ObjectHeader* couple = Make(kColumnCouple, "", longName.c_str());
    couple->status = OBJECT_STATUS_CREATED;
    ClearMessagesWindow();
    EXPECT_EQ(LogObjectOperation(nullptr, &run, couple, a->id, b->id, c->id, -1), 1);
    ASSERT_FALSE(MessageLines().empty());
    EXPECT_EQ(MessageLines().back(), "Creating the Reference couple \"" + longName +
                                         "\" between the Entity \"" + a->code + "\", the Entity \"" +
                                         b->code + "\" and the Entity \"" + c->code + "\"");
}

TEST_P(GenericObjectsTest, TheReportListsObjectsTheFileLacksUnderOneHeading) {
    ObjectHeader* kept = Insert(kEntity, "Kept", "KEPT");
    // It has no id map entry at all, which is one way to be missing; the association below is
    // mapped, but with the deleted status, and must be listed too.
    ObjectHeader* lost = Insert(kEntity, "Lost", "LOST");
    ObjectHeader* deleted = Insert(kAssociation, "Deleted", "DELETED");
    ObjectHeader* couple = Insert(kReferenceCouple, "", "COUPLE");
    ObjectHeader* link = Insert(kLink, "", "LINK");
    // The link's two parents, which the report obtains through FetchOne. The zero is the unused
    // third id and the final 2 the count.
    g_parents[link->id] = ParentIds{kept->id, deleted->id, 0, 2};
    ASSERT_TRUE(AddIdMapping(0, kEntity, "Kept", "KEPT", 1, kept->id, kept->id, 0, 0, 0));
    ASSERT_TRUE(AddIdMapping(OBJECT_STATUS_DELETED, kAssociation, "Deleted", "DELETED", 2, deleted->id,
                             deleted->id, 0, 0, 0));
    (void)couple;
    RunContext run;
    InitRunContext(&run);
    run.mode = kRunModeCompare;
    ModelFileHeader header{};
    header.id = kModel;
    ASSERT_EQ(ReportObjectsMissingFromFile(nullptr, &run, &header), 1);
    // Without listMissing the call succeeds and does not even create the window.
    EXPECT_EQ(GetMessagesDialog(), nullptr);  // not asked: nothing written
    run.listMissing = 1;
    ASSERT_EQ(ReportObjectsMissingFromFile(nullptr, &run, &header), 1);
    // In class order: the entity, the association, the link; never the reference couple.
    EXPECT_EQ(MessageLines(),
              (std::vector<std::string>{
                  "Dictionary objects missing from the file:",
                  "    Entity \"LOST\"",
                  "    Association \"DELETED\"",
                  "    Link \"LINK\" between the Entity \"KEPT\" and the Association \"DELETED\"",
              }));
    // With nothing missing, not even the heading.
    ASSERT_TRUE(AddIdMapping(0, kEntity, "Lost", "LOST", 3, lost->id, lost->id, 0, 0, 0));
    ASSERT_TRUE(AddIdMapping(0, kLink, "", "LINK", 4, link->id, link->id, 0, 0, 0));
    ASSERT_TRUE(AddIdMapping(0, kAssociation, "", "", 5, 0, 0, 0, 0, 0));
    ClearMessagesWindow();
    // Dropping the map also removes the association's deleted status, so the loop below can map it
    // again as present. The reference couple is left out on purpose: it is not reported even when
    // unmapped.
    ResetIdMapState();
    for (ObjectHeader* o : {kept, lost, deleted, link}) {
        ASSERT_TRUE(AddIdMapping(0, o->classId, o->name, o->code, o->id, o->id, o->id, 0, 0, 0));
    }
    ASSERT_EQ(ReportObjectsMissingFromFile(nullptr, &run, &header), 1);
    EXPECT_TRUE(MessageLines().empty());
    EXPECT_EQ(ReportObjectsMissingFromFile(nullptr, nullptr, &header), 0);
}

// Runs each TEST_P above once per configured backend, so the SQL written in the tests has to be
// valid on each of them.
INSTANTIATE_TEST_SUITE_P(Backends, GenericObjectsTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
