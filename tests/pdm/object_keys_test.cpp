// Names two objects share and codes two objects would share, in models of both kinds, on every
// backend. A name is a key only where a run matches a new object by it: two entities, or two
// tables, of one name are both stored by every run. A code is an object's own: after a run no
// two objects of a class in a model share one. A row that gives its object a code another
// object keeps (another user's, one outside the chosen sub-models, one whose row is left aside)
// is left aside with its line; objects whose rows pass their codes between them in one run
// each take the code their row gives, whatever the order of the rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "dictionary_db/cursor.h"
#include "tests/dictionary_db/table_dump.h"
#include "tests/pdm/driven_runs_fixture.h"
#include "tests/pdm/pdm_file_builder.h"
#include "tests/support/deletion_runs.h"
#include "tests/support/dictionary_invariants.h"
#include "tests/support/model_file_tables.h"

namespace tq::test {
namespace {

// What differs between the kinds: the section of the objects the cases edit, and three of
// them by code, the first two in different sub-models, the third in the first one's.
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

// What hangs on an object of a kind by a code of its own (references on tables, relationships
// on entities), for cases that delete the object "B" with it.
struct Dependants {
    const Kind& kind;
    const char* section;
    int classId;
    const char* key;
    const char* first;   // two codes of those that hang on B
    const char* second;  // drawn first from `from`, on B by `on`, where the model has none
    const char* from;
    const char* on;
    const char* other;               // one that does not hang on B
    std::vector<std::string> names;  // columns by which a row names what a deletion takes
    const char* carries;             // the section whose rows a deletion takes further, "" none
};

const Dependants kReferences = {.kind = kPhysical,
                                .section = "QELREFR",
                                .classId = 36,
                                .key = "REFR",
                                .first = "FK1",
                                .second = "FK2",
                                .from = "",
                                .on = "",
                                .other = "FK3",
                                .names = {"TABL", "TABL1", "TABL2", "COLN", "COLN1", "COLN2"},
                                .carries = "QELCOLN"};
const Dependants kRelationships = {.kind = kConceptual,
                                   .section = "QELRLSH",
                                   .classId = 7,
                                   .key = "RLSH",
                                   .first = "REL4",
                                   .second = "REL9",
                                   .from = "REL2",
                                   .on = "ENTT2",
                                   .other = "REL0",
                                   .names = {"ENTT", "ENTT1", "ENTT2"},
                                   .carries = ""};

constexpr const char* kCodeLine = "is left aside: its code is the code of another object of its class";
constexpr const char* kNameLine = "is left aside: its name is the name of another object of its class";

class ObjectKeysTest : public DrivenRunsTest {
protected:
    // A model of the kind generated with two sub-models, made by a first run; the roles of the
    // cases stand for its objects and sub-models from then on: "A", "B" and "C" for the kind's
    // three objects, "SA" and "SB" for its two sub-models.
    void MakeModel(const Kind& k) {
        kind_ = k;
        const std::string generated = Path("generated." + k.model.type);
        ASSERT_TRUE(k.model.physical
                        ? GeneratePdmModelFile(generated, 4, false, k.model.code, 1000, 10, false, true)
                        : GenerateCdmModelFile(generated, 8, k.model.name, k.model.code, 1000, false,
                                               {"Sales", "SAL"}, 2));
        ASSERT_EQ(Drive(k.model, generated, kRunModeConsolidate, "", CreateWhatIsMissing), 1) << Messages();
        model_ = ModelOf(k.model, "SAL");
        ASSERT_GT(model_, 0);
        roles_.clear();
        for (const auto& [role, section, code] :
             std::vector<std::tuple<std::string, std::string, std::string>>{{"A", k.section, k.a},
                                                                            {"B", k.section, k.b},
                                                                            {"C", k.section, k.c},
                                                                            {"SA", "QELSUBM", k.submodelA},
                                                                            {"SB", "QELSUBM", k.submodelB}}) {
            roles_[role] = {section, Holder(section, code)};
            ASSERT_NE(roles_[role].second, 0) << role;
        }
    }
    // The model as it stands, extracted into a file of its own.
    std::string Extracted() {
        const std::string path = Path("extracted-" + std::to_string(++files_) + "." + kind_.model.type);
        EXPECT_EQ(Extract(kind_.model, path, model_), 1) << Messages();
        return path;
    }
    // The dictionary id of the object of the kind's class, or of the sub-model, that holds the
    // code; 0 for none.
    long Holder(const std::string& section, const std::string& code) const {
        return section == "QELSUBM"
                   ? QueryNumber("SELECT SUBM FROM SUBM WHERE MODL=" + std::to_string(model_) +
                                 " AND CODE='" + code + "'")
                   : QueryNumber("SELECT OBJT FROM OBJT WHERE MODL=" + std::to_string(model_) +
                                 " AND CLSS=" + std::to_string(kind_.classId) + " AND CODE='" + code + "'");
    }
    const std::string& Section(const std::string& role) const { return roles_.at(role).first; }
    long Id(const std::string& role) const { return roles_.at(role).second; }
    // A cell of the role's dictionary row.
    std::string Stored(const std::string& role, const std::string& column) const {
        const bool submodel = Section(role) == "QELSUBM";
        const std::string table = submodel ? "SUBM" : column == "LABL" ? kind_.classTable : "OBJT";
        const std::string key = submodel ? "SUBM" : column == "LABL" ? kind_.classKey : "OBJT";
        const auto rows = ReadTableCells(table, {column}, key + "=" + std::to_string(Id(role)));
        return rows.size() == 1 ? rows.front().front() : "<" + std::to_string(rows.size()) + " rows>";
    }
    // The sub-model that holds the role's object.
    std::string SubmodelOf(const std::string& role) const {
        const auto rows = ReadTableCells(
            "SUBM", {"CODE"}, "SUBM IN (SELECT SUBM FROM SUBO WHERE OBJT=" + std::to_string(Id(role)) + ")");
        return rows.size() == 1 ? rows.front().front() : "";
    }
    // The row of the role in a file an extraction wrote: its number is the role's id.
    TableRecord* RowOf(ModelFileTables& f, const std::string& role) const {
        for (TableRecord* row : f.Rows(Section(role))) {
            if (ModelFileTables::Number(*f.Find(Section(role)), row, "OID") == Id(role)) {
                return row;
            }
        }
        ADD_FAILURE() << "no row of " << role;
        return nullptr;
    }
    // The role's row given another code (or `column`) and a label, as a modelling program
    // changes it.
    void Recode(ModelFileTables& f, const std::string& role, const std::string& to, const std::string& label,
                const std::string& column = "CODE") const {
        if (TableRecord* row = RowOf(f, role)) {
            FileTable& t = *f.Find(Section(role));
            ModelFileTables::Set(t, row, column, to);
            ModelFileTables::Set(t, row, "LABL", label);
            ModelFileTables::Set(t, row, "@", "2");
        }
    }

