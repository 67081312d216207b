// Extended attributes in model-file tables and definition files: loading with the file's
// ids, merging by name with its questions, writing, and damaged or foreign input.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "diagram/exa_files.h"
#include "diagram/ext_attributes/ext_attribute_sections.h"
#include "foundation/build_switches.h"
#include "foundation/hash_table.h"
#include "foundation/object_lists.h"
#include "foundation/tabular_file.h"
#include "platform/user/dialog_automation.h"
#include "platform/windows.h"
#include "resources/dialogs_ids.h"
#include "tests/diagram/ext_attribute_fixture.h"
#include "tests/support/messages_text.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

// Builds model-file tables and definition files as text, writes them to a scratch folder and runs
// them through the real readers and writers. The row builders supply cells, Table wraps them in
// the table's frame, and the fixture opens the result as a stream or passes on its path. Objects
// must be in the load id maps before a read, because the value rows name their objects by file id.
// A load takes over the ids of the file, while a merge matches by name, asks before it replaces
// and numbers new records itself. The last tests save definition files, read one back and make the
// write fail part of the way through.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// Name and format of each column, in the order in which Cnst lists its cells. The number after A
// is the width kept: a name of 40 characters in an A30 column comes back with 30.
const std::vector<std::string> kCnstColumns = {"@       N5",  "CNST    N8",  "MODL    N8", "NAME    A30",
                                               "TYPE    A20", "VALE    A80", "RSRV    N1"};
// TOBJ holds the class a definition belongs to: in these tests 4 is the entity, 7 the relationship
// and 1 the model itself.
const std::vector<std::string> kExatColumns = {"@       N5",  "EXAT    N8",  "MODL    N8",
                                               "NAME    A30", "TYPE    A20", "LABL    A80",
                                               "VALE    A80", "TOBJ    N5",  "RSRV    N1"};
// A value row points at two records by file id: EXAT at its definition, OBJT at the object that
// has the value.
const std::vector<std::string> kExavColumns = {"@       N5", "EXAV    N8",  "MODL    N8",
                                               "EXAT    N8", "VALE    A80", "OBJT    N8"};

// Writes one cell to a line, with nothing between rows, so a row must have exactly as many cells
// as there are columns. One column with the single row 1 gives six lines: the begin line, the
// column, the data line, 1, the end line and an empty one.
std::string Table(const std::string& name, const std::vector<std::string>& columns,
                  const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::string> lines = {"/BEGIN_TABLE " + name};
    lines.insert(lines.end(), columns.begin(), columns.end());
    lines.push_back("/BEGIN_DATA " + name);
    for (const auto& row : rows)
        lines.insert(lines.end(), row.begin(), row.end());
    lines.push_back("/END_TABLE " + name);
    lines.push_back("");
    return Lines(lines);
}

