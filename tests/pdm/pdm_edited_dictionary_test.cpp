// A physical model whose dictionary rows were edited by hand or by another program, on
// every backend. Its extraction writes no number that names no row of the file: each row or
// reference left out is said in a warning line that names the object and the column. A
// comparison of the file extracted before the edit reports the edit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdm/pdm_extraction.h"
#include "tests/pdm/model_file_sections.h"
#include "tests/pdm/pdm_run_fixture.h"
#include "tests/support/edited_dictionary.h"

namespace tq::test {
namespace {

// Each entry names a section of the file, a column in it that holds numbers, and the section those
// numbers must name. A null target stands where no single section is prescribed, and true marks
// LOBJ, whose value holds several numbers, one to a line. A column missing from this table goes
// unchecked by the dangling-number search.
const std::vector<FileReference> kPdmReferences = {
    {"QELCOLN", "TABL", "QELTABL"},     {"QELCOLN", "DOMN", "QELDOMN"},     {"QELREFR", "TABL1", "QELTABL"},
    {"QELREFR", "TABL2", "QELTABL"},    {"QELCCOL", "COLN1", "QELCOLN"},    {"QELCCOL", "COLN2", "QELCOLN"},
    {"QELCREF", "REFR", "QELREFR"},     {"QELCREF", "CCOL", "QELCCOL"},     {"QELINDX", "TABL", "QELTABL"},
    {"QELCIDX", "INDX", "QELINDX"},     {"QELCIDX", "COLN", "QELCOLN"},     {"QELAKEY", "TABL", "QELTABL"},
    {"QELCKEY", "AKEY", "QELAKEY"},     {"QELCKEY", "COLN", "QELCOLN"},     {"QELTRGR", "TABL", "QELTABL"},
    {"QELSUBO", "OID", nullptr},        {"QELSUBO", "SUBM", "QELSUBM"},     {"QELEXAV", "OBJT", nullptr},
    {"QELVIEW", "LOBJ", nullptr, true}, {"QELRULE", "LOBJ", nullptr, true},
};

class PdmEditedDictionaryTest : public PdmRunTest {
protected:
    // The numbers differ from one model to the next, so the map starts empty and each test fills
    // it once its model exists. The statement stores a view's list: {LIST} takes the edit's text
    // and {VIEW} the number under that name, so both tests must supply VIEW.
    DictionaryEdits edits_{{}, "UPDATE MPDVIWS SET LOBJ={LIST} WHERE VIWS={VIEW}"};
};

TEST_P(PdmEditedDictionaryTest, ExtractionWritesNoDanglingNumberAndComparisonReportsEachEdit) {
    ASSERT_EQ(ConsolidateNew(Full()), 1) << Messages();
    const std::string before = Path("before.pdm");
    // Without this, a warning from the consolidation would be taken for one from the extraction.
    ClearMessagesWindow();
    ASSERT_EQ(Extract(before), 1) << Messages();
    // A dictionary as the program writes it: nothing is left out.
    EXPECT_EQ(Messages().find("Warning"), std::string::npos) << Messages();
    // The unedited file must pass the same check first, so that a dangling number found later can
    // be put down to an edit.
    EXPECT_EQ(DanglingReferences(ReadModelFileSections(before), kPdmReferences), std::vector<std::string>{});
    // These names are the placeholders in the statements and expected messages below. The
    // conditions pick rows an edit can act on: INDEXED is a column some index uses, so losing it
    // also affects the index's row, and TYPED already has a domain to replace.
    edits_.ids = {
        {"CUST", Object(34, "CUSTOMER")},
        {"INDEXED", QueryNumber("SELECT MIN(COLN) FROM MPDCIDX")},
        {"TYPED", QueryNumber("SELECT MIN(COLN) FROM MPDCOLN WHERE DOMN<>0")},
        {"INDX", QueryNumber("SELECT MIN(INDX) FROM MPDINDX")},
        {"TRGR", QueryNumber("SELECT MIN(TRGR) FROM MPDTRGR WHERE TABL<>0")},
        {"CREF", QueryNumber("SELECT MIN(CREF) FROM MPDCREF")},
        {"VIEW", QueryNumber("SELECT MIN(VIWS) FROM MPDVIWS")},
        {"SUBM", QueryNumber("SELECT SUBM FROM SUBM WHERE CODE='ORDERING'")},
        {"EXAV", QueryNumber("SELECT MIN(EXAV) FROM EXAV")},
    };
    // A placeholder without a real row would leave its statement nothing to change, so the test
    // stops here and names it.
    for (const auto& [name, id] : edits_.ids) {
        ASSERT_GT(id, 0) << name;
    }
    const std::string noObject = ", which is no object of its kind in the file";
    // Each entry gives a title, the statements, a view's list or null, whether the extraction
    // completes, the texts expected from it, and those expected from the comparison. The numbers
    // from 999995 to 999999 differ so that a message points to its edit. Omissions cascade: if
    // INDEXED is 12, column 12 is left out for naming table 999999, then the index's row for
    // naming 12. The index edit stores a column's number as a table, which shows that a number
    // must match in kind, not merely exist.
    const DictionaryEdit edits[] = {
        {"a column whose table is no object, and what hangs on it",
         {"UPDATE MPDCOLN SET TABL=999999 WHERE COLN={INDEXED}"},
         nullptr,
         true,
         {"is left out of the file: its column TABL names 999999" + noObject,
          "is left out of the file: its column COLN names {INDEXED}" + noObject},
         {"Creating the Column \"CUST_ID\" on the Table \"CUSTOMER\""}},
        {"a column whose domain is no object",
         {"UPDATE MPDCOLN SET DOMN=999998 WHERE COLN={TYPED}"},
         nullptr,
         true,
         {"is written without its column DOMN: it names 999998" + noObject},
         {"Changes on the Column \"CUST_ID\" on the Table \"CUSTOMER\"", "    Domain"}},
        {"an index on a column",
         {"UPDATE MPDINDX SET TABL={INDEXED} WHERE INDX={INDX}"},
         nullptr,
         true,
         {"is left out of the file: its column TABL names {INDEXED}" + noObject,
          "is left out of the file: its column INDX names {INDX}" + noObject},
         {"Creating the Index \"CUSTOMER_PK\" on the Table \"CUSTOMER\""}},
        {"a trigger whose table is no object",
         {"UPDATE MPDTRGR SET TABL=999997 WHERE TRGR={TRGR}"},
         nullptr,
         true,
         {"is left out of the file: its column TABL names 999997" + noObject},
         {}},
        {"a reference couple whose column is no object",
         {"UPDATE MPDCREF SET SRCE=999996 WHERE CREF={CREF}"},
         nullptr,
         true,
         {"is left out of the file: its column COLN1 names 999996" + noObject,
          "is left out of the file: its column CCOL names {CREF}" + noObject},
         {}},
        {"a table without its class row, and what names it",
         {"DELETE FROM MPDTABL WHERE TABL={CUST}"},
         nullptr,
         true,
         {"(number {CUST}) is left out of the file: the dictionary holds no row of its class",
          "its column TABL names {CUST}" + noObject,
          "Warning: the membership of the object {CUST} in the sub-model 'Ordering' is left out of the file",
          "is left out of the file: it is set for {CUST}, which is no object of the file"},
         {"Changes on the Table \"CUSTOMER\"\r\n    The dictionary holds no row of its class for it"}},
        {"a view whose list names no object",
         {},
         "{CUST}\r\n999995",
         true,
         {"is written without the line 999995 of its column LOBJ: no object of the file has that number"},
         // A view's list is not one of the attributes a comparison shows.
         {}},
        {"a renamed sub-model",
         {"UPDATE SUBM SET NAME='Renamed' WHERE SUBM={SUBM}"},
         nullptr,
         true,
         {},
         {"Changes on the sub-model 'ORDERING'", "Renamed"}},
        {"a membership removed",
         {"DELETE FROM SUBO WHERE SUBM={SUBM} AND OBJT={CUST}"},
         nullptr,
         true,
         {},
         {"In the file the Table \"CUSTOMER\" belongs to the sub-model 'ORDERING'; in the dictionary it does "
          "not"}},
        {"an extended-attribute value the file cannot hold",
         {"UPDATE EXAV SET VALE='/BEGIN_TABLE X' WHERE EXAV={EXAV}"},
         nullptr,
         false,
         {"The extraction stops at the row {EXAV} of the table QELEXAV: the value '/BEGIN_TABLE X' of its "
          "column "
          "VALE does not fit the file"},
         {"/BEGIN_TABLE X"}},
    };
    // Extraction writes to the path it is given, while comparison always reads the file taken
    // before the edits; that is what makes an edit show up as a difference. The reference table is
    // passed along for the dangling-number check.
    edits_.ExpectEachReported(
        edits, {ModelId(), Path("edited.pdm"), [&](const std::string& path) { return Extract(path); },
                [&] { return RunFile(before, kRunModeCompare); }, Messages, &kPdmReferences});
}

// A view's list may name objects whose sections come after the views' (a business rule, a
// tablespace): their lines stay, without a warning, beside one that names no object.
TEST_P(PdmEditedDictionaryTest, AViewsListKeepsTheObjectsWrittenAfterTheViews) {
    ASSERT_EQ(ConsolidateNew(Full()), 1) << Messages();
    edits_.ids = {{"VIEW", QueryNumber("SELECT MIN(VIWS) FROM MPDVIWS")},
                  {"RULE", QueryNumber("SELECT MIN(RULS) FROM MPDRULE")},
                  {"TSPC", QueryNumber("SELECT MIN(TSPC) FROM MPDTSPC")}};
    for (const auto& [name, id] : edits_.ids) {
        ASSERT_GT(id, 0) << name;
    }
    ClearMessagesWindow();
    // The wrong number sits between two good ones, so the test covers lines kept on both sides of
    // a dropped one. With RULE 5 and TSPC 7 the stored list is 5, 999995, 7.
    edits_.Apply({"", {}, "{RULE}\r\n999995\r\n{TSPC}", true, {}, {}}, ModelId());
    const std::string path = Path("later.pdm");
    ASSERT_EQ(Extract(path), 1) << Messages();
    const std::string messages = Messages();
    // The warning must appear for the bad line; otherwise the two absence checks below would also
    // pass on an extraction that reported nothing.
    EXPECT_NE(messages.find("the line 999995 of its column LOBJ"), std::string::npos) << messages;
    EXPECT_EQ(messages.find("the line " + std::to_string(edits_.ids.at("RULE"))), std::string::npos)
        << messages;
    EXPECT_EQ(messages.find("the line " + std::to_string(edits_.ids.at("TSPC"))), std::string::npos)
        << messages;
    // Stays empty if the file has no view section, and the final comparison then fails.
    std::string list;
    for (const FileSection& section : ReadModelFileSections(path)) {
        if (section.name == "QELVIEW") {
            // With exactly one view, the row read is surely the one whose list was edited.
            ASSERT_EQ(section.rows.size(), 1u);
            list = section.rows[0].at("LOBJ");
        }
    }
    // The remaining lines keep their order and their CR LF separator, with no blank line where
    // 999995 stood: 5, 999995, 7 becomes 5, 7.
    EXPECT_EQ(list, edits_.Fill("{RULE}\r\n{TSPC}"));
    // Discards the edit made in the open transaction, so that it does not stay in the database for
    // later tests.
    RollbackTransaction(nullptr);
}

// Parameterized tests run only when instantiated; this repeats both for each backend in the list.
INSTANTIATE_TEST_SUITE_P(Backends, PdmEditedDictionaryTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