    // A run of the file that asks nothing: every confirmation it would ask is answered No.
    void DriveAskingNothing(const std::string& path) {
        std::vector<std::string> asked;
        automation::AllowUnusedAnswers();
        AnswerEveryConfirmation(&asked, IDC_CONFIRM_NO_ALL);
        ASSERT_EQ(Drive(kind_.model, path, kRunModeConsolidate, ""), 1) << Messages();
        automation::ClearAnswers();
        EXPECT_EQ(asked, std::vector<std::string>{});
    }

    // A model of its own for the dependants' kind, named after `code`, where B holds both.
    void MakeModelWith(const Dependants& d, const std::string& code) {
        Kind k = d.kind;
        k.model.code = code;
        k.model.name = k.model.name.empty() ? "" : "Model " + code;
        ASSERT_NO_FATAL_FAILURE(MakeModel(k));
        if (d.from[0] == '\0') {
            return;
        }
        ModelFileTables f(Extracted());
        const std::string number = "99000009";
        f.Clone(d.section, RowOfCode(f, d.section, d.from),
                {{"@", "1"},
                 {"OID", number},
                 {d.key, number},
                 {"NAME", d.second},
                 {"CODE", d.second},
                 {d.on, std::to_string(Id("B"))}});
        const std::string path = Path("second-" + code + "." + k.model.type);
        ASSERT_TRUE(f.Save(path));
        ASSERT_NO_FATAL_FAILURE(DriveAskingNothing(path));
    }
    // The dictionary id of the dependant of the code; 0 for none.
    long DependantOf(const Dependants& d, const std::string& code) const {
        return QueryNumber("SELECT OBJT FROM OBJT WHERE MODL=" + std::to_string(model_) +
                           " AND CLSS=" + std::to_string(d.classId) + " AND CODE='" + code + "'");
    }
    static TableRecord* RowOfCode(ModelFileTables& f, const std::string& section, const std::string& code) {
        for (TableRecord* row : f.Rows(section)) {
            if (ModelFileTables::Get(*f.Find(section), row, "CODE") == code) {
                return row;
            }
        }
        ADD_FAILURE() << "no row of " << code;
        return nullptr;
    }
    // B's row marked deleted, and with `whole` every row that names it or what it carries, as a
    // modelling program marks them.
    void DeleteB(ModelFileTables& f, const Dependants& d, bool whole) const {
        std::set<std::string> gone = {std::to_string(Id("B"))};
        ModelFileTables::Set(*f.Find(kind_.section), RowOf(f, "B"), "@", "4");
        if (!whole) {
            return;
        }
        for (FileTable& t : f.Tables()) {
            if (t.name == kind_.section || t.name == "QELMODL" || t.name == "QELSUBM" ||
                t.name == "QELSUBO") {
                continue;
            }
            for (TableRecord* row : t.rows) {
                for (const std::string& column : d.names) {
                    if (ModelFileTables::Column(t, column) >= 0 &&
                        gone.count(ModelFileTables::Get(t, row, column)) != 0) {
                        ModelFileTables::Set(t, row, "@", "4");
                        if (t.name == d.carries) {
                            gone.insert(ModelFileTables::Get(t, row, "OID"));
                        }
                    }
                }
            }
        }
    }
    // B drawn again under its code by a new row, and with `dependants` its two dependants under
    // theirs, on the new object where the old ones hung on B: the new object's number.
    std::string DrawBAgain(ModelFileTables& f, const Dependants& d, bool dependants) const {
        const std::string made = "99000001", object = std::to_string(Id("B"));
        f.Clone(kind_.section, RowOf(f, "B"), {{"@", "1"}, {"OID", made}, {kind_.classKey, made}});
        int number = 1;
        for (const char* code :
             dependants ? std::vector<const char*>{d.first, d.second} : std::vector<const char*>{}) {
            const std::string id = std::to_string(99000001 + ++number);
            TableRecord* row =
                f.Clone(d.section, RowOfCode(f, d.section, code), {{"@", "1"}, {"OID", id}, {d.key, id}});
            for (const std::string& column : d.names) {
                if (ModelFileTables::Get(*f.Find(d.section), row, column) == object) {
                    ModelFileTables::Set(*f.Find(d.section), row, column, made);
                }
            }
        }
        return made;
    }

