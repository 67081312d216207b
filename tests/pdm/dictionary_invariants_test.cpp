// The invariants every dictionary holds after a run, on every backend: a dictionary the
// program wrote from files of every kind holds them all, and each kind of break, made by
// hand in it, is named in a line of its own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cdm/cdm_consolidation_run.h"
#include "tests/cdm/cdm_file_builder.h"
#include "tests/pdm/pdm_run_fixture.h"
#include "tests/support/dictionary_invariants.h"
#include "tests/support/edited_dictionary.h"

namespace tq::test {
namespace {

// Two model files are consolidated into one dictionary, and the same checker is then asked for
// breaks before, during and after damage made by hand. ConsolidateBothKinds has to come first in a
// test, because the checks and the edits look up rows those two runs wrote. In the break test, ids
// read from the dictionary fill placeholders in both the SQL and the expected lines. Each case
// then edits, checks and rolls back, so the cases share one dictionary without seeing each other's
// damage.
class DictionaryInvariantsTest : public PdmRunTest {
protected:
    // The physical sample and a generated conceptual model with a drawing and two sub-models.
    void ConsolidateBothKinds() {
        ASSERT_EQ(ConsolidateNew(Full()), 1) << Messages();
        const std::string orders = Path("orders.cdm");
        // Two sub-models are the least this file can have: the case "two sub-models of one name"
        // renames those of ORD to 'Detail' and needs a pair to collide.
        ASSERT_TRUE(GenerateCdmModelFile(orders, 9, "Orders", "ORD", 1000, true, {"Logistics", "LOG"}, 2));
        RunContext run = Run(orders, kRunModeConsolidate, "Orders", "ORD");
        CopyStringN(run.modelType, "CDM", 3);
        // The answer is queued before the run because the question comes up while the run is still
        // executing.
        automation::AnswerMessageBox("does not exist", IDYES);
        ASSERT_EQ(ConsolidateCdmModelFile(nullptr, &run), 1) << Messages();
    }
};

// This is a plain TEST, apart from the fixture, so it runs once and not per backend. Comparing
// with an empty list, not just testing for emptiness, makes a failure print the columns concerned.
TEST(DictionaryInvariantColumns, EveryNumberColumnOfTheSchemaSaysWhatItNames) {
    EXPECT_EQ(invariants::UnlistedNumberColumns(), std::vector<std::string>{});
}

TEST_P(DictionaryInvariantsTest, ADictionaryTheProgramWroteHoldsThem) {
    ConsolidateBothKinds();
    EXPECT_EQ(DictionaryInvariantBreaks(), std::vector<std::string>{});
}

TEST_P(DictionaryInvariantsTest, EachBreakIsNamed) {
    ConsolidateBothKinds();
    // The dictionary must start without breaks; otherwise a line found later could come from the
    // runs and not from the case's edit.
    ASSERT_EQ(DictionaryInvariantBreaks(), std::vector<std::string>{});
    // The statement stores the list of an edit that has one. Only the case of the rule's list
    // does; the other cases bring their own SQL.
    DictionaryEdits edits{{}, "UPDATE MPDRULE SET LOBJ={LIST} WHERE RULS={RULE}"};
    // Ids are looked up, so no case depends on the numbers a run gave out. If CUSTOMER were object
    // 1012, "TABL={TABLE} names no table" would be searched for as "TABL=1012 names no table". The
    // EXAV query skips values whose object is the model itself.
    edits.ids = {
        {"TABLE", Object(34, "CUSTOMER")},
        {"OTHER", Object(34, "ORDERS")},
        {"COLUMN", QueryNumber("SELECT MIN(COLN) FROM MPDCOLN")},
        {"CREF", QueryNumber("SELECT MIN(CREF) FROM MPDCREF")},
        {"RULE", QueryNumber("SELECT MIN(RULS) FROM MPDRULE")},
        {"VIEW", QueryNumber("SELECT MIN(VIWS) FROM MPDVIWS")},
        {"EXAV", QueryNumber("SELECT MIN(EXAV) FROM EXAV WHERE OBJT<>MODL")},
        {"SUBM", QueryNumber("SELECT MIN(SUBM) FROM SUBM WHERE MODL=" + std::to_string(ModelId("ORD")))},
        {"ENTITY", Object(4, "ENT0")},
        {"INFO", Object(3, "ITEM0")},
        {"DESCRIBED", QueryNumber("SELECT MIN(OBJT) FROM OBJT WHERE DSCR<>0")},
        {"ORD", ModelId("ORD")},
        {"WHS", ModelId()},
    };
    for (const auto& [name, id] : edits.ids) {
        // An id that matches no row would let an UPDATE change nothing, and its case would test
        // nothing. A failed ASSERT in ConsolidateBothKinds leaves only that helper, so this check
        // can also end the test after a failed run.
        ASSERT_GT(id, 0) << name;
    }
    // Further breaks beside the expected ones are accepted, since one edit can upset several
    // rules: without its object row, a table fails in MPDTABL and also as the table its columns
    // name.
    struct Case {
        DictionaryEdit edit;
        std::vector<std::string> lines;  // each in some break
    };
    const auto edit = [](const char* what, std::vector<std::string> sql, const char* list = nullptr) {
        return DictionaryEdit{what, std::move(sql), list, false, {}, {}};
    };
    // 999999 and 999990 serve as numbers no row has. In the rule's list, {VIEW} is a real object,
    // so only the rule itself and 999999 are expected to be reported.
    const Case cases[] = {
        {edit("a table's object row gone", {"DELETE FROM OBJT WHERE OBJT={TABLE}"}),
         {"MPDTABL TABL={TABLE} has no OBJT row of a table", "TABL={TABLE} names no table of model WHS"}},
        {edit("a column's class row gone", {"DELETE FROM MPDCOLN WHERE COLN={COLUMN}"}),
         {"the column", "({COLUMN}) of model WHS has no MPDCOLN row"}},
        {edit("an object of a conceptual class in a physical model",
              {"UPDATE OBJT SET MODL={WHS} WHERE OBJT={ENTITY}"}),
         {"the entity 'ENT0' ({ENTITY}) is of model #{WHS} of class 33"}},
        {edit("a column of an object that is no table",
              {"UPDATE MPDCOLN SET TABL={COLUMN} WHERE COLN={COLUMN}"}),
         {"TABL={COLUMN} names no table of model WHS but the column"}},
        {edit("a property of another model's data item",
              {"UPDATE MCDPENT SET INFO=(SELECT MIN(COLN) FROM MPDCOLN) "
               "WHERE PENT=(SELECT MIN(PENT) FROM MCDPENT)"}),
         {"names no data item of model ORD but the column"}},
        {edit("a couple whose parent column is of another table",
              {"UPDATE MPDCREF SET SRCE=(SELECT MIN(COLN) FROM MPDCOLN WHERE TABL NOT IN (SELECT SRCE FROM "
               "MPDREFR WHERE REFR=(SELECT REFR FROM MPDCREF WHERE CREF={CREF}))) WHERE CREF={CREF}"}),
         {"not of its reference's parent table"}},
        {edit("a membership of no object", {"INSERT INTO SUBO(SUBM,OBJT,NUMR) VALUES({SUBM},999999,9)"}),
         {"SUBO SUBM={SUBM} OBJT=999999: OBJT names no member of a sub-model of model ORD"}},
        {edit("a membership of a class no sub-model holds",
              {"INSERT INTO SUBO(SUBM,OBJT,NUMR) VALUES({SUBM},{INFO},9)"}),
         {"OBJT names no member of a sub-model of model ORD: the data item 'ITEM0'"}},
        {edit("an attribute's value of no object", {"UPDATE EXAV SET OBJT=999999 WHERE EXAV={EXAV}"}),
         {"EXAV EXAV={EXAV} of attribute", "OBJT=999999 names no"}},
        {edit("a sub-model of another model", {"INSERT INTO REDO(REDO,MODL,SUBM,OPER,CLSS,PAR1,PAR2) "
                                               "VALUES(999990,{WHS},{SUBM},'Add',34,'','')"}),
         {"SUBM={SUBM} names no sub-model of model WHS"}},
        {edit("a format's object gone", {"UPDATE GXNFRMT SET GENE=999999"}),
         {"GENE=999999 names no object of model WHS"}},
        {edit("a rule's list naming itself and nothing", {}, "{RULE}\r\n999999\r\n{VIEW}"),
         {"its list names itself", "its list names object 999999"}},
        {edit("a text of no owner", {"UPDATE OBJT SET DSCR=0 WHERE OBJT={DESCRIBED}"}),
         {"is owned by nothing"}},
        {edit("a text of two owners",
              {"UPDATE MPDTABL SET PKOP=(SELECT DSCR FROM OBJT WHERE OBJT={DESCRIBED}) "
               "WHERE TABL={TABLE}"}),
         {"is owned 2 times"}},
        {edit("an owner of no text", {"UPDATE MPDVIWS SET QURY=999999 WHERE VIWS={VIEW}"}),
         {"QURY=999999 names no long text of model WHS"}},
        {edit("a text of another model",
              {"UPDATE BLBJ SET MODL={ORD} WHERE BLBJ=(SELECT DSCR FROM OBJT WHERE "
               "OBJT={DESCRIBED})"}),
         {"names no long text of model"}},
        {edit("two tables of one code", {"UPDATE OBJT SET CODE='ORDERS' WHERE OBJT={TABLE}"}),
         {"the table key model WHS #{WHS},CODE='ORDERS' is shared by"}},
        {edit(
             "two property rows of one entity and data item",
             {"UPDATE MCDPENT SET INFO=(SELECT INFO FROM MCDPENT WHERE PENT=(SELECT MIN(PENT) FROM "
              "MCDPENT)), "
              "ENTT=(SELECT ENTT FROM MCDPENT WHERE PENT=(SELECT MIN(PENT) FROM MCDPENT)) WHERE PENT=(SELECT "
              "MAX(PENT) FROM MCDPENT)"}),
         {"the entity property key model ORD #{ORD},ENTT="}},
        {edit("two sub-models of one name", {"UPDATE SUBM SET NAME='Detail' WHERE MODL={ORD}"}),
         {"SUBM key MODL={ORD},NAME=Detail is shared by"}},
        {edit("a value ending in a blank", {"UPDATE OBJT SET NAME='Customer  ' WHERE OBJT={TABLE}"}),
         {"NAME ends in a blank: 'Customer  '"}},
        {edit("a diagram showing an object of another model",
              {"UPDATE OBJT SET MODL={ORD} WHERE OBJT={TABLE}"}),
         {"a symbol of its diagram shows table 'CUSTOMER' ({TABLE}), no object of model WHS"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit.what);
        edits.Apply(c.edit, ModelId());
        const std::vector<std::string> breaks = DictionaryInvariantBreaks();
        std::string all;
        for (const std::string& b : breaks) {
            // The line feed keeps an expected fragment from matching across the end of one break
            // and the start of the next.
            all += b + "\n";
        }
        for (const std::string& line : c.lines) {
            // EXPECT lets the loop go on to the rollback; an ASSERT would return with the edit
            // still pending.
            EXPECT_NE(all.find(edits.Fill(line)), std::string::npos) << edits.Fill(line) << "\n" << all;
        }
        // Later cases need the rows earlier ones damage: the first case deletes CUSTOMER's OBJT
        // row, which the cases on codes, blanks and diagrams update again.
        RollbackTransaction(nullptr);
    }
    // A last check that the rollbacks undid every edit.
    EXPECT_EQ(DictionaryInvariantBreaks(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Backends, DictionaryInvariantsTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
