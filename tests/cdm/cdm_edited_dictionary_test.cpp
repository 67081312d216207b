// A conceptual model whose dictionary rows were edited by hand or by another program, on
// every backend. Its extraction writes no number that names no row of the file: each row or
// reference left out is said in a warning line that names the object and the column, and a
// value the file cannot hold stops it with a line that names the object and the value. A
// comparison of the file extracted before the edit reports the edit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/string_utils.h"
#include "tests/cdm/cdm_file_builder.h"
#include "tests/cdm/cdm_run_fixture.h"
#include "tests/pdm/model_file_sections.h"
#include "tests/support/edited_dictionary.h"

namespace tq::test {
namespace {

// Checks how a hand-edited dictionary shows in extraction and in comparison, with two tests run
// against a generated model of six entities. The fixture consolidates the model and extracts it
// once as the reference file; each edit then changes dictionary rows, a new extraction shows what
// is left out, and a comparison of the reference file shows the difference. This table drives the
// check for dangling numbers: each row gives a table, a column and the table that must hold the
// number. Sub-model members and rule lists have a null target because they mix classes, and the
// last flag marks the column that holds a list of numbers.
const std::vector<FileReference> kCdmReferences = {
    {"QELINFO", "DOMN", "QELDOMN"},  {"QELLINK", "ENTT", "QELENTT"},  {"QELLINK", "ASSC", "QELASSC"},
    {"QELRLSH", "ENTT1", "QELENTT"}, {"QELRLSH", "ENTT2", "QELENTT"}, {"QELPENT", "ENTT", "QELENTT"},
    {"QELPENT", "INFO", "QELINFO"},  {"QELPASS", "ASSC", "QELASSC"},  {"QELPASS", "INFO", "QELINFO"},
    {"QELINHR", "ENTT", "QELENTT"},  {"QELLINH", "INHR", "QELINHR"},  {"QELLINH", "ENTT", "QELENTT"},
    {"QELSUBO", "OID", nullptr},     {"QELSUBO", "SUBM", "QELSUBM"},  {"QELRULE", "LOBJ", nullptr, true},
};

// Each test calls Prepare first, because Before() names a file that exists only after it and the
// placeholders in the edits are filled from the ids it collects. Compare then reads a file against
// the consolidated model without importing it.
class CdmEditedDictionaryTest : public CdmRunTest {
protected:
    // The model consolidated and extracted into Before(), and the ids the edits name.
    void Prepare() {
        // The ASSERT macros only leave this function, so a test must wrap the call in
        // ASSERT_NO_FATAL_FAILURE or it would go on with missing ids. Six entities are enough for
        // two inheritances, three associations and two rules, so each query below has a row to
        // find.
        const std::string source = Path("orders.cdm");
        ASSERT_TRUE(GenerateCdmModelFile(source, 6));
        ASSERT_EQ(ConsolidateNew(source), 1) << Messages();
        // Cleared so that the search for "Warning" sees the messages of the extraction and not
        // those of the consolidation.
        ClearMessagesWindow();
        ASSERT_EQ(Extract(Before()), 1) << Messages();
        // A dictionary as the program writes it: nothing is left out.
        EXPECT_EQ(Messages().find("Warning"), std::string::npos) << Messages();
        // Proves the reference table on an unedited file: if an entry above named a wrong target,
        // it would fail here rather than blame a later edit.
        EXPECT_EQ(DanglingReferences(ReadModelFileSections(Before()), kCdmReferences),
                  std::vector<std::string>{});
        // Finds an object by class number and code; 4 goes with the ENT codes and 5 with the ASS
        // codes that the generator writes.
        auto object = [](int classId, const std::string& code) {
            return QueryNumber("SELECT OBJT FROM OBJT WHERE CLSS=" + std::to_string(classId) + " AND CODE='" +
                               code + "'");
        };
        // These names are the placeholders of the SQL and of the expected messages, so {ENT0}
        // stands for the same number in both. ITEM must skip items with no domain, since the
        // generator gives items 0, 3, 6 and so on a DOMN of 0 and the edit has to break a real
        // reference. INHR must have links, since its case also expects a warning about them.
        edits_.ids = {
            {"ENT0", object(4, "ENT0")},
            {"ENT1", object(4, "ENT1")},
            {"ENT2", object(4, "ENT2")},
            {"ASS0", object(5, "ASS0")},
            {"LINK", QueryNumber("SELECT MIN(LNKN) FROM MCDLINK")},
            {"ITEM", QueryNumber("SELECT MIN(INFO) FROM MCDINFO WHERE DOMN<>0")},
            {"PENT", QueryNumber("SELECT MIN(PENT) FROM MCDPENT")},
            {"INHR", QueryNumber("SELECT MIN(INHR) FROM MCDINHR WHERE INHR IN (SELECT INHR FROM MCDLINH)")},
            {"RULE", QueryNumber("SELECT MIN(RULS) FROM MCDRULE")},
            {"SUBM", QueryNumber("SELECT SUBM FROM SUBM WHERE CODE='OVW'")},
            {"MODEL", ModelId()},
        };
        // A number that is not positive would make an edit touch no row or the wrong one, and its
        // case would then fail for a misleading reason.
        for (const auto& [name, id] : edits_.ids) {
            ASSERT_GT(id, 0) << name;
        }
    }
    std::string Before() const { return Path("before.cdm"); }
    int Compare(const std::string& path, bool listMissing = false) {
        // The run names the model explicitly, so the file is compared with the consolidated model.
        RunContext run = Run(path, kRunModeCompare);
        run.modelId = ModelId();
        run.listMissing = listMissing ? 1 : 0;
        return ConsolidateCdmModelFile(nullptr, &run);
    }