    Kind kind_{};
    long model_ = 0;
    int files_ = 0;
    std::map<std::string, std::pair<std::string, long>> roles_;  // a role's section and id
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

// The codes a file gives objects (and sub-models) of a model, each case over what the case
// before left: which rows are left aside for a code another keeps, and the code each role holds
// after the run (its own, another role's as it was before the run, or a code of its own).
TEST_P(ObjectKeysTest, NoTwoObjectsOfAClassEverShareACode) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> gives;  // a role's row takes a code
        std::string scope;                                       // a role whose sub-model is chosen
        std::string refused;                                     // a role whose row does not fit
        std::string before;  // a code another user's run gives a new object of the first role's kind
        std::vector<std::string> leftAside;
        std::map<std::string, std::string> after;
        // The rows give names instead of codes (another user's new object is then named
        // "New " + before).
        bool names = false;
    };
    const std::vector<Case> cases = {
        {"two exchanging their codes", {{"A", "B"}, {"B", "A"}}, "", "", "", {}, {{"A", "B"}, {"B", "A"}}},
        {"three passing their codes round",
         {{"A", "B"}, {"B", "C"}, {"C", "A"}},
         "",
         "",
         "",
         {},
         {{"A", "B"}, {"B", "C"}, {"C", "A"}}},
        {"one taking the code a later row gives up",
         {{"A", "B"}, {"B", "FREED"}},
         "",
         "",
         "",
         {},
         {{"A", "B"}, {"B", "FREED"}}},
        {"one taking the code an earlier row gave up",
         {{"A", "GONE"}, {"B", "A"}},
         "",
         "",
         "",
         {},
         {{"A", "GONE"}, {"B", "A"}}},
        {"half an exchange within the first one's sub-model",
         {{"A", "B"}, {"B", "A"}},
         "A",
         "",
         "",
         {"A"},
         {{"A", "A"}, {"B", "B"}}},
        {"half an exchange within the second one's sub-model",
         {{"A", "B"}, {"B", "A"}},
         "B",
         "",
         "",
         {"B"},
         {{"A", "A"}, {"B", "B"}}},
        {"an exchange whose later row is left aside",
         {{"A", "B"}, {"B", "A"}},
         "",
         "B",
         "",
         {"A"},
         {{"A", "A"}, {"B", "B"}}},
        {"an exchange whose earlier row is left aside",
         {{"A", "B"}, {"B", "A"}},
         "",
         "A",
         "",
         {"B"},
         {{"A", "A"}, {"B", "B"}}},
        {"the code of another user's new object", {{"A", "NEWCODE"}}, "", "", "NEWCODE", {"A"}, {{"A", "A"}}},
        {"sub-models exchanging their codes",
         {{"SA", "SB"}, {"SB", "SA"}},
         "",
         "",
         "",
         {},
         {{"SA", "SB"}, {"SB", "SA"}}},
        {"the code of another user's new sub-model",
         {{"SA", "NEWSUB"}},
         "",
         "",
         "NEWSUB",
         {"SA"},
         {{"SA", "SA"}}},
        {"sub-models exchanging their names",
         {{"SA", "SB"}, {"SB", "SA"}},
         "",
         "",
         "",
         {},
         {{"SA", "SB"}, {"SB", "SA"}},
         true},
        {"half an exchange of sub-model names within one of them",
         {{"SA", "SB"}, {"SB", "SA"}},
         "A",
         "",
         "",
         {"SA"},
         {{"SA", "SA"}, {"SB", "SB"}},
         true},
        {"the name of another user's new sub-model",
         {{"SA", "New THIRD"}},
         "",
         "",
         "THIRD",
         {"SA"},
         {{"SA", "SA"}},
         true},
    };
    for (const Kind& k : {kConceptual, kPhysical}) {
        SCOPED_TRACE(k.model.type);
        MakeModel(k);
        int n = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const std::string label = "Case " + std::to_string(++n);
            // The roles' codes before the run; another text is a code of its own.
            // The key the case edits: the code, or the name.
            const std::string column = c.names ? "NAME" : "CODE";
            const char* const line = c.names ? kNameLine : kCodeLine;
            std::map<std::string, std::string> code;
            for (const auto& [role, at] : roles_) {
                code[role] = Stored(role, column);
            }
            const auto codeOf = [&](const std::string& text) {
                return code.count(text) != 0 ? code.at(text) : text;
            };
            const std::string base = Extracted();
            if (!c.before.empty()) {
                // Another user's file, extracted when this one was, adds an object of the code.
                const std::string& role = c.gives.front().first;
                const std::string& section = Section(role);
                ModelFileTables other(base);
                const std::string number = std::to_string(96000000 + n);
                other.Clone(section, RowOf(other, role),
                            {{"@", "1"},
                             {"OID", number},
                             {section == "QELSUBM" ? "SUBM" : kind_.classKey, number},
                             {"NAME", "New " + c.before},
                             {"CODE", c.before}});
                const std::string path = Path("other-" + std::to_string(n) + "." + k.model.type);
                ASSERT_TRUE(other.Save(path));
                ASSERT_EQ(Drive(k.model, path, kRunModeConsolidate, ""), 1) << Messages();
                ASSERT_NE(Holder(section, c.before), 0);
            }
            ModelFileTables f(base);
            ASSERT_TRUE(f.ok());
            for (const auto& [role, to] : c.gives) {
                Recode(f, role, codeOf(to), label, column);
            }
            if (!c.refused.empty()) {
                // A state no row may have: the row is left aside as one that does not fit.
                ModelFileTables::Set(*f.Find(Section(c.refused)), RowOf(f, c.refused), "@", "40002");
            }
            const std::string path = Path("case-" + std::to_string(n) + "." + k.model.type);
            ASSERT_TRUE(f.Save(path));
            const std::string scope = c.scope.empty() ? "" : SubmodelOf(c.scope);
            ASSERT_TRUE(c.scope.empty() || !scope.empty()) << c.scope;
            ASSERT_EQ(Drive(k.model, path, kRunModeConsolidate, scope), 1) << Messages();
            const std::string messages = Messages();
            for (const std::string& role : c.leftAside) {
                EXPECT_NE(messages.find("Warning: the row " + std::to_string(Id(role)) + " of the table " +
                                        Section(role) + " " + line),
                          std::string::npos)
                    << messages;
            }
            std::size_t lines = 0;
            for (std::size_t at = messages.find(line); at != std::string::npos;
                 at = messages.find(line, at + 1)) {
                ++lines;
            }
            EXPECT_EQ(lines, c.leftAside.size()) << messages;
            for (const auto& [role, to] : c.after) {
                EXPECT_EQ(Stored(role, column), codeOf(to)) << role;
                // A row that went its way is stored whole, one left aside not at all.
                EXPECT_EQ(Stored(role, "LABL") == label, to != role && c.refused != role) << role;
            }
            EXPECT_EQ(DictionaryInvariantBreaks(), std::vector<std::string>{});
            if (HasFailure()) {
                return;
            }
        }
    }
}