// Adds a scratch folder and the load id maps to the model. Streams opened through Open stay open
// until TearDown, so a test can go on reading where a loader stopped.
class ExtAttributeSectionsTest : public ExtAttributeFixture {
protected:
    void SetUp() override {
        ExtAttributeFixture::SetUp();
        dir_ = MakeScratchDir();
        ASSERT_EQ(CreateLoadIdMaps(), 1);
        // These are the ids the rows use in OBJT. They are set by hand so that the file texts can
        // be written with fixed numbers.
        customer_->id = 501;
        order_->id = 502;
        places_->id = 503;
        // The row builders write 900 as the model's id. The model itself is not put into the map,
        // so values of its class must reach it another way.
        Root()->id = 900;
        PutLoadIdObject2(501, customer_);
        PutLoadIdObject2(502, order_);
        PutLoadIdObject2(503, places_);
    }
    // Streams and maps go first, while the objects the maps point to still exist; the base class
    // then frees the set and the model.
    void TearDown() override {
        for (FileStream* file : files_)
            CloseFileStream(file);
        FreeLoadIdMaps();
        ExtAttributeFixture::TearDown();
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    // Opening a second text under the same name overwrites the first file, so a test that opens
    // two gives them different names.
    FileStream* Open(const std::string& text, const std::string& name = "model.cdm") {
        WriteFile(Path(name), text);
        std::string path = Path(name);
        FileStream* file = OpenFileStream(nullptr, path.data(), kFileRead);
        files_.push_back(file);
        return file;
    }
    // Runs one of the section writers on the fixture's set. The file is closed before it is read
    // back, so that buffered output has reached it, and the close must succeed as well.
    std::string Written(int (*writer)(HWND, FileStream*, ExtendedAttributeSet*)) {
        std::string path = Path("out.txt");
        FileStream* file = OpenFileStream(nullptr, path.data(), kFileCreate);
        EXPECT_EQ(writer(nullptr, file, set_), 1);
        EXPECT_EQ(CloseFileStream(file), 1);
        return ReadFile(path);
    }
    // Tells where a reader left the stream: the name of the table that comes next, or <end> when
    // there is none.
    static std::string NextTable(FileStream* file) {
        char name[TABLE_NAME_CHARS + 1] = {};
        return NextTableName(file, name) ? name : "<end>";
    }

    std::string dir_;
    std::vector<FileStream*> files_;
};

// The state comes first, under the column @. Among the rows here 0 is a stored record, 1 a new one
// and 4 a deleted one, which a merge skips.
std::vector<std::string> Cnst(const std::string& state, const std::string& id, const std::string& name,
                              const std::string& type, const std::string& value,
                              const std::string& rsrv = "0") {
    return {state, id, "900", name, type, value, rsrv};
}
std::vector<std::string> Exat(const std::string& state, const std::string& id, const std::string& name,
                              const std::string& type, const std::string& label, const std::string& value,
                              const std::string& cls, const std::string& rsrv = "0") {
    return {state, id, "900", name, type, label, value, cls, rsrv};
}
// The argument exat is the id of the definition in the same file, not its name.
std::vector<std::string> Exav(const std::string& state, const std::string& id, const std::string& exat,
                              const std::string& value, const std::string& objt) {
    return {state, id, "900", exat, value, objt};
}

// Gives each constant as name#id=value in the set's own order. The read position lives in the set,
// so calling this inside another loop over the constants would disturb that loop.
std::vector<std::string> ConstantIds(ExtendedAttributeSet* set) {
    std::vector<std::string> out;
    RewindConstants(set);
    while (ExtConstant* c = NextConstant(set))
        out.push_back(std::string(c->name) + "#" + std::to_string(c->id) + "=" + c->value);
    return out;
}

// Loaded or merged, a value longer than its column is kept cut, with a line naming its row,
// column, table and the width kept.
TEST_F(ExtAttributeSectionsTest, ValuesLongerThanTheirColumnsAreKeptCutWithAWord) {
    // All three values exceed their 80 characters, the last by a single one, which is the smallest
    // excess that must be reported.
    const std::string file =
        Table("QELCNST", kCnstColumns, {Cnst("0", "10", "Red", "Shade", std::string(90, 'V'))}) +
        Table("QELEXAT", kExatColumns, {Exat("0", "7", "Fill", "Shade", std::string(85, 'L'), "Red", "4")}) +
        Table("QELEXAV", kExavColumns, {Exav("0", "30", "7", std::string(81, 'E'), "501")});
    const std::string line =
        "Warning: the value of the column %s of the row %s of the table %s is longer than its "
        "column: it is cut to 80 characters";
    auto warning = [&](const std::string& column, const std::string& row, const std::string& table) {
        std::string text = line;
        // Each pass replaces the first %s still left, so the parts have to come in the order
        // column, row, table.
        for (const std::string* part : {&column, &row, &table})
            text.replace(text.find("%s"), 2, *part);
        return text;
    };
    // Merged into the fixture's empty set first; a load clears the set itself.
    for (const bool merge : {true, false}) {
        SCOPED_TRACE(merge ? "merged" : "loaded");
        CloseMessagesWindow(false);
        ClearMessagesWindow();
        // Each read has load maps of its own, as a file's reading has.
        FreeLoadIdMaps();
        ASSERT_EQ(CreateLoadIdMaps(), 1);
        // The customer is enough here, since the only value row belongs to object 501.
        PutLoadIdObject2(501, customer_);
        FileStream* stream = Open(file, merge ? "merged.cdm" : "loaded.cdm");
        ASSERT_EQ(merge ? MergeExtendedAttributeSections(nullptr, stream, set_, 1, 0, 1)
                        : LoadExtendedAttributeSections(nullptr, stream, set_),
                  1);
        EXPECT_EQ(ConstantIds(set_).size(), 1u);
        const ExtConstant* red = FindConstant(set_, "Red", "Shade");
        ASSERT_NE(red, nullptr);
        EXPECT_EQ(red->value, std::string(80, 'V'));
        AttributeDefinition* fill = FindAttributeDefinition(set_, kEntityClass, "Fill");
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(fill->label, std::string(80, 'L'));
        char text[81];
        GetAttributeValueText(set_, text, kEntityClass, "Fill", customer_, 0);
        EXPECT_EQ(std::string(text), std::string(80, 'E'));
        // The whole text is compared, so a further message, or the three in another order, would
        // fail too.
        EXPECT_EQ(MessagesText(), warning("VALE", "10", "QELCNST") + "\r\n" +
                                      warning("LABL", "7", "QELEXAT") + "\r\n" +
                                      warning("VALE", "30", "QELEXAV"));
    }
    CloseMessagesWindow(false);
    ClearMessagesWindow();
}

TEST_F(ExtAttributeSectionsTest, LoadKeepsFileIdsSkipsWhatItCannotPlaceAndLeavesTheNextTable) {
    // The first id above the accepted range.
    const std::string tooBig = std::to_string(kMaxExtAttributeId + 1);
    FileStream* file =
        Open(Table("QELCNST", kCnstColumns,
                   {Cnst("0", "10", "Red", "Shade", "255,0,0"), Cnst("0", "0", "Blue", "Shade", "0,0,255"),
                    Cnst("0", "-3", "Bad", "Shade", "x"), Cnst("0", tooBig, "Huge", "Shade", "x"),
                    Cnst("0", "4", std::string(40, 'L'), "Shade", "y", "7")}) +
             Table("QELEXAT", kExatColumns,
                   {Exat("0", "7", "Fill", "Shade", "Fill colour", "Red", "4"),
                    Exat("0", "8", "Weight", "(Integer)", "", "1", "7"),
                    Exat("0", "9", "Lost", "(Text)", "", "", "99"),
                    Exat("0", "5", "Author", "(Text)", "", "", "1"),
                    Exat("2", tooBig, "Huge", "(Text)", "", "", "4")}) +
             Table("QELEXAV", kExavColumns,
                   {Exav("0", "30", "7", "Blue", "501"), Exav("0", "31", "7", "x", "503"),
                    Exav("0", "32", "8", "3", "503"), Exav("0", "33", "9", "x", "501"),
                    Exav("0", "34", "7", "x", std::to_string(7 + kExtDefinitionIdOffset)),
                    Exav("0", "35", "5", "Ann", "0"), Exav("0", "36", "7", "x", "404")}) +
             Table("QELSYMB", {"OID     N8"}, {{"1"}}));
    ASSERT_EQ(LoadExtendedAttributeSections(nullptr, file, set_), 1);
    EXPECT_EQ(NextTable(file), "QELSYMB") << "left for the next reader";

    // Red keeps its 10. Blue comes with 0, meaning no id, and gets the next free one, 11. The rows
    // with -3 and the too large id are dropped, and the long name keeps id 4.
    EXPECT_EQ(ConstantIds(set_), (std::vector<std::string>{"Red#10=255,0,0", "Blue#11=0,0,255",
                                                           "LLLLLLLLLLLLLLLLLLLLLLLLLLLLLL#4=y"}));
    // The counter goes on from the highest id in use, 11; the 4 read after it does not set it
    // back.
    EXPECT_EQ(CreateConstant(set_)->id, 12u);
    // The name is stored cut, so it is found by its first 30 characters.
    const ExtConstant* cut = FindConstant(set_, std::string(30, 'L').c_str(), "Shade");
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->reserved, 1u);

