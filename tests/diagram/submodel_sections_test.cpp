// The sub-model tables of model files read into a diagram model: the sub-models with their
// ids and headers, the member objects, tables passed over, and damaged tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagram/submodel_sections.h"
#include "foundation/hash_table.h"
#include "foundation/tabular_file.h"
#include "platform/kernel/memory.h"
#include "tests/diagram/model_fixture.h"
#include "tests/support/messages_text.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

// Writes small model files as text, opens them as streams and feeds them to the readers of the
// sub-model tables. The builders stack up: a row or member list becomes a table, a table becomes
// lines, and the fixture saves the result to a scratch file. Most files end with a QELSYMB table,
// because a reader must leave the stream at the first table that is not its own, and the name read
// next shows whether it did. Load id map 2, which links object numbers of the file to objects in
// memory, is made before each test and freed after it.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// Each entry is a column name with its type and width. A row of data has no names of its own, so
// its 19 values must stand in exactly this order.
const std::vector<std::string> kSubmColumns = {
    "@       N5",  "OID     N8",  "SUBM    N8", "MODL    N8",  "NAME    A30", "CODE    A30", "LABL    A80",
    "DESC    TXT", "NOTE    TXT", "POID    N8", "PNAM    A30", "PCOD    A30", "USER    A30", "VERS    A8",
    "CDAT    N12", "MDAT    N12", "ACCS    N5", "SMID    N8",  "NUMR    N8"};

// One row of QELSUBM in column order.
std::vector<std::string> SubmRow(const std::string& oid, const std::string& subm, const std::string& name,
                                 const std::string& created = "1000") {
    // The texts follow from the name: "First" gives the code "First_C" and the description "About
    // First". The modification date is always 0, while the creation date can be chosen by the
    // caller.
    return {"1",      oid,  subm,   "3",   name,  name + "_C", "Label", "About " + name,
            "A note", "9",  "Proj", "PRJ", "Ann", "2.1",       created, "0",
            "2",      "77", "5"};
}

// Every value takes a line of its own and nothing marks the end of a row, so a reader can tell
// rows apart only by counting columns.
std::string Table(const std::string& name, const std::vector<std::string>& columns,
                  const std::vector<std::vector<std::string>>& rows, bool end = true) {
    std::vector<std::string> lines = {"/BEGIN_TABLE " + name};
    lines.insert(lines.end(), columns.begin(), columns.end());
    lines.push_back("/BEGIN_DATA " + name);
    for (const auto& row : rows)
        lines.insert(lines.end(), row.begin(), row.end());
    // Without the closing line the text stops in the middle of the data, as in a file that was cut
    // off.
    if (end) {
        lines.push_back("/END_TABLE " + name);
        lines.push_back("");
    }
    return Lines(lines);
}

// Each pair is an object number and the id of the sub-model it belongs to. The object number fills
// both OID and SUBO: {"11", "900"} becomes the row 0, 11, 11, 3, 900, 1.
std::string Subo(const std::vector<std::pair<std::string, std::string>>& members) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& [subo, subm] : members)
        rows.push_back({"0", subo, subo, "3", subm, "1"});
    return Table("QELSUBO",
                 {"@       N5", "OID     N8", "SUBO    N8", "MODL    N8", "SUBM    N8", "NUMR    N8"}, rows);
}

std::string Symb() {
    return Table("QELSYMB", {"OID     N8"}, {{"1"}});
}

// The reader calls this to obtain the model a row is read into; the number passed in is not used.
DiagramModel* NewSubModel(int) {
    return CreateDiagramModel(0, 0, kModelClass);
}

class SubModelSectionTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        ASSERT_EQ(CreateLoadIdMap2(), 1);
    }
    // Streams stay open for the whole test and are closed here, before the map and the fixture's
    // own state are released.
    void TearDown() override {
        for (FileStream* file : files_)
            CloseFileStream(file);
        FreeLoadIdMap2();
        ModelFixture::TearDown();
    }
    FileStream* Open(const std::string& text) {
        std::string path = MakeScratchDir() + "/model.cdm";
        WriteFile(path, text);
        FileStream* file = OpenFileStream(nullptr, path.data(), kFileRead);
        files_.push_back(file);
        return file;
    }
    static std::string NextTable(FileStream* file) {
        char name[TABLE_NAME_CHARS + 1] = {};
        return NextTableName(file, name) ? name : "<end>";
    }
    std::vector<FileStream*> files_;
};

