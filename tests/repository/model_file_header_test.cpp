// The header of a model file read over small files of every shape, and the file choice
// that precedes a run, answered as a user would.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/files/file_io.h"
#include "foundation/ini_profile.h"
#include "platform/user/dialog_automation.h"
#include "repository/model_file_header.h"
#include "repository/section_layouts.h"
#include "resources/dialogs_ids.h"
#include "tests/foundation/box_log.h"
#include "tests/platform/user_test_support.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

// Ends the last line with CR LF too, so Lines({"a", ""}) gives "a\r\n\r\n". The empty string that
// closes the table builders below is thus a blank line after /END_TABLE.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) {
        text += l + "\r\n";
    }
    return text;
}

// The three values answer the three columns in order, so product is the value of NAME. The reader
// takes the model type from what follows its slash: "T-Quorvane/CDM" gives "CDM".
std::string Head(const std::string& product = "T-Quorvane/CDM") {
    return Lines({"/BEGIN_TABLE QELHEAD", "NAME    A30", "VERS    A8", "USER    A30", "/BEGIN_DATA QELHEAD",
                  product, "4.2", "someone", "/END_TABLE QELHEAD", ""});
}

// The model row, with an accent written in the OEM code page (0x8A is e grave).
std::string Model() {
    // Thirteen columns, then thirteen values in the same order; a value added or dropped on one
    // side shifts the ones after it into the wrong column. OID is 11 and MODL is 12, kept
    // different so that a test can tell fileNumber from id.
    return Lines({"/BEGIN_TABLE QELMODL",
                  "@       N5",
                  "OID     N8",
                  "MODL    N8",
                  "NAME    A30",
                  "CODE    A30",
                  "POID    N8",
                  "PNAM    A30",
                  "PCOD    A30",
                  "USER    A30",
                  "VERS    A8",
                  "CDAT    N12",
                  "MDAT    N12",
                  "XTRA    A10",
                  "/BEGIN_DATA QELMODL",
                  "2",
                  "11",
                  "12",
                  "Mod\x8Ale \"x\"; l'un",
                  "MOD",
                  "13",
                  "Projet",
                  "PRJ",
                  "Author",
                  "1.0",
                  "1000",
                  "2000",
                  "ignored",
                  "/END_TABLE QELMODL",
                  ""});
}

// The text with the first (or, for "\r\n", every) `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains `from` cannot be
    // matched again. When `from` is absent the text comes back unchanged, and a case built on it
    // would then test the intact file: keep these strings in step with Head() and Model().
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
        if (from != "\r\n") {
            break;
        }
    }
    return text;
}

// The smallest whole table: one numeric column and one row holding 1. It stands for a section the
// reader has to pass or stop at on its way to the sub-models.
std::string Table(const std::string& name) {
    return Lines(
        {"/BEGIN_TABLE " + name, "OID     N8", "/BEGIN_DATA " + name, "1", "/END_TABLE " + name, ""});
}

// Nine values in the column order that Submodels() declares. subm fills both OID and SUBM, so an
// entry's file number and id are equal, and the code and label are derived from name: "Sales"
// gives "Sales_C" and "Label of Sales".
std::string SubmodelRow(const std::string& subm, const std::string& name, const std::string& status) {
    return Lines({status, subm, subm, name, name + "_C", "Label of " + name, "0.9", "300", "400"});
}

// rows must already be whole lines, as SubmodelRow() returns them, since they are put between the
// data marker and the end marker as they are. An empty string gives a table that has columns but
// no row.
std::string Submodels(const std::string& rows) {
    return Lines({"/BEGIN_TABLE QELSUBM", "@       N5", "OID     N8", "SUBM    N8", "NAME    A30",
                  "CODE    A30", "LABL    A80", "VERS    A8", "CDAT    N12", "MDAT    N12",
                  "/BEGIN_DATA QELSUBM"}) +
           rows + Lines({"/END_TABLE QELSUBM", ""});
}

// An executable's first bytes: NULs, bytes above 127, a Ctrl-Z, no line structure.
std::string Binary() {
    // The literal is split after \x7F because a hex escape takes as many hex digits as follow it:
    // joined to "ELF" it would swallow the E.
    static const char kBytes[] =
        "\x7F"
        "ELF\x02\x01\x01\0\0\0\0\0\xFF\xFE\r\n\x1A";
    // The length is passed because the bytes contain NULs, at which a string built from the
    // pointer alone would stop. The - 1 leaves out the literal's own terminator.
    return std::string(kBytes, sizeof kBytes - 1) + std::string(3000, '\0');
}

