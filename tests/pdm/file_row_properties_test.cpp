// Rows a model file may hold that a careful program must not store as they stand, for every
// class and side table of both model kinds, on every backend: a row that names what the same
// file deletes, two rows that share a key (by id and by key, either order, cut at their
// column's width or not, with blanks at the cut or not), and a row that names a row of the
// wrong kind. Whatever the answers, after the run every stored id names a row of its kind
// and model, no two rows share a key, no value ends in a blank, and a row left aside leaves
// its dictionary rows as they were.
//
// The cases come from the shapes of the sections (tests/support/model_file_reference.h): each
// number column of each section, each key. Each run stops at its commit question, where the
// dictionary is looked at, and is rolled back.
//
// By default each key is run by key in one of its orders only, a different one from section
// to section; TQ_PROPERTY_SWEEP=full runs every key in every order both ways.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/cdm/cdm_file_builder.h"
#include "tests/dictionary_db/table_dump.h"
#include "tests/pdm/driven_runs_fixture.h"
#include "tests/support/dictionary_invariants.h"
#include "tests/support/model_file_reference.h"
#include "tests/support/model_file_tables.h"

namespace tq::test {
namespace {

using reference::Need;
using reference::Shape;

const ModelKind kConceptual = {false, "CDM", "Orders", "ORD"};
const ModelKind kPhysical = {true, "PDM", "Warehouse", "WHS"};

// The rows of objects and of their side tables in a dump that hold the id in a column (the
// ids of other tables may be the same number).
std::vector<std::string> RowsNaming(const std::vector<std::string>& rows, const std::string& id) {
    std::vector<std::string> of;
    for (const std::string& r : rows) {
        const std::string table = r.substr(0, r.find(' '));
        const bool objects =
            table == "OBJT" || table == "SUBO" || table == "EXAV" || table == "EXAT" || table == "CNST" ||
            ((table.rfind("MCD", 0) == 0 || table.rfind("MPD", 0) == 0) && table != "MPDMODL");
        if (!objects) {
            continue;
        }
        const std::string cell = "=" + id;
        const std::size_t at = r.find(cell + " ");
        const bool last =
            r.size() >= cell.size() && r.compare(r.size() - cell.size(), cell.size(), cell) == 0;
        if (!id.empty() && (at != std::string::npos || last)) {
            of.push_back(r);
        }
    }
    return of;
}

// A row of a section, by its place in the file.
struct Place {
    std::string section;
    std::size_t row = 0;
};

class FileRowPropertiesTest : public DrivenRunsTest {
protected:
    void SetUp() override {
        DrivenRunsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        confirm_ = true;
    }

    // The sample of the kind consolidated, extracted into the file each case edits, and
    // consolidated also by key into a second model. The rows of each as the cases find them.
    std::string Base(const ModelKind& kind) {
        const std::string sample = Path("sample." + kind.type), base = Path("base." + kind.type);
        if (kind.physical) {
            WriteFile(sample, ReadFile(Full()));
        } else {
            EXPECT_TRUE(
                GenerateCdmModelFile(sample, 9, kind.name, kind.code, 1000, true, {"Logistics", "LOG"}, 2));
        }
        confirm_ = false;
        EXPECT_EQ(Drive(kind, sample, kRunModeConsolidate, "", CreateWhatIsMissing), 1) << Messages();
        EXPECT_EQ(Extract(kind, base, ModelOf(kind, "LOG")), 1) << Messages();
        // Once more, so that the base file run again changes nothing (the numbers an extraction
        // renews are then the stored ones).
        EXPECT_EQ(Drive(kind, base, kRunModeConsolidate, ""), 1) << Messages();
        const std::string copy = Path("base-copy." + kind.type);
        EXPECT_TRUE(ToCopy(base, copy));
        EXPECT_EQ(Drive(kind, copy, kRunModeConsolidate, "", CreateWhatIsMissing), 1) << Messages();
        confirm_ = true;
        return base;
    }

