// A conceptual model file typed by hand from the file format, not by the program's writer:
// its columns in another order, columns the program does not know, a table that lacks
// most of its columns, a description wrapped at its 240 characters and then broken, empty
// texts and accented texts in the OEM code page. Each dictionary row it must give is
// written out here, so that a misreading the writer shares with the reader cannot pass.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/cdm/cdm_run_fixture.h"
#include "tests/dictionary_db/table_dump.h"

namespace tq::test {
namespace {

const std::vector<DumpedTable> kCdmTables = {
    {"MODL", {"MODL", "PROJ", "MCLS", "NAME", "CODE", "VERS", "LABL"}, {"DSCR", "ANNT"}},
    {"OBJT", {"OBJT", "MODL", "CLSS", "CODE", "NAME", "NUMR"}, {"DSCR", "ANNT"}},
    {"MCDDOMN",
     {"DOMN", "DTTP", "MLEN", "PREC", "UNIT", "FRMT", "LVAL", "HVAL", "DVAL", "UPPR", "LOWR", "NMDF"},
     {"VALS", "CRUL", "SRUL"}},
    {"MCDINFO",
     {"INFO", "DTTP", "MLEN", "PREC", "DOMN", "UNIT", "FRMT", "LVAL", "HVAL", "DVAL", "UPPR", "LOWR", "NMDF",
      "LABL"},
     {"VALS", "CRUL", "SRUL"}},
    {"MCDENTT", {"ENTT", "GENE", "NBRC", "LABL"}, {}},
    {"MCDPENT", {"PENT", "ENTT", "INFO", "IDTF", "MAND", "DISP"}, {}},
};

class CdmHandTypedFileTest : public CdmRunTest {
protected:
    // The rows of one table, with the dictionary's ids of the project, the model and its
    // objects shown as their codes.
    static std::vector<std::string> Rows(const std::string& table) {
        // An entity's property has no code of its own: it goes by its entity's and item's.
        auto objects = IdNames(
            "SELECT P.PENT, E.CODE||'.'||I.CODE FROM MCDPENT P, OBJT E, OBJT I "
            "WHERE E.OBJT=P.ENTT AND I.OBJT=P.INFO");
        objects.merge(
            IdNames("SELECT OBJT, CODE FROM OBJT WHERE MODL=(SELECT MODL FROM MODL WHERE CODE='ORD')"));
        const std::map<std::string, std::map<std::string, std::string>> names = {
            {"PROJ", IdNames("SELECT PROJ, CODE FROM PROJ")},
            {"MODL", IdNames("SELECT MODL, CODE FROM MODL")},
            {"OBJT", objects},
            {"DOMN", objects},
            {"INFO", objects},
            {"ENTT", objects},
            {"PENT", objects}};
        for (const DumpedTable& t : kCdmTables) {
            if (t.table == table) {
                return WithNames(DumpTable(t), names);
            }
        }
        return {};
    }
};

// 240 characters: the first line of the entity's description, cut there by "\\".
const std::string kLongLine =
    "An order as the customer placed it: the lines, the delivery address and the terms agreed with the sales "
    "office; it stays open until every line is delivered or cancelled, and is then kept for ten years in the "
    "archive of the sales office.....";

TEST_P(CdmHandTypedFileTest, EveryValueLandsInItsDictionaryColumn) {
    ASSERT_EQ(kLongLine.size(), 240u);
    WriteFile(Path("hand.cdm"), ReadFile(std::string(TQ_CDM_TEST_DATA) + "/hand_typed.cdm"));
    ASSERT_EQ(ConsolidateNew(Path("hand.cdm")), 1) << Messages();

    // Windows-1252 in the dictionary: \xE9 e acute, \xB0 the degree sign (in the file, code
    // page 850: 82 and F8).
    const std::map<std::string, std::vector<std::string>> expected = {
        {"MODL",
         {"MODL MODL=ORD PROJ=SAL MCLS=1 NAME=Orders CODE=ORD VERS=3.0 LABL=Commandes pass\xE9"
          "es DSCR= ANNT="}},
        {"OBJT",
         {"OBJT OBJT=COMMANDE MODL=ORD CLSS=4 CODE=COMMANDE NAME=Commande NUMR=1 DSCR=" + kLongLine +
              "second part\r\nthird line ANNT=",
          "OBJT OBJT=COMMANDE.DELAI MODL=ORD CLSS=8 CODE= NAME= NUMR=2 DSCR= ANNT=",
          "OBJT OBJT=COMMANDE.NUMERO MODL=ORD CLSS=8 CODE= NAME= NUMR=1 DSCR= ANNT=",
          "OBJT OBJT=DELAI MODL=ORD CLSS=3 CODE=DELAI NAME=D\xE9lai NUMR=2 DSCR=en jours ouvr\xE9s ANNT=",
          "OBJT OBJT=DUREE MODL=ORD CLSS=2 CODE=DUREE NAME=Dur\xE9"
          "e NUMR=0 DSCR= ANNT=",
          "OBJT OBJT=NUMERO MODL=ORD CLSS=3 CODE=NUMERO NAME=Num\xE9ro NUMR=1 DSCR= ANNT="}},
        {"MCDDOMN",
         {"MCDDOMN DOMN=DUREE DTTP=N MLEN=4 PREC=0 UNIT=jour FRMT= LVAL= HVAL= DVAL= UPPR=0 LOWR=0 NMDF=0 "
          "VALS= "
          "CRUL= SRUL="}},
        {"MCDINFO",
         {"MCDINFO INFO=DELAI DTTP=N MLEN=4 PREC=0 DOMN=DUREE UNIT= FRMT= LVAL= HVAL= DVAL= UPPR=0 LOWR=0 "
          "NMDF=0 "
          "LABL= VALS= CRUL= SRUL=",
          "MCDINFO INFO=NUMERO DTTP=N MLEN=6 PREC=0 DOMN=0 UNIT= FRMT= LVAL= HVAL= DVAL= UPPR=0 LOWR=0 "
          "NMDF=0 "
          "LABL=N\xB0 de commande VALS= CRUL= SRUL="}},
        {"MCDENTT", {"MCDENTT ENTT=COMMANDE GENE=1 NBRC=1000 LABL=Commande client"}},
        {"MCDPENT",
         {"MCDPENT PENT=COMMANDE.DELAI ENTT=COMMANDE INFO=DELAI IDTF=0 MAND=0 DISP=1",
          "MCDPENT PENT=COMMANDE.NUMERO ENTT=COMMANDE INFO=NUMERO IDTF=1 MAND=1 DISP=1"}},
    };
    for (const auto& [table, rows] : expected) {
        EXPECT_EQ(Rows(table), rows) << table;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, CdmHandTypedFileTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