// What one call of the reader left behind. result starts at -1, which is neither of the answers 0
// and 1 the tests expect, and header starts zeroed because TearDown hands it to FreeSubmodelList
// even when no sub-models were asked for.
struct Read {
    int result = -1;
    std::string type;
    std::string boxes;
    ModelFileHeader header{};
};

class ModelFileHeaderTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        // Queued dialog answers are cleared here and again in TearDown, so one that a test leaves
        // unused cannot answer a dialog of the next test.
        automation::ClearCommonDialogAnswers();
        char cwd[4096];
        saved_ = getcwd(cwd, sizeof cwd) != nullptr ? cwd : "/";
        // canonical() makes the path absolute and resolves links. The file choice test compares a
        // returned path with dir_ as text, and two spellings of one folder would differ there.
        dir_ = std::filesystem::canonical(MakeScratchDir()).string();
    }
    void TearDown() override {
        // The fixture owns the sub-model lists. They stay alive until here, so a test may go back
        // to an earlier read, and it must not free a list itself.
        for (Read& r : reads_) {
            FreeSubmodelList(&r.header);
        }
        (void)chdir(saved_.c_str());
        automation::ClearCommonDialogAnswers();
        UserTest::TearDown();
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = dir_ + "/" + name;
        WriteFile(path, bytes);
        return path;
    }
    // Writes the bytes to model.cdm, under the same name for each call, and runs the reader on the
    // open stream while the message boxes are recorded. The returned reference lives in reads_ and
    // is good only until the next call, which may move the vector's elements.
    Read& ReadHeader(const std::string& bytes, int withSubmodels = 1) {
        std::string path = Write("model.cdm", bytes);
        Read& r = reads_.emplace_back();
        char buffer[kPathChars];
        std::snprintf(buffer, sizeof buffer, "%s", path.c_str());
        FileStream* stream = OpenFileStream(nullptr, buffer, kFileRead);
        EXPECT_NE(stream, nullptr);
        // Seeded with a wrong type so that an expected "" proves the reader cleared the buffer and
        // did not merely leave it alone. The size is three letters and the terminator.
        char type[4] = "old";
        r.boxes = BoxTextsShownBy(
            [&] { r.result = ReadModelFileHeader(nullptr, stream, &r.header, type, withSubmodels); });
        r.type = type;
        CloseFileStream(stream);
        return r;
    }
    // Gives each entry as "fileNumber:name", such as "501:Sales". A missing list and an empty one
    // both come out as no names, so comparing with {} does not tell them apart.
    static std::vector<std::string> Entries(const ModelFileHeader& h) {
        std::vector<std::string> names;
        for (LONG i = 0; h.submodels && i < GetArrayCount(h.submodels); ++i) {
            auto* e = static_cast<const SubmodelRecord*>(GetPointerAt(h.submodels, i));
            names.push_back(std::to_string(e->fileNumber) + ":" + e->name);
        }
        return names;
    }

    std::string saved_, dir_;
    std::vector<Read> reads_;
};

