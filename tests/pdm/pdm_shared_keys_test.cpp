// Two rows of one table that share a key, in every table of a physical model file whose rows
// the run finds by a key: every object class (those found within their table or by their
// parents among them) and the side tables (sub-models, constants, extended attributes, 4GL
// rows, display properties). Whatever the run (a new model, one matched by id, one matched by
// key), whichever row comes first and whether the file gives the keys alike or a value cut to
// its column makes them one (with blanks at the cut or not), the later row is left aside with
// its warning line: the dictionary holds one row of the key, nothing of the later row, and no
// key ending in a blank. A table's name is a key only where the run looks for a table by it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdm/pdm_extraction.h"
#include "tests/cdm/cdm_file_builder.h"
#include "tests/pdm/pdm_run_fixture.h"
#include "tests/support/twin_rows.h"

namespace tq::test {
namespace {

using PdmSharedKeysTest = PdmRunTest;

std::vector<KeyedTable> KeyedTables() {
    const auto objects = [](int classId, const char* column) {
        return "SELECT COUNT(*) FROM OBJT WHERE MODL=M AND CLSS=" + std::to_string(classId) + " AND " +
               column + "='K'";
    };
    const auto named = [](int classId, const char* name) {
        return "SELECT COUNT(*) FROM OBJT WHERE MODL=M AND CLSS=" + std::to_string(classId) + " AND NAME='" +
               name + "'";
    };
    const auto numbered = [](int classId) {
        return "SELECT COUNT(*) FROM OBJT WHERE MODL=M AND CLSS=" + std::to_string(classId) + " AND NUMR=77";
    };
    const auto inModel = [](const char* table, const char* where) {
        return std::string("SELECT COUNT(*) FROM ") + table + " WHERE MODL=M AND " + where;
    };
    // Keys of the parents alone: no two rows of the model's may share one.
    const auto shared = [](const char* table, const char* id, const char* parents) {
        return std::string("SELECT COUNT(*) FROM (SELECT ") + parents + " FROM " + table + " WHERE " + id +
               " IN (SELECT OBJT FROM OBJT WHERE MODL=M) GROUP BY " + parents + " HAVING COUNT(*)>1) d";
    };
    return {
        {{"QELDOMN", "CODE", "ID", "CODE", {"OID", "DOMN"}, "NAME", "Twin domain"},
         objects(41, "CODE"),
         named(41, "Twin domain")},
        {{"QELTABL", "CODE", "CUSTOMER", "CODE", {"OID", "TABL"}, "NAME", "Twin table"},
         objects(34, "CODE"),
         named(34, "Twin table")},
        {{"QELTABL", "NAME", "Order", "NAME", {"OID", "TABL"}, "CODE", "TWIN_TABLE"},
         objects(34, "NAME"),
         "SELECT COUNT(*) FROM OBJT WHERE MODL=M AND CODE='TWIN_TABLE'",
         false,
         1,
         true},
        {{"QELCOLN", "CODE", "ORDER_ID", "CODE", {"OID", "COLN"}, "NAME", "Twin column"},
         objects(35, "CODE"),
         named(35, "Twin column")},
        {{"QELREFR", "CODE", "FK_ORD_CUST", "CODE", {"OID", "REFR"}, "NAME", "Twin reference"},
         objects(36, "CODE"),
         named(36, "Twin reference")},
        {{"QELCREF", "", "", "", {"OID", "CREF"}, "NUMR", "77"},
         shared("MPDCREF", "CREF", "REFR,SRCE"),
         numbered(38),
         false,
         0},
        {{"QELINDX", "CODE", "CUSTOMER_PK", "CODE", {"OID", "INDX"}, "NUMR", "77"},
         objects(39, "CODE"),
         numbered(39)},
        {{"QELCIDX", "", "", "", {"OID", "CIDX"}, "NUMR", "77"},
         shared("MPDCIDX", "CIDX", "INDX,COLN"),
         numbered(40),
         false,
         0},
        {{"QELAKEY", "CODE", "AK_CUST_NAME", "CODE", {"OID", "AKEY"}, "NAME", "Twin key"},
         objects(42, "CODE"),
         named(42, "Twin key")},
        {{"QELCKEY", "", "", "", {"OID", "CKEY"}, "NUMR", "77"},
         shared("MPDCKEY", "CKEY", "AKEY,COLN"),
         numbered(43),
         false,
         0},
        {{"QELTRGR", "TEMP", "BeforeInsert", "TEMP", {}, "NAME", "Twin trigger"},
         objects(45, "NAME"),
         "SELECT COUNT(*) FROM MPDTRGR WHERE UNAM='Twin trigger' AND TRGR IN (SELECT OBJT FROM OBJT WHERE "
         "MODL=M)",
         true},
        {{"QELPROC", "CODE", "CHECK_CUSTOMER", "CODE", {"OID", "PROC"}, "NAME", "Twin procedure"},
         objects(44, "CODE"),
         named(44, "Twin procedure")},
        {{"QELVIEW", "CODE", "V_OPEN_ORDERS", "CODE", {"OID", "VIEW"}, "NAME", "Twin view"},
         objects(46, "CODE"),
         named(46, "Twin view")},
        {{"QELRULE", "CODE", "R_AMOUNT", "CODE", {"OID", "RULE"}, "NAME", "Twin rule"},
         objects(47, "CODE"),
         named(47, "Twin rule")},
        {{"QELTSPC", "CODE", "TS_DATA", "CODE", {"OID", "TSPC"}, "NAME", "Twin space"},
         objects(48, "CODE"),
         named(48, "Twin space")},
        {{"QELSTOR", "CODE", "ST_FAST", "CODE", {"OID", "STOR"}, "NAME", "Twin storage"},
         objects(49, "CODE"),
         named(49, "Twin storage")},
        {{"QELSUBM", "CODE", "ORDERING", "CODE", {"OID", "SUBM"}, "NAME", "Twin sub-model"},
         inModel("SUBM", "CODE='K'"),
         inModel("SUBM", "NAME='Twin sub-model'")},
        {{"QELSUBM", "NAME", "Ordering", "NAME", {"OID", "SUBM"}, "CODE", "TWIN_SUBMODEL"},
         inModel("SUBM", "NAME='K'"),
         inModel("SUBM", "CODE='TWIN_SUBMODEL'")},
        {{"QELCNST", "NAME", "MaxOrders", "NAME", {"CNST"}, "VALE", "777"},
         inModel("CNST", "NAME='K'"),
         inModel("CNST", "VALE='777'")},
        {{"QELEXAT", "NAME", "Owner", "NAME", {"EXAT"}, "LABL", "Twin attribute"},
         inModel("EXAT", "NAME='K'"),
         inModel("EXAT", "LABL='Twin attribute'")},
        {{"GXEDTS", "NAME", "YesNo", "NAME", {"EDTN"}, "EDIT", "Twin line"},
         inModel("GXNEDIT", "NAME='K' AND SEQN=1"),
         inModel("GXNEDIT", "ETXT='Twin line'")},
        {{"GXFRMT", "NAME", "Money", "NAME", {"FMTN"}, "FRMT", "0.000"},
         inModel("GXNFRMT", "NAME='K'"),
         inModel("GXNFRMT", "FRMT='0.000'")},
        {{"GXVALD", "NAME", "Positive", "NAME", {"VLDN"}, "VMSG", "Twin message"},
         inModel("GXNVALD", "NAME='K'"),
         inModel("GXNVALD", "VMSG='Twin message'")},
        {{"QELPROP", "NPRO", "GRID", "NPRO", {"PROP"}, "VPRO", "7"},
         inModel("PROP", "NPRO='K'"),
         inModel("PROP", "VPRO=7"),
         true},
    };
}

TEST_P(PdmSharedKeysTest, ALaterRowOfAKeyAnEarlierRowTookIsLeftAsideInEveryRunAndEitherOrder) {
    // The file's model under a number no dictionary gives, so that a run into another model
    // goes by key.
    ASSERT_TRUE(EditModelFile(Full(), {{"QELMODL", "MODL", "987654"}}));
    TwinRuns runs;
    runs.dir = dir_;
    runs.extension = ".pdm";
    runs.consolidate = [](const std::string& path, const std::string& name, const std::string& code,
                          bool byId) {
        RunContext run = Run(path, kRunModeConsolidate, name.c_str(), code.c_str());
        run.modelId = byId ? run.modelId : 0;
        return ConsolidatePdmModelFile(nullptr, &run);
    };
    runs.extract = [](const std::string& code, const std::string& path) { return Extract(path, code); };
    runs.model = [](const std::string& code) { return static_cast<long>(ModelId(code.c_str())); };
    // A run by key asks whether the model's extended attribute takes the file's value.
    runs.answer = [] { AnswerYesToAllReplacements(); };
    CheckTwinsLeftAside(Full(), KeyedTables(), runs);
}

INSTANTIATE_TEST_SUITE_P(Backends, PdmSharedKeysTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
