// The class registry and the dispatch through it: registration (first wins, at most 100),
// objects made and freed through their class, the dictionary slots and their error boxes,
// the article words of messages, and the parent count.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/memory_block.h"
#include "foundation/records/record_table.h"
#include "foundation/template_variables.h"
#include "platform/user/automation.h"
#include "repository/class_objects.h"
#include "repository/class_registry.h"
#include "repository/class_table_cells.h"
#include "repository/class_variables.h"
#include "tests/foundation/box_log.h"
#include "tests/repository/test_classes.h"

namespace tq::test {
namespace {

// Exercises the class registry as a table from class id to a record of sizes, words and function
// slots. The tests build a ClassRecord, register it and then reach it by id alone, through object
// creation and freeing, the dictionary calls or the message variables. The registry and the
// variables are shared by the whole process, so the fixture resets its state before and after each
// test. Where an error box is expected, the call runs inside BoxesShownBy, which returns the boxes
// to compare. Var reads a variable's text without looking at its type, so it may be asked only for
// text variables.
std::string Var(const char* name) {
    const TemplateVariable* v = FindVariable(name);
    return v ? v->value.text : "<undefined>";
}

class ClassRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetClassRegistryState();
        // A message from the automation layer fails the running test. TearDown removes the handler
        // again so that it does not outlast the fixture.
        automation::SetFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
    }
    void TearDown() override {
        ResetClassRegistryState();
        automation::SetFailureHandler(nullptr);
    }
    // Starts from InitClassRecord, so a test sets just the slots and sizes it is about. The slots
    // not set stay null.
    static ClassRecord Class(std::uint32_t id, UINT nameId = IDS_TC_ENTITY) {
        ClassRecord r;
        InitClassRecord(&r);
        r.classId = id;
        r.nameStringId = static_cast<std::uint16_t>(nameId);
        return r;
    }
};

TEST_F(ClassRegistryTest, DefaultsAreABareHeaderMasculineWithNoSlots) {
    ClassRecord r;
    // Filling the record with a non-zero pattern first makes a field that InitClassRecord forgets
    // to set show up in the checks below.
    std::memset(&r, 0xAB, sizeof r);
    InitClassRecord(&r);
    EXPECT_EQ(r.classId, 0u);
    EXPECT_EQ(r.objectSize, static_cast<std::int16_t>(sizeof(ObjectHeader)));
    EXPECT_EQ(r.masculine, 1);
    EXPECT_EQ(r.vowelInitial, 0);
    EXPECT_EQ(r.parentCount, 0);
    EXPECT_EQ(r.allocate, nullptr);
    EXPECT_EQ(r.dbClose, nullptr);
}

TEST_F(ClassRegistryTest, TheFirstRegistrationOfAnIdWins) {
    ClassRecord first = Class(2, IDS_TC_DOMAIN);
    ClassRecord second = Class(2, IDS_TC_ENTITY);
    EXPECT_EQ(RegisterClassRecord(&first), 1);
    // Registering a known id again answers 1 but leaves the first record in place, so a caller
    // can't tell from the result which record is in use.
    EXPECT_EQ(RegisterClassRecord(&second), 1);
    ASSERT_NE(FindClassRecord(2), nullptr);
    EXPECT_EQ(FindClassRecord(2)->nameStringId, IDS_TC_DOMAIN);
    EXPECT_EQ(RegisteredClassCount(), 1);
    EXPECT_EQ(RegisterClassRecord(nullptr), 0);
    EXPECT_EQ(FindClassRecord(3), nullptr);
    EXPECT_EQ(FindClassIndex(3), -1);
}