TEST_F(ModelFileHeaderTest, OnlyAModelFileWithAThreeLetterTypeIsRead) {
    const std::string unknown = " - Error : Unknown file format !\n";
    struct Case {
        const char* what;
        std::string bytes;
        int result;
        const char* type;
        bool box;
    };
    // The type tells how far the reader came. A failure in the header table leaves "", while one
    // in the model table leaves "CDM", already taken from the header. An empty type line is
    // accepted with an empty type, yet a line with text but no slash is refused. The long one has
    // 80 + 4 = 84 characters.
    const Case cases[] = {
        {"conceptual", Head() + Model(), 1, "CDM", false},
        {"physical", Head("T-Quorvane/PDM") + Model(), 1, "PDM", false},
        {"model table first", Model() + Head(), 0, "", true},
        {"no slash", Head("T-Quorvane CDM") + Model(), 0, "", true},
        {"two letters", Head("T-Quorvane/CD") + Model(), 0, "", true},
        {"four letters", Head("T-Quorvane/CDMX") + Model(), 0, "", true},
        {"empty type line", Head("") + Model(), 1, "", false},
        {"over 80 characters", Head(std::string(80, 'x') + "/CDM") + Model(), 0, "", true},
        {"empty file", "", 0, "", true},
        {"binary", Binary(), 0, "", true},
        // A model file that cannot be read says so as well, wherever its first two tables fail.
        {"no model table", Head() + Table("QELDOMN"), 0, "CDM", true},
        {"the header table alone", Head(), 0, "CDM", true},
        {"cut before the data", Lines({"/BEGIN_TABLE QELHEAD", "NAME    A30"}), 0, "", true},
        {"empty line before the data", Lines({"/BEGIN_TABLE QELHEAD", "", "/BEGIN_DATA QELHEAD", "x/CDM"}), 0,
         "", true},
        {"the type line without its CR LF", Head().substr(0, Head().find("\r\n4.2")), 0, "", true},
        {"cut in the model's columns", Head() + Model().substr(0, Model().find("PNAM")), 0, "CDM", true},
        {"cut in the model row", Head() + Model().substr(0, Model().find("Author")), 0, "CDM", true},
        {"line ends of LF alone", Replaced(Head() + Model(), "\r\n", "\n"), 0, "", true},
        {"a header line ended by LF alone", Replaced(Head() + Model(), "VERS    A8\r\n", "VERS    A8\n"), 0,
         "", true},
        {"a lone CR in the model row", Replaced(Head() + Model(), "MOD\r\n", "MOD\r"), 0, "CDM", true},
        {"a model row value ended by LF alone", Replaced(Head() + Model(), "MOD\r\n", "MOD\n"), 0, "CDM",
         true},
        {"a 0 byte in the model table's name",
         Head() + Replaced(Model(), "QELMODL\r\n", std::string("QEL\0MODL\r\n", 10)), 0, "CDM", true},
        {"70,000 characters in the model table's name",
         Head() + Replaced(Model(), "/BEGIN_TABLE QELMODL", "/BEGIN_TABLE QELMODL" + std::string(70000, 'X')),
         0, "CDM", true},
        {"a number in the model row that is a word", Head() + Replaced(Model(), "\r\n11\r\n", "\r\nISBN\r\n"),
         0, "CDM", true},
    };
    for (const Case& c : cases) {
        Read& r = ReadHeader(c.bytes, 0);
        EXPECT_EQ(r.result, c.result) << c.what;
        EXPECT_EQ(r.type, c.type) << c.what;
        // The box is compared both ways: a refused file must show it and an accepted one must not.
        EXPECT_EQ(r.boxes.find("Unknown file format !") != std::string::npos, c.box)
            << c.what << ": " << r.boxes;
    }
}

TEST_F(ModelFileHeaderTest, TheModelRowFillsTheHeaderAndItsTextsStayData) {
    Read& r = ReadHeader(Head() + Model(), 0);
    ASSERT_EQ(r.result, 1);
    const ModelFileHeader& h = r.header;
    EXPECT_EQ(h.fileNumber, 11);
    EXPECT_EQ(h.id, 12);
    // The OEM byte 0x8A arrives as 0xE8, the same letter in the ANSI code page. The quotes,
    // semicolon and apostrophe must come through untouched, as they are part of the name and not
    // delimiters.
    EXPECT_STREQ(h.name, "Mod\xE8le \"x\"; l'un");
    EXPECT_STREQ(h.code, "MOD");
    EXPECT_EQ(h.projectId, 13);
    EXPECT_STREQ(h.projectName, "Projet");
    EXPECT_STREQ(h.projectCode, "PRJ");
    EXPECT_STREQ(h.author, "Author");
    EXPECT_STREQ(h.version, "1.0");
    EXPECT_EQ(h.creationDate, 1000u);
    EXPECT_EQ(h.modificationDate, 2000u);
    // The dialogs read the model row without its state; the engines take that themselves.
    EXPECT_EQ(h.status, 0u);
    EXPECT_EQ(h.classId, 0);
    EXPECT_EQ(h.submodels, nullptr);
}

