// Rows of a conceptual model file that need an object the same file deletes, kept as an
// extraction wrote them: each is passed over (with its warning line, unless the file deletes it
// too) and never stored on the deleted object, whatever the user answers; a rule's list or a
// membership that names it drops it. After the run no stored id names an object the
// dictionary no longer holds, and the model extracts without leaving anything out.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/cdm/cdm_file_builder.h"
#include "tests/cdm/cdm_run_fixture.h"
#include "tests/support/deletion_runs.h"

namespace tq::test {
namespace {

class CdmDeletedParentsTest : public CdmRunTest {};

// Each case deletes one object in the file, by its code (or name), and keeps everything else
// as extracted. The model: entities ENT0-ENT5, associations ASS0-ASS2 each linked to two
// entities, relationships ENT0-ENT1, ENT2-ENT3, ENT4-ENT5, two properties an entity, one an
// association, inheritances on ENT0 (to ENT1, ENT2) and ENT3, rules naming ENT0 and ITEM0,
// ENT1 and ITEM1, two sub-models holding every entity, association, link, relationship and
// inheritance.
TEST_P(CdmDeletedParentsTest, NothingIsStoredOnAnObjectTheFileDeletes) {
    const std::string leftAside = "is left aside: an object it depends on is not in the run";
    const std::string lostLine = "of its column LOBJ: the run deletes that object";
    const DeletionCase cases[] = {
        // Its 2 properties, its link, its relationship, its inheritance and that one's 2 links;
        // the rule's list.
        {"the entity ENT0",
         "QELENTT",
         "CODE",
         "ENT0",
         {{leftAside, 7}, {"of the table QELLINH " + leftAside, 2}, {lostLine, 1}, {"QELSUBO", 0}},
         "SELECT COUNT(*) FROM OBJT WHERE MODL=# AND CLSS IN (6,7,8,10,11)",
         5 + 2 + 10 + 1 + 2},
        {"the data item ITEM0, used by an entity and an association",
         "QELINFO",
         "CODE",
         "ITEM0",
         {{leftAside, 2}, {lostLine, 1}},
         "SELECT COUNT(*) FROM OBJT WHERE MODL=# AND CLSS IN (8,9)",
         11 + 2},
        {"the association ASS0 and its links",
         "QELASSC",
         "CODE",
         "ASS0",
         {{"of the table QELLINK " + leftAside, 2}, {"of the table QELPASS " + leftAside, 1}},
         "SELECT COUNT(*) FROM OBJT WHERE MODL=# AND CLSS IN (6,9)",
         4 + 2},
        {"the relationship REL0, a member of a sub-model",
         "QELRLSH",
         "CODE",
         "REL0",
         {{leftAside, 0}, {"QELSUBO", 0}},
         "SELECT COUNT(*) FROM SUBO WHERE OBJT IN (SELECT OBJT FROM OBJT WHERE MODL=# AND CLSS=7)",
         2},
        {"the inheritance on ENT0 and its links",
         "QELINHR",
         "NAME",
         "Kinds 0",
         {{"of the table QELLINH " + leftAside, 2}},
         "SELECT COUNT(*) FROM OBJT WHERE MODL=# AND CLSS=11",
         2},
        {"the domain DOM0, which its data items only lose",
         "QELDOMN",
         "CODE",
         "DOM0",
         {{leftAside, 0}},
         "SELECT COUNT(*) FROM OBJT WHERE MODL=# AND CLSS=3",
         12},
    };
    int n = 0;
    for (const DeletionCase& c : cases) {
        for (const bool yes : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (yes ? ", Yes to all" : ", No to all"));
            const std::string code = "DP" + std::to_string(++n), name = "Model " + code;
            const std::string source = Path(code + "-source.cdm"), path = Path(code + ".cdm");
            ASSERT_TRUE(GenerateCdmModelFile(source, 6, name, code, 1000, false, {"Sales", "SAL"}, 2));
            if (n > 1) {
                automation::AnswerMessageBox("does not exist", IDYES);
                RunContext first = Run(source, kRunModeConsolidate, name.c_str(), code.c_str());
                ASSERT_EQ(ConsolidateCdmModelFile(nullptr, &first), 1) << Messages();
            } else {
                ASSERT_EQ(ConsolidateNew(source, name.c_str(), code.c_str()), 1) << Messages();
            }
            ASSERT_EQ(Extract(path, code.c_str()), 1) << Messages();
            ASSERT_TRUE(EditModelFile(path, {{c.table, "@", "4", c.column, c.value}}));
            // Yes or No to every question, which none should need.
            std::vector<std::string> asked;
            automation::AllowUnusedAnswers();
            AnswerEveryConfirmation(&asked, yes ? IDC_CONFIRM_YES_ALL : IDC_CONFIRM_NO_ALL);
            ClearMessagesWindow();
            RunContext run = Run(path, kRunModeConsolidate, name.c_str(), code.c_str());
            run.modelId = ModelId(code.c_str());
            ASSERT_EQ(ConsolidateCdmModelFile(nullptr, &run), 1) << Messages();
            automation::ClearAnswers();
            // Nothing of the deleted object is to be recreated: no question is asked.
            EXPECT_EQ(asked, std::vector<std::string>{});
            ExpectDeletionRun(c, Messages(), ModelId(code.c_str()));
            // What the dictionary holds extracts whole: nothing names what is gone.
            ClearMessagesWindow();
            ASSERT_EQ(Extract(Path(code + "-after.cdm"), code.c_str()), 1) << Messages();
            EXPECT_EQ(Messages().find("Warning"), std::string::npos) << Messages();
        }
    }
}

// Rows the file moves from one entity to another, where the file deletes one of the two:
// - moved off ENT1, which it deletes, onto ENT5 (marked changed), each keeps its id and names ENT5;
// - moved onto ENT4, which it deletes, from ENT1 and deleted with it, each goes, though ENT1
//   stays; the same onto an entity the file adds and deletes, which the run skips.
// Whatever the user answers, nothing is asked and no stored row names what the run deleted.
TEST_P(CdmDeletedParentsTest, ARowTheFileMovesFollowsTheFileWhateverItsOldEntity) {
    const std::vector<MovedRows> rows = {{"QELLINK", "ENTT", "MCDLINK", "LNKN", "ENTT"},
                                         {"QELRLSH", "ENTT2", "MCDRLSH", "RLSH", "ENT2"},
                                         {"QELLINH", "ENTT", "MCDLINH", "LINH", "ENTT"},
                                         {"QELPENT", "ENTT", "MCDPENT", "PENT", "ENTT"}};
    enum class Move { OffEnt1, OntoEnt4, OntoNewEntity };
    int n = 0;
    for (const Move move : {Move::OffEnt1, Move::OntoEnt4, Move::OntoNewEntity}) {
        for (const bool yes : {true, false}) {
            const bool onto = move != Move::OffEnt1;
            SCOPED_TRACE(std::string(move == Move::OffEnt1    ? "off ENT1"
                                     : move == Move::OntoEnt4 ? "onto ENT4"
                                                              : "onto a new entity") +
                         (yes ? ", Yes to all" : ", No to all"));
            const std::string code = "MV" + std::to_string(++n), name = "Model " + code;
            const std::string source = Path(code + "-source.cdm"), path = Path(code + ".cdm");
            ASSERT_TRUE(GenerateCdmModelFile(source, 6, name, code, 1000, false, {"Sales", "SAL"}, 2));
            automation::AnswerMessageBox(n > 1 ? "does not exist" : "create the project", IDYES);
            RunContext first = Run(source, kRunModeConsolidate, name.c_str(), code.c_str());
            ASSERT_EQ(ConsolidateCdmModelFile(nullptr, &first), 1) << Messages();
            ASSERT_EQ(Extract(path, code.c_str()), 1) << Messages();
            const LONG model = ModelId(code.c_str());
            const auto entity = [model](const char* entityCode) {
                return QueryNumber(WithModel(
                    std::string("SELECT OBJT FROM OBJT WHERE MODL=# AND CODE='") + entityCode + "'", model));
            };
            const std::string from = std::to_string(entity("ENT1"));
            std::string deleted = std::to_string(entity(move == Move::OffEnt1 ? "ENT1" : "ENT4"));
            const long to = entity("ENT5");
            ModelFileTables file(path);
            ASSERT_TRUE(file.ok());
            FileTable& entities = *file.Find("QELENTT");
            TableRecord* gone = nullptr;
            for (TableRecord* row : entities.rows) {
                gone = ModelFileTables::Get(entities, row, "OID") == deleted ? row : gone;
            }
            ASSERT_NE(gone, nullptr);
            if (move == Move::OntoNewEntity) {
                deleted = "990001";
                file.Clone("QELENTT", gone,
                           {{"@", "5"},
                            {"OID", deleted},
                            {"ENTT", deleted},
                            {"NAME", "New entity"},
                            {"CODE", "ENT_NEW"}});
            } else {
                ModelFileTables::Set(entities, gone, "@", "4");
            }
            const std::vector<MovedRow> moved =
                MoveRows(file, rows, from, onto ? deleted : std::to_string(to), onto ? "4" : "2");
            ASSERT_EQ(moved.size(), 5u);
            ASSERT_TRUE(file.Save(path));

            std::vector<std::string> asked;
            automation::AllowUnusedAnswers();
            AnswerEveryConfirmation(&asked, yes ? IDC_CONFIRM_YES_ALL : IDC_CONFIRM_NO_ALL);
            ClearMessagesWindow();
            RunContext run = Run(path, kRunModeConsolidate, name.c_str(), code.c_str());
            run.modelId = model;
            ASSERT_EQ(ConsolidateCdmModelFile(nullptr, &run), 1) << Messages();
            automation::ClearAnswers();
            EXPECT_EQ(asked, std::vector<std::string>{});
            ExpectMovedRows(moved, onto ? 0 : to, onto);
            EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM OBJT WHERE OBJT=" + deleted), 0);
            EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM OBJT WHERE OBJT=" + from), onto ? 1 : 0);
            EXPECT_EQ(DictionaryInvariantBreaks(), std::vector<std::string>{});
            if (move != Move::OntoEnt4) {
                EXPECT_EQ(CountInText(Messages(), "left aside"), 0u) << Messages();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, CdmDeletedParentsTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
