// Two rows of one table that share a key, in every section of a conceptual model file: the
// later row is left aside with its warning line in every run and either order (a name only
// where the run looks for an object by it), whether the file gives the keys alike or a value
// cut to its column makes them one. And rows whose keys
// differ in the file but that a run matches to one dictionary object: the dictionary object a
// row stands for is never written over by another.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cdm/cdm_file_builder.h"
#include "tests/cdm/cdm_run_fixture.h"
#include "tests/support/twin_rows.h"

namespace tq::test {
namespace {

using CdmSharedKeysTest = CdmRunTest;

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
    // Keys of the parents alone: no two rows of the model's may share one.
    const auto shared = [](const char* table, const char* id, const char* parents) {
        return std::string("SELECT COUNT(*) FROM (SELECT ") + parents + " FROM " + table + " WHERE " + id +
               " IN (SELECT OBJT FROM OBJT WHERE MODL=M) GROUP BY " + parents + " HAVING COUNT(*)>1) d";
    };
    return {
        {{"QELDOMN", "CODE", "DOM0", "CODE", {"OID", "DOMN"}, "NAME", "Twin domain"},
         objects(2, "CODE"),
         named(2, "Twin domain")},
        {{"QELINFO", "CODE", "ITEM0", "CODE", {"OID", "INFO"}, "NAME", "Twin item"},
         objects(3, "CODE"),
         named(3, "Twin item")},
        {{"QELENTT", "CODE", "ENT0", "CODE", {"OID", "ENTT"}, "NAME", "Twin entity"},
         objects(4, "CODE"),
         named(4, "Twin entity")},
        {{"QELENTT", "NAME", "Entity 1", "NAME", {"OID", "ENTT"}, "CODE", "TWIN_ENTITY"},
         objects(4, "NAME"),
         "SELECT COUNT(*) FROM OBJT WHERE MODL=M AND CODE='TWIN_ENTITY'",
         false,
         1,
         true},
        {{"QELASSC", "CODE", "ASS0", "CODE", {"OID", "ASSC"}, "NAME", "Twin association"},
         objects(5, "CODE"),
         named(5, "Twin association")},
        {{"QELLINK", "NAME", "Link 0", "NAME", {"OID", "LINK"}, "NUMR", "77"},
         objects(6, "NAME"),
         numbered(6)},
        {{"QELRLSH", "CODE", "REL0", "CODE", {"OID", "RLSH"}, "NAME", "Twin relationship"},
         objects(7, "CODE"),
         named(7, "Twin relationship")},
        {{"QELPENT", "", "", "", {"OID", "PENT"}, "NUMR", "77"},
         shared("MCDPENT", "PENT", "ENTT,INFO"),
         numbered(8),
         false,
         0},
        {{"QELPASS", "", "", "", {"OID", "PASS"}, "NUMR", "77"},
         shared("MCDPASS", "PASS", "ASSC,INFO"),
         numbered(9),
         false,
         0},
        {{"QELINHR", "NAME", "Kinds 0", "NAME", {"OID", "INHR"}, "LABL", "Twin inheritance"},
         objects(10, "NAME"),
         "SELECT COUNT(*) FROM MCDINHR WHERE LABL='Twin inheritance' AND INHR IN (SELECT OBJT FROM OBJT "
         "WHERE "
         "MODL=M)"},
        {{"QELLINH", "", "", "", {"OID", "LINH"}, "", ""},
         shared("MCDLINH", "LINH", "INHR,ENTT"),
         "",
         false,
         0},
        {{"QELRULE", "CODE", "RUL0", "CODE", {"OID", "RULE"}, "NAME", "Twin rule"},
         objects(13, "CODE"),
         named(13, "Twin rule")},
    };
}

TEST_P(CdmSharedKeysTest, ALaterRowOfAKeyAnEarlierRowTookIsLeftAsideInEveryRunAndEitherOrder) {
    const std::string sample = Path("sample.cdm");
    ASSERT_TRUE(GenerateCdmModelFile(sample, 9));
    // The file's model under a number no dictionary gives, so that a run into another model
    // goes by key.
    ASSERT_TRUE(EditModelFile(sample, {{"QELMODL", "MODL", "987654"}}));
    TwinRuns runs;
    runs.dir = dir_;
    runs.extension = ".cdm";
    runs.consolidate = [](const std::string& path, const std::string& name, const std::string& code,
                          bool byId) {
        RunContext run = Run(path, kRunModeConsolidate, name.c_str(), code.c_str());
        run.modelId = byId ? ModelId(code.c_str()) : 0;
        return ConsolidateCdmModelFile(nullptr, &run);
    };
    runs.extract = [this](const std::string& code, const std::string& path) {
        return Extract(path, code.c_str());
    };
    runs.model = [](const std::string& code) { return static_cast<long>(ModelId(code.c_str())); };
    CheckTwinsLeftAside(sample, KeyedTables(), runs);
}

// Two rows of one dictionary id, each with keys of its own, in a run by id: the first row's
// dictionary object is not written over by the second, which is left aside with its line,
// whether the file marks it changed or not, whatever the first row's mark.
TEST_P(CdmSharedKeysTest, ARowOfADictionaryObjectAnotherRowStandsForIsLeftAside) {
    const std::string sample = Path("sample.cdm");
    ASSERT_TRUE(GenerateCdmModelFile(sample, 9));
    ASSERT_EQ(ConsolidateNew(sample), 1) << Messages();
    const long entity =
        QueryNumber("SELECT OBJT FROM OBJT WHERE MODL=" + std::to_string(ModelId()) + " AND CODE='ENT2'");
    struct Case {
        const char* what;
        const char* firstMark;
        const char* secondMark;
    };
    const Case cases[] = {
        {"both changed", "2", "2"},
        {"the second unchanged", "2", "0"},
        {"the first unchanged", "0", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Path("extracted.cdm");
        ASSERT_EQ(Extract(path), 1) << Messages();
        // The second row stands under a number of its own for the first row's object.
        ASSERT_TRUE(WriteTwins(path, path, {{"QELENTT", "CODE", "ENT2", "CODE", {"OID"}, "CODE", "OTHER"}},
                               TwinKey::Alike, true, 1900000001));
        const std::string first = std::string("First ") + c.firstMark + c.secondMark;
        ASSERT_TRUE(EditModelFile(path, {{"QELENTT", "LABL", first, "CODE", "ENT2"},
                                         {"QELENTT", "@", c.firstMark, "CODE", "ENT2"},
                                         {"QELENTT", "NAME", "Other entity", "CODE", "OTHER"},
                                         {"QELENTT", "LABL", "Second", "CODE", "OTHER"},
                                         {"QELENTT", "@", c.secondMark, "CODE", "OTHER"}}));
        ClearMessagesWindow();
        RunContext run = Run(path, kRunModeConsolidate);
        run.modelId = ModelId();
        ASSERT_EQ(ConsolidateCdmModelFile(nullptr, &run), 1) << Messages();
        const std::string messages = Messages();
        EXPECT_NE(
            messages.find("is left aside: another row of the file stands for the same dictionary object"),
            std::string::npos)
            << messages;
        EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM OBJT WHERE OBJT=" + std::to_string(entity) +
                              " AND CODE='ENT2' AND NAME='Entity 2'"),
                  1);
        EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM OBJT WHERE CODE='OTHER' OR NAME='Other entity'"), 0);
        EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM MCDENTT WHERE LABL='Second'"), 0);
        EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM MCDENTT WHERE ENTT=" + std::to_string(entity) +
                              " AND LABL='" + first + "'"),
                  c.firstMark[0] == '2' ? 1 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, CdmSharedKeysTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
