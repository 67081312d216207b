// The graphic sections of model files on every backend: resources found again instead of
// added twice, each diagram stored as one value that holds its symbols' table, sub-model
// symbols numbered on after the model's diagram at extraction, and the temporary files of
// every path gone afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dictionary_db/long_texts.h"
#include "foundation/files/file_io.h"
#include "foundation/tabular_file.h"
#include "foundation/template_variables.h"
#include "platform/kernel/memory.h"
#include "platform/user/automation.h"
#include "platform/windows.h"
#include "repository/diagrams.h"
#include "repository/graphic_resources.h"
#include "repository/graphic_sections.h"
#include "repository/id_maps.h"
#include "repository/run_progress.h"
#include "repository/section_cells.h"
#include "repository/submodels.h"
#include "tests/repository/model_fixture.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

// Writes model files as text, runs the consolidation or the extraction of their graphic sections
// and compares the database rows, the stored diagrams, the messages and the written file with what
// is expected. Lines, Table and SymbolTable build the input; Consolidate feeds it through a real
// file, Extract writes one back, and Rows turns a symbol table into short strings. The fixture
// shares one run context, one model and the id map among these steps. Objects and sub-models must
// be in that map before Consolidate runs, since symbols are resolved through it. Temporary files
// go to a private directory, which has to be empty when a test ends.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text{};
    for (const std::string& l : lines) {
        text += l + "\r\n";
    }
    return text;
}

// Lays out a section: the column lines, then the data with one value per line, row after row.
// Nothing marks the end of a row, so the number of values must be a multiple of the number of
// columns; one value too few shifts everything after it. The empty string at the end gives the
// blank line that follows a table.
std::string Table(const std::string& name, const std::vector<std::string>& columns,
                  const std::vector<std::string>& values) {
    std::vector<std::string> lines{"/BEGIN_TABLE " + name};
    lines.insert(lines.end(), columns.begin(), columns.end());
    lines.push_back("/BEGIN_DATA " + name);
    lines.insert(lines.end(), values.begin(), values.end());
    lines.push_back("/END_TABLE " + name);
    lines.push_back("");
    return Lines(lines);
}

// The order must match the values in SymbolLines one for one: 32 columns, 32 values. A column
// added here needs its value at the same place there.
const std::vector<std::string> kSymbolColumns = {
    "@       N5",  "SID     N8",  "TSYM    N5", "SSYM    N8", "NUMR    N8",  "CSID    N8", "SID1    N8",
    "SID2    N8",  "CLND    N8",  "CLNN    N5", "RCX1    N8", "RCY1    N8",  "RCX2    N8", "RCY2    N8",
    "PENS    N5",  "BRSH    N5",  "CTXT    N8", "FONT    N5", "JUST    N5",  "WOVL    N8", "HOVL    N8",
    "SARR    N5",  "CARR    N5",  "TARR    N5", "NBPT    N8", "LSPT    BIN", "LSTY    N5", "TEXT    TXT",
    "PICT    PIC", "BTMP    BMP", "GRPH    N8", "OID     N8"};

// A symbol row as a file holds it; the values not named here are carried unchanged.
struct Symbol {
    int status = 0;
    long sid = 0;
    long csid = 0, sid1 = 0, sid2 = 0, clnd = 0;
    long pens = 0, brsh = 0, font = 0;
    long grph = 0;
    long oid = 0;
    std::string text{};
    long wovl = 0, hovl = 0;
};

// The literal numbers are filler that differs from column to column, so a value that lands in the
// wrong column is noticed by Describe. The binary column holds eight hexadecimal digits, which
// makes the four bytes Describe expects.
std::vector<std::string> SymbolLines(const Symbol& s) {
    auto n = [](long v) { return std::to_string(v); };
    return {n(s.status), n(s.sid),   "3",  "4",       "5",       n(s.csid), n(s.sid1), n(s.sid2),
            n(s.clnd),   "9",        "10", "11",      "12",      "13",      n(s.pens), n(s.brsh),
            "16",        n(s.font),  "18", n(s.wovl), n(s.hovl), "21",      "22",      "23",
            "2",         "0A0B0C0D", "26", s.text,    "",        "",        n(s.grph), n(s.oid)};
}

std::string SymbolTable(const std::string& name, const std::vector<Symbol>& symbols) {
    std::vector<std::string> values;
    // The rows are run together into one list, because a table's data has no row separator.
    for (const Symbol& s : symbols) {
        const std::vector<std::string> lines = SymbolLines(s);
        values.insert(values.end(), lines.begin(), lines.end());
    }
    return Table(name, kSymbolColumns, values);
}