    // Fill, Weight and Author remain.
    EXPECT_EQ(set_->definitions.count, 3) << "class 99 and the implausible id dropped";
    AttributeDefinition* fill = FindAttributeDefinition(set_, kEntityClass, "Fill");
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->id, 7u);
    EXPECT_STREQ(fill->label, "Fill colour");
    char text[81];
    GetAttributeValueText(set_, text, kEntityClass, "Fill", customer_, 0);
    EXPECT_STREQ(text, "Blue");
    // Of the four rows for Fill only row 30 names an entity: 503 is the relationship, the offset
    // id is the definition Fill itself, and 404 is not in the map.
    EXPECT_EQ(fill->values.count, 1)
        << "the relationship, the definition and object 404 are no entity objects";
    GetAttributeValueText(set_, text, kRelationshipClass, "Weight", places_, 0);
    EXPECT_STREQ(text, "3");
    // Row 35 gives 0 as its object and still reaches the model, because class 1 leaves no other
    // object to choose.
    GetAttributeValueText(set_, text, kModelClass, "Author", Root(), 0);
    EXPECT_STREQ(text, "Ann") << "values of the model's class belong to the model";
}

TEST_F(ExtAttributeSectionsTest, WithoutObjectTypesDefinitionsAndValuesAreSkipped) {
    // A definition needs an object type of its class in the set; with none left, the values have
    // no definition to go to either.
    ClearObjectTypes(set_);
    FileStream* file = Open(Table("QELEXAT", kExatColumns, {Exat("0", "7", "Fill", "Shade", "", "", "4")}) +
                            Table("QELEXAV", kExavColumns, {Exav("0", "30", "7", "Blue", "501")}));
    ASSERT_EQ(LoadExtendedAttributeSections(nullptr, file, set_), 1);
    EXPECT_EQ(set_->definitions.count, 0);
    // The tables are skipped but still read past, so the next reader does not run into them.
    EXPECT_EQ(NextTable(file), "<end>");
}