TEST_F(SubModelSectionTest, SubModelRowsBecomeSubModels) {
    DiagramModel* root = Root();
    FileStream* file = Open(Table("QELSUBM", kSubmColumns, {SubmRow("40", "900", "First", "0")}) + Symb());
    // Taken before the read: the row has a creation date of 0, so the sub-model must keep the time
    // of its own creation, which cannot be earlier than this.
    const TimeValue before = GetCurrentTimeValue();
    EXPECT_EQ(ReadSubModelTableIntoModel(nullptr, file, root, NewSubModel), 1);
    ASSERT_EQ(root->subModels.count, 1);
    auto* sub = static_cast<DiagramModel*>(GetPointerAt(&root->subModels, 0));
    EXPECT_EQ(sub->parent, root);
    // The two numbers of the row go to different places: OID 40 becomes the file number, SUBM 900
    // the id that member rows refer to.
    EXPECT_EQ(sub->fileNumber, 40);
    EXPECT_EQ(sub->id, 900);
    EXPECT_STREQ(sub->name, "First");
    EXPECT_STREQ(sub->code, "First_C");
    EXPECT_STREQ(sub->label, "Label");
    // Long texts live in global memory blocks, so each is locked to be read and unlocked
    // afterwards.
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(sub->description)), "About First");
    GlobalUnlock(sub->description);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(sub->annotation)), "A note");
    GlobalUnlock(sub->annotation);
    EXPECT_EQ(sub->projectId, 9u);
    EXPECT_STREQ(sub->projectName, "Proj");
    EXPECT_STREQ(sub->author, "Ann");
    EXPECT_STREQ(sub->version, "2.1");
    EXPECT_GE(sub->created, before) << "a date of 0 keeps the creation value";
    EXPECT_EQ(sub->access, 2u);
    EXPECT_EQ(sub->subModelNumber, 77u);
    EXPECT_EQ(sub->numr, 5);
    EXPECT_EQ(sub->status, 1u);
    EXPECT_EQ(NextTable(file), "QELSYMB");
}

// Every text of a sub-model row longer than its column is kept cut, each with its line.
TEST_F(SubModelSectionTest, ValuesLongerThanTheirColumnsAreKeptCutWithAWord) {
    // The window may hold lines of earlier tests, and the check below compares its whole text.
    CloseMessagesWindow(false);
    ClearMessagesWindow();
    std::vector<std::string> row = SubmRow("40", "900", std::string(35, 'N'));
    // The long name has already made a code of 37 characters ending in "_C"; it is replaced so
    // that the cut value is 30 equal letters.
    row[5] = std::string(31, 'C');  // CODE
    row[13] = std::string(9, 'V');  // VERS
    FileStream* file = Open(Table("QELSUBM", kSubmColumns, {row}) + Symb());
    DiagramModel* root = Root();
    ASSERT_EQ(ReadSubModelTableIntoModel(nullptr, file, root, NewSubModel), 1);
    ASSERT_EQ(root->subModels.count, 1);
    auto* sub = static_cast<DiagramModel*>(GetPointerAt(&root->subModels, 0));
    EXPECT_EQ(sub->name, std::string(30, 'N'));
    EXPECT_EQ(sub->code, std::string(30, 'C'));
    EXPECT_EQ(sub->version, std::string(8, 'V'));
    const std::string line =
        "Warning: the value of the column %s of the row 900 of the table QELSUBM is longer than "
        "its column: it is cut to %d characters";
    // Fills a copy of the pattern, so the pattern can serve all three columns. The row is named by
    // its SUBM value 900, not by its OID 40.
    auto warning = [&](const std::string& column, int width) {
        std::string text = line;
        text.replace(text.find("%s"), 2, column);
        return text.replace(text.find("%d"), 2, std::to_string(width));
    };
    EXPECT_EQ(MessagesText(),
              warning("NAME", 30) + "\r\n" + warning("CODE", 30) + "\r\n" + warning("VERS", 8));
    CloseMessagesWindow(false);
    ClearMessagesWindow();
}

// A number from the file raises the counters only when it is a usable id.
TEST_F(SubModelSectionTest, FileIdsRaiseTheCountersOnlyWithinRange) {
    // After a reset the root and its one sub-model bring the counter to 2, which is what a refused
    // number leaves. 4294967295 is -1 in 32 bits, and 2147483647 is the largest LONG, with no
    // number left after it.
    struct Case {
        const char* oid;
        LONG lastObjectId;
        LONG counter;
    } cases[] = {
        {"40", 40, 40}, {"4294967295", 0, 2}, {"-3", 0, 2},
        {"0", 0, 2},    {"2147483647", 0, 2}, {"not a number", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oid);
        // The counter is shared by all models, so it is reset before the root is made, or numbers
        // of the case before would show.
        tq::ResetDiagramModelState();
        DiagramModel* root = CreateDiagramModel(0, 0, kModelClass);
        FileStream* file = Open(Table("QELSUBM", kSubmColumns, {SubmRow(c.oid, "900", "S")}));
        EXPECT_EQ(ReadSubModelTableIntoModel(nullptr, file, root, NewSubModel), 1);
        ASSERT_EQ(root->subModels.count, 1);
        auto* sub = static_cast<DiagramModel*>(GetPointerAt(&root->subModels, 0));
        EXPECT_EQ(root->lastObjectId, c.lastObjectId);
        EXPECT_EQ(tq::GetDiagramModelCounter(), c.counter);
        EXPECT_EQ(sub->fileNumber, c.counter == 40 ? 40 : 2) << "a refused id leaves the sub-model its own";
        // The sub-models hang on the root's list, so they are freed while the root still exists.
        FreeSubModels(root);
        FreeDiagramModel(root);
    }
}

