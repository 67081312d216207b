// Projects, models and sub-models made, changed and deleted through the list dialogs, and
// what reaches the dictionary at OK, at Cancel and when a write is refused.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>

#include "tests/shell/list_dialogs_fixture.h"

namespace tq::test {
namespace {

using namespace lists;

TEST_P(ListDialogsTest, ProjectsAreCreatedWithDerivedNamesAndCodesAndTheirAuthors) {
    MakeTwoProjects();
    const std::vector<StoredRow> expected = {
        {"Sales", "SALES", "Sales department", "ADMIN", "", "", "", 0, 0},
        {"stock", "STOCK", "", "SCOTT", "", "", "", 0, 0},
    };
    std::vector<StoredRow> rows = Projects();
    // The ids are handed out by the dictionary and not known beforehand, so they are cleared
    // before the rows are compared whole.
    for (StoredRow& r : rows) {
        r.id = 0;
    }
    EXPECT_EQ(rows, expected);
}

TEST_P(ListDialogsTest, CancelLeavesTheDictionaryUntouched) {
    MakeTwoProjects();
    const std::vector<StoredRow> before = Projects();
    // The deletion is confirmed, so that Cancel has a real one to undo, along with a renamed row
    // and a new one.
    automation::AnswerMessageBox("delete the project", IDYES);
    EXPECT_EQ(RunProjects([](HWND dialog, Grid grid) {
                  grid.Type(0, grid.Find("Sales"), "Selling");
                  NewProject(dialog, grid, "Third", "");
                  grid.Select("stock");
                  Press(dialog, IDC_LIST_DELETE);
                  Press(dialog, kCancel);
              }),
              0);
    // Ids are compared too: a project deleted and made again would not pass for the old one.
    EXPECT_EQ(Projects(), before);
}

TEST_P(ListDialogsTest, ModelsAndSubmodelsAreMadeChangedAndDeletedThroughTheLists) {
    MakeTwoProjects();
    MakeModel("Sales", "Orders", "");
    MakeModel("stock", "Stock items", "TIGER");
    // The expected row takes its id from the dictionary itself, so this comparison is about the
    // other fields.
    EXPECT_EQ(Models("Sales"), (std::vector<StoredRow>{{"Orders", "ORDERS", "", "ADMIN", "", "", "1.0", 0,
                                                        IdOf(Models("Sales"), "Orders")}}));
    EXPECT_EQ(Models("stock").at(0).owner, "TIGER");

    // A sub-model through the models list, with its author typed in the grid.
    OnSubmodels([](HWND dialog, Grid grid) {
        // Opened from the models list, the sub-models list is tied to the model selected there:
        // its project is shown, and the model cannot be changed.
        EXPECT_EQ(Field(dialog, IDC_SUBM_PROJECT), "Sales");
        EXPECT_FALSE(Usable(dialog, IDC_SUBM_MODEL));
        Press(dialog, IDC_LIST_NEW);
        grid.Type(0, grid.Current(), "Overview");
        grid.Type(2, grid.Current(), "TIGER");
        // Pressing New again leaves the first new row, which must pass its checks before the
        // second one opens. The private box then applies to "Detail", the current row.
        Press(dialog, IDC_LIST_NEW);
        grid.Type(0, grid.Current(), "Detail");
        automation::ClickControl(dialog, IDC_SUBM_PRIVATE);
        automation::PumpMessages();
        Press(dialog, kOk);
    });
    // The scripts are prepared from the innermost list outwards, and each closes its own list with
    // OK. The projects list opened below sets the chain going.
    OnModels([](HWND dialog, Grid grid) {
        grid.Select("Orders");
        Press(dialog, IDC_MODL_SUBMODELS);
        Press(dialog, kOk);
    });
    EXPECT_EQ(RunProjects([](HWND dialog, Grid grid) {
                  grid.Select("Sales");
                  Press(dialog, IDC_PROJ_MODELS);
                  Press(dialog, kOk);
              }),
              1);
    const LONG orders = IdOf(Models("Sales"), "Orders");
    std::vector<StoredRow> subs = Submodels(orders);
    // Rows are read in name order, so "Detail" comes first although it was typed second. Its
    // author was left alone and is therefore the user logged in, ADMIN.
    ASSERT_EQ(NamesOf(subs), (std::vector<std::string>{"Detail", "Overview"}));
    EXPECT_EQ(subs[0].owner, "ADMIN");
    EXPECT_EQ(subs[0].priv, 1);
    EXPECT_EQ(subs[1].owner, "TIGER");
    EXPECT_EQ(subs[1].code, "OVERVIEW");

    // Renamed, described, annotated and handed over in the models list opened alone.
    OnModels([](HWND dialog, Grid grid) {
        EXPECT_EQ(GetSortByNameOption(), 1);
        grid.Select("Orders");
        grid.Type(0, grid.Current(), "Customer orders");
        // Each answer to the text editor is prepared just before the button that opens it, so the
        // description and the annotation cannot be mixed up.
        AnswerTextEditor("Orders of our customers");
        Press(dialog, IDC_LIST_DESCRIBE);
        AnswerTextEditor("Check the \"late\" ones");
        Press(dialog, IDC_LIST_ANNOTATE);
        short marker = 0;  // the grid's marker column holds 16 bits
        grid.Send(DTM_SETACCESS, 2, grid.Current());
        grid.Send(DTM_GETCELL, 0, reinterpret_cast<LPARAM>(&marker));
        EXPECT_EQ(marker, 1);
        automation::SetField(dialog, IDC_MODL_AUTHOR, "SCOTT");
        Press(dialog, kOk);
    });
    EXPECT_EQ(ShowModelsDialog(nullptr, nullptr), 1);
    // The id read before the change is expected again: a rename updates the same row. The code
    // stays ORDERS, so it is not derived anew from a changed name.
    EXPECT_EQ(Models("Sales"),
              (std::vector<StoredRow>{{"Customer orders", "ORDERS", "", "SCOTT", "Orders of our customers",
                                       "Check the \"late\" ones", "1.0", 0, orders}}));

    // One sub-model deleted, another renamed, in the sub-models list opened alone.
    OnSubmodels([](HWND dialog, Grid grid) {
        // Opened on its own, the list lets the user choose the model, unlike when it is opened
        // from the models list.
        EXPECT_TRUE(Usable(dialog, IDC_SUBM_MODEL));
        grid.Select("Detail");
        automation::AnswerMessageBox("delete the sub-model 'Detail'", IDYES);
        Press(dialog, IDC_LIST_DELETE);
        grid.Select("Overview");
        grid.Type(0, grid.Current(), "Summary");
        Press(dialog, kOk);
    });
    EXPECT_EQ(ShowSubModelsDialog(nullptr, nullptr, nullptr, nullptr), 1);
    subs = Submodels(orders);
    ASSERT_EQ(NamesOf(subs), (std::vector<std::string>{"Summary"}));
    EXPECT_EQ(subs[0].owner, "TIGER");
    // Here too the code keeps the form it got from the first name.
    EXPECT_EQ(subs[0].code, "OVERVIEW");
}

// Describe's key and OK reach their commands with a new name still in its cell editor: in each
// list the name is the row's before the row is judged, so the row is described and stored.
TEST_P(ListDialogsTest, ANameStillInItsEditorIsTheRowsForDescribeAndOk) {
    // The new name is typed without Return, unlike with Grid::Type, so it sits in the cell's
    // editor when the command arrives. The first row meets the Describe key this way and the
    // second meets OK.
    const auto typeDescribeAndOk = [](HWND dialog, Grid grid, const char* described, const char* other) {
        const auto typeNew = [&](const char* name) {
            Press(dialog, IDC_LIST_NEW);
            automation::TypeText(name);
            automation::PumpMessages();
            // This guards the test itself: were the editor already closed, the checks below would
            // hold without proving anything.
            ASSERT_NE(grid.Send(DTM_GETEDITWINDOW), 0) << "the name is still in its editor";
        };
        typeNew(described);
        // The answer has to be waiting before the key is pressed, because the key opens the
        // editor.
        AnswerTextEditor(std::string("About ") + described);
        automation::PressKey('I', automation::kAlt);  // Descr&ibe
        automation::PumpMessages(dialog);
        typeNew(other);
        Press(dialog, kOk);
    };
    EXPECT_EQ(RunProjects([&](HWND dialog, Grid grid) { typeDescribeAndOk(dialog, grid, "Sales", "Stock"); }),
              1);
    // This list opens only when the projects script below presses its button, with Sales selected,
    // so both models go into that project.
    OnModels([&](HWND dialog, Grid grid) { typeDescribeAndOk(dialog, grid, "Orders", "Items"); });
    EXPECT_EQ(RunProjects([](HWND dialog, Grid grid) {
                  grid.Select("Sales");
                  Press(dialog, IDC_PROJ_MODELS);
                  Press(dialog, kOk);
              }),
              1);
    OnSubmodels([&](HWND dialog, Grid grid) { typeDescribeAndOk(dialog, grid, "Overview", "Detail"); });
    OnModels([](HWND dialog, Grid grid) {
        grid.Select("Orders");
        Press(dialog, IDC_MODL_SUBMODELS);
        Press(dialog, kOk);
    });
    EXPECT_EQ(ShowModelsDialog(nullptr, nullptr), 1);

    // Name, code and description are joined into one string, so that a row without a description
    // ends in a slash, as in "Stock/STOCK/".
    const auto described = [](const std::vector<StoredRow>& rows) {
        std::vector<std::string> out;
        for (const StoredRow& r : rows) {
            out.push_back(r.name + "/" + r.code + "/" + r.description);
        }
        return out;
    };
    EXPECT_EQ(described(Projects()), (std::vector<std::string>{"Sales/SALES/About Sales", "Stock/STOCK/"}));
    EXPECT_EQ(described(Models("Sales")),
              (std::vector<std::string>{"Items/ITEMS/", "Orders/ORDERS/About Orders"}));
    EXPECT_EQ(described(Submodels(IdOf(Models("Sales"), "Orders"))),
              (std::vector<std::string>{"Detail/DETAIL/", "Overview/OVERVIEW/About Overview"}));
}

// Every field of a new sub-model, typed in the grid and the dialog's own fields, reaches its
// own column of the stored row.
TEST_P(ListDialogsTest, EachFieldOfANewSubmodelIsStoredInItsOwnColumn) {
    MakeTwoProjects();
    MakeModel("Sales", "Orders", "");
    OnSubmodels([](HWND dialog, Grid grid) {
        Press(dialog, IDC_LIST_NEW);
        // Each field gets a value unlike the others, and the code is not the one the name would
        // give (OVERVIEW), so a swapped or derived value would show.
        grid.Type(0, grid.Current(), "Overview");
        grid.Type(1, grid.Current(), "OVW_CODE");
        grid.Type(2, grid.Current(), "TIGER");
        automation::SetField(dialog, IDC_SUBM_LABEL, "The overview label");
        automation::SetField(dialog, IDC_SUBM_VERSION, "2.7");
        automation::ClickControl(dialog, IDC_SUBM_PRIVATE);
        automation::PumpMessages();
        Press(dialog, kOk);
    });
    EXPECT_EQ(ShowSubModelsDialog(nullptr, nullptr, nullptr, nullptr), 1);
    const std::vector<StoredRow> subs = Submodels(IdOf(Models("Sales"), "Orders"));
    ASSERT_EQ(subs.size(), 1u);
    // The id is taken from the row itself, which leaves it out of the comparison.
    EXPECT_EQ(subs[0], (StoredRow{"Overview", "OVW_CODE", "The overview label", "TIGER", "", "", "2.7", 1,
                                  subs[0].id}));
}

// The same for a new project and a new model: every field in its own column.
TEST_P(ListDialogsTest, EachFieldOfANewProjectAndModelIsStoredInItsOwnColumn) {
    EXPECT_EQ(RunProjects([](HWND dialog, Grid grid) {
                  Press(dialog, IDC_LIST_NEW);
                  grid.Type(0, grid.Current(), "Sales");
                  // A code typed by hand must be kept in place of the derived SALES.
                  grid.Type(1, grid.Current(), "SALES_CODE");
                  automation::SetField(dialog, IDC_PROJ_LABEL, "Sales department");
                  automation::SetField(dialog, IDC_PROJ_AUTHOR, "SCOTT");
                  Press(dialog, kOk);
              }),
              1);
    const std::vector<StoredRow> projects = Projects();
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0],
              (StoredRow{"Sales", "SALES_CODE", "Sales department", "SCOTT", "", "", "", 0, projects[0].id}));