TEST_F(ExtAttributeSectionsTest, AHandWrittenFileWritesBackByteForByte) {
    // The rows mix states, gaps in the ids, empty cells and a reserved 1, each of which has to
    // survive the round trip. The model's value names 900 here, as the writer puts out the model's
    // real id and not 0.
    const std::string text =
        Table("QELCNST", kCnstColumns,
              {Cnst("0", "10", "Red", "Shade", "255,0,0"), Cnst("2", "12", "Big", "Size", "", "1")}) +
        Table("QELEXAT", kExatColumns,
              {Exat("0", "7", "Fill", "Shade", "Fill colour", "Red", "4"),
               Exat("1", "8", "Author", "(Text)", "Who", "", "1", "1")}) +
        Table("QELEXAV", kExavColumns,
              {Exav("0", "30", "7", "Blue", "501"), Exav("2", "31", "8", "Ann", "900")});
    ASSERT_EQ(LoadExtendedAttributeSections(nullptr, Open(text), set_), 1);
    EXPECT_EQ(Written(WriteExtendedAttributeSections), text);
}

TEST_F(ExtAttributeSectionsTest, DeletedRecordsAreWrittenOnlyWhileIncludedAndUnstoredOnesNever) {
    ExtConstant* loaded = Constant("Old", "T", "1");
    // Deleted but not new: the record is in some file already, so its deletion can be worth
    // writing.
    loaded->state = EXT_ATTRIBUTE_DELETED;
    ExtConstant* unstored = Constant("Never", "T", "2");
    // New and deleted at once: no file has ever held this record, so there is nothing to write
    // even when deleted ones are included.
    unstored->state = EXT_ATTRIBUTE_NEW | EXT_ATTRIBUTE_DELETED;
    Constant("Live", "T", "3");
    // A name counts as written only when it fills a whole line, so a match inside a longer cell is
    // not taken for it.
    auto names = [&] {
        std::string out = Written(WriteConstantsSection);
        std::string found;
        for (const char* name : {"Old", "Never", "Live"})
            if (out.find(std::string("\r\n") + name + "\r\n") != std::string::npos)
                found += std::string(name) + " ";
        return found;
    };
    EXPECT_EQ(names(), "Live ");
    SetIncludeDeletedObjects(1);
    EXPECT_EQ(names(), "Old Live ");
    // The switch belongs to no set, so it would stay on for later tests.
    SetIncludeDeletedObjects(0);
}