// An object another user changed after the file was extracted may yet be kept as the dictionary
// has it, by its own question, so every other row of the run finds it holding its code, whatever
// the answer and whatever the order of the rows: an exchange with it is left aside whole, and a
// row taking the code it gives up is left aside while the object itself is asked about.
TEST_P(ObjectKeysTest, AnObjectChangedSinceTheExtractionKeepsItsCodeFromTheOtherRows) {
    struct Case {
        const char* what;
        std::vector<std::string> changedSince;
        std::vector<std::pair<std::string, std::string>> gives;  // a role's row takes a code
        bool reversed;
        int answer;  // about the object changed since
        int questions;
        std::map<std::string, std::string> after;
    };
    const Case cases[] = {
        {"an exchange with it",
         {"A"},
         {{"A", "B"}, {"B", "A"}},
         false,
         IDC_UPDATE_THIS,
         0,
         {{"A", "A"}, {"B", "B"}}},
        {"the same, the rows reversed",
         {"A"},
         {{"A", "B"}, {"B", "A"}},
         true,
         IDC_UPDATE_THIS,
         0,
         {{"A", "A"}, {"B", "B"}}},
        {"an exchange of two changed since",
         {"A", "B"},
         {{"A", "B"}, {"B", "A"}},
         false,
         IDC_UPDATE_THIS,
         0,
         {{"A", "A"}, {"B", "B"}}},
        {"its code wanted, it kept as the dictionary has it",
         {"A"},
         {{"A", "Q1"}, {"B", "A"}},
         false,
         IDC_UPDATE_NOT_THIS,
         1,
         {{"A", "A"}, {"B", "B"}}},
        {"its code wanted, it updated, the rows reversed",
         {"A"},
         {{"A", "Q2"}, {"B", "A"}},
         true,
         IDC_UPDATE_THIS,
         1,
         {{"A", "Q2"}, {"B", "B"}}},
        {"the same in the file's order",
         {"C"},
         {{"C", "Q3"}, {"B", "C"}},
         false,
         IDC_UPDATE_THIS,
         1,
         {{"C", "Q3"}, {"B", "B"}}},
    };
    for (const Kind& k : {kConceptual, kPhysical}) {
        SCOPED_TRACE(k.model.type);
        MakeModel(k);
        int n = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            std::map<std::string, std::string> code;
            for (const auto& [role, at] : roles_) {
                code[role] = Stored(role, "CODE");
            }
            const auto codeOf = [&](const std::string& text) {
                return code.count(text) != 0 ? code.at(text) : text;
            };
            ModelFileTables f(Extracted());
            ASSERT_TRUE(f.ok());
            for (const auto& [role, to] : c.gives) {
                Recode(f, role, codeOf(to), "Asked " + std::to_string(n));
            }
            if (c.reversed) {
                std::reverse(f.Find(k.section)->rows.begin(), f.Find(k.section)->rows.end());
            }
            const std::string path = Path("asked-" + std::to_string(++n) + "." + k.model.type);
            ASSERT_TRUE(f.Save(path));
            for (const std::string& role : c.changedSince) {
                ASSERT_TRUE(ExecuteSqlText(
                    nullptr,
                    ("UPDATE OBJT SET MDAT='2099-01-01 00:00:00' WHERE OBJT=" + std::to_string(Id(role)))
                        .c_str()));
            }
            ASSERT_TRUE(CommitTransaction(nullptr));
            int questions = 0;
            ASSERT_EQ(Drive(k.model, path, kRunModeConsolidate, "",
                            [&] {
                                automation::AllowUnusedAnswers();
                                for (int i = 0; i < 3; ++i) {
                                    automation::OnDialogOpen(IDD_UPDATE_WITH_ALL, [&](HWND dialog) {
                                        ++questions;
                                        automation::ClickControl(dialog, c.answer);
                                        automation::PressButton(dialog, IDOK);
                                    });
                                }
                            }),
                      1)
                << Messages();
            automation::ClearAnswers();
            EXPECT_EQ(questions, c.questions) << Messages();
            for (const auto& [role, to] : c.after) {
                EXPECT_EQ(Stored(role, "CODE"), codeOf(to)) << role;
            }
            EXPECT_NE(Messages().find(kCodeLine), std::string::npos) << Messages();
            EXPECT_EQ(DictionaryInvariantBreaks(), std::vector<std::string>{});
        }
    }
}