TEST_F(ClassRegistryTest, TheHundredAndFirstClassIsRefusedWithItsBoxAndTheOthersStay) {
    ClassRecord r;
    for (std::uint32_t id = 1; id <= 100; ++id) {
        // One variable serves for 100 registrations, so the registry must keep its own copy
        // instead of a pointer to the caller's record.
        r = Class(id);
        ASSERT_EQ(RegisterClassRecord(&r), 1) << id;
    }
    r = Class(101);
    // -1 is neither of the expected answers, so a call that never ran would be noticed.
    int result = -1;
    auto boxes = BoxesShownBy([&] { result = RegisterClassRecord(&r); });
    EXPECT_EQ(result, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Can't register object");
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(FindClassRecord(101), nullptr);
    // Indexes count from 0 in the order of registration, so id 100 is still at 99 after the
    // refusal.
    EXPECT_EQ(FindClassIndex(100), 99);
    // A known id still answers 1 when the table is full: nothing to add.
    r = Class(50);
    EXPECT_EQ(RegisterClassRecord(&r), 1);
}

TEST_F(ClassRegistryTest, AnUnregisteredClassGivesTheKindOneBoxInHexadecimal) {
    ObjectHeader* object = nullptr;
    auto boxes = BoxesShownBy([&] { object = CreateClassObject(47); });
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    // The id is shown in hexadecimal: 47 is 2 * 16 + 15, so 2f.
    EXPECT_EQ(boxes[0].text, "class object 2f undefined.");
    EXPECT_EQ(boxes[0].caption, "Error");
    // Class 0 is refused without a box when creating, whereas deleting through class 0 does show
    // one.
    EXPECT_TRUE(BoxesShownBy([&] { object = CreateClassObject(0); }).empty());
}

TEST_F(ClassRegistryTest, ANewObjectIsZeroBytesApartFromItsClass) {
    ClassRecord r = Class(35);
    r.objectSize = 288;
    ASSERT_EQ(RegisterClassRecord(&r), 1);
    ObjectHeader* object = CreateClassObject(35);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->classId, 35);
    // The class id is the one field that is not zero. It is cleared so that the 288 bytes can be
    // counted as a whole, and must be put back because FreeClassObject finds the class through it.
    object->classId = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(object);
    EXPECT_EQ(std::count(bytes, bytes + 288, 0), 288);
    object->classId = 35;
    EXPECT_EQ(FreeClassObject(object), 1);
    // A size below the header's still makes a whole header.
    r = Class(36);
    // 8 bytes could not hold the header's fields, so the block is made at least as large as
    // ObjectHeader.
    r.objectSize = 8;
    ASSERT_EQ(RegisterClassRecord(&r), 1);
    object = CreateClassObject(36);
    ASSERT_NE(object, nullptr);
    EXPECT_GE(GetBlockSize(object), sizeof(ObjectHeader));
    EXPECT_EQ(object->status, 0u);
    EXPECT_EQ(FreeClassObject(object), 1);
}

// The class's own slots run around the header's work, and the object's texts go with it.
std::vector<std::string> g_calls;
// The slots are plain function pointers, so their lambdas can't capture anything and record their
// calls in a global. "init 9" shows that the class id is set before init runs, and "free text"
// that the class's free slot still finds the description in place.
TEST_F(ClassRegistryTest, SlotsAllocateInitAndFreeRunInTheirOrder) {
    g_calls.clear();
    ClassRecord r = Class(9);
    r.allocate = [] {
        // The slot decides the block's size itself, here 16 bytes more than the header.
        g_calls.push_back("allocate");
        return static_cast<ObjectHeader*>(AllocBlock(sizeof(ObjectHeader) + 16));
    };
    r.init = [](ObjectHeader* o) { g_calls.push_back("init " + std::to_string(o->classId)); };
    r.free = [](ObjectHeader* o) {
        g_calls.push_back(std::string("free ") + (o->description ? "text" : "-"));
    };
    ASSERT_EQ(RegisterClassRecord(&r), 1);
    ObjectHeader* object = CreateClassObject(9);
    ASSERT_NE(object, nullptr);
    object->description = AllocGlobalHandle(8);
    object->annotation = AllocGlobalHandle(8);
    EXPECT_EQ(FreeClassObject(object), 1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"allocate", "init 9", "free text"}));
}

TEST_F(ClassRegistryTest, FreeingAnObjectOfAnUnknownClassLeavesItAllocated) {
    auto* object = static_cast<ObjectHeader*>(AllocBlock(sizeof(ObjectHeader)));
    object->classId = 12;
    int result = -1;
    auto boxes = BoxesShownBy([&] { result = FreeClassObject(object); });
    EXPECT_EQ(result, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "class object c undefined.");
    // Without its class the object can't be taken apart properly, so it stays with the caller, and
    // the test releases the block itself.
    EXPECT_NE(GetBlockHandle(object), nullptr);
    FreeBlock(object);
    EXPECT_EQ(FreeClassObject(nullptr), 0);
}