class DefinitionFileTest : public ExtAttributeSectionsTest {
protected:
    // Puts the constants before the definitions and ends with the byte 0x1A, Ctrl+Z. Both tables
    // are written even when one has no rows.
    static std::string ExaText(const std::vector<std::vector<std::string>>& constants,
                               const std::vector<std::vector<std::string>>& definitions) {
        return Table("QELCNST", kCnstColumns, constants) + Table("QELEXAT", kExatColumns, definitions) +
               "\x1a";
    }
    // Only writes the file and returns its path, as the merge opens the file itself.
    std::string WriteExa(const std::string& name, const std::string& text) {
        WriteFile(Path(name), text);
        return Path(name);
    }
};

TEST_F(DefinitionFileTest, MergeReplacesAfterAskingAndASecondMergeAsksNothing) {
    Constant("Red", "Shade", "254,0,0");
    Definition(kEntityClass, "Fill", "Shade", "Blue");
    const std::string path = WriteExa(
        "a.exa", ExaText({Cnst("0", "3", "Red", "Shade", "255,0,0"), Cnst("4", "4", "Gone", "Shade", "x"),
                          Cnst("1", "5", "Blue", "Shade", "0,0,255")},
                         {Exat("0", "7", "Fill", "Shade", "Fill colour", "Red", "4")}));
    // Red and Fill exist with other contents, so each raises one question; Blue is new and raises
    // none.
    automation::AnswerMessageBox("has the value \"254,0,0\"", IDYES);
    automation::AnswerMessageBox("Fill", IDYES);
    ASSERT_EQ(MergeDefinitionFile(nullptr, set_, path.c_str(), 0, 1, 1), 1);
    // Red keeps the set's id 1 although the file says 3, and Blue gets 2 instead of 5.
    EXPECT_EQ(ConstantIds(set_), (std::vector<std::string>{"Red#1=255,0,0", "Blue#2=0,0,255"}))
        << "file ids are not taken; deleted rows skipped";
    EXPECT_EQ(FindConstant(set_, "Blue", "Shade")->state, 1u);
    EXPECT_STREQ(FindAttributeDefinition(set_, kEntityClass, "Fill")->defaultValue, "Red");

    // Forgets the questions of the first merge, so that the check below sees those of the second
    // alone. By now the set equals the file, which leaves nothing to ask.
    automation::ClearPrompts();
    ASSERT_EQ(MergeDefinitionFile(nullptr, set_, path.c_str(), 0, 1, 1), 1);
    EXPECT_TRUE(automation::Prompts().empty());
    EXPECT_EQ(set_->constants.count, 2);

    // Without replace nothing that exists changes.
    const std::string other = WriteExa("b.exa", ExaText({Cnst("0", "3", "Red", "Shade", "1,1,1")}, {}));
    // The last argument is 0 this time, so Red stays as it is although the file has 1,1,1 for it.
    ASSERT_EQ(MergeDefinitionFile(nullptr, set_, other.c_str(), 0, 1, 0), 1);
    EXPECT_STREQ(FindConstant(set_, "Red", "Shade")->value, "255,0,0");
}

TEST_F(DefinitionFileTest, CancelKeepsWhatCameBeforeAndTheLoadIsStillReported) {
    Constant("B", "T", "old");
    // A is new, B collides with the set and C comes after the question, so the result shows where
    // the merge stopped.
    const std::string path =
        WriteExa("c.exa", ExaText({Cnst("0", "1", "A", "T", "a"), Cnst("0", "2", "B", "T", "new"),
                                   Cnst("0", "3", "C", "T", "c")},
                                  {}));
    automation::AnswerNextFileDialog(path);
    automation::AnswerMessageBox("has the value \"old\"", IDCANCEL);
    automation::AnswerMessageBox("have been loaded", IDOK);
    // Cleared so that the modified mark found below can come only from this load.
    Root()->status = 0;
    ASSERT_EQ(LoadDefinitionFileByDialog(nullptr, set_), 1);
    // A was added before the question and stays, B keeps its old value, and C is not reached.
    EXPECT_EQ(ConstantIds(set_), (std::vector<std::string>{"B#1=old", "A#2=a"}));
    EXPECT_TRUE(IsDiagramModified(Root()));
    // An empty queue proves that the message about the load did appear, even after the cancel.
    EXPECT_TRUE(automation::PendingAnswers().empty());
}