// Damaged or foreign tables are read as far as they hold, never past their data.
TEST_F(SubModelSectionTest, DamagedSubModelTables) {
    // In the row cut short only "1" and "6" are present, so the first row alone counts. A table
    // with foreign columns still yields one sub-model for its one complete row.
    struct Case {
        const char* what;
        std::string text;
        LONG subModels;
    } cases[] = {
        {"no table", Symb(), 0},
        {"cut in a row", Table("QELSUBM", kSubmColumns, {SubmRow("5", "1", "A"), {"1", "6"}}, false), 1},
        {"cut in the columns", Lines({"/BEGIN_TABLE QELSUBM", "@       N5", "OID     N8"}), 0},
        {"foreign columns", Table("QELSUBM", {"XYZW    N8", "SUBM    A30"}, {{"12", "text"}}), 1},
        {"empty file", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DiagramModel* root = CreateDiagramModel(0, 0, kModelClass);
        FileStream* file = Open(c.text);
        EXPECT_EQ(ReadSubModelTableIntoModel(nullptr, file, root, NewSubModel), 1);
        EXPECT_EQ(root->subModels.count, c.subModels);
        // The cut row has 6 as its OID; a limit of 5 shows that a row not read to its end raises
        // nothing.
        EXPECT_LE(root->lastObjectId, 5);
        FreeSubModels(root);
        FreeDiagramModel(root);
    }
    // A missing stream, and a missing creator when there is no table to read, are also answered
    // with 1.
    EXPECT_EQ(ReadSubModelTableIntoModel(nullptr, nullptr, Root(), NewSubModel), 1);
    EXPECT_EQ(ReadSubModelTableIntoModel(nullptr, Open(Symb()), Root(), nullptr), 1);
}

TEST_F(SubModelSectionTest, MembershipIsLeftUnreadWithoutSubModels) {
    DiagramModel* root = Root();
    FileStream* file = Open(Subo({{"1", "900"}}) + Symb());
    // Without sub-models there is nothing to join, so the reader reports success before it touches
    // the table.
    EXPECT_EQ(ReadSubObjectTableIntoModel(nullptr, file, root), 1);
    EXPECT_EQ(NextTable(file), "QELSUBO") << "the table is still to be read";
}

// Only a member of a class allowed in sub-models and listed in map 2 joins, and once.
TEST_F(SubModelSectionTest, MembershipRows) {
    // Classes 12 and 13 have one each of the last two flags set, and neither flag alone lets an
    // object into a sub-model.
    Register(12, IDS_TD_ENTITY, IDS_TD_ENTITY, 0, 1, 0);
    Register(13, IDS_TD_ENTITY, IDS_TD_ENTITY, 0, 0, 1);
    DiagramModel* root = Root();
    DiagramModel* sub = Sub();
    sub->id = 900;
    // No row names 901, so this second sub-model must stay empty.
    DiagramModel* other = CreateDiagramModel(0, 0, kModelClass);
    other->id = 901;
    AddSubModelToRoot(root, other);
    GraphicObject* both = CreateModelObject(root, kEntityClass);
    GraphicObject* vowelOnly = CreateModelObject(root, 12);
    GraphicObject* memberOnly = CreateModelObject(root, 13);
    GraphicObject* unmapped = CreateModelObject(root, kEntityClass);
    PutLoadIdObject2(11, both);
    PutLoadIdObject2(12, vowelOnly);
    PutLoadIdObject2(13, memberOnly);
    (void)unmapped;
    // Of the seven rows only the first adds a member: the second repeats it, 555 is no sub-model,
    // the classes of 12 and 13 are not allowed, and 14 and 4294967295 are not in the map.
    FileStream* file = Open(Subo({{"11", "900"},
                                  {"11", "900"},
                                  {"11", "555"},
                                  {"12", "900"},
                                  {"13", "900"},
                                  {"14", "900"},
                                  {"4294967295", "900"}}) +
                            Symb());
    EXPECT_EQ(ReadSubObjectTableIntoModel(nullptr, file, root), 1);
    ASSERT_EQ(sub->objects.count, 1);
    EXPECT_EQ(GetPointerAt(&sub->objects, 0), both);
    EXPECT_EQ(other->objects.count, 0);
    EXPECT_EQ(NextTable(file), "QELSYMB");
}

TEST_F(SubModelSectionTest, SkippingStopsAtTheNextOtherTable) {
    FileStream* file =
        Open(Table("QELSUBM", kSubmColumns, {SubmRow("5", "1", "A")}) + Subo({{"1", "1"}}) + Symb());
    // The result tells whether anything was passed over: 1 here for two tables in a row, 0 below
    // where the stream already stands at another table.
    EXPECT_EQ(SkipSubModelTables(nullptr, file), 1);
    EXPECT_EQ(NextTable(file), "QELSYMB");

    FileStream* atSymbols = Open(Symb());
    EXPECT_EQ(SkipSubModelTables(nullptr, atSymbols), 0);
    EXPECT_EQ(NextTable(atSymbols), "QELSYMB") << "the position is unchanged";
    EXPECT_EQ(SkipSubModelTables(nullptr, Open(Subo({}))), 1) << "up to the end of the file";
}

}  // namespace
}  // namespace tq::test