    // The models script waits here until the projects script below opens the list, with the
    // project just stored selected.
    OnModels([](HWND dialog, Grid grid) {
        Press(dialog, IDC_LIST_NEW);
        grid.Type(0, grid.Current(), "Orders");
        grid.Type(1, grid.Current(), "ORD_CODE");
        automation::SetField(dialog, IDC_MODL_LABEL, "Order handling");
        automation::SetField(dialog, IDC_MODL_AUTHOR, "TIGER");
        automation::SetField(dialog, IDC_MODL_VERSION, "3.1");
        Press(dialog, kOk);
    });
    EXPECT_EQ(RunProjects([](HWND dialog, Grid grid) {
                  grid.Select("Sales");
                  Press(dialog, IDC_PROJ_MODELS);
                  Press(dialog, kOk);
              }),
              1);
    const std::vector<StoredRow> models = Models("Sales");
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models[0],
              (StoredRow{"Orders", "ORD_CODE", "Order handling", "TIGER", "", "", "3.1", 0, models[0].id}));
}

TEST_P(ListDialogsTest, AChangeOfProjectSavesThePendingRowsWithoutAskingAndReloads) {
    MakeTwoProjects();
    MakeModel("stock", "Stock items", "");
    OnModels([](HWND dialog, Grid grid) {
        // The list opens on Sales, the first project by name, which holds no models yet.
        EXPECT_EQ(Field(dialog, IDC_MODL_PROJECT), "Sales");
        EXPECT_EQ(grid.Rows(), 0);
        Press(dialog, IDC_LIST_NEW);
        grid.Type(0, grid.Current(), "Invoices");
        // Choosing another project is what stores "Invoices". No message box is answered in this
        // test, because none is expected.
        Choose(dialog, IDC_MODL_PROJECT, "stock");
        EXPECT_EQ(grid.Names(), "Stock items ");
        Choose(dialog, IDC_MODL_TYPE, "PDM");  // the conceptual model is not listed as physical
        EXPECT_EQ(grid.Rows(), 0);
        // A type lets models be made once its classes are registered.
        EXPECT_EQ(Usable(dialog, IDC_LIST_NEW), FindClassRecord(kPhysicalModelClass) != nullptr);
        Press(dialog, kCancel);
    });
    // The result is 0 because the dialog ended with Cancel, yet "Invoices" is in the dictionary:
    // Cancel does not reach back past the change of project.
    EXPECT_EQ(ShowModelsDialog(nullptr, nullptr), 0);
    EXPECT_EQ(NamesOf(Models("Sales")), (std::vector<std::string>{"Invoices"}));
}