    // The template serves the rule case, which has no SQL of its own and gives the text of the
    // list instead.
    DictionaryEdits edits_{{}, "UPDATE MCDRULE SET LOBJ={LIST} WHERE RULS={RULE}"};
};

TEST_P(CdmEditedDictionaryTest, ExtractionWritesNoDanglingNumberAndComparisonReportsEachEdit) {
    ASSERT_NO_FATAL_FAILURE(Prepare());
    const std::string before = Before();
    // Unedited, the dictionary and the file agree.
    ClearMessagesWindow();
    // Without this baseline, a comparison that reported differences on an untouched dictionary
    // could satisfy the cases below by accident.
    EXPECT_EQ(Compare(before), 1);
    for (const char* word : {"Changes on", "Creating", "In the"}) {
        EXPECT_EQ(Messages().find(word), std::string::npos) << Messages();
    }
    RollbackTransaction(nullptr);
    // Shared end of the warnings for references. "Of its kind" matters: the property case puts the
    // number of an existing entity where a data item belongs, and that must be refused too.
    const std::string noObject = ", which is no object of its kind in the file";
    // Each case gives a label, the SQL, an optional list text, whether the extraction finishes,
    // the messages expected from the extraction and those expected from the comparison. Only the
    // last two cases expect it to stop. Leaving out one row can orphan others, so the inheritance
    // and entity cases also expect warnings for the rows that name it. In the rule case only the
    // middle line, 999995, is dropped, as its neighbours ENT1 and ASS0 exist. ASS0 can be added to
    // the sub-model because with a single sub-model the generator lists entities alone.
    const DictionaryEdit edits[] = {
        {"a link whose entity is no object",
         {"UPDATE MCDLINK SET ENTT=999999 WHERE LNKN={LINK}"},
         nullptr,
         true,
         {"is left out of the file: its column ENTT names 999999" + noObject},
         {"Creating the Link \"Link 0\""}},
        {"a data item whose domain is no object",
         {"UPDATE MCDINFO SET DOMN=999998 WHERE INFO={ITEM}"},
         nullptr,
         true,
         {"is written without its column DOMN: it names 999998" + noObject},
         {"Changes on the Data item", "        Dictionary: \r\n"}},
        {"an entity property whose data item is an entity",
         {"UPDATE MCDPENT SET INFO={ENT1} WHERE PENT={PENT}"},
         nullptr,
         true,
         {"is left out of the file: its column INFO names {ENT1}" + noObject},
         {"Creating the Property of Entity between the Entity \"ENT0\""}},
        {"an inheritance whose parent is no object, and its links",
         {"UPDATE MCDINHR SET ENTT=999997 WHERE INHR={INHR}"},
         nullptr,
         true,
         {"is left out of the file: its column ENTT names 999997" + noObject,
          "is left out of the file: its column INHR names {INHR}" + noObject},
         {"Creating the Inheritance \"Kinds 0\" on the Entity \"ENT0\""}},
        {"an entity without its class row, and what names it",
         {"DELETE FROM MCDENTT WHERE ENTT={ENT0}"},
         nullptr,
         true,
         {"the Entity \"ENT0\" (number {ENT0}) is left out of the file: the dictionary holds no row of its "
          "class",
          "its column ENTT names {ENT0}" + noObject},
         {"Changes on the Entity \"ENT0\"", "The dictionary holds no row of its class for it"}},
        {"a rule whose list names no object",
         {},
         "{ENT1}\r\n999995\r\n{ASS0}",
         true,
         {"is written without the line 999995 of its column LOBJ: no object of the file has that number"},
         // A rule's list is not one of the attributes a comparison shows.
         {}},
        {"a membership of no object",
         {"INSERT INTO SUBO(SUBM,OBJT,NUMR) VALUES({SUBM},999996,99)"},
         nullptr,
         true,
         {"Warning: the membership of the object 999996 in the sub-model 'Overview' is left out of the file"},
         {}},
        {"a renamed sub-model",
         {"UPDATE SUBM SET NAME='Renamed' WHERE SUBM={SUBM}"},
         nullptr,
         true,
         {},
         {"Changes on the sub-model 'OVW'", "Renamed"}},
        // A comparison asks nothing: the sub-model is one the file would create.
        {"a sub-model deleted",
         {"DELETE FROM SUBO WHERE SUBM={SUBM}", "DELETE FROM SUBM WHERE SUBM={SUBM}"},
         nullptr,
         true,
         {},
         {"Creating the sub-model 'OVW'"}},
        {"a membership removed",
         {"DELETE FROM SUBO WHERE SUBM={SUBM} AND OBJT={ENT1}"},
         nullptr,
         true,
         {},
         {"In the file the Entity \"ENT1\" belongs to the sub-model 'OVW'; in the dictionary it does not"}},
        {"a membership added",
         {"INSERT INTO SUBO(SUBM,OBJT,NUMR) VALUES({SUBM},{ASS0},99)"},
         nullptr,
         true,
         {},
         {"In the dictionary the Association \"ASS0\" belongs to the sub-model 'OVW'; in the file it does "
          "not"}},
        {"a name the file cannot hold",
         {"UPDATE OBJT SET NAME='/END_TABLE' WHERE OBJT={ENT2}"},
         nullptr,
         false,
         {"The extraction stops at the Entity \"ENT2\": the value '/END_TABLE' of its column NAME does not "
          "fit the file"},
         {"Changes on the Entity \"ENT2\"", "/END_TABLE"}},
        {"a model name the file cannot hold",
         {"UPDATE MODL SET NAME='/END_TABLE of it' WHERE MODL={MODEL}"},
         nullptr,
         false,
         {"The extraction stops at the row {MODEL} of the table QELMODL: the value '/END_TABLE of it' of its "
          "column NAME does not fit the file"},
         {"/END_TABLE of it"}},
    };
    // The extraction writes a new file after each edit, while the comparison keeps reading the
    // file from before it, so the difference it reports is the edit itself.
    edits_.ExpectEachReported(
        edits, {ModelId(), Path("edited.cdm"), [&](const std::string& path) { return Extract(path); },
                [&] { return Compare(before); }, Messages, &kCdmReferences});
}

// The file extracted without an entity whose class row is gone lists it among the objects the
// file lacks, named from its OBJT row.
TEST_P(CdmEditedDictionaryTest, AComparisonListsAnObjectWithoutItsClassRowAmongTheMissing) {
    ASSERT_NO_FATAL_FAILURE(Prepare());
    const std::string without = edits_.Fill("DELETE FROM MCDENTT WHERE ENTT={ENT0}");
    ASSERT_TRUE(ExecuteSqlText(nullptr, without.c_str()));
    const std::string edited = Path("edited.cdm");
    ASSERT_EQ(Extract(edited), 1) << Messages();
    ClearMessagesWindow();
    // Run again so that the comparison meets the dictionary without the row whatever the
    // extraction did to the open transaction; deleting a row that is already gone changes nothing.
    ASSERT_TRUE(ExecuteSqlText(nullptr, without.c_str()));
    // The second argument asks for the list of objects the file lacks, which the other test leaves
    // off.
    EXPECT_EQ(Compare(edited, true), 1) << Messages();
    const std::string report = Messages();
    const std::size_t heading = report.find("Dictionary objects missing from the file:");
    ASSERT_NE(heading, std::string::npos) << report;
    // The search starts at the heading, so the same words earlier in the report would not count.
    EXPECT_NE(report.find("    Entity \"ENT0\" (the dictionary holds no row of its class for it)", heading),
              std::string::npos)
        << report;
    RollbackTransaction(nullptr);
}

// Runs both tests once for each backend in the list.
INSTANTIATE_TEST_SUITE_P(Backends, CdmEditedDictionaryTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