// A symbol row as "SID refs=CSID,SID1,SID2,CLND pen,brush,font GRPH OID WOVL,HOVL text",
// with the carried values checked on the way.
std::string Describe(const TableRecord* row) {
    SymbolRowRecord s;
    // ReadSymbolRow takes a pointer to a row that is not const, hence the cast; the row itself
    // belongs to the caller.
    ReadSymbolRow(nullptr, nullptr, const_cast<TableRecord*>(row), &s, 0);
    auto n = [](long v) { return std::to_string(v); };
    // A lost or shifted filler value adds a remark to the string, so that every comparison of rows
    // also fails on damage to columns it does not mention.
    std::string carried = s.tsym == 3 && s.ssym == 4 && s.numr == 5 && s.clnn == 9 && s.rcx1 == 10 &&
                                  s.rcy2 == 13 && s.ctxt == 16 && s.just == 18 && s.sarr == 21 &&
                                  s.tarr == 23 && s.nbpt == 2 && s.lsty == 26 && s.lspt != nullptr &&
                                  GlobalSize(s.lspt) == 4
                              ? ""
                              : " (carried values lost)";
    std::string text = s.text ? TextOf(s.text) : "";
    // The overlay sizes are taken straight from the row's cells and not from the record. An empty
    // text adds no trailing blank, which is why expected rows without text end at "0,0".
    return n(s.sid) + " refs=" + n(s.csid) + "," + n(s.sid1) + "," + n(s.sid2) + "," + n(s.clnd) + " " +
           n(s.pens) + "," + n(s.brsh) + "," + n(s.font) + " " + n(s.grph) + " " + n(s.oid) + " " +
           n(SectionCellLong(row, kSymbWovl)) + "," + n(SectionCellLong(row, kSymbHovl)) +
           (text.empty() ? "" : " " + text) + carried;
}