// Both file dialogs offer the file kinds in the edition's language.
TEST_F(DefinitionFileTest, TheFileDialogsSpeakTheEditionsLanguage) {
    struct Case {
        int english;
        const char* first;
    } cases[] = {{1, "Extended attributes (*.exa)"}, {0, "Attributs \xE9tendus (*.exa)"}};
    // In the French text \xE9 is one byte, the é of the Windows code page, and the dialog has to
    // return it unchanged.
    for (const Case& c : cases) {
        tq::SetEnglishEdition(c.english);
        for (auto run : {LoadDefinitionFileByDialog, SaveDefinitionFileByDialog}) {
            std::string shown;
            automation::OnDialogOpen(IDD_FILE_DIALOG, [&shown](HWND dialog) {
                char text[64] = "";
                // Entry 0 of the file type box is the kind offered first.
                SendDlgItemMessage(dialog, IDC_FILE_TYPES, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
                shown = text;
                automation::PressButton(dialog, IDCANCEL);
            });
            // Cancel in the file dialog makes both functions return 0, with nothing loaded or
            // saved.
            EXPECT_EQ(run(nullptr, set_), 0);
            EXPECT_EQ(shown, c.first) << "edition " << c.english;
        }
    }
    // The edition is global, so English is set again for the tests that follow.
    tq::SetEnglishEdition(1);
}

TEST_F(DefinitionFileTest, AFileWithoutConstantsIsRefused) {
    // A definitions table alone is not enough, even a well-formed one: the table of constants must
    // be there.
    const std::string path = WriteExa("d.exa", Table("QELEXAT", kExatColumns, {}));
    automation::AnswerMessageBox("cannot be read as an extended attributes file", IDOK);
    EXPECT_EQ(MergeDefinitionFile(nullptr, set_, path.c_str(), 0, 1, 1), 0);
    FileStream* file = Open(Table("QELSYMB", {"OID     N8"}, {{"1"}}));
    automation::AnswerMessageBox("holds no extended attribute definitions", IDOK);
    // The check reads ahead to look for its tables, so it has to restore the position for the next
    // reader.
    EXPECT_EQ(IsExtendedAttributeFile(nullptr, file, 1), 0);
    EXPECT_EQ(NextTable(file), "QELSYMB") << "the stream is back where it was";
    EXPECT_TRUE(automation::PendingAnswers().empty());
}

TEST_F(DefinitionFileTest, ASavedFileEndsWithCtrlZAndLoadsBackIntoTheSameSet) {
    Constant("Red", "Shade", "255,0,0");
    // The reserved mark and the label below differ from what a fresh record holds, so losing
    // either on the way would show.
    Constant("Big", "Size", "12")->reserved = 1;
    AttributeDefinition* d = Definition(kEntityClass, "Fill", "Shade", "Red");
    std::strcpy(d->label, "Fill colour");
    Definition(kRelationshipClass, "Weight", "(Integer)", "1");
    // Stored to prove the opposite: a definition file carries no values, so the QELEXAV table must
    // not appear in it.
    SetAttributeValueText(set_, "Blue", kEntityClass, "Fill", customer_, 0);
    const std::string path = Path("saved.exa");
    automation::AnswerNextFileDialog(path);
    ASSERT_EQ(SaveDefinitionFileByDialog(nullptr, set_), 1);
    const std::string bytes = ReadFile(path);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), '\x1a');
    // The first Ctrl+Z is also the last byte, so there is no second one inside the text.
    EXPECT_EQ(bytes.find('\x1a'), bytes.size() - 1);
    EXPECT_EQ(bytes.find("QELEXAV"), std::string::npos);

    ExtendedAttributeSet* copy = CreateExtendedAttributeSet();
    AttachExtendedAttributeSet(copy, Root(), "CDM");
    // The copy needs the object types of both saved definitions, or they would have no class to
    // belong to.
    AddObjectType(copy, kEntityClass, "Entity", 0, 0);
    AddObjectType(copy, kRelationshipClass, "Relationship", 0, 1);
    ASSERT_EQ(MergeDefinitionFile(nullptr, copy, path.c_str(), 0, 0, 1), 1);
    // Describes a set without its ids, because a merge gives out its own and they need not match.
    auto describe = [](ExtendedAttributeSet* s) {
        std::string out;
        RewindConstants(s);
        while (ExtConstant* c = NextConstant(s))
            out += std::string(c->name) + "|" + c->type + "|" + c->value + "|" + std::to_string(c->reserved) +
                   ";";
        RewindAttributeDefinitions(s);
        while (AttributeDefinition* a = NextAttributeDefinition(s))
            out += std::string(a->name) + "|" + a->type + "|" + a->label + "|" + a->defaultValue + "|" +
                   std::to_string(a->classId) + ";";
        return out;
    };
    EXPECT_EQ(describe(copy), describe(set_));
    // TearDown frees only set_, so the copy is freed here.
    FreeExtendedAttributeSet(copy);
}