TEST_P(ListDialogsTest, AProjectThatGainedModelsMeanwhileIsKeptAndTheRestIsSaved) {
    MakeTwoProjects();
    // The id is needed for the statement below, which names the project by number and runs while
    // the dialog is open.
    const LONG stock = IdOf(Projects(), "stock");
    // Two boxes are expected: the question when Delete is pressed, and the refusal when OK tries
    // to carry it out.
    automation::AnswerMessageBox("delete the project 'stock'", IDYES);
    automation::AnswerMessageBox("The project 'stock' still holds some models.", IDOK);
    EXPECT_EQ(RunProjects([&](HWND dialog, Grid grid) {
                  grid.Select("stock");
                  Press(dialog, IDC_LIST_DELETE);
                  EXPECT_EQ(grid.Names(), "Sales ");
                  // With stock gone from the grid, Sales is row 0. Its new name is the change that
                  // must be saved although the deletion is refused.
                  grid.Type(0, 0, "Selling");
                  // Another user gives the project a model while the row waits for OK.
                  ASSERT_TRUE(RunAdminSql(
                      source_,
                      "INSERT INTO MODL(MODL,PROJ,MCLS,NAME,CODE,VERS,DSCR,ANNT,LABL,CDAT,CUSR,MDAT,"
                      "MUSR,GRPH) VALUES (90001," +
                          std::to_string(stock) +
                          ",1,'Late','LATE','',0,0,'',CURRENT_TIMESTAMP,1,CURRENT_TIMESTAMP,1,0)"));
                  Press(dialog, kOk);
              }),
              1);
    // The project stock was missing from the grid but is still in the dictionary, next to the
    // renamed one.
    EXPECT_EQ(NamesOf(Projects()), (std::vector<std::string>{"Selling", "stock"}));
    EXPECT_EQ(Boxes("still holds some models"), 1);
}