// Keys are taken as the whole file leaves them, whatever the order of the rows within a section:
// a code the file frees by a deletion or by giving its object another, taken by a changed row or
// by a new one, is stored without a question and without a row left aside.
TEST_P(ObjectKeysTest, AKeyTheFileFreesIsTakenWhateverTheOrderOfTheRows) {
    struct Case {
        const char* what;
        bool reversed;                                           // the section's rows in reverse order
        std::vector<std::pair<std::string, std::string>> gives;  // a role's row takes a code
        std::string deletes;                                     // a role whose row is marked deleted
        std::string adds;                                        // a new row takes this role's code
        std::map<std::string, std::string> after;                // "" for gone
        // A role whose row the file holds twice, the second marked deleted (a damaged file).
        std::string repeats = {};
    };
    // Each case over what the one before left.
    const std::vector<Case> cases = {
        {"a code passed on to a new row",
         false,
         {{"A", "B"}, {"B", "P1"}},
         "",
         "A",
         {{"A", "B"}, {"B", "P1"}}},
        {"the same, the new row first", true, {{"A", "B"}, {"B", "P2"}}, "", "A", {{"A", "B"}, {"B", "P2"}}},
        {"sub-models passing their codes on",
         true,
         {{"SA", "SB"}, {"SB", "S3"}},
         "",
         "",
         {{"SA", "SB"}, {"SB", "S3"}}},
        {"a code a deletion frees taken by a changed row",
         true,
         {{"A", "C"}},
         "C",
         "",
         {{"A", "C"}, {"C", ""}}},
        {"a repeated row among an exchange",
         false,
         {{"A", "B"}, {"B", "A"}},
         "",
         "",
         {{"A", "B"}, {"B", "A"}},
         "A"},
        {"a deleted object drawn again under its code", true, {}, "B", "B", {{"B", ""}}},
    };
    for (const Kind& k : {kConceptual, kPhysical}) {
        SCOPED_TRACE(k.model.type);
        MakeModel(k);
        int n = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const std::string label = "Case " + std::to_string(++n);
            std::map<std::string, std::string> code;
            for (const auto& [role, at] : roles_) {
                code[role] = Stored(role, "CODE");
            }
            const auto codeOf = [&](const std::string& text) {
                return code.count(text) != 0 ? code.at(text) : text;
            };
            ModelFileTables f(Extracted());
            ASSERT_TRUE(f.ok());
            for (const auto& [role, to] : c.gives) {
                Recode(f, role, codeOf(to), label);
            }
            if (!c.deletes.empty()) {
                ModelFileTables::Set(*f.Find(Section(c.deletes)), RowOf(f, c.deletes), "@", "4");
            }
            if (!c.adds.empty()) {
                const std::string& section = Section(c.adds);
                const std::string number = std::to_string(97000000 + n);
                f.Clone(section, RowOf(f, c.adds),
                        {{"@", "1"},
                         {"OID", number},
                         {section == "QELSUBM" ? "SUBM" : kind_.classKey, number},
                         {"NAME", "New " + code[c.adds]},
                         {"CODE", code[c.adds]}});
            }
            if (!c.repeats.empty()) {
                f.Clone(Section(c.repeats), RowOf(f, c.repeats), {{"@", "4"}});
            }
            if (c.reversed) {
                for (const char* section : {k.section, "QELSUBM"}) {
                    auto& rows = f.Find(section)->rows;
                    std::reverse(rows.begin(), rows.end());
                }
            }
            const std::string path = Path("freed-" + std::to_string(n) + "." + k.model.type);
            ASSERT_TRUE(f.Save(path));
            ASSERT_NO_FATAL_FAILURE(DriveAskingNothing(path));
            EXPECT_EQ(Messages().find(kCodeLine), std::string::npos) << Messages();
            EXPECT_EQ(Messages().find("stands for the same"), std::string::npos) << Messages();
            const std::string repeated = "is left aside: the file holds its number twice";
            EXPECT_EQ(Messages().find(repeated) != std::string::npos, !c.repeats.empty()) << Messages();
            for (const auto& [role, to] : c.after) {
                EXPECT_EQ(Stored(role, "CODE"), to.empty() ? "<0 rows>" : codeOf(to)) << role;
            }
            if (!c.adds.empty()) {
                const long made = Holder(Section(c.adds), code[c.adds]);
                EXPECT_NE(made, 0);
                EXPECT_NE(made, Id(c.adds));
            }
            EXPECT_EQ(DictionaryInvariantBreaks(), std::vector<std::string>{});
            if (HasFailure()) {
                return;
            }
        }
    }
}