// Writes beyond a small file-size limit fail as on a full disk.
class FileSizeLimit {
public:
    // SIGXFSZ ends the process by default; once it is ignored, a write beyond the limit returns an
    // error instead. Only the soft limit is lowered, so the destructor may raise it again without
    // special rights. The limit holds for the whole process, so keep the object's scope small.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        old_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is lifted before the old signal handling returns, so no write in between can raise
    // the signal with its default effect.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_);
    }
    // A copy would restore the limit and the signal a second time when it is destroyed.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*old_)(int) = nullptr;
};

TEST_F(DefinitionFileTest, ASaveThatFailsAtAnyWriteLeavesTheOldFile) {
    // Forty values of 60 characters make the file long enough for the limits to fall at many
    // different places in it.
    for (int i = 0; i < 40; ++i)
        Constant(("C" + std::to_string(i)).c_str(), "Shade", std::string(60, 'v').c_str());
    Definition(kEntityClass, "Fill", "Shade", "C1");
    // A folder of its own, so that its listing holds nothing but the saved file and whatever a
    // failed save leaves behind.
    const std::string folder = MakeScratchDir();
    const std::string path = folder + "/kept.exa";
    ASSERT_EQ(tq::WriteDefinitionFile(nullptr, set_, path.c_str()), 1);
    const std::string whole = ReadFile(path);
    WriteFile(path, "old contents");
    // Steps from 0 through the file in at most 16 limits. For 4000 bytes the step is 251 and the
    // last limit 3765; each is below the full size, so every one of these saves must fail.
    for (std::size_t limit = 0; limit < whole.size(); limit += whole.size() / 16 + 1) {
        SCOPED_TRACE(limit);
        automation::AnswerMessageBox("Unable to write", IDOK);
        {
            // The inner block ends the limit before the file and the folder are checked.
            FileSizeLimit cap(limit);
            EXPECT_EQ(tq::WriteDefinitionFile(nullptr, set_, path.c_str()), 0);
        }
        automation::ClearAnswers();
        EXPECT_EQ(ReadFile(path), "old contents");
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"kept.exa"}) << "no temporary file stays";
    }
    // After all the failures a save without the limit must still give the same bytes as the first
    // one.
    ASSERT_EQ(tq::WriteDefinitionFile(nullptr, set_, path.c_str()), 1);
    EXPECT_EQ(ReadFile(path), whole);

    // A value the format cannot hold stops the write before the disk does: the file is
    // not replaced by the part written before it.
    Constant("Marker", "Shade", "/END_TABLE QELCNST");
    // Written as a cell, this value would stand on a line of its own and read as the end of the
    // table.
    EXPECT_EQ(tq::WriteDefinitionFile(nullptr, set_, path.c_str()), 0);
    EXPECT_EQ(ReadFile(path), whole);
}

}  // namespace
}  // namespace tq::test
