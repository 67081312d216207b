// Who may consolidate which sub-models, on every backend: owners and administrators pass,
// another user's private sub-models are taken out of the run as the acting user agrees.

#include <gtest/gtest.h>

#include <string>

#include "repository/model_access.h"
#include "repository/submodels.h"
#include "tests/foundation/box_log.h"
#include "tests/repository/model_fixture.h"

namespace tq::test {
namespace {

// Puts CheckSubModelRights through one table of cases on each backend and compares its result, the
// box it shows, the line it logs and the mark left on the chosen sub-model. The cases share one
// stored model with the sub-model 'Orders', whose owner and privacy are rewritten before each
// check. The run and the list of sub-models in memory are built anew each time, and the list entry
// carries the id of the stored row but neither its owner nor its privacy.
enum class Chosen { NoList, MainModel, Public, OthersPrivate, OwnPrivate, DeletedUsersPrivate };

struct RightsCase {
    const char* what;
    const char* actor;
    std::int32_t mode;
    std::int32_t subMode;
    const char* projectOwner;  // null: not given
    const char* modelAuthor;
    Chosen chosen;
    // The button that answers the box; in the cases that show none it is IDOK and plays no part.
    int answer;
    int result;
    const char* box;   // part of the one box shown, empty for none
    const char* line;  // in the Messages window
    bool stillChosen;  // the chosen sub-model's mark afterwards
};

class SubmodelRightsTest : public ModelTest {};

TEST_P(SubmodelRightsTest, OnlyOwnersChangeAModelAndOnlyTheirOwnPrivateSubmodels) {
    const char* k7227 = "You are not the owner of the model 'Sales'. You can't update its data.";
    const char* k6041 =
        "Do you want to continue without updating the sub-models on which you have no modification right?s";
    // The first six cases pass without a box whatever is chosen: the actor is an administrator,
    // the mode or sub-mode asks for no ownership, or the actor owns the project or the model. In
    // the others the writer owns neither, so the chosen sub-models decide.
    const RightsCase cases[] = {
        {"administrator", "admin", 1, 1, "OTHER", "OTHER", Chosen::MainModel, IDOK, 1, "", "", true},
        {"simulation", "writer", 3, 1, "OTHER", "OTHER", Chosen::MainModel, IDOK, 1, "", "", true},
        {"replacement", "writer", 2, 1, "OTHER", "OTHER", Chosen::MainModel, IDOK, 1, "", "", true},
        {"creating run", "writer", 1, 2, "OTHER", "OTHER", Chosen::MainModel, IDOK, 1, "", "", true},
        {"project owner", "writer", 1, 1, "WRITER", "OTHER", Chosen::OthersPrivate, IDOK, 1, "", "", true},
        {"model owner", "writer", 1, 1, nullptr, "WRITER", Chosen::OthersPrivate, IDOK, 1, "", "", true},
        {"no sub-model list", "writer", 1, 1, "OTHER", "OTHER", Chosen::NoList, IDOK, 0, k7227, "", true},
        {"main model chosen", "writer", 1, 1, "OTHER", "OTHER", Chosen::MainModel, IDOK, 0, k7227, "", true},
        {"public sub-model", "writer", 1, 1, "OTHER", "OTHER", Chosen::Public, IDOK, 1, "", "", true},
        {"own private sub-model", "writer", 1, 1, "OTHER", "OTHER", Chosen::OwnPrivate, IDOK, 1, "", "",
         true},
        {"another's private, go on", "writer", 1, 1, "OTHER", "OTHER", Chosen::OthersPrivate, IDOK, 1, k6041,
         "The sub-model 'Orders' of the model 'Sales' is a private sub-model of the user 'OTHER'. You can't "
         "modify "
         "it.",
         false},
        {"another's private, cancelled", "writer", 1, 1, "OTHER", "OTHER", Chosen::OthersPrivate, IDCANCEL, 0,
         k6041, "is a private sub-model of the user 'OTHER'", false},
        {"deleted user's private", "writer", 1, 1, "OTHER", "OTHER", Chosen::DeletedUsersPrivate, IDOK, 1,
         k6041, "is a private sub-model of the user '... someone'", false},
    };
    const LONG modelId = AddModel("Sales", "SAL", kConceptualModelClass, otherId);
    SubmodelRecord orders{};
    CopyStringN(orders.name, "Orders", 30);
    CopyStringN(orders.code, "ORD", 30);
    ASSERT_EQ(InsertSubmodel(nullptr, modelId, &orders), 1);
    ASSERT_TRUE(CommitTransaction(nullptr));
    for (const RightsCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The id 999 plays the user who is gone; the expected line then names the owner '...
        // someone' in place of a user name.
        const std::int32_t owner = c.chosen == Chosen::OwnPrivate            ? writerId
                                   : c.chosen == Chosen::DeletedUsersPrivate ? 999
                                                                             : otherId;
        // The administrator rewrites the owner, as the actor of the case may have no right to; the
        // actor must be back in place before the check, which judges whoever is acting.
        ActAs("admin");
        ASSERT_EQ(SetSubmodelOwnerAndPrivacy(nullptr, orders.id, owner, c.chosen == Chosen::Public ? 0 : 1),
                  1);
        ASSERT_TRUE(CommitTransaction(nullptr));
        ActAs(c.actor);

        RunContext run;
        InitRunContext(&run);
        run.mode = c.mode;
        run.subMode = c.subMode;
        ModelFileHeader model = ModelHeader("Sales", "SAL", projectId);
        model.id = modelId;  // as the run has matched it
        CopyStringN(model.author, c.modelAuthor, 30);
        SubmodelRecord* entry = nullptr;
        if (c.chosen != Chosen::NoList) {
            model.submodels = CreatePointerList(2, 2);
            SubmodelRecord* main = NewSubmodelRecord();
            main->fileNumber = kMainModelNumber;
            // The main model is marked in its own case alone, while 'Orders' below is marked in
            // each case that has a list. The refusal in "main model chosen" therefore comes from
            // the main model's mark, not from 'Orders'.
            SetSubmodelSelected(nullptr, main, c.chosen == Chosen::MainModel);
            AppendPointer(model.submodels, main);
            entry = NewSubmodelRecord();
            entry->fileNumber = entry->id = orders.id;
            CopyStringN(entry->name, "Orders", 30);
            SetSubmodelSelected(nullptr, entry, 1);
            AppendPointer(model.submodels, entry);
        }
        // The run borrows the list of the model header; FreeSubmodelList frees it once, through
        // the header, at the end of the case.
        run.submodels = model.submodels;
        ClearMessagesWindow();
        // Neither 0 nor 1, so a check that never ran can't pass for an answer.
        int result = -1;
        const auto boxes = BoxesShownBy(
            [&] { result = CheckSubModelRights(nullptr, &run, &model, c.projectOwner); }, c.answer);
        EXPECT_EQ(result, c.result);
        if (c.box[0] == '\0') {
            // The text after << is evaluated only when the expectation fails, that is when there
            // is a first box to print.
            EXPECT_TRUE(boxes.empty()) << boxes[0].text;
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            // The text of the box is compared whole, while for the log line below a part is
            // enough.
            EXPECT_EQ(boxes[0].text, c.box);
        }
        const std::string log = MessagesText();
        EXPECT_EQ(log.empty(), c.line[0] == '\0') << log;
        // An empty line is found in any text, so for those cases the expectation above, that the
        // log is empty, is the one that counts.
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        if (entry != nullptr) {
            // Without a list there is no entry to look at. When the box is cancelled the mark is
            // gone as well, although the run is refused.
            EXPECT_EQ((entry->status & kSubmodelSelected) != 0, c.stillChosen);
        }
        FreeSubmodelList(&model);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, SubmodelRightsTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
