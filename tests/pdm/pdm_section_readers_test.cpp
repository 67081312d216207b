// The physical section readers over edited copies of the full file: rows whose parents the
// run does not know are left aside with a warning line, and so are the rows that depend on
// them; a column couple carries its deleted mark to its reference couple.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdm/pdm_records.h"
#include "resources/repository_ids.h"
#include "tests/pdm/pdm_run_fixture.h"

namespace tq::test {
namespace {

class PdmSectionReaderTest : public PdmRunTest {
protected:
    // The text of one table of the file, from its "/BEGIN_TABLE" line to the empty line after it.
    static std::string TableText(const std::string& file, const std::string& table) {
        const std::size_t from = file.find("/BEGIN_TABLE " + table + "\r\n");
        const std::string end = "/END_TABLE " + table + "\r\n\r\n";
        const std::size_t to = file.find(end, from);
        return from == std::string::npos || to == std::string::npos
                   ? ""
                   : file.substr(from, to + end.size() - from);
    }
    // Moves a table of the file to just after another.
    void MoveTableAfter(const std::string& path, const std::string& table, const std::string& after) {
        std::string text = ReadFile(path);
        const std::string moved = TableText(text, table);
        ASSERT_FALSE(moved.empty()) << table;
        text.erase(text.find(moved), moved.size());
        const std::string anchor = TableText(text, after);
        ASSERT_FALSE(anchor.empty()) << after;
        text.insert(text.find(anchor) + anchor.size(), moved);
        WriteFile(path, text);
    }
    static std::string Warning(const std::string& row, const std::string& table) {
        return "Warning: the row " + row + " of the table " + table + " is left aside";
    }
};

TEST_P(PdmSectionReaderTest, ReferenceCouplesBeforeTheirColumnCouplesAreLeftAside) {
    MoveTableAfter(Full(), "QELCCOL", "QELCREF");
    ASSERT_EQ(ConsolidateNew(Full()), 1) << Messages();
    EXPECT_EQ(Count("MPDCREF", "1=1"), 0);
    EXPECT_EQ(Count("OBJT", "CLSS=38"), 0);
    EXPECT_NE(Messages().find(Warning("46", "QELCREF")), std::string::npos) << Messages();
    // The rest of the file went in.
    EXPECT_EQ(Count("MPDREFR", "1=1"), 1);
    EXPECT_EQ(Count("MPDCIDX", "1=1"), 2);
}

// A column whose domain the file does not hold is left aside, and every row that names
// it after it: its index column and the reference couple of its column couple.
TEST_P(PdmSectionReaderTest, AColumnWithAnUnknownDomainIsLeftAsideWithItsDependants) {
    Edit(Full(), "\r\n20\r\n10\r\nINTEGER\r\n", "\r\n20\r\n99\r\nINTEGER\r\n");
    ASSERT_EQ(ConsolidateNew(Full()), 1) << Messages();
    const long customer = Object(kPdmTableClass, "CUSTOMER");
    EXPECT_EQ(Count("MPDCOLN", "TABL=" + Id(customer)), 1);  // CUST_NAME only
    EXPECT_EQ(Count("MPDCIDX", "1=1"), 1);
    EXPECT_EQ(Count("MPDCREF", "1=1"), 0);
    EXPECT_EQ(Count("MPDCKEY", "1=1"), 1);
    const std::string log = Messages();
    for (const auto& [row, table] : std::vector<std::pair<std::string, std::string>>{
             {"30", "QELCOLN"}, {"52", "QELCIDX"}, {"46", "QELCREF"}}) {
        EXPECT_NE(log.find(Warning(row, table)), std::string::npos) << table << "\n" << log;
    }
    EXPECT_EQ(log.find(Warning("53", "QELCIDX")), std::string::npos);
}

// A reference couple needs its reference, its column couple and that couple's two columns:
// one the file does not hold and one the run skips (gone with a row marked deleted) leave it
// aside with its warning line whichever comes first; skipped parents alone leave it aside too,
// said as lost since the file adds it.
TEST_P(PdmSectionReaderTest, AnUnknownParentOutweighsASkippedOneInEitherOrder) {
    struct Case {
        const char* what;
        const char* row;
        const char* reference;
        const char* columns;
        bool warned;
    };
    // The reference 241 and the column 33 are marked deleted. The column couples: 45 (30, 33),
    // 245 (none, 33), 246 (33, none). 90 and up are no row.
    const Case cases[] = {
        {"a deleted reference", "146", "241", "45", false},
        {"a deleted reference and no column couple", "147", "241", "98", true},
        {"no parent column and a deleted child column", "148", "40", "245", true},
        {"a deleted parent column and no child column", "149", "40", "246", true},
        {"a deleted child column", "150", "40", "45", false},
    };
    std::string rows;
    for (const Case& c : cases) {
        rows += std::string("1\r\n") + c.row + "\r\n" + c.row + "\r\n" + c.reference + "\r\n" + c.columns +
                "\r\n1\r\n";
    }
    Edit(Full(), "\r\n1\r\n33\r\n33\r\nCustomer id\r\n", "\r\n4\r\n33\r\n33\r\nCustomer id\r\n");
    Edit(Full(), "/END_TABLE QELREFR\r\n",
         "4\r\n241\r\n241\r\nGone\r\nFK_GONE\r\n\r\n\r\n20\r\n21\r\n1\r\n2\r\n1\r\n1\r\n0\r\n0\r\n\r\n2\r\n"
         "/END_TABLE QELREFR\r\n");
    Edit(Full(), "/END_TABLE QELCCOL\r\n",
         "1\r\n245\r\n245\r\n99\r\n33\r\n1\r\n246\r\n246\r\n33\r\n97\r\n/END_TABLE QELCCOL\r\n");
    Edit(Full(), "/BEGIN_DATA QELCREF\r\n1\r\n46\r\n46\r\n40\r\n45\r\n1\r\n",
         "/BEGIN_DATA QELCREF\r\n" + rows);
    ASSERT_EQ(ConsolidateNew(Full()), 1) << Messages();
    EXPECT_EQ(Count("MPDREFR", "1=1"), 1);
    EXPECT_EQ(Count("MPDCREF", "1=1"), 0);
    const std::string log = Messages();
    std::size_t warned = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(log.find(Warning(c.row, "QELCREF") + ": an object it depends on is not in the run") !=
                      std::string::npos,
                  c.warned)
            << log;
        EXPECT_EQ(log.find(Warning(c.row, "QELCREF") +
                           ": the file adds or changes it, but an object it depends on is skipped") !=
                      std::string::npos,
                  !c.warned)
            << log;
        ++warned;
    }
    // The index column on the column marked deleted, which the file adds, is said lost as well.
    EXPECT_NE(log.find(Warning("53", "QELCIDX") + ": the file adds or changes it"), std::string::npos) << log;
    ++warned;
    std::size_t warnings = 0;
    for (std::size_t at = log.find("Warning: "); at != std::string::npos;
         at = log.find("Warning: ", at + 1)) {
        ++warnings;
    }
    EXPECT_EQ(warnings, warned) << log;
}

// A trigger whose table is unknown is named by its type; a model trigger needs no table.
TEST_P(PdmSectionReaderTest, ATriggerOfAnUnknownTableIsLeftAsideByItsType) {
    Edit(Full(), "Order check\r\n21\r\n", "Order check\r\n77\r\n");
    ASSERT_EQ(ConsolidateNew(Full()), 1) << Messages();
    EXPECT_EQ(Count("MPDTRGR", "1=1"), 1);
    EXPECT_EQ(Count("MPDTRGR", "TABL=0"), 1);
    EXPECT_NE(Messages().find(Warning("BeforeInsert", "QELTRGR")), std::string::npos) << Messages();
}

// The modelling program marks the couple of columns deleted, not the reference couple.
TEST_P(PdmSectionReaderTest, AColumnCoupleMarkedDeletedDeletesItsReferenceCouple) {
    ASSERT_EQ(ConsolidateNew(Full()), 1) << Messages();
    const long couple = Value("SELECT CREF FROM MPDCREF");
    ASSERT_GT(couple, 0);
    // As an extraction writes it: the reference couple unchanged under its dictionary id.
    std::string text = ReadFile(Full());
    const std::string ccol = TableText(text, "QELCCOL"), cref = TableText(text, "QELCREF");
    std::string ccolDeleted = ccol, crefKnown = cref;
    ccolDeleted.replace(ccolDeleted.find("/BEGIN_DATA QELCCOL\r\n1\r\n"), 24, "/BEGIN_DATA QELCCOL\r\n4\r\n");
    crefKnown.replace(crefKnown.find("/BEGIN_DATA QELCREF\r\n1\r\n46\r\n46\r\n"), 32,
                      "/BEGIN_DATA QELCREF\r\n0\r\n46\r\n" + Id(couple) + "\r\n");
    text.replace(text.find(ccol), ccol.size(), ccolDeleted);
    text.replace(text.find(cref), cref.size(), crefKnown);
    WriteFile(Full(), text);
    AnswerYesToAll();
    ASSERT_EQ(RunFile(Full(), kRunModeConsolidate), 1) << Messages();
    EXPECT_EQ(Count("MPDCREF", "1=1"), 0);
    EXPECT_EQ(Count("OBJT", "CLSS=38"), 0);
    EXPECT_EQ(Count("MPDREFR", "1=1"), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, PdmSectionReaderTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
