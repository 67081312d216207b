// Values a conceptual model file holds as other tools write them: numbers with a plus sign,
// names that begin like a table's end, codes and texts longer than their columns, and lines
// the reader cannot take. Each is stored as the file has it, cut with a word, left aside with
// a word, or the file is refused with a line that says where, before any question.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cdm/cdm_file_builder.h"
#include "tests/cdm/cdm_run_fixture.h"
#include "tests/dictionary_db/table_dump.h"

namespace tq::test {
namespace {

using CdmFileValuesTest = CdmRunTest;

// Builds one small valid model file, derives an altered copy of it for each case, and consolidates
// every copy into the dictionary. A stored case is checked by a query that must count exactly 1; a
// refused case must leave no object and no project. After each run the prompts and the Messages
// window show whether the project question came up and what the user was told. The cases share one
// dictionary, so a stored case deletes its rows before the next one runs.
TEST_P(CdmFileValuesTest, ValuesAreStoredCutWithAWordOrTheFileRefusedSayingWhere) {
    const std::string whole = Path("whole.cdm");
    {
        CdmFileBuilder b(whole);
        b.Head();
        WriteModelTable(b, 1, "Orders", "ORD", "Sales", "SAL");
        b.Begin(kCdmEntityDescription);
        // The warnings expected below call Client row 2 and Supplier row 3: they follow these ids,
        // not the places in the table, where Client comes first.
        b.Row({{"@", "1"},
               {"OID", "2"},
               {"ENTT", "2"},
               {"NAME", "Client"},
               {"CODE", "CLI"},
               {"DESC", "short description"},
               {"NBRC", "4242"}});
        b.Row(
            {{"@", "1"}, {"OID", "3"}, {"ENTT", "3"}, {"NAME", "Supplier"}, {"CODE", "SUP"}, {"NBRC", "77"}});
        b.Begin("QELSUBM", CreateObjectListTable());
        ASSERT_TRUE(b.Close());
    }
    const std::string text = ReadFile(whole);
    // Works on its own copy, so the whole file stays intact for the other cases, and replaces the
    // first match only. The CR LF on both sides of a short value makes it match a whole line, not
    // part of a longer one.
    auto replaced = [&](std::string t, const std::string& from, const std::string& to) {
        const std::size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? t : t.replace(at, from.size(), to);
    };
    // Exactly 30 characters, the width the CODE warning gives. With a digit added it is 31, so the
    // codes ending in 01 and 02 both come down to this value when cut.
    const std::string code31 = "CUSTOMER_ADDRESS_LINE_NUMBER_0";
    const std::string longText(70000, 'd');
    enum Outcome { kStored, kRefused };
    // An empty message in a stored case is a check too: the run must then give no warning at all.
    struct Case {
        const char* what;
        std::string file;
        Outcome outcome;
        std::string sql;      // kStored: a query whose number must be 1
        std::string message;  // a line the Messages window must hold
        bool asked = true;    // whether the run asked its first question
    };
    // In the first code case both codes have 31 characters and Client, the earlier row, keeps the
    // cut value. In the second, Client's code fits as it stands and only Supplier's is cut. Either
    // way Supplier is left aside, which the query shows by asking for NAME='Client'.
    const Case cases[] = {
        {"a plus sign in a number", replaced(text, "\r\n4242\r\n", "\r\n+2\r\n"), kStored,
         "SELECT COUNT(*) FROM MCDENTT E, OBJT O WHERE O.OBJT=E.ENTT AND O.CODE='CLI' AND E.NBRC=2", ""},
        {"a name that begins like a table's end",
         replaced(text, "\r\nClient\r\n", "\r\n/END_TABLE of shelf\r\n"), kStored,
         "SELECT COUNT(*) FROM OBJT WHERE CODE='CLI' AND NAME='/END_TABLE of shelf'", ""},
        {"a code cut into another's",
         replaced(replaced(text, "\r\nCLI\r\n", "\r\n" + code31 + "1\r\n"), "\r\nSUP\r\n",
                  "\r\n" + code31 + "2\r\n"),
         kStored, "SELECT COUNT(*) FROM OBJT WHERE CODE='" + code31 + "' AND NAME='Client'",
         "Warning: the row 3 of the table QELENTT is left aside: its code, cut to its column, is the code of "
         "another object of its class"},
        {"a code cut into the code of an object taken whole before it",
         replaced(replaced(text, "\r\nCLI\r\n", "\r\n" + code31 + "\r\n"), "\r\nSUP\r\n",
                  "\r\n" + code31 + "2\r\n"),
         kStored, "SELECT COUNT(*) FROM OBJT WHERE CODE='" + code31 + "' AND NAME='Client'",
         "Warning: the row 3 of the table QELENTT is left aside: its code, cut to its column, is the code of "
         "another object of its class"},
        {"a model's label longer than its column",
         replaced(text, "\r\nLabel of Orders\r\n", "\r\n" + std::string(100, 'L') + "\r\n"), kStored,
         "SELECT COUNT(*) FROM MODL WHERE CODE='ORD' AND LABL='" + std::string(80, 'L') + "'",
         "Warning: the value of the column LABL of the row 1 of the table QELMODL is longer than its column: "
         "it is "
         "cut to 80 characters"},
        {"a long text's line of 70,000 characters", replaced(text, "short description", longText), kStored,
         "SELECT COUNT(*) FROM OBJT WHERE CODE='CLI'", ""},
        {"a column line of 70,000 characters",
         replaced(text, "NBRC    N8", "NBRC" + std::string(69990, ' ') + "N8"), kRefused, "",
         "Error: a column line of the table QELENTT is too long to be read"},
        {"a last line without its CR LF", text.substr(0, text.size() - 4), kRefused, "",
         "Error: the file's last line is cut: it does not end with a line end", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Path("values.cdm");
        WriteFile(path, c.file);
        ClearMessagesWindow();
        automation::ClearPrompts();
        // A stored run shows no Unknown file format box, and the file with a cut last line is
        // refused before the project question, so an answer may stay unused.
        automation::AllowUnusedAnswers();
        automation::AnswerMessageBox("create the project", IDYES);
        automation::AnswerMessageBox("Unknown file format", IDOK);
        RunContext run = Run(path, kRunModeConsolidate);
        const int result = ConsolidateCdmModelFile(nullptr, &run);
        bool asked = false, box = false;
        for (const automation::Prompt& p : automation::Prompts()) {
            asked = asked || p.text.find("create the project") != std::string::npos;
            box = box || p.text.find("Unknown file format !") != std::string::npos;
        }
        automation::ClearAnswers();
        const std::string messages = Messages();
        EXPECT_EQ(asked, c.asked) << messages;
        if (!c.message.empty()) {
            EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
        }
        if (c.outcome == kRefused) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(box);
            EXPECT_EQ(Objects(), 0);
            // The long column line is refused after the project question was answered yes, and
            // even then no project may remain. With nothing stored, the deletes at the loop's end
            // can be skipped.
            EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM PROJ"), 0);
            continue;
        }
        EXPECT_EQ(result, 1) << messages;
        EXPECT_FALSE(box);
        EXPECT_EQ(QueryNumber(c.sql), 1) << messages;
        // Counting the row is not enough for the 70,000 character text: the whole value is
        // compared, so a shortened description fails here.
        if (c.file.find(longText) != std::string::npos) {
            const std::vector<std::string> rows = DumpTable({"OBJT", {"CODE"}, {"DSCR"}}, "CODE='CLI'");
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0], "OBJT CODE=CLI DSCR=" + longText);
        }
        if (c.message.empty()) {
            EXPECT_EQ(messages.find("Warning"), std::string::npos) << messages;
        } else if (c.file.find(code31 + "1") != std::string::npos) {
            // The first code is kept cut, and said to be.
            EXPECT_NE(
                messages.find("Warning: the value of the column CODE of the row 2 of the table QELENTT is "
                              "longer than its column: it is cut to 30 characters"),
                std::string::npos)
                << messages;
        }
        // Rows go before those they refer to: entity, object, model, project. A later refused case
        // expects no objects and no projects, so leftovers would fail it.
        for (const char* table : {"MCDENTT", "OBJT", "MODL", "PROJ"}) {
            ASSERT_TRUE(RunAndCommit(std::string("DELETE FROM ") + table));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, CdmFileValuesTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