TEST_P(ListDialogsTest, AWriteTheDatabaseRefusesRollsBackAndKeepsTheDialogOpen) {
    MakeTwoProjects();
    const bool sqlite = GetParam() == DbBackend::SQLite;
    // The trigger refuses updates of projects but lets inserts through, so the new row is written
    // before the renamed one fails. SQLite holds the refusal in the trigger itself; PostgreSQL
    // needs a function first, and the trigger that calls it follows below.
    ASSERT_TRUE(RunAdminSql(source_, sqlite ? "CREATE TRIGGER tqrefuse BEFORE UPDATE ON PROJ BEGIN "
                                              "SELECT RAISE(ABORT, 'refused'); END"
                                            : "CREATE FUNCTION tqrefuse() RETURNS trigger AS $$ BEGIN "
                                              "RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"));
    if (!sqlite) {
        ASSERT_TRUE(RunAdminSql(
            source_,
            "CREATE TRIGGER tqrefuse BEFORE UPDATE ON PROJ FOR EACH ROW EXECUTE FUNCTION tqrefuse()"));
    }
    const std::vector<StoredRow> before = Projects();
    EXPECT_EQ(RunProjects([](HWND dialog, Grid grid) {
                  NewProject(dialog, grid, "Alpha", "");  // inserted first, then rolled back
                  grid.Type(0, grid.Find("stock"), "Stocks");
                  automation::AnswerNextMessageBox(IDOK);  // the database layer's report
                  Press(dialog, kOk);
                  EXPECT_TRUE(IsWindow(dialog));
                  // The grid still shows the new row and the changed name, so after a refused
                  // write the user's work is there to be tried again.
                  EXPECT_EQ(grid.Names(), "Alpha Sales Stocks ");
                  Press(dialog, kCancel);
              }),
              0);
    // An answer that was not used would otherwise be waiting for a later message box.
    automation::ClearAnswers();
    // "Alpha" must be missing here, which shows that the insert was undone together with the
    // failed update.
    EXPECT_EQ(Projects(), before);
}