TEST_F(ModelFileHeaderTest, SubmodelsFollowTheMainModelsEntry) {
    struct Case {
        const char* what;
        std::string tail;
        int result;
        std::vector<std::string> entries;
    };
    const std::string two = SubmodelRow("501", "Sales", "7") + SubmodelRow("502", "Stock", "0");
    // The list opens with the main model under file number -1, followed by the sub-models in file
    // order. It is filled only if a usable sub-model row is found: with none, even the main entry
    // is absent and the result is still 1. Symbols end the search, so a sub-model table behind
    // them is not seen. The state 65536 is one more than 16 bits hold, and costs only its own row.
    // A cut gives 0 and no entries, although row 501 was complete.
    const Case cases[] = {
        {"two sub-models",
         Table("QELDOMN") + Submodels(two) + Table("QELSYMB"),
         1,
         {"-1:Mod\xE8le \"x\"; l'un", "501:Sales", "502:Stock"}},
        {"symbols before the sub-models", Table("QELSYMB") + Submodels(two), 1, {}},
        {"no sub-model table", Table("QELDOMN"), 1, {}},
        {"a sub-model table without rows", Submodels(""), 1, {}},
        {"cut inside the sub-models", Submodels(two).substr(0, Submodels(two).find("Stock")), 0, {}},
        // The run leaves such a sub-model aside: there is none to choose.
        {"a sub-model whose state does not fit",
         Submodels(SubmodelRow("501", "Sales", "65536") + SubmodelRow("502", "Stock", "0")),
         1,
         {"-1:Mod\xE8le \"x\"; l'un", "502:Stock"}},
        // On its way to the sub-models the reader passes the tables between, checked as read.
        {"a table on the way whose row is cut short by its end",
         Lines({"/BEGIN_TABLE QELDOMN", "OID     N8", "NAME    A30", "/BEGIN_DATA QELDOMN", "1",
                "/END_TABLE QELDOMN", ""}) +
             Submodels(two),
         0,
         {}},
        {"a table on the way with a line ended by LF alone",
         Replaced(Table("QELDOMN"), "1\r\n", "1\n") + Submodels(two),
         0,
         {}},
        {"a last line without its CR LF", Table("QELDOMN") + "/BEGI", 0, {}},
    };
    for (const Case& c : cases) {
        Read& r = ReadHeader(Head() + Model() + c.tail);
        EXPECT_EQ(r.result, c.result) << c.what;
        EXPECT_EQ(Entries(r.header), c.entries) << c.what;
        EXPECT_EQ(r.boxes.find("Unknown file format !") != std::string::npos, c.result == 0) << c.what;
    }
    // The model table's end lost: its values run into the next table's lines, which end the
    // last row part way.
    std::string lostEnd = Head() + Model() + Table("QELDOMN") + Submodels(two);
    lostEnd.erase(lostEnd.find("/END_TABLE QELMODL\r\n"), std::strlen("/END_TABLE QELMODL\r\n"));
    Read& r = ReadHeader(lostEnd);
    EXPECT_EQ(r.result, 0);
    EXPECT_NE(r.boxes.find("Unknown file format !"), std::string::npos);
    // The first read is the case with two sub-models. Its reference is taken only now, after the
    // last ReadHeader call, because an earlier one could have been left dangling when reads_ grew.
    const ModelFileHeader& h = reads_.front().header;
    // Must stop the test on failure, since entries 0 and 1 are dereferenced next.
    ASSERT_EQ(GetArrayCount(h.submodels), 3);
    auto* main = static_cast<const SubmodelRecord*>(GetPointerAt(h.submodels, 0));
    auto* sales = static_cast<const SubmodelRecord*>(GetPointerAt(h.submodels, 1));
    EXPECT_EQ(main->id, 12);
    EXPECT_STREQ(main->projectCode, "PRJ");
    // The main model's entry repeats the header's fields but not its list, so the list does not
    // contain itself.
    EXPECT_EQ(main->submodels, nullptr);
    EXPECT_EQ(sales->id, 501);
    // A sub-model's entry does keep the "@" value of its row, here 7, whereas the main header read
    // above leaves its status at 0.
    EXPECT_EQ(sales->status, 7u);
    EXPECT_STREQ(sales->code, "Sales_C");
    EXPECT_STREQ(sales->label, "Label of Sales");
    EXPECT_STREQ(sales->version, "0.9");
    EXPECT_EQ(sales->creationDate, 300u);
    EXPECT_EQ(sales->modificationDate, 400u);
}