// A list that names a row of its own section read before it keeps that line whatever the code
// the named row takes: two rows exchanging their codes, a third listing the first, for views
// listing views and rules listing rules.
TEST_P(ObjectKeysTest, AListNamingARowThatChangesItsCodeKeepsTheLine) {
    struct Case {
        const Kind& kind;
        const char* section;
        const char* key;
    };
    const Case cases[] = {
        {kPhysical, "QELVIEW", "VIEW"}, {kPhysical, "QELRULE", "RULE"}, {kConceptual, "QELRULE", "RULE"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind.model.type) + " " + c.section);
        Kind k = c.kind;
        k.model.code = "LIST" + std::to_string(++n);
        k.model.name = k.model.name.empty() ? "" : "Listing " + std::to_string(n);
        MakeModel(k);
        // The section's first row and two new ones, "TWO" and "THREE".
        ModelFileTables first(Extracted());
        ASSERT_TRUE(first.ok());
        FileTable& made = *first.Find(c.section);
        ASSERT_FALSE(made.rows.empty());
        TableRecord* one = made.rows.front();
        const std::string oneCode = ModelFileTables::Get(made, one, "CODE");
        for (const auto& [number, code] :
             std::vector<std::pair<std::string, std::string>>{{"98000001", "TWO"}, {"98000002", "THREE"}}) {
            first.Clone(
                c.section, one,
                {{"@", "1"}, {"OID", number}, {c.key, number}, {"NAME", code}, {"CODE", code}, {"LOBJ", ""}});
        }
        const std::string path = Path("listing-" + std::to_string(n) + "." + k.model.type);
        ASSERT_TRUE(first.Save(path));
        ASSERT_NO_FATAL_FAILURE(DriveAskingNothing(path));

        ModelFileTables f(Extracted());
        FileTable& t = *f.Find(c.section);
        std::map<std::string, TableRecord*> byCode;
        for (TableRecord* row : t.rows) {
            byCode[ModelFileTables::Get(t, row, "CODE")] = row;
        }
        ASSERT_EQ(byCode.count(oneCode) + byCode.count("TWO") + byCode.count("THREE"), 3u);
        const std::string oneNumber = ModelFileTables::Get(t, byCode[oneCode], "OID");
        for (const auto& [from, to] :
             std::vector<std::pair<std::string, std::string>>{{oneCode, "TWO"}, {"TWO", oneCode}}) {
            ModelFileTables::Set(t, byCode[from], "CODE", to);
            ModelFileTables::Set(t, byCode[from], "@", "2");
        }
        ModelFileTables::Set(t, byCode["THREE"], "LOBJ", oneNumber);
        ModelFileTables::Set(t, byCode["THREE"], "@", "2");
        // The listing row after the one it names, as an extraction writes them.
        std::vector<TableRecord*> rows = {byCode[oneCode], byCode["TWO"], byCode["THREE"]};
        for (TableRecord* row : t.rows) {
            if (std::find(rows.begin(), rows.end(), row) == rows.end()) {
                rows.push_back(row);
            }
        }
        t.rows = rows;
        const std::string exchanged = Path("exchanged-" + std::to_string(n) + "." + k.model.type);
        ASSERT_TRUE(f.Save(exchanged));
        ASSERT_NO_FATAL_FAILURE(DriveAskingNothing(exchanged));
        EXPECT_EQ(Messages().find("is kept without the line"), std::string::npos) << Messages();
        EXPECT_EQ(Messages().find("is left aside"), std::string::npos) << Messages();

        ModelFileTables after(Extracted());
        FileTable& stored = *after.Find(c.section);
        std::map<std::string, TableRecord*> now;
        for (TableRecord* row : stored.rows) {
            now[ModelFileTables::Get(stored, row, "CODE")] = row;
        }
        ASSERT_EQ(now.count(oneCode) + now.count("TWO") + now.count("THREE"), 3u);
        // The first row, under its new code, is what the third lists.
        EXPECT_EQ(ModelFileTables::Get(stored, now["THREE"], "LOBJ"),
                  ModelFileTables::Get(stored, now["TWO"], "OID"));
        EXPECT_EQ(ModelFileTables::Get(stored, now["TWO"], "OID"), oneNumber);
        EXPECT_EQ(DictionaryInvariantBreaks(), std::vector<std::string>{});
        if (HasFailure()) {
            return;
        }
    }
}