TEST_F(ClassRegistryTest, DictionaryDispatchCallsTheSlotOrNamesTheMissingOne) {
    ClassRecord bare = Class(33);
    ClassRecord full = Class(34);
    // The slots answer 1 only for the id they expect, 7 or 8, so a result of 1 also proves that
    // the object or id was passed on.
    full.dbCreate = [](HWND, ObjectHeader* o) -> BOOL { return o->id == 7; };
    full.dbUpdate = [](HWND, ObjectHeader*) -> BOOL { return 1; };
    full.dbDelete = [](HWND, LONG id) -> BOOL { return id == 8; };
    ASSERT_TRUE(RegisterClassRecord(&bare) && RegisterClassRecord(&full));
    ObjectHeader object{};
    object.id = 7;
    struct Case {
        const char* what;
        std::function<int()> call;
        int result;
        const char* box;  // empty: none
    };
    const Case cases[] = {
        {"create",
         [&] {
             // The cases share one object, so its class is set inside the lambda, at the moment of
             // the call. Create and update take the class from the object; delete gets it as an
             // argument because it has only an id.
             object.classId = 34;
             return DbCreateClassObject(nullptr, 0, &object);
         },
         1, ""},
        {"update",
         [&] {
             object.classId = 34;
             return DbUpdateClassObject(nullptr, 0, &object);
         },
         1, ""},
        {"delete", [&] { return DbDeleteClassObject(nullptr, 34, 8); }, 1, ""},
        {"create bare",
         [&] {
             object.classId = 33;
             return DbCreateClassObject(nullptr, 0, &object);
         },
         0, "dbCreate function undefined for class object 21."},
        {"update bare",
         [&] {
             object.classId = 33;
             return DbUpdateClassObject(nullptr, 0, &object);
         },
         0, "dbUpdate function undefined for class object 21."},
        {"delete bare", [&] { return DbDeleteClassObject(nullptr, 33, 8); }, 0,
         "dbDelete function undefined for class object 21."},
        {"create unknown",
         [&] {
             object.classId = 200;
             return DbCreateClassObject(nullptr, 0, &object);
         },
         0, "class object c8 undefined."},
        {"delete class 0", [&] { return DbDeleteClassObject(nullptr, 0, 8); }, 0,
         "class object 0 undefined."},
        {"create null", [&] { return DbCreateClassObject(nullptr, 0, nullptr); }, 0, ""},
    };
    for (const Case& c : cases) {
        int result = -1;
        auto boxes = BoxesShownBy([&] { result = c.call(); });
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(boxes.empty() ? std::string() : boxes[0].text, c.box) << c.what;
    }
}

TEST_F(ClassRegistryTest, ArticlesFollowTheGenderAndVowelOfTheClass) {
    struct Case {
        int masculine, vowel;
        const char* one;
        const char* cone;
    };
    // In these English words only the vowel decides between "a" and "an"; both genders give the
    // same result.
    const Case cases[] = {{1, 1, "an", "An"}, {1, 0, "a", "A"}, {0, 1, "an", "An"}, {0, 0, "a", "A"}};
    for (const Case& c : cases) {
        // The first registration of an id wins, so without this reset the later cases would still
        // see the gender and vowel of the first.
        ResetClassRegistryState();
        ClassRecord r = Class(4);
        r.masculine = c.masculine;
        r.vowelInitial = c.vowel;
        ASSERT_EQ(RegisterClassRecord(&r), 1);
        SetObjectClassVariables(4);
        EXPECT_EQ(Var("@ONE"), c.one) << c.masculine << c.vowel;
        EXPECT_EQ(Var("@CONE"), c.cone) << c.masculine << c.vowel;
        EXPECT_EQ(Var("@CLSSNAME"), "Entity");
        EXPECT_EQ(Var("@THE"), "the");
        EXPECT_EQ(Var("@CTHE"), "The");
        EXPECT_EQ(Var("@OFTHE"), "of the");
        EXPECT_EQ(Var("@NEW"), "new");
        EXPECT_EQ(Var("@CTHIS"), "This");
        EXPECT_EQ(Var("@CURR"), "current");
    }
}

// A run sets the words of each object's class again and again: they must hold that class's
// whatever set the variables in between, or freed them.
TEST_F(ClassRegistryTest, ClassWordsAreSetAgainWhateverChangedThemSince) {
    ClassRecord r = Class(4);
    ClassRecord d = Class(2, IDS_TC_DOMAIN);
    ASSERT_TRUE(RegisterClassRecord(&r) && RegisterClassRecord(&d));
    SetObjectClassVariables(4);
    // One word gets another text and one becomes a number, while the class stays 4. Skipping the
    // work because the class is the same as last time would leave both wrong.
    SetVariable("@THE", VAR_TEXT, "x");
    const LONG number = 7;
    SetVariable("@CLSSNAME", VAR_LONG, &number);
    SetObjectClassVariables(4);
    EXPECT_EQ(Var("@THE"), "the");
    EXPECT_EQ(Var("@CLSSNAME"), "Entity");
    SetObjectClassVariables(2);
    EXPECT_EQ(Var("@CLSSNAME"), "Domain");
    SetObjectClassVariables(4);
    EXPECT_EQ(Var("@CLSSNAME"), "Entity");
    // Now the variables are gone altogether, and setting the same class must create them anew.
    FreeVariables();
    SetObjectClassVariables(4);
    EXPECT_EQ(Var("@CLSSNAME"), "Entity");
    EXPECT_EQ(Var("@CTHIS"), "This");
}