TEST_F(ModelFileHeaderTest, TheFileChoiceStartsInTheLastFolderAndKeepsTheNewOne) {
    std::filesystem::create_directories(dir_ + "/last");
    std::filesystem::create_directories(dir_ + "/next");
    WriteFile(dir_ + "/last/kept.cdm", Head() + Model());
    WriteFile(dir_ + "/next/other.pdm", Head("T-Quorvane/PDM") + Model());
    WriteAppIniString("ConsPath", (dir_ + "/last/").c_str());

    std::string title;
    // Runs when the file dialog opens and notes its title, which depends on the purpose passed as
    // the last argument of the choice.
    automation::OnDialogOpen(IDD_FILE_DIALOG, [&](HWND dialog) {
        char text[256] = {};
        GetWindowText(dialog, text, sizeof text);
        title = text;
    });
    automation::AnswerNextFileDialog("kept.cdm");  // relative: found only in the folder kept
    char path[kPathChars] = "";
    ModelFileHeader header{};
    char type[4];
    ASSERT_EQ(ChooseAndReadModelFile(nullptr, path, &header, type, 0, kModelFileToCompare), 1);
    EXPECT_EQ(std::string(path), dir_ + "/last/kept.cdm");
    EXPECT_EQ(title, "Choose the name of a model to compare");
    EXPECT_STREQ(type, "CDM");

    // An empty path is what brings up the dialog. Without this reset the path chosen before would
    // be read at once and the queued answer would stay unused.
    path[0] = '\0';
    automation::AnswerNextFileDialog(dir_ + "/next/other.pdm");
    ASSERT_EQ(ChooseAndReadModelFile(nullptr, path, &header, type, 1, kModelFileToConsolidate), 1);
    EXPECT_STREQ(type, "PDM");
    char kept[kPathChars] = {};
    GetAppIniString("ConsPath", kept, sizeof kept, "");
    // Compared as paths, so doubled separators do not matter. The trailing slash still does:
    // "next" and "next/" are different paths.
    EXPECT_EQ(std::filesystem::path(kept), std::filesystem::path(dir_ + "/next/"));

    path[0] = '\0';
    automation::CancelNextFileDialog();
    EXPECT_EQ(ChooseAndReadModelFile(nullptr, path, &header, type, 0, kModelFileToExtract), 0);
    // A given path is read at once, with no dialog.
    std::snprintf(path, sizeof path, "%s/last/kept.cdm", dir_.c_str());
    EXPECT_EQ(ChooseAndReadModelFile(nullptr, path, &header, type, 0, kModelFileToExtract), 1);
    // A file that cannot be opened is reported by the file layer and ends the choice.
    std::snprintf(path, sizeof path, "%s/last/gone.cdm", dir_.c_str());
    int result = -1;
    std::string boxes =
        BoxTextsShownBy([&] { result = ChooseAndReadModelFile(nullptr, path, &header, type, 0, 1); });
    EXPECT_EQ(result, 0);
    EXPECT_NE(boxes.find("Can't open the file"), std::string::npos) << boxes;
    EXPECT_TRUE(failures.empty());
}

TEST_F(ModelFileHeaderTest, RunContextsStartAsAConsolidation) {
    RunContext run;
    // Filled with a nonzero pattern so that a field the initialiser forgets shows up; in memory
    // that happened to be zero the null and empty checks would pass by luck.
    std::memset(&run, 0x5A, sizeof run);
    ASSERT_EQ(InitRunContext(&run), 1);
    EXPECT_EQ(run.mode, kRunModeConsolidate);
    EXPECT_EQ(run.subMode, kRunSubModeNormal);
    EXPECT_EQ(run.submodels, nullptr);
    EXPECT_EQ(run.listMissing, 0);
    EXPECT_STREQ(run.filePath, "");
    // Filled again, otherwise the values left by InitRunContext could pass for the work of
    // InitExtractionContext.
    std::memset(&run, 0x5A, sizeof run);
    ASSERT_EQ(InitExtractionContext(&run), 1);
    EXPECT_STREQ(run.modelName, "");
    EXPECT_EQ(run.modelId, 0);
    EXPECT_EQ(InitRunContext(nullptr), 0);
}

TEST(SectionLayouts, ModelAndSubmodelSectionsHaveTheirColumnsInFileOrder) {
    struct Case {
        RecordTable* (*build)();
        std::vector<std::string> names;
    };
    // The two layouts are close but not equal: the first has EDAT, which the second lacks, and the
    // second adds SUBM and SMID. Comparing whole vectors catches a missing, extra or swapped
    // column alike.
    const Case cases[] = {
        {BuildModelSectionLayout,
         {"@", "OID", "MODL", "NAME", "CODE", "LABL", "DESC", "NOTE", "POID", "PNAM", "PCOD", "USER", "VERS",
          "CDAT", "MDAT", "EDAT", "ACCS", "NUMR"}},
        {CreateObjectListTable,
         {"@", "OID", "SUBM", "MODL", "NAME", "CODE", "LABL", "DESC", "NOTE", "POID", "PNAM", "PCOD", "USER",
          "VERS", "CDAT", "MDAT", "ACCS", "SMID", "NUMR"}},
    };
    for (const Case& c : cases) {
        RecordTable* table = c.build();
        ASSERT_NE(table, nullptr);
        std::vector<std::string> names;
        for (int i = 0; i < CountTableColumns(table); ++i) {
            names.push_back(GetTableColumn(table, i)->name);
        }
        // EXPECT and not ASSERT, so a mismatch does not leave the loop before the table, which
        // belongs to the caller, is destroyed.
        EXPECT_EQ(names, c.names);
        DestroyRecordTable(table);
    }
}

}  // namespace
}  // namespace tq::test