    // The edited file run over the model (by key: over the second one), stopped at its commit
    // question: the breaks of the invariants then, and what `look` adds.
    std::vector<std::string> Breaks(const ModelKind& kind, const std::string& path, bool byKey,
                                    const std::function<void()>& answer,
                                    const std::function<void(std::vector<std::string>*)>& look = nullptr) {
        std::string file = path;
        if (byKey) {
            file = path + ".copy";
            EXPECT_TRUE(ToCopy(path, file));
        }
        auto breaks = std::make_shared<std::vector<std::string>>();
        auto asked = std::make_shared<bool>(false);
        Drive(kind, file, kRunModeConsolidate, "", [&] {
            if (byKey) {
                TakeAsReference();
            }
            answer();
            automation::OnMessageBox("commit the consolidation", [breaks, asked, look] {
                *asked = true;
                *breaks = DictionaryInvariantBreaks();
                if (look) {
                    look(breaks.get());
                }
                return IDNO;
            });
        });
        if (!*asked) {
            breaks->push_back("the run stopped before its commit");
        }
        return *breaks;
    }

    static std::vector<Shape> ShapesOf(const ModelKind& kind) {
        return kind.physical ? reference::PdmShapes() : reference::CdmShapes();
    }
    static const Shape* ShapeOf(const std::vector<Shape>& shapes, const std::string& section) {
        for (const Shape& s : shapes) {
            if (s.section == section) {
                return &s;
            }
        }
        return nullptr;
    }
    static bool IsObjectSection(const std::vector<Shape>& shapes, const std::string& section) {
        const Shape* s = ShapeOf(shapes, section);
        return s != nullptr && s->id == "OID" && section != "QELMODL";
    }
    // The row a number names among a reference's targets.
    static bool Find(ModelFileTables& f, const std::vector<Shape>& shapes,
                     const std::vector<std::string>& targets, const std::string& number, Place* found) {
        for (const std::string& t : targets) {
            std::vector<std::string> sections = {t};
            if (t == "*") {
                sections.clear();
                for (const Shape& s : shapes) {
                    if (IsObjectSection(shapes, s.section)) {
                        sections.push_back(s.section);
                    }
                }
            }
            for (const std::string& section : sections) {
                const Shape* s = ShapeOf(shapes, section);
                FileTable* table = f.Find(section);
                if (s == nullptr || s->id.empty() || table == nullptr) {
                    continue;
                }
                for (std::size_t i = 0; i < table->rows.size(); ++i) {
                    if (ModelFileTables::Get(*table, table->rows[i], s->id) == number) {
                        *found = {section, i};
                        return true;
                    }
                }
            }
        }
        return false;
    }
    static std::string Cell(ModelFileTables& f, const Place& p, const std::string& column) {
        FileTable* t = f.Find(p.section);
        return ModelFileTables::Get(*t, t->rows[p.row], column);
    }
    static void SetCell(ModelFileTables& f, const Place& p, const std::string& column,
                        const std::string& value) {
        FileTable* t = f.Find(p.section);
        ModelFileTables::Set(*t, t->rows[p.row], column, value);
    }
    static bool HasStatus(ModelFileTables& f, const std::string& section) {
        FileTable* t = f.Find(section);
        return t != nullptr && ModelFileTables::Column(*t, "@") >= 0;
    }
};

// Every number column of every section: the first row whose number names a row the same
// file marks deleted, alone (its dependants left as extracted). The row as extracted with
// Yes to every question, and the row changed with No to every question.
TEST_P(FileRowPropertiesTest, ARowNamingWhatTheFileDeletesIsStoredNamingNothing) {
    for (const ModelKind& kind : {kConceptual, kPhysical}) {
        SCOPED_TRACE(kind.type);
        const std::string base = Base(kind);
        const std::vector<Shape> shapes = ShapesOf(kind);
        ModelFileTables probe(base);
        ASSERT_TRUE(probe.ok());
        int cases = 0;
        for (const Shape& shape : shapes) {
            FileTable* table = probe.Find(shape.section);
            for (const reference::Ref& ref : table != nullptr ? shape.refs : std::vector<reference::Ref>{}) {
                // The first row that names a row the file can mark deleted.
                Place row, target;
                bool found = false;
                for (std::size_t i = 0; !found && i < table->rows.size(); ++i) {
                    const std::string value = ModelFileTables::Get(*table, table->rows[i], ref.column);
                    const auto lines = reference::ListLines(value);
                    for (const std::string& n :
                         ref.need == Need::List ? lines : std::vector<std::string>{value}) {
                        if (!found && Find(probe, shapes, ref.targets, n, &target) &&
                            HasStatus(probe, target.section) && target.section != "QELMODL") {
                            row = {shape.section, i};
                            found = true;
                        }
                    }
                }
                if (!found) {
                    continue;
                }
                for (const bool changed : {false, true}) {
                    const std::string what = shape.section + "." + ref.column + " naming a deleted " +
                                             target.section + (changed ? ", changed, No" : ", Yes");
                    SCOPED_TRACE(what);
                    ++cases;
                    const std::string path = Path("deleted-" + std::to_string(cases) + "." + kind.type);
                    {
                        ModelFileTables f(base);
                        SetCell(f, target, "@", "4");
                        if (changed && HasStatus(f, row.section)) {
                            SetCell(f, row, "@", "2");
                        }
                        ASSERT_TRUE(f.Save(path));
                    }
                    const int button = changed ? IDC_CONFIRM_NO_ALL : IDC_CONFIRM_YES_ALL;
                    const auto answer = [button, changed] {
                        automation::OnDialogOpen(IDD_CONFIRM_WITH_ALL, [button](HWND dialog) {
                            automation::PressButton(dialog, button);
                        });
                        for (int i = 0; i < 5; ++i) {
                            automation::AnswerMessageBox("deleted from the dictionary",
                                                         changed ? IDNO : IDYES);
                        }
                    };
                    EXPECT_EQ(Breaks(kind, path, false, answer), std::vector<std::string>{}) << Messages();
                }
            }
        }
        EXPECT_GE(cases, kind.physical ? 30 : 20);
    }
}

// Every number column that names a row of one kind: the first row that names one, changed,
// its number made an object's of another kind; a column of a couple, an index or a key made
// one of another table; an object list given an entry of a kind it may not hold, its owner and
// a number of no row. Every sub-model is marked changed, so that its memberships are written
// again. The row is left aside and its dictionary rows stay as they were, or, for a list, the
// owner is written without the entries.
TEST_P(FileRowPropertiesTest, ARowNamingARowOfTheWrongKindIsLeftAsideAsItWas) {
    for (const ModelKind& kind : {kConceptual, kPhysical}) {
        SCOPED_TRACE(kind.type);
        const std::string base = Base(kind);
        const std::vector<Shape> shapes = ShapesOf(kind);
        ModelFileTables probe(base);
        ASSERT_TRUE(probe.ok());
        struct Case {
            std::string what;
            Place row;
            std::string column, value;
            bool list;
        };
        std::vector<Case> cases;
        const auto objectOf =
            [&](const std::function<bool(const std::string& section, std::size_t row)>& fits, Place* found) {
                for (const Shape& o : shapes) {
                    FileTable* t = probe.Find(o.section);
                    for (std::size_t i = 0;
                         t != nullptr && IsObjectSection(shapes, o.section) && i < t->rows.size(); ++i) {
                        if (fits(o.section, i)) {
                            *found = {o.section, i};
                            return true;
                        }
                    }
                }
                return false;
            };
        for (const Shape& shape : shapes) {
            FileTable* table = probe.Find(shape.section);
            if (table == nullptr || table->rows.empty() || !HasStatus(probe, shape.section)) {
                continue;
            }
            for (const reference::Ref& ref : shape.refs) {
                const bool any = std::find(ref.targets.begin(), ref.targets.end(), "*") != ref.targets.end();
                const auto targetOf = [&](const std::string& section) {
                    return std::find(ref.targets.begin(), ref.targets.end(), section) != ref.targets.end();
                };
                if (ref.need == Need::List) {
                    // The view's list holds tables and views; a rule's anything but itself.
                    const Place owner{shape.section, 0};
                    const std::string list = Cell(probe, owner, ref.column);
                    Place column;
                    if (shape.section == "QELVIEW" &&
                        objectOf([](const std::string& s, std::size_t) { return s == "QELCOLN"; }, &column)) {
                        cases.push_back({"a view listing a column", owner, ref.column,
                                         list + "\r\n" + Cell(probe, column, "OID"), true});
                    }
                    cases.push_back({shape.section + " listing itself and no row", owner, ref.column,
                                     list + "\r\n" + Cell(probe, owner, "OID") + "\r\n999999", true});
                    continue;
                }
                Place row, target, wrong;
                bool found = false;
                for (std::size_t i = 0; !found && i < table->rows.size(); ++i) {
                    const std::string n = ModelFileTables::Get(*table, table->rows[i], ref.column);
                    found = Find(probe, shapes, ref.targets, n, &target);
                    row = {shape.section, i};
                }
                if (!found || ref.need == Need::Optional || any) {
                    continue;  // an unknown optional one is none; any object is of its kind
                }
                if (objectOf([&](const std::string& s, std::size_t) { return !targetOf(s); }, &wrong)) {
                    cases.push_back({shape.section + "." + ref.column + " naming a row of " + wrong.section,
                                     row, ref.column, Cell(probe, wrong, "OID"), false});
                }
                // A column of another table than the one it named.
                const std::string owner = Cell(probe, target, "TABL");
                if (target.section == "QELCOLN" &&
                    objectOf(
                        [&](const std::string& s, std::size_t i) {
                            return s == "QELCOLN" && Cell(probe, {s, i}, "TABL") != owner;
                        },
                        &wrong)) {
                    cases.push_back({shape.section + "." + ref.column + " naming a column of another table",
                                     row, ref.column, Cell(probe, wrong, "OID"), false});
                }
            }
        }
        EXPECT_GE(cases.size(), kind.physical ? 20u : 12u);
        int n = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const std::string path = Path("wrong-" + std::to_string(++n) + "." + kind.type);
            std::string id;  // the row's own dictionary id
            {
                ModelFileTables f(base);
                SetCell(f, c.row, c.column, c.value);
                SetCell(f, c.row, "@", "2");
                for (TableRecord* s : f.Rows("QELSUBM")) {
                    ModelFileTables::Set(*f.Find("QELSUBM"), s, "@", "2");
                }
                const Shape* shape = ShapeOf(shapes, c.row.section);
                id = shape->id == "OID" ? Cell(f, c.row, *shape->left.begin())
                                        : (shape->id.empty() ? "" : Cell(f, c.row, shape->id));
                ASSERT_TRUE(f.Save(path));
            }
            const std::vector<std::string> before = RowsNaming(DumpEveryTable({"*.MDAT"}), id);
            RollbackTransaction(nullptr);
            const auto look = [&](std::vector<std::string>* breaks) {
                const std::string changed =
                    reference::RowDifferences(before, RowsNaming(DumpEveryTable({"*.MDAT"}), id));
                if (!c.list && !changed.empty()) {
                    breaks->push_back("the rows of what was left aside changed:\n" + changed);
                }
            };
            EXPECT_EQ(Breaks(kind, path, false, YesToEveryQuestion, look), std::vector<std::string>{})
                << Messages();
        }
    }
}

// Every key of every section: an existing row and a new one of the same key; two new rows
// whose keys, cut to their column, are one (a value of the full width and that value and a
// letter more; a short value and that value with blanks up to the cut and a letter after it),
// in either order. Each by id and by key. Whatever the rows' order, the first is stored and
// the second, told apart by a value of its own, reaches no row.
TEST_P(FileRowPropertiesTest, TwoRowsSharingAKeyAreNeverStoredTwiceNorOneOverTheOther) {
    for (const ModelKind& kind : {kConceptual, kPhysical}) {
        SCOPED_TRACE(kind.type);
        const std::string base = Base(kind);
        const std::vector<Shape> shapes = ShapesOf(kind);
        ModelFileTables probe(base);
        ASSERT_TRUE(probe.ok());
        const char* sweep = std::getenv("TQ_PROPERTY_SWEEP");
        const bool everyOrder = sweep != nullptr && std::string(sweep) == "full";
        int cases = 0, sections = 0;
        for (const Shape& shape : shapes) {
            FileTable* table = probe.Find(shape.section);
            if (table == nullptr || table->rows.empty() || shape.key.empty() ||
                !HasStatus(probe, shape.section)) {
                continue;
            }
            // The text of the key, when it has one, and a text of the row's own.
            std::string text, own;
            for (int i = 0; i < CountTableColumns(table->layout); ++i) {
                const ColumnDef* c = GetTableColumn(table->layout, i);
                const bool key = std::find(shape.key.begin(), shape.key.end(), c->name) != shape.key.end();
                if (c->type == CELL_TEXT && key) {
                    text = c->name;
                } else if (c->type == CELL_TEXT && own.empty() && c->displayWidth >= 10 &&
                           reference::Stamps().count(c->name) == 0) {
                    own = c->name;
                }
            }
            const int width =
                text.empty()
                    ? 0
                    : GetTableColumn(table->layout, ModelFileTables::Column(*table, text))->displayWidth;
            struct Variant {
                std::string what, first, second;  // empty first: the existing row's text
            };
            std::vector<Variant> variants = {{"an existing row, then a new one", "", ""}};
            if (!text.empty()) {
                const std::string full(static_cast<std::size_t>(width), 'K');
                const std::string blanks =
                    "KEY" + std::string(static_cast<std::size_t>(width) - 3, ' ') + "Z";
                variants.push_back({"the full width, then cut to it", full, full + "Z"});
                variants.push_back({"cut to the full width, then it", full + "Z", full});
                variants.push_back({"a short one, then cut on blanks to it", "KEY", blanks});
                variants.push_back({"cut on blanks, then the short one", blanks, "KEY"});
            }
            ++sections;
            for (std::size_t order = 0; order < variants.size(); ++order) {
                const Variant& v = variants[order];
                for (const bool byKey : {false, true}) {
                    if (byKey && !everyOrder && order != 0 && order != 1 + sections % (variants.size() - 1)) {
                        continue;
                    }
                    ++cases;
                    SCOPED_TRACE(shape.section + ": " + v.what + (byKey ? ", by key" : ", by id"));
                    const std::string path = Path("key-" + std::to_string(cases) + "." + kind.type);
                    // The texts go in through placeholders: a cell holds no more than its width.
                    std::vector<std::pair<std::string, std::string>> texts;
                    {
                        ModelFileTables f(base);
                        TableRecord* existing = f.Find(shape.section)->rows.front();
                        const auto fresh = [&](int k) {
                            std::vector<std::pair<std::string, std::string>> cells = {{"@", "1"}};
                            const std::string n = std::to_string(96000000 + 10 * cases + k);
                            if (!shape.id.empty()) {
                                cells.push_back({shape.id, n});
                            }
                            for (const std::string& c :
                                 shape.id == "OID" ? shape.left : std::set<std::string>{}) {
                                cells.push_back({c, n});
                            }
                            if (!own.empty()) {
                                cells.push_back({own, k == 1 ? "First row" : "Second row"});
                            }
                            return cells;
                        };
                        for (int k = v.first.empty() ? 2 : 1; k <= 2; ++k) {
                            auto cells = fresh(k);
                            if (!v.first.empty()) {
                                const std::string holder = "HOLDER" + std::to_string(k);
                                cells.push_back({text, holder});
                                texts.push_back({holder, k == 1 ? v.first : v.second});
                            }
                            f.Clone(shape.section, existing, cells);
                        }
                        ASSERT_TRUE(f.Save(path));
                    }
                    std::string file = ReadFile(path);
                    for (const auto& [holder, value] : texts) {
                        const std::size_t at = file.find("\r\n" + holder + "\r\n");
                        ASSERT_NE(at, std::string::npos) << holder;
                        file.replace(at + 2, holder.size(), value);
                    }
                    WriteFile(path, file);
                    const auto look = [](std::vector<std::string>* breaks) {
                        for (const std::string& row : DumpEveryTable()) {
                            if (row.find("Second row") != std::string::npos) {
                                breaks->push_back("the second row was stored: " + row);
                            }
                        }
                    };
                    EXPECT_EQ(Breaks(kind, path, byKey, YesToEveryQuestion, look), std::vector<std::string>{})
                        << Messages();
                }
            }
        }
        EXPECT_GE(cases, everyOrder ? (kind.physical ? 100 : 50) : (kind.physical ? 60 : 30));
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, FileRowPropertiesTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