TEST_F(ClassRegistryTest, NameAndCodeVariablesTakeTheGivenTextOrTheObjects) {
    ClassRecord r = Class(4);
    ClassRecord d = Class(2, IDS_TC_DOMAIN);
    ASSERT_TRUE(RegisterClassRecord(&r) && RegisterClassRecord(&d));
    ObjectHeader object{};
    object.classId = 4;
    // Quotes, a semicolon and an accented letter must reach the variable unchanged.
    std::strcpy(object.name, "Client d'\xE9t\xE9; \"x\"");
    std::strcpy(object.code, "CLIENT");
    // A null text takes the object's own name, and a given text, as on the next line, wins over
    // the object's code. Both calls also set the words of the object's class, which is why
    // @CLSSNAME is known afterwards.
    SetObjectNameVariable(&object, nullptr);
    SetObjectCodeVariable(&object, "OTHER");
    EXPECT_EQ(Var("@OBJTNAME"), object.name);
    EXPECT_EQ(Var("@OBJTCODE"), "OTHER");
    EXPECT_EQ(Var("@CLSSNAME"), "Entity");
    // A null text changes nothing at all, not even the class words.
    SetClassObjectNameVariable(2, nullptr);
    SetClassObjectCodeVariable(2, nullptr);
    EXPECT_EQ(Var("@CLSSNAME"), "Entity");
    SetClassObjectNameVariable(2, "Money");
    EXPECT_EQ(Var("@CLSSNAME"), "Domain");
    EXPECT_EQ(Var("@OBJTNAME"), "Money");
    // Left unset on purpose: for an unregistered class the function must still write an empty
    // string.
    char name[8];
    EXPECT_EQ(LoadClassDisplayName(77, name, sizeof name), 0);
    EXPECT_STREQ(name, "");
}

TEST_F(ClassRegistryTest, ParentCountMakesTheLastParentOptionalWhenNegative) {
    struct Case {
        std::int32_t parentCount;
        LONG p1, p2, p3;
        int count;
    };
    // A positive count is returned as it is. A negative one counts the last parent only when its
    // id is not zero: -3 with 5, 6, 0 gives 2, and with 5, 6, 7 gives 3. -1 therefore means one
    // optional parent, so 0 or 1. -4 would need a fourth parent id, and the answer is 0.
    const Case cases[] = {
        {2, 0, 0, 0, 2},  {-1, 0, 0, 0, 0}, {-1, 17, 0, 0, 1}, {-2, 5, 0, 0, 1},
        {-2, 5, 6, 0, 2}, {-3, 5, 6, 0, 2}, {-3, 5, 6, 7, 3},  {-4, 5, 6, 7, 0},
    };
    for (const Case& c : cases) {
        ResetClassRegistryState();
        ClassRecord r = Class(45);
        r.parentCount = c.parentCount;
        ASSERT_EQ(RegisterClassRecord(&r), 1);
        EXPECT_EQ(GetClassParentCount(45, c.p1, c.p2, c.p3), c.count) << c.parentCount << " " << c.p2;
    }
    EXPECT_EQ(GetClassParentCount(99, 1, 2, 3), 0);
}

TEST_F(ClassRegistryTest, TableCellsTakeWordsNumbersAndDates) {
    ColumnDef defs[3] = {};
    // This column takes its name from a string resource, the other two from the text passed in.
    // The three are text columns, so the setters below store formatted words and not raw values.
    ASSERT_EQ(AddClassTableColumn(defs, 0, IDS_TC_HEADER, CELL_TEXT, 20), 1);
    ASSERT_TRUE(InitColumnDefEntry(defs, 1, "N", CELL_TEXT, 20) &&
                InitColumnDefEntry(defs, 2, "D", CELL_TEXT, 40));
    EXPECT_STREQ(defs[0].name, "Width");
    RecordTable* table = CreateRecordTable(defs, 3);
    TableRecord* row = NewTableRecord(table);
    char text[64];
    // Any non-zero number should read as True; 5 makes sure the test is not for 1 alone.
    EXPECT_EQ(SetCellBoolText(row, 0, 5), 1);
    FormatRecordCell(row, 0, text, 40);
    EXPECT_STREQ(text, "True");
    EXPECT_EQ(SetCellBoolText(row, 0, 0), 1);
    FormatRecordCell(row, 0, text, 40);
    EXPECT_STREQ(text, "False");
    // Ten digits and a sign, 11 characters, fit well within the column's 20.
    EXPECT_EQ(SetCellLongText(row, 1, -2147483647L), 1);
    FormatRecordCell(row, 1, text, 40);
    EXPECT_STREQ(text, "-2147483647");
    // The value is 365 days in seconds. Only the colon of the time is checked, so the test doesn't
    // depend on how the date itself is written.
    EXPECT_EQ(SetCellDateTimeText(row, 2, 86400u * 365u), 1);
    FormatRecordCell(row, 2, text, 40);
    EXPECT_NE(std::string(text).find(':'), std::string::npos) << text;
    // The row goes before the table it was made from.
    FreeTableRecord(row);
    DestroyRecordTable(table);
}

}  // namespace
}  // namespace tq::test