TEST_P(ListDialogsTest, AnEditedAnnotationIsSavedAndItsMarkerFollows) {
    MakeTwoProjects();
    // The lambda reads the cell of the current row, so a row has to be selected first. The
    // starting value -1 is neither of the two expected states and would reveal a cell that was not
    // filled in.
    auto marker = [](Grid grid) {
        short flag = -1;  // the grid's marker column holds 16 bits
        grid.Send(DTM_SETACCESS, 2, grid.Current());
        grid.Send(DTM_GETCELL, 0, reinterpret_cast<LPARAM>(&flag));
        return flag;
    };
    // Each step reopens the list on what the step before has stored: a first note, a changed one,
    // then an empty one, which must take the marker away again.
    const struct {
        const char* typed;
        int marker;
    } steps[] = {{"First note", 1}, {"Second note", 1}, {"", 0}};
    for (const auto& step : steps) {
        EXPECT_EQ(RunProjects([&](HWND dialog, Grid grid) {
                      grid.Select("stock");
                      AnswerTextEditor(step.typed);
                      Press(dialog, IDC_LIST_ANNOTATE);
                      EXPECT_EQ(marker(grid), step.marker) << step.typed;
                      Press(dialog, kOk);
                  }),
                  1);
        EXPECT_EQ(Projects().at(1).annotation, step.typed);
    }
}