class GraphicSectionsTest : public ModelTest {
public:
    // Reads the graphic sections at the start of the file, followed by another table unless
    // `more` is false; the table read after them is kept in `next`.
    int Consolidate(const std::string& sections, bool more = true) {
        const std::string path = files + "/model.mcd";
        WriteFile(path, sections + (more ? Table("QELNEXT", {"OID     N8"}, {}) : ""));
        // The open call takes a writable character pointer, so it gets a copy of the constant
        // path.
        std::string p = path;
        FileStream* in = OpenFileStream(nullptr, p.data(), kFileRead);
        EXPECT_NE(in, nullptr);
        const int result = ConsolidateGraphicSections(nullptr, &run, in, &model);
        char name[TABLE_NAME_CHARS + 1];
        // The name of the next table shows where the stream was left: QELNEXT when the graphic
        // sections were read to their end, QELFONT when nothing was read, empty when no table
        // follows.
        next = NextTableName(in, name) ? name : "";
        CloseFileStream(in);
        return result;
    }

protected:
    void SetUp() override {
        // The base class prepares the database first. Its skip or failure does not end this
        // function, so it is tested before anything is inserted.
        ModelTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        InitRunContext(&run);
        model = ModelHeader("Stock", "STK", projectId, kConceptualModelClass);
        ASSERT_EQ(InsertModel(nullptr, &model), 1);
        files = MakeScratchDir();
        temp = MakeScratchDir();
        // The value is copied because a later setenv may invalidate the pointer. A null pointer
        // means that the variable was not set, which differs from set but empty, so hadTemp keeps
        // that apart.
        const char* old = std::getenv("TMPDIR");
        savedTemp = old ? old : "";
        hadTemp = old != nullptr;
        ::setenv("TMPDIR", temp.c_str(), 1);
        // The id map outlives a single test, so it is emptied before a new one is created;
        // otherwise file numbers of an earlier test would still resolve.
        ResetIdMapState();
        ASSERT_TRUE(CreateConsolidationIdMap());
        // The progress messages begin with this word: "Consolidating the resources". Tests that
        // check the messages of an extraction set it to "Extracting" first.
        SetVariable("@OPERATION", VAR_TEXT, "Consolidating");
    }
    void TearDown() override {
        // The directory name is still empty when SetUp stopped early, and iterating over an empty
        // path would throw.
        if (!temp.empty()) {
            EXPECT_EQ(TempFiles(), "") << "temporary files left behind";
        }
        if (hadTemp) {
            ::setenv("TMPDIR", savedTemp.c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
        ResetIdMapState();
        ResetGraphicSectionState();
        ResetRunProgressState();
        ModelTest::TearDown();
    }
    // Returns the names and not a count, so a failed check tells which files were left. An empty
    // string means that there are none.
    std::string TempFiles() const {
        std::string names;
        for (const auto& entry : std::filesystem::directory_iterator(temp)) {
            names += entry.path().filename().string() + " ";
        }
        return names;
    }
    // Inserts the sub-model into the dictionary and maps its number in the file to its dictionary
    // id. The offset is added on both sides, and consolidation finds a sub-model only through such
    // a mapping. A status of 8 stands for a skipped sub-model in these tests. The dictionary id is
    // returned without the offset.
    LONG AddSubmodel(const char* name, const char* code, LONG fileNumber, std::int32_t status = 0) {
        SubmodelRecord s{};
        CopyStringN(s.name, name, 30);
        CopyStringN(s.code, code, 30);
        s.classId = model.classId;
        EXPECT_EQ(InsertSubmodel(nullptr, model.id, &s), 1);
        EXPECT_TRUE(AddIdMapping(status, model.classId, name, code, fileNumber + kSubmodelIdOffset, 0,
                                 s.id + kSubmodelIdOffset, 0, 0, 0));
        return s.id;
    }
    std::string Extract(int* hasSubmodels, int expected = 1) {
        std::string path = files + "/out.mcd";
        FileStream* out = OpenFileStream(nullptr, path.data(), kFileCreate);
        EXPECT_NE(out, nullptr);
        EXPECT_EQ(ExtractGraphicSections(nullptr, &run, out, &model, hasSubmodels), expected);
        // The stream is closed before the file is read back, so that what was written is complete
        // on disk.
        CloseFileStream(out);
        return ReadFile(path);
    }
    // The rows of a table of a tabular text, described.
    std::vector<std::string> Rows(const std::string& text, const char* table) {
        std::string path = files + "/rows.txt";
        WriteFile(path, text);
        std::vector<std::string> rows;
        FileStream* in = OpenFileStream(nullptr, path.data(), kFileRead);
        // A missing table gives a single row such as "<no QELSUBS>" instead of an empty list, so
        // it cannot be mistaken for a table without rows.
        if (in == nullptr || !SkipToTable(in, table)) {
            if (in != nullptr) {
                CloseFileStream(in);
            }
            return {"<no " + std::string(table) + ">"};
        }
        {
            // The reader has a block of its own so that it is destroyed before the stream it reads
            // from is closed.
            SectionReader section(in, table, BuildSymbolRecordLayout());
            while (section && section.Next() == RowRead::kRow) {
                // The row is described first, since its text and binary values are read through
                // memory blocks that the next call frees.
                rows.push_back(Describe(section.row.get()));
                FreeTableRowBlocks(section.row.get());
            }
        }
        CloseFileStream(in);
        return rows;
    }
    // A model without a diagram is no failure: the read still returns 1, the handle stays null and
    // the result is an empty string.
    std::string StoredDiagram() {
        HGLOBAL h = nullptr;
        LONG length = 0;
        EXPECT_EQ(ReadModelDiagram(nullptr, model.id, &h, &length), 1);
        // The text is built from the reported length, because the stored bytes need not end in a
        // terminator. The block is unlocked and freed here by the caller.
        std::string text = h ? std::string(static_cast<const char*>(GlobalLock(h)), length) : "";
        if (h) {
            GlobalUnlock(h);
            GlobalFree(h);
        }
        return text;
    }
    long Count(const char* table) {
        return QueryNumber(std::string("SELECT COUNT(*) FROM ") + table + " WHERE MODL=" + Id(model.id));
    }
    // The model's condition is appended with AND, so the statement passed in must already have a
    // WHERE clause.
    long Single(const std::string& sql) { return QueryNumber(sql + " AND MODL=" + Id(model.id)); }

    RunContext run;
    ModelFileHeader model{};
    std::string files, temp, savedTemp, next;
    bool hadTemp = false;
};

// The numbers in the first columns are the file's own: fonts 1 and 2, pen 1, brush 1. Symbols
// refer to these, and consolidation replaces them with dictionary ids. The fonts differ in size
// alone, so each later query by size finds one row.
const std::string kResources =
    Table("QELFONT", {"FONT    N5", "FNAM    A32", "FSIZ    N5", "FSTY    N5"},
          {"1", "Arial", "10", "0", "2", "Arial", "12", "0"}) +
    Table("QELPENS", {"PENS    N5", "PSTY    N5", "PCLR    N8", "PWID    N5"}, {"1", "0", "255", "2"}) +
    Table("QELBRSH", {"BRSH    N5", "BSTY    N5", "BCLR    N8", "BHAT    N5"}, {"1", "1", "65280", "0"});

std::string Properties(const std::vector<std::string>& values) {
    return Table("QELPROP", {"PROP    N5", "NPRO    A30", "VPRO    N8"}, values);
}

// The five symbols cover one case each: all references known, all unknown, an object that was
// skipped, a deleted row, and a row with links to other symbols. Three of them are stored.
TEST_P(GraphicSectionsTest, ResourcesAreFoundAgainAndSymbolsTakeTheirDictionaryIds) {
    // File number 101 leads to dictionary id 5001. The object with number 102 has status 8, so its
    // symbol is left out although an id exists; number 103 is never mapped.
    AddIdMapping(1, 4, "Customer", "CUST", 101, 0, 5001, 0, 0, 0);
    AddIdMapping(8, 4, "Skipped", "SKIP", 102, 0, 5002, 0, 0, 0);
    const std::string symbols = SymbolTable(
        "QELSYMB", {{.sid = 1, .pens = 1, .brsh = 1, .font = 2, .oid = 101, .text = "Customer"},
                    {.sid = 2, .pens = 9, .brsh = 7, .font = 5, .oid = 103, .wovl = 40, .hovl = 50},
                    {.sid = 3, .oid = 102},
                    {.status = 4, .sid = 4},
                    {.status = 2, .sid = 5, .csid = 1, .sid1 = 2}});
    ASSERT_EQ(Consolidate(kResources + Properties({"1", "GRID", "1", "2", "ZOOM", "100"}) + symbols), 1);
    EXPECT_EQ(next, "QELNEXT");
    EXPECT_EQ(MessagesText(), "Consolidating the resources\nConsolidating the symbols");
    EXPECT_EQ(Count("FONT"), 2);
    EXPECT_EQ(Count("PENS"), 1);
    EXPECT_EQ(Count("BRSH"), 1);
    // The ids are looked up by values that occur once in the resources, since the database assigns
    // them and a test cannot know them beforehand.
    const long pen = Single("SELECT PENS FROM PENS WHERE PCLR=255");
    const long brush = Single("SELECT BRSH FROM BRSH WHERE BCLR=65280");
    const long font = Single("SELECT FONT FROM FONT WHERE FSIZ=12");
    auto n = [](long v) { return std::to_string(v); };
    // Undefined resources and unknown objects become none; skipped objects and deleted rows
    // are left out; the overlay sizes are never kept.
    const std::vector<std::string> stored{
        "1 refs=0,0,0,0 " + n(pen) + "," + n(brush) + "," + n(font) + " 0 5001 0,0 Customer",
        "2 refs=0,0,0,0 0,0,0 0 0 0,0", "5 refs=1,2,0,0 0,0,0 0 0 0,0"};
    const std::string diagram = StoredDiagram();
    EXPECT_EQ(diagram.find("/BEGIN_TABLE QELSYMB\r\n"), 0u) << diagram;
    EXPECT_EQ(Rows(diagram, "QELSYMB"), stored);
    // Taken after the first run and compared after the second. A replaced diagram that left its
    // old value behind would raise the count.
    const long values = QueryNumber("SELECT COUNT(*) FROM BLBJ WHERE MODL=" + Id(model.id));

    // The same resources again add no rows; the properties are replaced; the diagram is
    // replaced by the new one, still one value.
    ASSERT_EQ(Consolidate(kResources + Properties({"1", "GRID", "0"}) + symbols), 1);
    EXPECT_EQ(Count("FONT"), 2);
    EXPECT_EQ(Count("PENS"), 1);
    EXPECT_EQ(Count("BRSH"), 1);
    // The second file no longer has ZOOM, so one property remains. The new value 0 for GRID shows
    // that it was written again and not merely kept.
    EXPECT_EQ(Count("PROP"), 1);
    EXPECT_EQ(Single("SELECT VPRO FROM PROP WHERE NPRO='GRID'"), 0);
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM BLBJ WHERE MODL=" + Id(model.id)), values);
    EXPECT_EQ(Rows(StoredDiagram(), "QELSYMB"), stored);
}

TEST_P(GraphicSectionsTest, SubmodelSymbolsAreNumberedOnAfterTheModelsDiagram) {
    const LONG first = AddSubmodel("Orders", "ORD", 1), second = AddSubmodel("Stock", "STO", 2);
    // This sub-model has the skipped status, so neither its diagram row nor its symbol may be
    // stored.
    AddSubmodel("Gone", "GON", 3, 8);
    AddIdMapping(1, 4, "Customer", "CUST", 101, 0, 5001, 0, 0, 0);
    // Ten symbols, each linked to the one before it. The highest number, 10, sets where the
    // sub-model symbols start at extraction.
    std::vector<Symbol> main;
    for (long i = 1; i <= 10; ++i) {
        main.push_back({.sid = i, .csid = i > 1 ? i - 1 : 0});
    }
    const std::string file =
        SymbolTable("QELSYMB", main) +
        Table("QELSUBG", {"@       N5", "SUBG    N8", "SUBM    N8", "SGID    N8"},
              {"0", "71", "1", "501", "0", "72", "2", "502", "0", "73", "3", "503", "4", "74", "1", "504"}) +
        SymbolTable("QELSUBS", {{.sid = 1, .grph = 71, .oid = 101},
                                {.sid = 1, .grph = 72},
                                {.sid = 2, .csid = 1, .grph = 71},
                                {.sid = 2, .grph = 72},
                                {.sid = 3, .sid1 = 1, .sid2 = 2, .clnd = 2, .grph = 71},
                                {.sid = 4, .csid = 3, .grph = 72},  // refers to one after it
                                {.sid = 3, .sid2 = 2, .grph = 72},
                                {.sid = 1, .grph = 73}});
    ASSERT_EQ(Consolidate(file), 1);
    EXPECT_EQ(next, "QELNEXT");
    const long values = QueryNumber("SELECT COUNT(*) FROM BLBJ WHERE MODL=" + Id(model.id));
    // One value for the model's diagram and one for each of the two sub-models that are kept.
    EXPECT_EQ(values, 3);
    ASSERT_EQ(Consolidate(file), 1);
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM BLBJ WHERE MODL=" + Id(model.id)), values);
    EXPECT_EQ(QueryNumber("SELECT SGID FROM SUBM WHERE SUBM=" + Id(second)), 502);

    // The messages of the two consolidations are dropped so that the final comparison sees those
    // of the extraction alone.
    ClearMessagesWindow();
    SetVariable("@OPERATION", VAR_TEXT, "Extracting");
    const std::string out = Extract(nullptr);
    EXPECT_EQ(Rows(out, "QELSYMB").size(), 10u);
    EXPECT_EQ(Rows(out, "QELSYMB")[9], "10 refs=9,0,0,0 0,0,0 0 0 0,0");
    const std::string a = Id(first), b = Id(second);
    // The first diagram becomes 11 to 13, so symbol 3 with links 1, 2 and 2 reads "13
    // refs=0,11,12,12". In the second, symbols 1 and 2 become 14 and 15. Symbol 4 is dropped
    // because symbol 3 has no new number yet, and it uses none up: symbol 3 becomes 16 and its
    // link to 2 becomes 15. GRPH now holds the sub-model's dictionary id.
    EXPECT_EQ(Rows(out, "QELSUBS"), (std::vector<std::string>{
                                        "11 refs=0,0,0,0 0,0,0 " + a + " 5001 0,0",
                                        "12 refs=11,0,0,0 0,0,0 " + a + " 0 0,0",
                                        "13 refs=0,11,12,12 0,0,0 " + a + " 0 0,0",
                                        "14 refs=0,0,0,0 0,0,0 " + b + " 0 0,0",
                                        "15 refs=0,0,0,0 0,0,0 " + b + " 0 0,0",
                                        "16 refs=0,0,15,0 0,0,0 " + b + " 0 0,0",
                                    }));
    const std::string subg =
        "/BEGIN_TABLE QELSUBG\r\n@       N5\r\nSUBG    N8\r\nSUBM    N8\r\nSGID    N8\r\n"
        "/BEGIN_DATA QELSUBG\r\n";
    EXPECT_NE(out.find(subg), std::string::npos) << out;
    EXPECT_NE(out.find("0\r\n" + a + "\r\n" + a + "\r\n501\r\n"), std::string::npos);
    EXPECT_EQ(
        MessagesText(),
        "Extracting the resources\nExtracting the symbols\n"
        "    The symbol 4 of a sub-model diagram is left out: it refers to a symbol that comes after it");
}

// The sub-model diagrams share QELSUBS, which is read once for all of them (a file of many
// sub-models is read in time that grows with its size): a row that does not fit is said once,
// named by its number as the file writes it, and each diagram gets its own rows.
TEST_P(GraphicSectionsTest, TheSubmodelSymbolsAreReadOnceForEveryDiagram) {
    const LONG first = AddSubmodel("Orders", "ORD", 1), second = AddSubmodel("Stock", "STO", 2);
    const std::string file = Table("QELSUBG", {"@       N5", "SUBG    N8", "SUBM    N8", "SGID    N8"},
                                   {"0", "71", "1", "501", "0", "72", "2", "502"}) +
                             SymbolTable("QELSUBS", {{.sid = 1, .grph = 71},
                                                     {.sid = 4294967297, .grph = 72},
                                                     {.sid = 2, .grph = 72},
                                                     {.sid = 3, .grph = 71}});
    ASSERT_EQ(Consolidate(file), 1);
    EXPECT_EQ(next, "QELNEXT");
    // The whole text is compared, so a warning repeated for the second diagram would fail the
    // test.
    EXPECT_EQ(MessagesText(),
              "Consolidating the symbols\nWarning: the row 4294967297 of the table QELSUBS is left aside: a "
              "value does not fit its column");
    const std::string a = Id(first), b = Id(second);
    // There is no model diagram here, so numbering starts at 1. The last row of the file belongs
    // to the first diagram and becomes 2; symbol 2 of the second diagram becomes 3.
    EXPECT_EQ(Rows(Extract(nullptr), "QELSUBS"), (std::vector<std::string>{
                                                     "1 refs=0,0,0,0 0,0,0 " + a + " 0 0,0",
                                                     "2 refs=0,0,0,0 0,0,0 " + a + " 0 0,0",
                                                     "3 refs=0,0,0,0 0,0,0 " + b + " 0 0,0",
                                                 }));
}

// The diagram rows of a sub-model the run has just deleted are passed over like those of a
// skipped one; a diagram whose sub-model the dictionary lacks stops the run with a line that
// names its row.
TEST_P(GraphicSectionsTest, ASubmodelTheRunDeletedGetsNoDiagramAndOneTheDictionaryLacksIsNamed) {
    // The row is really in the dictionary; only the status in the map says deleted. The checks on
    // SGID and on the stored values thus show that the status decides.
    const LONG gone = AddSubmodel("Gone", "GON", 1, static_cast<std::int32_t>(OBJECT_STATUS_DELETED));
    const std::string subg =
        Table("QELSUBG", {"@       N5", "SUBG    N8", "SUBM    N8", "SGID    N8"}, {"0", "71", "1", "501"});
    ASSERT_EQ(Consolidate(subg + SymbolTable("QELSUBS", {{.sid = 1, .grph = 71}})), 1);
    EXPECT_EQ(QueryNumber("SELECT SGID FROM SUBM WHERE SUBM=" + Id(gone)), 0);
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM BLBJ WHERE MODL=" + Id(model.id)), 0);
    EXPECT_EQ(MessagesText(), "Consolidating the symbols");

    ClearMessagesWindow();
    // The reverse case: the mapping has a usable status, but its id 999999 belongs to no
    // sub-model. The run must return 0 instead of passing over the row.
    ASSERT_TRUE(AddIdMapping(0, model.classId, "Lost", "LST", 2 + kSubmodelIdOffset, 0,
                             999999 + kSubmodelIdOffset, 0, 0, 0));
    const std::string lost =
        Table("QELSUBG", {"@       N5", "SUBG    N8", "SUBM    N8", "SGID    N8"}, {"0", "72", "2", "502"});
    EXPECT_EQ(Consolidate(lost + SymbolTable("QELSUBS", {{.sid = 1, .grph = 72}})), 0);
    EXPECT_EQ(
        MessagesText(),
        "Consolidating the symbols\nError: the diagram of the row 72 of the table QELSUBG is not stored: the "
        "dictionary holds no such sub-model");
}

TEST_P(GraphicSectionsTest, WhatTheRunDoesNotAskForStoresNothing) {
    AddSubmodel("Orders", "ORD", 1);
    const std::string subs = SymbolTable("QELSUBS", {{.sid = 1, .grph = 71}});
    const std::string file = kResources + SymbolTable("QELSYMB", {{.sid = 1}}) + subs;
    // A simulation and a comparison read nothing.
    for (std::int32_t mode : {kRunModeSimulate, kRunModeCompare}) {
        run.mode = mode;
        ASSERT_EQ(Consolidate(file), 1);
        EXPECT_EQ(next, "QELFONT");
    }
    EXPECT_EQ(Count("FONT"), 0);
    EXPECT_EQ(StoredDiagram(), "");
    // Without QELSUBG the sub-model symbols have no diagram to go to.
    run.mode = kRunModeConsolidate;
    ASSERT_EQ(Consolidate(subs), 1);
    // The symbols are read past although they are not stored, so the stream still stands at the
    // following table.
    EXPECT_EQ(next, "QELNEXT");
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM BLBJ WHERE MODL=" + Id(model.id)), 0);
    EXPECT_EQ(MessagesText(), "");
}

TEST_P(GraphicSectionsTest, AModelLeftOutOfTheRunKeepsItsDiagramWhileItsSubmodelsGetTheirs) {
    const LONG orders = AddSubmodel("Orders", "ORD", 1);
    ModelFileHeader header{};
    header.submodels = CreatePointerList(4, 4);
    // Two entries are made, the main model and sub-model 1, and only the second is selected. The
    // list hangs on a separate header, so the fixture's model is not touched.
    for (LONG number : {kMainModelNumber, LONG{1}}) {
        SubmodelRecord* entry = NewSubmodelRecord();
        entry->fileNumber = number;
        SetSubmodelSelected(nullptr, entry, number == 1);
        AppendPointer(header.submodels, entry);
    }
    run.submodels = header.submodels;
    const std::string file =
        SymbolTable("QELSYMB", {{.sid = 1}, {.sid = 2}}) +
        Table("QELSUBG", {"@       N5", "SUBG    N8", "SUBM    N8", "SGID    N8"}, {"0", "71", "1", "9"}) +
        SymbolTable("QELSUBS", {{.sid = 5, .grph = 71}});
    // EXPECT is used so that the clean-up after it runs even when the call fails.
    EXPECT_EQ(Consolidate(file), 1);
    // The run only borrows the list. Its pointer is cleared before the list is freed, so that
    // nothing can reach freed entries through it.
    run.submodels = nullptr;
    FreeSubmodelList(&header);
    EXPECT_EQ(next, "QELNEXT");
    EXPECT_EQ(StoredDiagram(), "");
    EXPECT_EQ(QueryNumber("SELECT SGID FROM SUBM WHERE SUBM=" + Id(orders)), 9);
    // The model has no stored diagram, so the sub-model's symbol 5 is numbered from 1.
    EXPECT_EQ(Rows(Extract(nullptr), "QELSUBS"),
              (std::vector<std::string>{"1 refs=0,0,0,0 0,0,0 " + Id(orders) + " 0 0,0"}));
}

// Tables without rows must still be written with their column lines, so the output is compared as
// a whole with text built by Table.
TEST_P(GraphicSectionsTest, AModelWithoutDiagramsExtractsEmptySections) {
    ASSERT_EQ(InsertModelProperty(nullptr, &run, &model, "GRID", 1), 1);
    ASSERT_EQ(InsertModelProperty(nullptr, &run, &model, "ZOOM", -5), 1);
    const std::string resources =
        Table("QELFONT", {"FONT    N5", "FNAM    A32", "FSIZ    N5", "FSTY    N5"}, {}) +
        Table("QELPENS", {"PENS    N5", "PSTY    N5", "PCLR    N8", "PWID    N5"}, {}) +
        Table("QELBRSH", {"BRSH    N5", "BSTY    N5", "BCLR    N8", "BHAT    N5"}, {});
    const std::string symbols = SymbolTable("QELSYMB", {});
    const std::string subs = Table("QELSUBG", {"@       N5", "SUBG    N8", "SUBM    N8", "SGID    N8"}, {}) +
                             SymbolTable("QELSUBS", {});
    // The flag tells whether the model has sub-models. With 0 the two sub-model tables are
    // missing; with 1, or with a null pointer, they are written.
    int none = 0, some = 1;
    const std::string properties = Extract(&none);
    // The first column counts rows in the order they are read, so swapping the two properties
    // changes which one gets 1; both complete texts are prepared.
    const std::string expectedProperties[2] = {
        Properties({"1", "GRID", "1", "2", "ZOOM", "-5"}),
        Properties({"1", "ZOOM", "-5", "2", "GRID", "1"}),
    };
    // Properties come in the database's order.
    const bool either = properties == resources + expectedProperties[0] + symbols ||
                        properties == resources + expectedProperties[1] + symbols;
    EXPECT_TRUE(either) << properties;
    const std::string withSubs = Extract(&some);
    // Adding the flag may change nothing but the end of the file.
    EXPECT_EQ(withSubs, properties + subs);
    EXPECT_EQ(Extract(nullptr), withSubs);
}

// The file numbers 1 and 2 must not come back at extraction: the dictionary ids stand in their
// place, and these are what the symbols refer to as well.
TEST_P(GraphicSectionsTest, ResourcesWrittenBackCarryTheirDictionaryIds) {
    ASSERT_EQ(Consolidate(kResources + Properties({})), 1);
    const long arial10 = Single("SELECT FONT FROM FONT WHERE FSIZ=10");
    const long arial12 = Single("SELECT FONT FROM FONT WHERE FSIZ=12");
    const long pen = Single("SELECT PENS FROM PENS WHERE PCLR=255");
    const long brush = Single("SELECT BRSH FROM BRSH WHERE BCLR=65280");
    int none = 0;
    const std::string out = Extract(&none);
    const std::string expected = Table("QELFONT", {"FONT    N5", "FNAM    A32", "FSIZ    N5", "FSTY    N5"},
                                       {Id(arial10), "Arial", "10", "0", Id(arial12), "Arial", "12", "0"}) +
                                 Table("QELPENS", {"PENS    N5", "PSTY    N5", "PCLR    N8", "PWID    N5"},
                                       {Id(pen), "0", "255", "2"}) +
                                 Table("QELBRSH", {"BRSH    N5", "BSTY    N5", "BCLR    N8", "BHAT    N5"},
                                       {Id(brush), "1", "65280", "0"}) +
                                 Properties({});
    // Only the beginning is compared, because the symbol table follows the resources.
    EXPECT_EQ(out.substr(0, expected.size()), expected);
}

TEST_P(GraphicSectionsTest, FailedStoresAndCancelLeaveNoTemporaryFile) {
    const std::string file = kResources + SymbolTable("QELSYMB", {{.sid = 1}, {.sid = 2}});
    // The model is copied so that its real id can be put back; the later checks and queries use
    // it.
    ModelFileHeader real = model;
    model.id = 999999;  // no such model: the diagram cannot be stored
    EXPECT_EQ(Consolidate(SymbolTable("QELSYMB", {{.sid = 1}})), 0);
    model = real;
    EXPECT_EQ(TempFiles(), "");

    // A section cut short stores nothing.
    const std::string cut = SymbolTable("QELSYMB", {{.sid = 1}});
    // The text ends just before the closing line, and no table is added after it, so the reader
    // meets the end of the file inside the section. It returns 0 even though the one row is
    // complete.
    EXPECT_EQ(Consolidate(cut.substr(0, cut.find("/END_TABLE")), false), 0);
    EXPECT_EQ(StoredDiagram(), "");
    EXPECT_EQ(TempFiles(), "");

    // Cancel confirmed while the symbols are read.
    static GraphicSectionsTest* self;
    static const std::string* content;
    self = this;
    content = &file;
    SetVariable("@OPERATIONACT", VAR_TEXT, "consolidation");
    // The answer is queued before the run, keyed by part of the question's text, which takes its
    // last word from the variable set above.
    automation::AnswerMessageBox("stop the consolidation", IDYES);
    const int result = RunUnderProgressDialog(nullptr, &run, [](HWND, RunContext*) {
        // The cancel command is posted, not sent, so it waits in the queue until the consolidation
        // handles messages while it works. Sent directly, it would arrive before the reading had
        // begun.
        PostMessage(GetProgressDialog(), WM_COMMAND, IDCANCEL, 0);
        return self->Consolidate(*content);
    });
    EXPECT_EQ(result, 0);
    // No answer may be left over; otherwise the question was never asked and the 0 has another
    // cause.
    EXPECT_TRUE(automation::PendingAnswers().empty());
    EXPECT_EQ(StoredDiagram(), "");
}

// Stored values are shared with every user of the dictionary: a damaged one fails the
// extraction, never the program.
TEST_P(GraphicSectionsTest, ADamagedStoredDiagramFailsTheExtraction) {
    const LONG submodel = AddSubmodel("Orders", "ORD", 1);
    const std::string good = SymbolTable("QELSYMB", {{.sid = 1}});
    const std::string goodSub = SymbolTable("QELSUBS", {{.sid = 1, .grph = submodel}});
    struct Case {
        const char* what;
        std::string value;
        std::int16_t type;
        bool ofSubmodel;
        std::string damage = {};  // run on the stored value, whose id ends it
    };
    // The second value is cut 27 characters after the start of the data line: 21 for the line with
    // its line break and 6 for the values 0 and 1 with theirs, so the row ends after 2 of 32
    // values. The last three cases store a good value and then alter its lengths or segments in
    // the database.
    const Case cases[] = {
        {"cut before its end", good.substr(0, good.find("/END_TABLE")), 2, false},
        {"cut inside a row", good.substr(0, good.find("/BEGIN_DATA QELSYMB\r\n") + 27), 2, false},
        {"another table", goodSub, 2, false},
        {"no table", "hello", 2, false},
        {"a text value", good, 1, false},
        {"a sub-model's cut", goodSub.substr(0, goodSub.find("/END_TABLE")), 2, true},
        {"a sub-model's other table", good, 2, true},
        {"segments wider than their column", good, 2, false,
         "UPDATE BLBJ SET SLEN=2000000000,TLEN=2000000000 WHERE BLBJ="},
        {"longer than its segments", good, 2, false, "UPDATE BLBJ SET TLEN=TLEN+1000 WHERE BLBJ="},
        {"a segment missing", good, 2, false, "DELETE FROM TXTS WHERE TXNO=1 AND BLBJ="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both references are cleared first, so that the value of the previous case cannot be the
        // reason for this failure.
        RunAndCommit("UPDATE MODL SET GRPH=0 WHERE MODL=" + Id(model.id));
        RunAndCommit("UPDATE SUBM SET GRPH=0 WHERE SUBM=" + Id(submodel));
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, c.value.size());
        std::memcpy(GlobalLock(h), c.value.data(), c.value.size());
        GlobalUnlock(h);
        const std::int32_t id =
            WriteBlob(nullptr, model.id, c.type, h, static_cast<std::int32_t>(c.value.size()));
        GlobalFree(h);
        ASSERT_NE(id, 0);
        ASSERT_TRUE(c.damage.empty() || RunAndCommit(c.damage + Id(id)));
        // The value is attached last, after the damage was done, to the model or to the sub-model
        // as the case asks.
        ASSERT_TRUE(RunAndCommit(c.ofSubmodel
                                     ? "UPDATE SUBM SET GRPH=" + Id(id) + " WHERE SUBM=" + Id(submodel)
                                     : "UPDATE MODL SET GRPH=" + Id(id) + " WHERE MODL=" + Id(model.id)));
        Extract(nullptr, 0);
        // Checked for each case and not just in TearDown, so that a file left behind is reported
        // with the name of its case.
        EXPECT_EQ(TempFiles(), "");
    }
    // A value that is not there at all.
    RunAndCommit("UPDATE MODL SET GRPH=999999 WHERE MODL=" + Id(model.id));
    Extract(nullptr, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, GraphicSectionsTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