// An object the file deletes with what hangs on it, as a modelling program marks them: its
// dependants' codes are free in the same run, for dependants drawn anew with the object under
// their codes and for another dependant given one of them, whatever the order of the rows.
TEST_P(ObjectKeysTest, DependantsThatGoWithTheirObjectFreeTheirCodes) {
    int n = 0;
    for (const Dependants& d : {kReferences, kRelationships}) {
        SCOPED_TRACE(d.kind.model.type);
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(reversed ? "rows in reverse order" : "rows as extracted");
            for (const bool drawnAgain : {true, false}) {
                SCOPED_TRACE(drawnAgain ? "drawn again" : "a code given to another dependant");
                ASSERT_NO_FATAL_FAILURE(MakeModelWith(d, "DRAWN" + std::to_string(++n)));
                const std::string codeOfB = Stored("B", "CODE");
                ModelFileTables f(Extracted());
                ASSERT_TRUE(f.ok());
                const long first = DependantOf(d, d.first), second = DependantOf(d, d.second),
                           other = DependantOf(d, d.other);
                ASSERT_NE(first, 0);
                ASSERT_NE(second, 0);
                ASSERT_NE(other, 0);
                DeleteB(f, d, true);
                if (drawnAgain) {
                    DrawBAgain(f, d, true);
                } else {
                    TableRecord* row = RowOfCode(f, d.section, d.other);
                    ModelFileTables::Set(*f.Find(d.section), row, "CODE", d.first);
                    ModelFileTables::Set(*f.Find(d.section), row, "@", "2");
                }
                if (reversed) {
                    for (const char* section : {kind_.section, d.section}) {
                        auto& rows = f.Find(section)->rows;
                        std::reverse(rows.begin(), rows.end());
                    }
                }
                const std::string path = Path("drawn-" + std::to_string(n) + "." + kind_.model.type);
                ASSERT_TRUE(f.Save(path));
                ASSERT_NO_FATAL_FAILURE(DriveAskingNothing(path));
                EXPECT_EQ(Messages().find(kCodeLine), std::string::npos) << Messages();
                EXPECT_EQ(Stored("B", "CODE"), "<0 rows>");
                if (drawnAgain) {
                    EXPECT_EQ(Messages().find("left aside"), std::string::npos) << Messages();
                    // Each stored anew, under its code, on the object drawn again.
                    for (const auto& [code, old] : {std::pair{d.first, first}, std::pair{d.second, second}}) {
                        const long now = DependantOf(d, code);
                        EXPECT_GT(now, 0) << code;
                        EXPECT_NE(now, old) << code;
                    }
                    const long drawn = Holder(kind_.section, codeOfB);
                    EXPECT_NE(drawn, 0);
                    EXPECT_NE(drawn, Id("B"));
                } else {
                    EXPECT_EQ(DependantOf(d, d.first), other);
                    EXPECT_LE(DependantOf(d, d.second), 0);  // gone with its object
                }
                EXPECT_EQ(DictionaryInvariantBreaks(), std::vector<std::string>{});
                if (HasFailure()) {
                    return;
                }
            }
        }
    }
}

