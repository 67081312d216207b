// Names two objects share, in models of both kinds, on every backend. A name is a key only where
// a run matches a new object by it: two entities, or two tables, of one name are both stored by
// every run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/pdm/driven_runs_fixture.h"
#include "tests/pdm/pdm_file_builder.h"
#include "tests/support/dictionary_invariants.h"

namespace tq::test {
namespace {

// What differs between the kinds: the section of the objects the cases edit, and two of them by
// code.
struct Kind {
    ModelKind model;
    const char* section;  // entities or tables
    int classId;
    const char* classTable;  // the class's own table and its key, which holds the label
    const char* classKey;
    const char* a;
    const char* b;
    const char* c;
    const char* submodelA;
    const char* submodelB;
};

const Kind kConceptual = {
    {false, "CDM", "Orders", "ORD"}, "QELENTT", 4, "MCDENTT", "ENTT", "ENT0", "ENT4", "ENT1", "OVW", "DET"};
const Kind kPhysical = {
    {true, "PDM", "", "GEN"}, "QELTABL", 34, "MPDTABL", "TABL", "T0", "T1", "T2", "EVEN", "ODD"};

class ObjectKeysTest : public DrivenRunsTest {
protected:
    // The model as it stands, extracted into a file of its own.
    std::string Extracted() {
        const std::string path = Path("extracted-" + std::to_string(++files_) + "." + kind_.model.type);
        EXPECT_EQ(Extract(kind_.model, path, model_), 1) << Messages();
        return path;
    }
    Kind kind_{};
    long model_ = 0;
    int files_ = 0;
};

// Two objects of one name, in a first run, a run over what it extracted (by id), a run into a
// model of another project (by key, where both codes are found) and a replacement: every run
// stores the model the file means, both objects and what hangs on them, and leaves none aside.
TEST_P(ObjectKeysTest, TwoObjectsOfOneNameAreBothStoredByEveryRun) {
    for (const Kind& k : {kConceptual, kPhysical}) {
        SCOPED_TRACE(k.model.type);
        const std::string generated = Path("named." + k.model.type);
        ASSERT_TRUE(k.model.physical
                        ? GeneratePdmModelFile(generated, 4, false, k.model.code, 1000, 10, false, true)
                        : GenerateCdmModelFile(generated, 8, k.model.name, k.model.code, 1000, false,
                                               {"Sales", "SAL"}, 2));
        kind_ = k;
        const std::string shared = k.model.physical ? "Table 0" : "Entity 0";
        ASSERT_TRUE(EditModelFile(generated, {{k.section, "NAME", shared, "CODE", k.b}}));
        const auto means = [&](const std::string& path) {
            return reference::ComparableRows(
                reference::ReferenceOf(ReadModelFileSections(path), k.model.physical), k.model.physical);
        };
        const auto stores = [&](const std::string& path, LONG model) {
            const std::string extracted = Path("named-extracted." + k.model.type);
            EXPECT_EQ(Extract(k.model, extracted, model), 1) << Messages();
            EXPECT_EQ(reference::RowDifferences(means(path), Comparable(extracted, k.model.physical)), "");
            EXPECT_EQ(DictionaryInvariantBreaks(), std::vector<std::string>{});
        };

        ASSERT_EQ(Drive(k.model, generated, kRunModeConsolidate, "", CreateWhatIsMissing), 1) << Messages();
        EXPECT_EQ(Messages().find("left aside"), std::string::npos) << Messages();
        model_ = ModelOf(k.model, "SAL");
        stores(generated, model_);
        // A second model, in another project, under ids of its own.
        const std::string first = Path("named-first." + k.model.type);
        ASSERT_TRUE(ToCopy(generated, first));
        ASSERT_EQ(Drive(k.model, first, kRunModeConsolidate, "", CreateWhatIsMissing), 1) << Messages();

        // Both changed, by id.
        const std::string byId = Extracted();
        ASSERT_TRUE(EditModelFile(byId, {{k.section, "LABL", "First of the name", "CODE", k.a},
                                         {k.section, "@", "2", "CODE", k.a},
                                         {k.section, "LABL", "Second of the name", "CODE", k.b},
                                         {k.section, "@", "2", "CODE", k.b}}));
        ASSERT_EQ(Drive(k.model, byId, kRunModeConsolidate, ""), 1) << Messages();
        EXPECT_EQ(Messages().find("left aside"), std::string::npos) << Messages();
        stores(byId, model_);

        const std::string copy = Path("named-copy." + k.model.type);
        ASSERT_TRUE(ToCopy(byId, copy));
        ASSERT_EQ(Drive(k.model, copy, kRunModeConsolidate, "", TakeAsReference), 1) << Messages();
        EXPECT_EQ(Messages().find("left aside"), std::string::npos) << Messages();
        stores(copy, ModelOf(k.model, "CPY"));

        ASSERT_EQ(Drive(k.model, byId, kRunModeReplace, "",
                        [] { automation::AnswerMessageBox("Do you want to do the replacement?", IDOK); }),
                  1)
            << Messages();
        EXPECT_EQ(Messages().find("left aside"), std::string::npos) << Messages();
        // The model made again.
        stores(byId, ModelOf(k.model, "SAL"));
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ObjectKeysTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
