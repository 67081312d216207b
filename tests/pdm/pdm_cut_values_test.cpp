// Values longer than their columns in every table of a physical model file that is not an
// object class's: each is kept cut with a warning line that names its row, its column and
// the width kept, and a name or code that its cut makes another row's leaves its row aside
// with a word, so that nothing is matched to another row without one.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/pdm/pdm_run_fixture.h"

namespace tq::test {
namespace {

using PdmCutValuesTest = PdmRunTest;

// Runs a complete model file through the import once per case, each time with one or two values
// made too long, and checks both what is reported and what is stored. Every case starts from the
// same file text, edits it in memory, writes it out under a model name and code of its own, and
// consolidates it into a new model. The warning lines must then match the expected list exactly,
// and count queries on the dictionary tables must show the cut values. Cases differ only in their
// data, so a new one needs just an entry in the table.
TEST_P(PdmCutValuesTest, EveryReaderSaysWhatItCutsAndLeavesAsideWhatACutMakesAnothers) {
    const std::string full = ReadFile(Full());
    // Changes the first match only, on its own copy of the text. A pattern that is not found fails
    // the test and returns the text unchanged, so an edit cannot go missing unnoticed.
    auto replaced = [](std::string t, const std::string& from, const std::string& to) {
        const std::size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? t : t.replace(at, from.size(), to);
    };
    // Puts the row directly before the table's end marker, which makes it the last row of that
    // table. The row must bring its own closing line break, or the marker would run into its last
    // value.
    auto added = [&](std::string t, const std::string& table, const std::string& row) {
        return replaced(std::move(t), "/END_TABLE " + table + "\r\n", row + "/END_TABLE " + table + "\r\n");
    };
    // A value of n characters, each the column's own letter, so a cut shows where it falls.
    auto value = [](char c, std::size_t n) { return std::string(n, c); };
    // The wording must match the program's message to the letter, since whole lines are compared.
    // The width is the number of characters kept, such as 80 for a label of 100.
    auto cut = [](const std::string& column, const std::string& row, const std::string& table, int width) {
        return "the value of the column " + column + " of the row " + row + " of the table " + table +
               " is longer than its column: it is cut to " + std::to_string(width) + " characters";
    };
    // The ending depends on what clashes: a code clashes with another "object of its class", a
    // name with another "row of its table".
    auto aside = [](const std::string& row, const std::string& table, const char* what) {
        return "the row " + row + " of the table " + table + " is left aside: its " + what +
               ", cut to its column, is the " + what + " of another " +
               (std::string(what) == "code" ? "object of its class" : "row of its table");
    };
    // This text and the three below are exactly 30 characters, the width of the columns they go
    // into. With "1" or "2" added they are two different values of 31 characters, which become
    // equal once cut.
    const std::string subm = "ORDERING_AND_SHIPPING_OF_GOODS";  // 30 characters
    const std::string cnst = "MaximumNumberOfOrdersInOneDay_";
    const std::string frmt = "MoneyWithTwoDecimalsAndGroups_";
    const std::string prop = "GRID_SPACING_OF_THE_MAIN_VIEW_";
    using Checks = std::vector<std::pair<std::string, long>>;
    // The warnings are listed in the order in which the run writes them. In the queries, M stands
    // for the id of the case's model, which is not known until the run has created it.
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> warnings;  // every warning line of the run
        Checks checks;                      // counts in the case's model M
    };
    // There are two kinds of case. A value that is only too long gives one warning, and its row is
    // found under the cut value: 100 letters L are kept as 80. Where two values become equal, both
    // cuts are reported first and then the later row is left aside; the counts show that one row
    // remains and that it is the earlier one. Rows of QELPROP are named in the warnings by their
    // cut name, not by a number.
    const Case cases[] = {
        {"the model's label",
         replaced(full, "\r\nStock of the warehouse\r\n", "\r\n" + value('L', 100) + "\r\n"),
         {cut("LABL", "1", "QELMODL", 80)},
         {{"SELECT COUNT(*) FROM MODL WHERE MODL=M AND LABL='" + value('L', 80) + "'", 1}}},
        {"a sub-model's name",
         replaced(full, "\r\nOrdering\r\nORDERING\r\n", "\r\n" + value('N', 40) + "\r\nORDERING\r\n"),
         {cut("NAME", "70", "QELSUBM", 30)},
         {{"SELECT COUNT(*) FROM SUBM WHERE MODL=M AND CODE='ORDERING' AND NAME='" + value('N', 30) + "'",
           1}}},
        {"a sub-model's code cut into another's",
         added(replaced(full, "\r\nOrdering\r\nORDERING\r\n", "\r\nOrdering\r\n" + subm + "1\r\n"), "QELSUBM",
               "1\r\n71\r\n71\r\n1\r\nShipping\r\n" + subm +
                   "2\r\n\r\n\r\n\r\n0\r\nLogistics\r\nLOG\r\n\r\n1\r\n0\r\n0\r\n0\r\n0\r\n2\r\n"),
         {cut("CODE", "70", "QELSUBM", 30), cut("CODE", "71", "QELSUBM", 30), aside("71", "QELSUBM", "code")},
         {{"SELECT COUNT(*) FROM SUBM WHERE MODL=M", 1},
          {"SELECT COUNT(*) FROM SUBM WHERE MODL=M AND NAME='Ordering' AND CODE='" + subm + "'", 1}}},
        {"a sub-model's name cut into another's",
         added(
             replaced(full, "\r\nOrdering\r\nORDERING\r\n", "\r\n" + subm + "1\r\nORDERING\r\n"), "QELSUBM",
             "1\r\n71\r\n71\r\n1\r\n" + subm +
                 "2\r\nSHIPPING\r\n\r\n\r\n\r\n0\r\nLogistics\r\nLOG\r\n\r\n1\r\n0\r\n0\r\n0\r\n0\r\n2\r\n"),
         {cut("NAME", "70", "QELSUBM", 30), cut("NAME", "71", "QELSUBM", 30), aside("71", "QELSUBM", "name")},
         {{"SELECT COUNT(*) FROM SUBM WHERE MODL=M", 1},
          {"SELECT COUNT(*) FROM SUBM WHERE MODL=M AND CODE='ORDERING' AND NAME='" + subm + "'", 1}}},
        {"a constant's value",
         replaced(full, "\r\nMaxOrders\r\nInteger\r\n500\r\n",
                  "\r\nMaxOrders\r\nInteger\r\n" + value('V', 90) + "\r\n"),
         {cut("VALE", "80", "QELCNST", 80)},
         {{"SELECT COUNT(*) FROM CNST WHERE MODL=M AND NAME='MaxOrders' AND VALE='" + value('V', 80) + "'",
           1}}},
        {"a constant's name cut into another's",
         added(replaced(full, "\r\nMaxOrders\r\n", "\r\n" + cnst + "1\r\n"), "QELCNST",
               "1\r\n83\r\n1\r\n" + cnst + "2\r\nInteger\r\n600\r\n0\r\n"),
         {cut("NAME", "80", "QELCNST", 30), cut("NAME", "83", "QELCNST", 30), aside("83", "QELCNST", "name")},
         {{"SELECT COUNT(*) FROM CNST WHERE MODL=M", 1},
          {"SELECT COUNT(*) FROM CNST WHERE MODL=M AND NAME='" + cnst + "' AND VALE='500'", 1}}},
        {"an extended attribute's label",
         replaced(full, "\r\nOwner of the table\r\n", "\r\n" + value('A', 90) + "\r\n"),
         {cut("LABL", "81", "QELEXAT", 80)},
         {{"SELECT COUNT(*) FROM EXAT WHERE MODL=M AND NAME='Owner' AND LABL='" + value('A', 80) + "'", 1}}},
        {"an extended attribute's value",
         replaced(full, "\r\n81\r\nsales\r\n20\r\n", "\r\n81\r\n" + value('E', 90) + "\r\n20\r\n"),
         {cut("VALE", "82", "QELEXAV", 80)},
         {{"SELECT COUNT(*) FROM EXAV WHERE MODL=M AND VALE='" + value('E', 80) + "'", 1}}},
        {"a display format's text",
         replaced(full, "\r\n#,##0.00\r\n", "\r\n" + value('F', 300) + "\r\n"),
         {cut("FRMT", "92", "GXFRMT", 254)},
         {{"SELECT COUNT(*) FROM GXNFRMT WHERE MODL=M AND NAME='Money' AND FRMT='" + value('F', 254) + "'",
           1}}},
        {"a validation rule's message",
         replaced(full, "\r\nThe amount must not be negative\r\n", "\r\n" + value('R', 300) + "\r\n"),
         {cut("VMSG", "93", "GXVALD", 254)},
         {{"SELECT COUNT(*) FROM GXNVALD WHERE MODL=M AND VMSG='" + value('R', 254) + "'", 1}}},
        {"a display format's name cut into another's",
         added(replaced(full, "\r\n92\r\nMoney\r\n", "\r\n92\r\n" + frmt + "1\r\n"), "GXFRMT",
               "1\r\n94\r\n" + frmt + "2\r\n0.00\r\n2\r\n0\r\n0\r\n"),
         {cut("NAME", "92", "GXFRMT", 30), cut("NAME", "94", "GXFRMT", 30), aside("94", "GXFRMT", "name")},
         {{"SELECT COUNT(*) FROM GXNFRMT WHERE MODL=M", 1},
          {"SELECT COUNT(*) FROM GXNFRMT WHERE MODL=M AND NAME='" + frmt + "' AND FRMT='#,##0.00'", 1}}},
        {"a redo row's parameter",
         replaced(full, "\r\nRENAME\r\n1\r\n0\r\n34\r\nORDER\r\n",
                  "\r\nRENAME\r\n1\r\n0\r\n34\r\n" + value('P', 250) + "\r\n"),
         {cut("PRM1", "95", "QELREDO", 240)},
         {{"SELECT COUNT(*) FROM REDO WHERE MODL=M AND OPER='RENAME' AND PAR1='" + value('P', 240) + "'",
           1}}},
        {"a font's face",
         replaced(full, "\r\nArial\r\n10\r\n", "\r\n" + value('T', 40) + "\r\n10\r\n"),
         {cut("FNAM", "1", "QELFONT", 32)},
         {{"SELECT COUNT(*) FROM FONT WHERE MODL=M AND FNAM='" + value('T', 32) + "'", 1}}},
        {"a display property's name",
         replaced(full, "\r\nGRID\r\n1\r\n", "\r\n" + value('G', 40) + "\r\n1\r\n"),
         {cut("NPRO", value('G', 30), "QELPROP", 30)},
         {{"SELECT COUNT(*) FROM PROP WHERE MODL=M AND NPRO='" + value('G', 30) + "'", 1}}},
        {"a display property's name cut into another's",
         added(replaced(full, "\r\nGRID\r\n1\r\n", "\r\n" + prop + "1\r\n1\r\n"), "QELPROP",
               "2\r\n" + prop + "2\r\n0\r\n"),
         {cut("NPRO", prop, "QELPROP", 30), cut("NPRO", prop, "QELPROP", 30), aside(prop, "QELPROP", "name")},
         {{"SELECT COUNT(*) FROM PROP WHERE MODL=M", 1},
          {"SELECT COUNT(*) FROM PROP WHERE MODL=M AND NPRO='" + prop + "' AND VPRO=1", 1}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Numbers the cases C1, C2 and so on, so that each one gets a model of its own and its
        // counts cannot pick up rows of an earlier case.
        const std::string code = "C" + std::to_string(++n);
        const std::string name = "Cut " + code;
        const std::string path = Path("cut.pdm");
        // The file's own model name and code give way to those of the case, the same ones that are
        // passed to RunFile below. The path is reused, so each case overwrites the file of the one
        // before.
        WriteFile(path, replaced(c.file, "\r\nWarehouse\r\nWHS\r\n", "\r\n" + name + "\r\n" + code + "\r\n"));
        // Without this, warnings from the previous case would be collected again.
        ClearMessagesWindow();
        // Both questions get a prepared yes, but a run need not ask both, so an answer left over
        // must not count as an error.
        automation::AllowUnusedAnswers();
        automation::AnswerMessageBox("create the project", IDYES);
        automation::AnswerMessageBox("Do you want to create it", IDYES);
        EXPECT_EQ(RunFile(path, kRunModeConsolidate, name.c_str(), code.c_str()), 1) << Messages();
        // Drops the answers that were not used, so they cannot reply to a question in the next
        // case.
        automation::ClearAnswers();
        const std::string messages = Messages();
        std::vector<std::string> warnings;
        for (std::size_t at = messages.find("Warning: "); at != std::string::npos;
             at = messages.find("Warning: ", at + 1)) {
            // "Warning: " is 9 characters long, so the text starts at at + 9 and runs to the line
            // break. For a match at 100 and a line end at 150 it takes 41 characters from 109. On
            // a last line without a break it takes the rest.
            warnings.push_back(messages.substr(at + 9, messages.find_first_of("\r\n", at) - at - 9));
        }
        // Comparing the full lists also catches a warning too many or one in the wrong order, not
        // just a missing one.
        EXPECT_EQ(warnings, c.warnings) << messages;
        // The cut has to happen before a value reaches the database, so no message may mention
        // SQL.
        EXPECT_EQ(messages.find("SQL"), std::string::npos) << messages;
        const std::string m = std::to_string(ModelId(code.c_str()));
        // An id of 0 means that the run created no model. The queries would then count nothing
        // useful, so the test stops here.
        ASSERT_NE(m, "0") << messages;
        for (const auto& [query, count] : c.checks) {
            // Works on a copy because the table of cases is constant.
            std::string sql = query;
            for (std::size_t at = sql.find("=M"); at != std::string::npos; at = sql.find("=M", at + 1)) {
                // Replaces M only where it stands alone, before a space, a closing bracket or the
                // end of the query. With model id 12, "MODL=M AND" becomes "MODL=12 AND", while a
                // longer word starting with M after the equals sign stays as it is.
                if (at + 2 == sql.size() || sql[at + 2] == ' ' || sql[at + 2] == ')') {
                    sql.replace(at + 1, 1, m);
                }
            }
            EXPECT_EQ(QueryNumber(sql), count) << sql;
        }
    }
}

// Repeats the whole table of cases on every backend in the list.
INSTANTIATE_TEST_SUITE_P(Backends, PdmCutValuesTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