// A rule's or view's list that names an object the same file deletes, directly or with its
// parent, loses that line with its warning, whether the file marks the list's row changed or
// not, and whether the row of an object that goes with its parent is itself left aside: after
// the run the list names what the file keeps (an object drawn again under the deleted one's code
// included), and no stored list names an object the run deleted.
TEST_P(ObjectKeysTest, AListKeepsNoLineNamingAnObjectTheRunDeletes) {
    struct Lister {
        const Dependants& d;
        const char* section;
        bool namesDependants;  // a view lists tables and views alone
    };
    const Lister listers[] = {
        {kReferences, "QELRULE", true}, {kReferences, "QELVIEW", false}, {kRelationships, "QELRULE", true}};
    enum class Deletion {
        Whole,          // B and what hangs on it marked deleted
        Alone,          // B alone: what hangs on it goes with it
        DrawnAgain,     // as Whole, B drawn again under its code
        TakingAnother,  // as Alone, B's first dependant given the code of a row before it
        TakingFirst,    // the same, the dependant's row before the other
        NotFitting,     // as Alone, B's first dependant in a state no row may have
    };
    struct Case {
        const char* what;
        Deletion deletion;
        const char* mark;  // of the list's row
    };
    const Case cases[] = {
        {"B deleted with what hangs on it, the list's row unmarked", Deletion::Whole, "0"},
        {"B alone marked deleted, the list's row changed", Deletion::Alone, "2"},
        {"B drawn again under its code", Deletion::DrawnAgain, "2"},
        {"a dependant going with B, given the code of a row before it", Deletion::TakingAnother, "0"},
        {"the same, the dependant's row first", Deletion::TakingFirst, "0"},
        {"a dependant going with B, its row not fitting", Deletion::NotFitting, "2"},
    };
    int n = 0;
    for (const Lister& l : listers) {
        SCOPED_TRACE(std::string(l.d.kind.model.type) + " " + l.section);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const bool taking = c.deletion == Deletion::TakingAnother || c.deletion == Deletion::TakingFirst;
            const bool ofADependant = taking || c.deletion == Deletion::NotFitting;
            if (ofADependant && !l.namesDependants) {
                continue;
            }
            ASSERT_NO_FATAL_FAILURE(MakeModelWith(l.d, "LISTED" + std::to_string(++n)));
            const std::string codeOfB = Stored("B", "CODE");
            const long other = DependantOf(l.d, l.d.other);
            ModelFileTables f(Extracted());
            ASSERT_TRUE(f.ok());
            DeleteB(f, l.d, c.deletion == Deletion::Whole || c.deletion == Deletion::DrawnAgain);
            std::vector<std::string> listed = {std::to_string(Id("A")), std::to_string(Id("B"))};
            if (l.namesDependants) {
                listed.push_back(std::to_string(DependantOf(l.d, l.d.first)));
            }
            if (c.deletion == Deletion::DrawnAgain) {
                listed.push_back(DrawBAgain(f, l.d, false));
            }
            if (taking) {
                FileTable& t = *f.Find(l.d.section);
                TableRecord* row = RowOfCode(f, l.d.section, l.d.first);
                ModelFileTables::Set(t, row, "CODE", l.d.other);
                ModelFileTables::Set(t, row, "@", "2");
                t.rows.erase(std::find(t.rows.begin(), t.rows.end(), row));
                t.rows.insert(c.deletion == Deletion::TakingFirst ? t.rows.begin() : t.rows.end(), row);
            }
            if (c.deletion == Deletion::NotFitting) {
                ModelFileTables::Set(*f.Find(l.d.section), RowOfCode(f, l.d.section, l.d.first), "@",
                                     "40002");
            }
            FileTable& lists = *f.Find(l.section);
            ASSERT_FALSE(lists.rows.empty());
            TableRecord* lister = lists.rows.front();
            const std::string number = ModelFileTables::Get(lists, lister, "OID");
            std::string text;
            for (const std::string& line : listed) {
                text += (text.empty() ? "" : "\r\n") + line;
            }
            ModelFileTables::Set(lists, lister, "LOBJ", text);
            ModelFileTables::Set(lists, lister, "@", c.mark);
            const std::string path = Path("listed-" + std::to_string(n) + "." + kind_.model.type);
            ASSERT_TRUE(f.Save(path));
            ASSERT_NO_FATAL_FAILURE(DriveAskingNothing(path));
            // Each line that names what the run deletes goes with its warning.
            EXPECT_EQ(CountInText(Messages(), "of its column LOBJ: the run deletes that object"),
                      l.namesDependants ? 2u : 1u)
                << Messages();
            // A row that goes with B holds no key, in whatever order.
            EXPECT_EQ(Messages().find("its code is the code of another row"), std::string::npos)
                << Messages();

            std::string expected = std::to_string(Id("A"));
            if (c.deletion == Deletion::DrawnAgain) {
                const long drawn = Holder(kind_.section, codeOfB);
                EXPECT_NE(drawn, Id("B"));
                expected += "\r\n" + std::to_string(drawn);
            }
            ModelFileTables after(Extracted());
            FileTable& stored = *after.Find(l.section);
            TableRecord* now = nullptr;
            for (TableRecord* row : stored.rows) {
                now = ModelFileTables::Get(stored, row, "OID") == number ? row : now;
            }
            ASSERT_NE(now, nullptr) << Messages();
            EXPECT_EQ(ModelFileTables::Get(stored, now, "LOBJ"), expected) << Messages();
            if (ofADependant) {
                EXPECT_LE(DependantOf(l.d, l.d.first), 0);  // gone with B
                EXPECT_EQ(DependantOf(l.d, l.d.other), other);
            }
            EXPECT_EQ(DictionaryInvariantBreaks(), std::vector<std::string>{});
            if (HasFailure()) {
                return;
            }
        }
    }
}

// A reference the file moves off a table it deletes by writing it twice, its old row marked
// deleted with the table and a row of its id under another table: whatever the order of the two
// rows, the run's end leaves the object the second row keeps.
TEST_P(ObjectKeysTest, TheRunsEndLeavesAnObjectAnotherRowKeeps) {
    int n = 0;
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "the kept row first" : "the deleted row first");
        Kind k = kPhysical;
        k.model.code = "KEPT" + std::to_string(++n);
        MakeModel(k);
        const long fk2 = QueryNumber("SELECT OBJT FROM OBJT WHERE MODL=" + std::to_string(model_) +
                                     " AND CLSS=36 AND CODE='FK2'");
        ASSERT_GT(fk2, 0);
        ModelFileTables f(Extracted());
        ASSERT_TRUE(f.ok());
        FileTable& references = *f.Find("QELREFR");
        TableRecord* old = nullptr;
        for (TableRecord* row : references.rows) {
            if (ModelFileTables::Get(references, row, "CODE") == "FK2") {
                old = row;
            }
        }
        ASSERT_NE(old, nullptr);
        ModelFileTables::Set(*f.Find("QELTABL"), RowOf(f, "B"), "@", "4");
        TableRecord* moved =
            f.Clone("QELREFR", old, {{"@", "2"}, {"OID", "99100001"}, {"TABL1", std::to_string(Id("A"))}});
        ModelFileTables::Set(references, old, "@", "4");
        if (reversed) {
            auto& rows = references.rows;
            rows.erase(std::find(rows.begin(), rows.end(), moved));
            rows.insert(rows.begin(), moved);
        }
        const std::string path = Path("kept-" + std::to_string(n) + ".pdm");
        ASSERT_TRUE(f.Save(path));
        ASSERT_NO_FATAL_FAILURE(DriveAskingNothing(path));
        EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM MPDREFR WHERE REFR=" + std::to_string(fk2) +
                              " AND (SRCE=" + std::to_string(Id("A")) +
                              " OR TRGT=" + std::to_string(Id("A")) + ")"),
                  1)
            << Messages();
        EXPECT_EQ(DictionaryInvariantBreaks(), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ObjectKeysTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
