// A physical model file typed by hand from the file format, not by the program's writer:
// its columns in another order, columns the program does not know, a table that lacks
// most of its columns, a description wrapped at its 240 characters, empty texts and
// accented texts in the OEM code page. Each dictionary row it must give is written out
// here, so that a misreading the writer shares with the reader cannot pass.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/pdm/pdm_run_fixture.h"

namespace tq::test {
namespace {

class PdmHandTypedFileTest : public PdmRunTest {
protected:
    // The rows of one dumped table, with the dictionary's ids of the project, the model and
    // its objects shown as their codes.
    static std::vector<std::string> Rows(const char* table) {
        const auto objects = IdNames("SELECT OBJT, CODE FROM OBJT WHERE MODL=" + std::to_string(ModelId()));
        const std::map<std::string, std::map<std::string, std::string>> names = {
            {"PROJ", IdNames("SELECT PROJ, CODE FROM PROJ")},
            {"MODL", IdNames("SELECT MODL, CODE FROM MODL")},
            {"OBJT", objects},
            {"TABL", objects},
            {"COLN", objects},
            {"DOMN", objects}};
        for (const DumpedTable& t : PdmDumpTables()) {
            if (std::string(t.table) == table) {
                return WithNames(DumpTable(t), names);
            }
        }
        return {};
    }
};

// 240 characters: the first line of the table's description, cut there by "\\".
const std::string kLongLine =
    "Stock kept in the north wing, counted every morning before the first delivery; the count is entered "
    "by the warehouse keeper and checked by the logistics team against the orders of the day, item by "
    "item, shelf by shelf, aisle by aisle.......";

TEST_P(PdmHandTypedFileTest, EveryValueLandsInItsDictionaryColumn) {
    ASSERT_EQ(kLongLine.size(), 240u);
    WriteFile(Path("hand.pdm"), ReadFile(std::string(TQ_PDM_TEST_DATA) + "/hand_typed.pdm"));
    ASSERT_EQ(ConsolidateNew(Path("hand.pdm")), 1) << Messages();
    // No row is left aside; typed without the sub-models' table and the tables of constants and
    // extended attributes that every written file holds, the file is said to be perhaps cut, once
    // for each of them, and those are its only warnings.
    const std::string lines = Messages();
    std::size_t warnings = 0;
    for (std::size_t at = lines.find("Warning"); at != std::string::npos;
         at = lines.find("Warning", at + 1)) {
        ++warnings;
    }
    EXPECT_EQ(warnings, 4u) << lines;
    for (const char* table : {"QELSUBM", "QELCNST", "QELEXAT", "QELEXAV"}) {
        EXPECT_NE(
            lines.find(std::string("Warning: the file has no table ") + table + ", which every model file"),
            std::string::npos)
            << lines;
    }

    // Windows-1252 in the dictionary: \xF4 o circumflex, \xE8 e grave, \xE9 e acute,
    // \xF9 u grave, \xE0 a grave (in the file, code page 850: 93, 8A, 82, 97, 85).
    const std::map<std::string, std::vector<std::string>> expected = {
        {"MODL",
         {"MODL MODL=WHS PROJ=LOG MCLS=33 NAME=Warehouse CODE=WHS VERS=2.1 LABL=Entrep\xF4t principal DSCR= "
          "ANNT="}},
        {"MPDMODL", {"MPDMODL MODL=WHS DBMS=SQL Standard DEFF= HEAD=-- begin FOOT= OPTT="}},
        {"OBJT",
         {"OBJT OBJT=ID MODL=WHS CLSS=41 CODE=ID NAME=Identifier NUMR=0 LNKT= LNKS= DSCR= ANNT=",
          "OBJT OBJT=PLACE MODL=WHS CLSS=35 CODE=PLACE NAME=All\xE9"
          "e NUMR=2 LNKT= LNKS= "
          "DSCR=Aisle \xE0 gauche\r\nthen shelf ANNT=",
          "OBJT OBJT=STK_ID MODL=WHS CLSS=35 CODE=STK_ID NAME=Stock id NUMR=1 LNKT= LNKS= DSCR= ANNT=",
          "OBJT OBJT=STOCK MODL=WHS CLSS=34 CODE=STOCK NAME=Stock NUMR=1 LNKT= LNKS= DSCR=" + kLongLine +
              "and the rest of it ANNT="}},
        {"MPDDOMN",
         {"MPDDOMN DOMN=ID DTTP=INTEGER MLEN=10 PREC=0 UNIT= FRMT= LVAL= HVAL= DVAL= UPPR=0 LOWR=0 NMDF=0 "
          "SOID=0 VALS= CRUL= SRUL="}},
        {"MPDTABL",
         {"MPDTABL TABL=STOCK NBRC=250 TOBJ=0 COBJ= SOID=0 LABL=Pi\xE8"
          "ces en r\xE9serve "
          "OPTT=pctfree 10\r\nstorage (initial 1M) PKOP="}},
        {"MPDCOLN",
         {"MPDCOLN COLN=PLACE TABL=STOCK DOMN=0 DTTP=VARCHAR(20) MLEN=20 PREC=0 UNIT= FRMT= LVAL= HVAL= "
          "DVAL=R\xE9serve UPPR=0 LOWR=0 NMDF=0 PRIM=0 FORN=0 MAND=0 DISP=1 TOBJ=0 COBJ= SOID=0 "
          "LABL=O\xF9 ranger VALS=Nord\r\nSud CRUL= SRUL=",
          "MPDCOLN COLN=STK_ID TABL=STOCK DOMN=ID DTTP=INTEGER MLEN=10 PREC=0 UNIT= FRMT= LVAL= HVAL= DVAL= "
          "UPPR=0 LOWR=0 NMDF=0 PRIM=1 FORN=0 MAND=1 DISP=1 TOBJ=0 COBJ= SOID=0 LABL= VALS= CRUL= SRUL="}},
    };
    for (const auto& [table, rows] : expected) {
        EXPECT_EQ(Rows(table.c_str()), rows) << table;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, PdmHandTypedFileTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