// The pixels the dialog shows in one cell of the grid's current row, once every paint is done.
std::vector<std::uint32_t> ShownCell(Grid grid, int column) {
    automation::PumpMessages();
    // The row goes in as the rectangle's top and comes back replaced by the cell's edges. If the
    // grid refuses, the list of pixels stays empty, which callers must check for.
    RECT cell{0, grid.Current(), 0, 0};
    std::vector<std::uint32_t> pixels;
    if (!grid.Send(DTM_GETCELLRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&cell))) {
        return pixels;
    }
    // The cell is given relative to the grid, while the picture covers the whole dialog window.
    // Both are brought to screen positions and subtracted: a cell starting at 130 in a window
    // starting at 100 begins at pixel column 30.
    MapWindowPoints(grid.Window(), nullptr, reinterpret_cast<POINT*>(&cell), 2);
    RECT window{};
    GetWindowRect(grid.dialog, &window);
    cairo_surface_t* surface = gdi::WindowSurface(grid.dialog);
    if (surface == nullptr) {
        return pixels;
    }
    // Cairo may still hold drawing back, and its pixels may be read directly only after a flush.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = cell.top - window.top; y < cell.bottom - window.top; ++y) {
        // The stride counts bytes and can be more than the width times four, so the row's start is
        // found on the byte pointer before it is read as 32-bit pixels.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = cell.left - window.left; x < cell.right - window.left; ++x) {
            pixels.push_back(row[x]);
        }
    }
    // The pixels are copied by now; the surface must not be used after this, nor the data pointer
    // taken from it.
    cairo_surface_destroy(surface);
    return pixels;
}

// Annotating a row that had no annotation ticks its "N" marker on the screen at once, in
// every list that shows one.
TEST_P(ListDialogsTest, AnAnnotationsMarkerIsDrawnAtOnce) {
    MakeTwoProjects();
    MakeModel("Sales", "Orders", "");
    OnSubmodels([](HWND dialog, Grid grid) {
        Press(dialog, IDC_LIST_NEW);
        grid.Type(0, grid.Current(), "Overview");
        Press(dialog, kOk);
    });
    EXPECT_EQ(ShowSubModelsDialog(nullptr, nullptr, nullptr, nullptr), 1);

    // The marker's column is passed in because it differs: 2 in the projects and models lists, 4
    // in the sub-models list, where author and private come before it.
    auto annotate = [](HWND dialog, Grid grid, const char* row, int markerColumn) {
        grid.Select(row);
        const std::vector<std::uint32_t> before = ShownCell(grid, markerColumn);
        // Two failed readings would both be empty, so the first one is checked before it serves as
        // the picture to compare with.
        ASSERT_FALSE(before.empty());
        AnswerTextEditor("A note");
        Press(dialog, IDC_LIST_ANNOTATE);
        EXPECT_EQ(grid.Send(DTM_STATE, DT_STATE_QUERY), 1) << "the grid draws again";
        // The row stays selected and nothing is clicked between the two readings, so the
        // difference comes from the marker being redrawn, not from a moved selection.
        EXPECT_NE(ShownCell(grid, markerColumn), before) << "the marker of " << row << " is shown ticked";
        Press(dialog, kCancel);
    };
    EXPECT_EQ(RunProjects([&](HWND dialog, Grid grid) { annotate(dialog, grid, "Sales", 2); }), 0);
    OnSubmodels([&](HWND dialog, Grid grid) { annotate(dialog, grid, "Overview", 4); });
    EXPECT_EQ(ShowSubModelsDialog(nullptr, nullptr, nullptr, nullptr), 0);
    OnModels([&](HWND dialog, Grid grid) { annotate(dialog, grid, "Orders", 2); });
    EXPECT_EQ(ShowModelsDialog(nullptr, nullptr), 0);
}

TEST_P(ListDialogsTest, AProjectWithModelsCannotBeDeleted) {
    MakeTwoProjects();
    MakeModel("Sales", "Orders", "");
    // Only the refusal is answered: the models are noticed when Delete is pressed, before the user
    // is asked to confirm.
    automation::AnswerMessageBox("The project 'Sales' still holds some models.", IDOK);
    EXPECT_EQ(RunProjects([](HWND dialog, Grid grid) {
                  grid.Select("Sales");
                  Press(dialog, IDC_LIST_DELETE);
                  EXPECT_EQ(grid.Names(), "Sales stock ");
                  // OK still succeeds after the refusal and must leave both projects stored.
                  Press(dialog, kOk);
              }),
              1);
    EXPECT_EQ(NamesOf(Projects()), (std::vector<std::string>{"Sales", "stock"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, ListDialogsTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
