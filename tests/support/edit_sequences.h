// A small model editor for sequence tests: random edits of the kinds a modelling program
// makes, applied to an extracted model file with the state marks and the dependants it
// would write: renames, values, long texts, new objects with what hangs on them, deletions
// with their dependants, memberships and sub-models added and removed, two objects
// exchanging their codes, an object deleted and another created under its code, a data
// item or column moved to another domain, object lists and attribute values changed, a row
// moved to another parent before one of the two parents is deleted. And edits whose rows give
// up and take keys together, which a run decides on the whole file: a table or entity deleted
// and drawn again under its codes with its dependants, codes passed on to a new object, lists
// naming rows that exchange codes, sub-models exchanging names or passing codes on.
//
// A deletion takes what needs the object with it as the modelling program does (its
// properties, columns, couples ... marked deleted; list entries, memberships and values
// dropped), unless `keepSideRows` asks it to leave half the side rows (memberships,
// attribute values, list entries, the diagram row of a deleted sub-model) as an extraction
// wrote them: the run must then pass them over itself.
//
// With a `scope` (a sub-model's code), the edits stay within what a run restricted to that
// sub-model takes: its members, what hangs on them alone, the objects no sub-model filters,
// and the sub-model itself.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/model_file_reference.h"
#include "tests/support/model_file_tables.h"

namespace tq::test::sequences {

enum class EditKind {
    Rename,
    Value,
    LongText,
    NewObject,       // an entity with properties, a table with columns, index and key
    NewRelation,     // a relationship; a reference with its couple
    NewAssociation,  // an association with links; an index with its column
    Delete,
    AddMember,
    RemoveMember,
    AddSubmodel,
    RemoveSubmodel,
    SwapCodes,
    DeleteAndRecreate,
    MoveDomain,
    EditList,
    EditValue,  // an extended-attribute value (physical models)
    EditSide,   // a constant or an extended attribute (physical models)
};

inline const std::vector<EditKind>& EveryEditKind() {
    static const std::vector<EditKind> all = {EditKind::Rename,
                                              EditKind::Value,
                                              EditKind::LongText,
                                              EditKind::NewObject,
                                              EditKind::NewRelation,
                                              EditKind::NewAssociation,
                                              EditKind::Delete,
                                              EditKind::AddMember,
                                              EditKind::RemoveMember,
                                              EditKind::AddSubmodel,
                                              EditKind::RemoveSubmodel,
                                              EditKind::SwapCodes,
                                              EditKind::DeleteAndRecreate,
                                              EditKind::MoveDomain,
                                              EditKind::EditList,
                                              EditKind::EditValue,
                                              EditKind::EditSide};
    return all;
}

struct EditorOptions {
    bool physical = false;
    std::vector<EditKind> kinds = EveryEditKind();
    bool keepSideRows = false;
    // Attribute values of deleted objects marked deleted (else left out of the file).
    bool markValuesDeleted = true;
    // Edits a run matched by key cannot follow: codes exchanged between objects that own
    // rows matched by their owner (properties, columns, memberships), which a run by key
    // then gives both objects, and attribute values deleted on their own, which it skips.
    bool beyondKeys = false;
    std::string scope;  // a sub-model's code: a run restricted to it
    // Each step also moves a row to another parent before one of the two goes (outside a
    // restricted run), as the edits that once lost such rows did.
    bool repoint = true;
};

// Two lines of 450 accented characters in all, as a description a user types.
inline std::string AccentedText(long n) {
    const std::string line1 = "Première ligne n° " + std::to_string(n) + " : ";
    std::string text = line1;
    const char* words[] = {"élève", "garçon", "château", "naïve", "Öl", "Müller", "año", "façade", "crème"};
    for (int i = 0; text.size() < 220; ++i) {
        text += std::string(words[i % 9]) + " ";
    }
    text += "\r\nDeuxième ligne : ";
    for (int i = 0; text.size() < 450; ++i) {
        text += std::string(words[(i + 4) % 9]) + " ";
    }
    return text.substr(0, 450);
}

class Editor {
public:
    using Row = TableRecord*;
    using Cells = std::vector<std::pair<std::string, std::string>>;

    // `next` numbers the new rows and names, across the edits of a whole sequence.
    Editor(ModelFileTables& file, std::mt19937& random, long* next, EditorOptions options)
        : f_(file),
          rng_(&random),
          next_(*next),
          o_(std::move(options)),
          shapes_(o_.physical ? reference::PdmShapes() : reference::CdmShapes()) {
        model_ = Text("QELMODL", First("QELMODL"), "OID");
    }

    // Applies `count` edits of the allowed kinds (an edit that finds nothing to work on is
    // tried again with another kind), then the step's move of a row, and says what each did.
    std::vector<std::string> Apply(int count) {
        std::vector<std::string> done;
        const auto say = [&](const std::string& what) {
            if (!what.empty()) {
                std::string kept;
                for (const auto& [section, rows] : kept_) {
                    kept += (kept.empty() ? " (kept as extracted: " : ", ") + std::to_string(rows) + " " +
                            section;
                }
                done.push_back(what + kept + (kept.empty() ? "" : ")"));
            }
            kept_.clear();
            return !what.empty();
        };
        for (int tries = 0; static_cast<int>(done.size()) < count && tries < count * 20; ++tries) {
            say(One(o_.kinds[Pick(o_.kinds.size())]));
        }
        // The move draws from a generator of its own: the steps after it draw their edits as they
        // would without it.
        std::mt19937 moves(static_cast<std::mt19937::result_type>(next_));
        std::mt19937* sequence = std::exchange(rng_, &moves);
        for (int tries = 0; o_.repoint && tries < 5; ++tries) {
            if (say(RepointThenDelete())) {
                break;
            }
        }
        rng_ = sequence;
        return done;
    }

    // --- reading and marking rows --------------------------------------------------------

    FileTable& T(const std::string& section) { return *f_.Find(section); }
    bool Has(const std::string& section) { return f_.Find(section) != nullptr; }
    std::string Text(const std::string& section, Row row, const std::string& column) {
        return ModelFileTables::Get(T(section), row, column);
    }
    void Set(const std::string& section, Row row, const std::string& column, const std::string& value) {
        ModelFileTables::Set(T(section), row, column, value);
    }
    Row First(const std::string& section) {
        const auto rows = f_.Rows(section);
        return rows.empty() ? nullptr : rows.front();
    }
    long Status(const std::string& section, Row row) { return std::atol(Text(section, row, "@").c_str()); }
    bool Deleted(const std::string& section, Row row) { return (Status(section, row) & 4) != 0; }
    bool Created(const std::string& section, Row row) { return (Status(section, row) & 1) != 0; }
    // A row the modelling program changed is marked so, unless it is new.
    void Touch(const std::string& section, Row row) {
        if (Status(section, row) == 0) {
            Set(section, row, "@", "2");
        }
    }
    const reference::Shape* ShapeOf(const std::string& section) {
        for (const reference::Shape& s : shapes_) {
            if (s.section == section) {
                return &s;
            }
        }
        return nullptr;
    }
    // The number the row goes by in the file, "" for none.
    std::string Number(const std::string& section, Row row) {
        const reference::Shape* s = ShapeOf(section);
        return s != nullptr && !s->id.empty() ? Text(section, row, s->id) : "";
    }
    bool IsObjectSection(const std::string& section) {
        const reference::Shape* s = ShapeOf(section);
        return s != nullptr && s->id == "OID" && section != "QELMODL";
    }
    // The rows of the section not deleted, that `keep` accepts and the scope allows.
    std::vector<Row> Live(const std::string& section, const std::function<bool(Row)>& keep = nullptr) {
        std::vector<Row> rows;
        for (Row row : f_.Rows(section)) {
            if (!Deleted(section, row) && (!keep || keep(row)) && InScope(section, row)) {
                rows.push_back(row);
            }
        }
        return rows;
    }
    // A live row that existed before this step's edits.
    std::vector<Row> Old(const std::string& section, const std::function<bool(Row)>& keep = nullptr) {
        return Live(section, [&](Row row) { return !Created(section, row) && (!keep || keep(row)); });
    }
    // The row of a section that the number names.
    Row Named(const std::string& section, const std::string& number) {
        for (Row row : f_.Rows(section)) {
            if (Number(section, row) == number) {
                return row;
            }
        }
        return nullptr;
    }
    std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(*rng_); }
    template <typename T>
    T PickOf(const std::vector<T>& from) {
        return from[Pick(from.size())];
    }
    bool Chance(int percent) { return static_cast<int>(Pick(100)) < percent; }
    std::string Fresh() { return std::to_string(next_++); }
    // A new row's number: far above the dictionary's ids, within the file's eight digits.
    std::string NewNumber() { return std::to_string(97000000 + next_++); }

    // --- the scope of a restricted run ---------------------------------------------------

    std::string ScopeNumber() {
        for (Row s : f_.Rows("QELSUBM")) {
            if (Text("QELSUBM", s, "CODE") == o_.scope) {
                return Text("QELSUBM", s, "SUBM");
            }
        }
        return "";
    }
    bool Member(const std::string& number, const std::string& submodel) {
        for (Row m : f_.Rows("QELSUBO")) {
            if (Text("QELSUBO", m, "OID") == number && Text("QELSUBO", m, "SUBM") == submodel) {
                return true;
            }
        }
        return false;
    }
    bool InScope(const std::string& section, Row row, int depth = 0) {
        if (o_.scope.empty()) {
            return true;
        }
        if (section == "QELMODL" || section == "QELSUBG" || section == "QELSUBS" || section == "QELSYMB") {
            return false;
        }
        if (section == "QELSUBM") {
            return Text(section, row, "CODE") == o_.scope;
        }
        if (section == "QELSUBO") {
            return Text(section, row, "SUBM") == ScopeNumber();
        }
        // A member of the sub-model that hangs on an object outside it is passed over too.
        if (reference::MemberSection(section, o_.physical) &&
            !Member(Text(section, row, "OID"), ScopeNumber())) {
            return false;
        }
        const reference::Shape* s = ShapeOf(section);
        for (const reference::Ref& ref :
             s != nullptr && depth < 6 ? s->refs : std::vector<reference::Ref>{}) {
            const std::string n = Text(section, row, ref.column);
            // Lists and object values name what they may, inside or outside.
            if (ref.need == reference::Need::List || ref.need == reference::Need::Value || n.empty() ||
                n == "0") {
                continue;
            }
            bool inside = false;
            for (const std::string& t : ref.targets) {
                const std::vector<std::string> sections =
                    t == "*" ? ObjectSections() : std::vector<std::string>{t};
                for (const std::string& target : sections) {
                    if (Row parent = Has(target) ? Named(target, n) : nullptr) {
                        inside = inside || InScope(target, parent, depth + 1);
                    }
                }
            }
            if (!inside) {
                return false;
            }
        }
        return true;
    }
    std::vector<std::string> ObjectSections() {
        std::vector<std::string> sections;
        for (const reference::Shape& s : shapes_) {
            if (s.id == "OID" && s.section != "QELMODL" && Has(s.section)) {
                sections.push_back(s.section);
            }
        }
        return sections;
    }

    // --- deletions -------------------------------------------------------------------------

    struct Dependant {
        std::string section;
        Row row;
        const reference::Ref* ref;
    };
    // The rows whose numbers name the row.
    std::vector<Dependant> Dependants(const std::string& section, Row row) {
        const std::string n = Number(section, row);
        std::vector<Dependant> found;
        if (n.empty()) {
            return found;
        }
        const bool object = IsObjectSection(section);
        for (const reference::Shape& s : shapes_) {
            if (!Has(s.section)) {
                continue;
            }
            for (const reference::Ref& ref : s.refs) {
                const bool names =
                    std::find(ref.targets.begin(), ref.targets.end(), section) != ref.targets.end() ||
                    (object && std::find(ref.targets.begin(), ref.targets.end(), "*") != ref.targets.end());
                if (!names) {
                    continue;
                }
                for (Row d : f_.Rows(s.section)) {
                    const std::string value = Text(s.section, d, ref.column);
                    const auto lines = reference::ListLines(value);
                    const bool hit = ref.need == reference::Need::List
                                         ? std::find(lines.begin(), lines.end(), n) != lines.end()
                                         : value == n;
                    if (hit && !Deleted(s.section, d)) {
                        found.push_back({s.section, d, &ref});
                    }
                }
            }
        }
        return found;
    }
    // Every row a deletion of the row reaches, the row first; false when one lies outside
    // the scope.
    bool Reach(const std::string& section, Row row, std::vector<std::pair<std::string, Row>>* rows) {
        for (const auto& r : *rows) {
            if (r.second == row) {
                return true;
            }
        }
        if (!InScope(section, row)) {
            return false;
        }
        rows->push_back({section, row});
        for (const Dependant& d : Dependants(section, row)) {
            const bool side = d.section == "QELSUBO" || d.section == "QELEXAV" ||
                              d.ref->need == reference::Need::List ||
                              d.ref->need == reference::Need::Optional || d.section == "QELSYMB" ||
                              d.section == "QELSUBS" || d.section == "QELSUBG";
            if (side) {
                if (!o_.scope.empty() && !InScope(d.section, d.row)) {
                    return false;
                }
                continue;
            }
            if (!Reach(d.section, d.row, rows)) {
                return false;
            }
        }
        return true;
    }
    // Deletes the row with what needs it; false (nothing done) when that reaches outside the
    // scope.
    bool Delete(const std::string& section, Row row) {
        std::vector<std::pair<std::string, Row>> rows;
        if (!Reach(section, row, &rows)) {
            return false;
        }
        // Side rows first, while every number still names its row.
        for (const auto& [s, r] : rows) {
            for (const Dependant& d : Dependants(s, r)) {
                DropSideRow(d, Number(s, r));
            }
        }
        for (const auto& [s, r] : rows) {
            Set(s, r, "@", std::to_string(Status(s, r) | 4));
        }
        // A couple of columns goes with the reference couple that used it.
        for (const auto& [s, r] : rows) {
            if (s == "QELCREF") {
                if (Row couple = Named("QELCCOL", Text(s, r, "CCOL"))) {
                    Set("QELCCOL", couple, "@", std::to_string(Status("QELCCOL", couple) | 4));
                }
            }
        }
        return true;
    }
    void DropSideRow(const Dependant& d, const std::string& number) {
        if (Deleted(d.section, d.row)) {
            return;
        }
        using N = reference::Need;
        // Kept as extracted, for half the side rows when asked.
        const bool keep = o_.keepSideRows && Chance(50);
        if (keep && (d.ref->need == N::List || d.section == "QELSUBO" || d.section == "QELEXAV" ||
                     d.section == "QELSUBG")) {
            ++kept_[d.section];
        }
        if (d.ref->need == N::List) {
            if (keep) {
                Touch(d.section, d.row);  // the owner changed otherwise, its list not
                return;
            }
            std::string list;
            for (const std::string& line : reference::ListLines(Text(d.section, d.row, d.ref->column))) {
                if (line != number) {
                    list += (list.empty() ? "" : "\r\n") + line;
                }
            }
            Set(d.section, d.row, d.ref->column, list);
            Touch(d.section, d.row);
        } else if (d.ref->need == N::Optional) {
            Set(d.section, d.row, d.ref->column, "0");
            Touch(d.section, d.row);
        } else if (d.section == "QELSUBO") {
            // A run restricted to a sub-model takes a deleted object only while the file
            // still lists it there.
            if (keep || !o_.scope.empty()) {
                return;
            }
            if (Row submodel = Named("QELSUBM", Text(d.section, d.row, "SUBM"))) {
                Touch("QELSUBM", submodel);
            }
            f_.Remove(d.section, d.row);
        } else if (d.section == "QELEXAV") {
            if (keep) {
                return;
            }
            if (o_.markValuesDeleted) {
                Set(d.section, d.row, "@", std::to_string(Status(d.section, d.row) | 4));
            } else {
                f_.Remove(d.section, d.row);
            }
        } else if (d.section == "QELSYMB" || d.section == "QELSUBS" || d.section == "QELSUBG") {
            if (!(d.section == "QELSUBG" && keep)) {
                Set(d.section, d.row, "@", "4");
            }
        }
    }

    // --- new rows --------------------------------------------------------------------------

    Row Add(const std::string& section, const Cells& cells) {
        Row row = f_.Add(section, cells);
        EXPECT_NE(row, nullptr) << section;
        return row;
    }
    // A new object row: "@" 1, its number as OID and key.
    Row AddObject(const std::string& section, const std::string& key, Cells cells) {
        const std::string n = NewNumber();
        cells.insert(cells.begin(), {{"@", "1"}, {"OID", n}, {key, n}});
        if (ModelFileTables::Column(T(section), "MODL") >= 0) {
            cells.push_back({"MODL", model_});
        }
        return Add(section, cells);
    }
    // Makes the object a member of a sub-model (the scope's when restricted); false when the
    // model has no sub-model to take it.
    bool Join(const std::string& number) {
        std::vector<Row> submodels = Live("QELSUBM");
        if (submodels.empty()) {
            return false;
        }
        Row submodel = PickOf(submodels);
        Touch("QELSUBM", submodel);
        Add("QELSUBO", {{"@", "1"},
                        {"OID", number},
                        {"SUBO", number},
                        {"MODL", model_},
                        {"SUBM", Text("QELSUBM", submodel, "SUBM")},
                        {"NUMR", "1"}});
        return true;
    }
    // New objects of member classes join a sub-model; in a restricted run they must.
    bool JoinIfMember(const std::string& section, const std::string& number) {
        if (!reference::MemberSection(section, o_.physical)) {
            return true;
        }
        return (o_.scope.empty() && Chance(50)) ? true : Join(number);
    }

    // --- the edits -------------------------------------------------------------------------

    std::string One(EditKind kind) {
        switch (kind) {
            case EditKind::Rename:
                return Rename();
            case EditKind::Value:
                return ChangeValue();
            case EditKind::LongText:
                return ChangeLongText();
            case EditKind::NewObject:
                return o_.physical ? NewTable() : NewEntity();
            case EditKind::NewRelation:
                return o_.physical ? NewReference() : NewRelationship();
            case EditKind::NewAssociation:
                return o_.physical ? NewIndex() : NewAssociation();
            case EditKind::Delete:
                return DeleteSome();
            case EditKind::AddMember:
                return AddMember();
            case EditKind::RemoveMember:
                return RemoveMember();
            case EditKind::AddSubmodel:
                return AddSubmodel();
            case EditKind::RemoveSubmodel:
                return RemoveSubmodel();
            case EditKind::SwapCodes:
                return SwapCodes();
            case EditKind::DeleteAndRecreate:
                return DeleteAndRecreate();
            case EditKind::MoveDomain:
                return MoveDomain();
            case EditKind::EditList:
                return EditList();
            case EditKind::EditValue:
                return EditAttributeValue();
            case EditKind::EditSide:
                return EditSideRow();
        }
        return "";
    }

    // A section among those given that has live rows, and one of them.
    bool PickRow(const std::vector<std::string>& sections, std::string* section, Row* row, bool old = false) {
        std::vector<std::pair<std::string, Row>> all;
        for (const std::string& s : sections) {
            if (Has(s)) {
                for (Row r : old ? Old(s) : Live(s)) {
                    all.push_back({s, r});
                }
            }
        }
        if (all.empty()) {
            return false;
        }
        std::tie(*section, *row) = PickOf(all);
        return true;
    }
    std::string Describe(const std::string& what, const std::string& section, Row row) {
        std::string code = Text(section, row, "CODE");
        if (code.empty()) {
            code = Text(section, row, "NAME");
        }
        return what + " " + section + " " + (code.empty() ? Number(section, row) : code);
    }

    // Not links nor inheritances: their name is their key, and a run matched by key takes a
    // renamed one for another.
    std::string Rename() {
        const std::vector<std::string> sections =
            o_.physical
                ? std::vector<std::string>{"QELTABL", "QELCOLN", "QELREFR", "QELAKEY",
                                           "QELDOMN", "QELVIEW", "QELPROC", "QELRULE"}
                : std::vector<std::string>{"QELENTT", "QELINFO", "QELDOMN", "QELASSC", "QELRLSH", "QELRULE"};
        std::string s;
        Row r;
        if (!PickRow(sections, &s, &r)) {
            return "";
        }
        Set(s, r, "NAME", "Renamed " + Fresh());
        Touch(s, r);
        return Describe("rename", s, r);
    }

    std::string ChangeValue() {
        struct V {
            const char* section;
            const char* column;
            std::vector<std::string> values;
        };
        const std::vector<V> cdm = {{"QELENTT", "LABL", {}},          {"QELINFO", "LABL", {}},
                                    {"QELINFO", "MLEN", {"7", "12"}}, {"QELDOMN", "UNIT", {"m", "kg", "s"}},
                                    {"QELRLSH", "NAME1", {}},         {"QELLINK", "CMAX", {"1", "n"}},
                                    {"QELPENT", "MAND", {"0", "1"}},  {"QELRULE", "CEXP", {}},
                                    {"QELINHR", "LABL", {}},          {"QELASSC", "LABL", {}}};
        const std::vector<V> pdm = {{"QELTABL", "LABL", {}},
                                    {"QELCOLN", "LABL", {}},
                                    {"QELCOLN", "MLEN", {"7", "12"}},
                                    {"QELCOLN", "MAND", {"0", "1"}},
                                    {"QELREFR", "DRUL", {"1", "2", "3"}},
                                    {"QELINDX", "UNIQ", {"0", "1"}},
                                    {"QELVIEW", "QURY", {}},
                                    {"QELPROC", "TEXT", {}},
                                    {"QELRULE", "CEXP", {}},
                                    {"QELDOMN", "UNIT", {"m", "kg"}}};
        const V& v = PickOf(o_.physical ? pdm : cdm);
        if (!Has(v.section)) {
            return "";
        }
        const auto rows = Live(v.section);
        if (rows.empty()) {
            return "";
        }
        Row r = PickOf(rows);
        Set(v.section, r, v.column, v.values.empty() ? "Value " + Fresh() : PickOf(v.values));
        Touch(v.section, r);
        return Describe(std::string("value ") + v.column + " of", v.section, r);
    }

    std::string ChangeLongText() {
        const std::vector<std::string> sections =
            o_.physical ? std::vector<std::string>{"QELTABL", "QELCOLN", "QELREFR", "QELVIEW"}
                        : std::vector<std::string>{"QELENTT", "QELINFO", "QELRLSH", "QELRULE"};
        std::string s;
        Row r;
        if (!PickRow(sections, &s, &r)) {
            return "";
        }
        Set(s, r, "DESC", AccentedText(next_++));
        Touch(s, r);
        return Describe("long text of", s, r);
    }

    // A new data item (conceptual) or domain-less column type.
    std::string NewItem() {
        const std::string code = "ITEM_N" + Fresh();
        Row item = AddObject(
            "QELINFO", "INFO",
            {{"NAME", "Item " + code}, {"CODE", code}, {"DTTP", "VA20"}, {"MLEN", "20"}, {"NUMR", "1"}});
        return Text("QELINFO", item, "OID");
    }

    std::string NewEntity(const std::string& code = "") {
        const std::string c = code.empty() ? "ENT_N" + Fresh() : code;
        Row e = AddObject(
            "QELENTT", "ENTT",
            {{"NAME", "Entity " + c + " " + Fresh()}, {"CODE", c}, {"LABL", "New entity"}, {"NUMR", "1"}});
        const std::string n = Text("QELENTT", e, "OID");
        if (!JoinIfMember("QELENTT", n)) {
            f_.Remove("QELENTT", e);
            return "";
        }
        std::vector<std::string> items = {NewItem()};
        if (Chance(50)) {
            // An entity holds a data item once.
            const auto old = Live("QELINFO", [&](Row r) { return Text("QELINFO", r, "OID") != items[0]; });
            if (!old.empty()) {
                items.push_back(Text("QELINFO", PickOf(old), "OID"));
            }
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            AddObject("QELPENT", "PENT",
                      {{"ENTT", n},
                       {"INFO", items[i]},
                       {"IDTF", i == 0 ? "1" : "0"},
                       {"MAND", "1"},
                       {"NUMR", std::to_string(i + 1)}});
        }
        return "new entity " + c;
    }

    std::string NewRelationship() {
        const auto entities = Live("QELENTT");
        if (entities.size() < 2) {
            return "";
        }
        Row a = PickOf(entities), b = PickOf(entities);
        const std::string code = "REL_N" + Fresh();
        Row r = AddObject("QELRLSH", "RLSH",
                          {{"NAME", "Relation " + code},
                           {"CODE", code},
                           {"ENTT1", Text("QELENTT", a, "OID")},
                           {"ENTT2", Text("QELENTT", b, "OID")},
                           {"NAME1", "has"},
                           {"NAME2", "of"},
                           {"MANY1", "1"},
                           {"GENE", "1"},
                           {"NUMR", "1"}});
        if (!JoinIfMember("QELRLSH", Text("QELRLSH", r, "OID"))) {
            f_.Remove("QELRLSH", r);
            return "";
        }
        return "new relationship " + code;
    }

    std::string NewAssociation() {
        const auto entities = Live("QELENTT");
        if (entities.size() < 2) {
            return "";
        }
        const std::string code = "ASS_N" + Fresh();
        Row a =
            AddObject("QELASSC", "ASSC", {{"NAME", "Association " + code}, {"CODE", code}, {"NUMR", "1"}});
        const std::string n = Text("QELASSC", a, "OID");
        if (!JoinIfMember("QELASSC", n)) {
            f_.Remove("QELASSC", a);
            return "";
        }
        for (int k = 0; k < 2; ++k) {
            Row link = AddObject("QELLINK", "LINK",
                                 {{"NAME", k ? "" : "Link " + code},
                                  {"ENTT", Text("QELENTT", PickOf(entities), "OID")},
                                  {"ASSC", n},
                                  {"CMIN", std::to_string(k)},
                                  {"CMAX", "n"},
                                  {"NUMR", "1"}});
            JoinIfMember("QELLINK", Text("QELLINK", link, "OID"));
        }
        return "new association " + code;
    }

    // A table with an id and a name column, its primary index and an alternate key.
    std::string NewTable(const std::string& code = "") {
        const std::string c = code.empty() ? "T_N" + Fresh() : code;
        Row t = AddObject(
            "QELTABL", "TABL",
            {{"NAME", "Table " + c + " " + Fresh()}, {"CODE", c}, {"LABL", "New table"}, {"NUMR", "1"}});
        const std::string n = Text("QELTABL", t, "OID");
        if (!JoinIfMember("QELTABL", n)) {
            f_.Remove("QELTABL", t);
            return "";
        }
        Row id = AddObject("QELCOLN", "COLN",
                           {{"NAME", "Id"},
                            {"CODE", "ID"},
                            {"TABL", n},
                            {"DTTP", "INTEGER"},
                            {"PRIM", "1"},
                            {"MAND", "1"},
                            {"NUMR", "1"}});
        Row name = AddObject(
            "QELCOLN", "COLN",
            {{"NAME", "Name"}, {"CODE", "NAME"}, {"TABL", n}, {"DTTP", "VARCHAR(30)"}, {"NUMR", "2"}});
        Row index =
            AddObject("QELINDX", "INDX",
                      {{"CODE", c + "_PK"}, {"TABL", n}, {"PRIM", "1"}, {"UNIQ", "1"}, {"NUMR", "1"}});
        AddObject("QELCIDX", "CIDX",
                  {{"INDX", Text("QELINDX", index, "OID")},
                   {"COLN", Text("QELCOLN", id, "OID")},
                   {"ASCD", "1"},
                   {"NUMR", "1"}});
        Row key = AddObject("QELAKEY", "AKEY",
                            {{"NAME", "Key " + c}, {"CODE", c + "_AK"}, {"TABL", n}, {"NUMR", "1"}});
        AddObject(
            "QELCKEY", "CKEY",
            {{"AKEY", Text("QELAKEY", key, "OID")}, {"COLN", Text("QELCOLN", name, "OID")}, {"NUMR", "1"}});
        // Half the new tables refer to an older one.
        if (Chance(50)) {
            NewReferenceBetween(PickOf(Live("QELTABL")), t);
        }
        return "new table " + c;
    }

    // A reference from the child table to the parent's first column, with a new column of
    // the child for it.
    std::string NewReferenceBetween(Row parent, Row child) {
        const std::string p = Text("QELTABL", parent, "OID"), c = Text("QELTABL", child, "OID");
        const auto parentColumns = Live("QELCOLN", [&](Row r) { return Text("QELCOLN", r, "TABL") == p; });
        if (parentColumns.empty()) {
            return "";
        }
        const std::string code = "FK_N" + Fresh();
        Row r = AddObject("QELREFR", "REFR",
                          {{"NAME", "Reference " + code},
                           {"CODE", code},
                           {"TABL1", p},
                           {"TABL2", c},
                           {"URUL", "1"},
                           {"DRUL", "1"},
                           {"NUMR", "1"}});
        if (!JoinIfMember("QELREFR", Text("QELREFR", r, "OID"))) {
            f_.Remove("QELREFR", r);
            return "";
        }
        Row fk = AddObject("QELCOLN", "COLN",
                           {{"NAME", "Ref " + code},
                            {"CODE", code},
                            {"TABL", c},
                            {"DTTP", "INTEGER"},
                            {"FORN", "1"},
                            {"NUMR", "9"}});
        Row couple = AddObject("QELCCOL", "CCOL",
                               {{"COLN1", Text("QELCOLN", PickOf(parentColumns), "OID")},
                                {"COLN2", Text("QELCOLN", fk, "OID")}});
        AddObject(
            "QELCREF", "CREF",
            {{"REFR", Text("QELREFR", r, "OID")}, {"CCOL", Text("QELCCOL", couple, "OID")}, {"NUMR", "1"}});
        return code;
    }

    std::string NewReference() {
        const auto tables = Live("QELTABL");
        if (tables.size() < 2) {
            return "";
        }
        const std::string code = NewReferenceBetween(PickOf(tables), PickOf(tables));
        return code.empty() ? "" : "new reference " + code;
    }

    std::string NewIndex() {
        const auto columns = Live("QELCOLN");
        if (columns.empty()) {
            return "";
        }
        Row column = PickOf(columns);
        const std::string code = "IX_N" + Fresh();
        Row index = AddObject(
            "QELINDX", "INDX",
            {{"CODE", code}, {"TABL", Text("QELCOLN", column, "TABL")}, {"UNIQ", "0"}, {"NUMR", "5"}});
        AddObject("QELCIDX", "CIDX",
                  {{"INDX", Text("QELINDX", index, "OID")},
                   {"COLN", Text("QELCOLN", column, "OID")},
                   {"ASCD", "0"},
                   {"NUMR", "1"}});
        return "new index " + code;
    }

    std::string DeleteSome() {
        const std::vector<std::string> sections =
            o_.physical ? std::vector<std::string>{"QELTABL", "QELTABL", "QELCOLN", "QELREFR", "QELINDX",
                                                   "QELAKEY", "QELDOMN", "QELVIEW", "QELPROC"}
                        : std::vector<std::string>{"QELENTT", "QELENTT", "QELINFO", "QELASSC", "QELRLSH",
                                                   "QELDOMN", "QELRULE", "QELINHR", "QELLINK"};
        for (int tries = 0; tries < 5; ++tries) {
            std::string s;
            Row r;
            if (!PickRow({PickOf(sections)}, &s, &r, true)) {
                continue;
            }
            const std::string what = Describe("delete", s, r);
            if (Delete(s, r)) {
                return what;
            }
        }
        return "";
    }

    std::string AddMember() {
        const auto submodels = Live("QELSUBM");
        if (submodels.empty()) {
            return "";
        }
        Row submodel = PickOf(submodels);
        const std::string sm = Text("QELSUBM", submodel, "SUBM");
        std::vector<std::pair<std::string, Row>> candidates;
        for (const std::string& s : ObjectSections()) {
            if (!reference::MemberSection(s, o_.physical)) {
                continue;
            }
            for (Row r : Live(s, [&](Row r) { return !Member(Text(s, r, "OID"), sm); })) {
                candidates.push_back({s, r});
            }
        }
        if (candidates.empty()) {
            return "";
        }
        const auto [s, r] = PickOf(candidates);
        Touch("QELSUBM", submodel);
        Add("QELSUBO", {{"@", "1"},
                        {"OID", Text(s, r, "OID")},
                        {"SUBO", Text(s, r, "OID")},
                        {"MODL", model_},
                        {"SUBM", sm},
                        {"NUMR", "1"}});
        return Describe("member of " + Text("QELSUBM", submodel, "CODE") + ":", s, r);
    }

    std::string RemoveMember() {
        std::vector<Row> members;
        for (Row m : Live("QELSUBO")) {
            // In a restricted run an object outside the scope is dropped from it, never
            // taken out of the model's reach: the object stays a member.
            if (Row submodel = Named("QELSUBM", Text("QELSUBO", m, "SUBM"));
                submodel && !Deleted("QELSUBM", submodel)) {
                members.push_back(m);
            }
        }
        if (members.empty()) {
            return "";
        }
        Row m = PickOf(members);
        const std::string object = Text("QELSUBO", m, "OID");
        if (!o_.scope.empty()) {
            return "";  // it would leave the scope's run unable to reach it
        }
        Row submodel = Named("QELSUBM", Text("QELSUBO", m, "SUBM"));
        Touch("QELSUBM", submodel);
        f_.Remove("QELSUBO", m);
        return "member " + object + " out of " + Text("QELSUBM", submodel, "CODE");
    }

    std::string AddSubmodel(const std::string& given = "") {
        if (!o_.scope.empty() || !Has("QELSUBG")) {
            return "";
        }
        // A given code is another's old one: its name stays that one's.
        const std::string n = NewNumber(), code = given.empty() ? "SM_N" + Fresh() : given,
                          name = "Sub-model " + code + (given.empty() ? "" : " " + Fresh());
        Row project = First("QELMODL");
        Add("QELSUBM", {{"@", "1"},
                        {"OID", n},
                        {"SUBM", n},
                        {"MODL", model_},
                        {"NAME", name},
                        {"CODE", code},
                        {"LABL", "New sub-model"},
                        {"PNAM", Text("QELMODL", project, "PNAM")},
                        {"PCOD", Text("QELMODL", project, "PCOD")},
                        {"USER", Text("QELMODL", project, "USER")},
                        {"VERS", "1"},
                        {"NUMR", "1"}});
        Add("QELSUBG", {{"@", "1"}, {"SUBG", n}, {"SUBM", n}, {"SGID", "0"}});
        std::vector<std::pair<std::string, Row>> candidates;
        for (const std::string& s : ObjectSections()) {
            if (reference::MemberSection(s, o_.physical)) {
                for (Row r : Live(s)) {
                    candidates.push_back({s, r});
                }
            }
        }
        std::set<std::string> added;
        for (int i = 0; i < 3 && !candidates.empty(); ++i) {
            const auto [s, r] = PickOf(candidates);
            if (added.insert(Text(s, r, "OID")).second) {
                Add("QELSUBO", {{"@", "1"},
                                {"OID", Text(s, r, "OID")},
                                {"SUBO", Text(s, r, "OID")},
                                {"MODL", model_},
                                {"SUBM", n},
                                {"NUMR", "1"}});
            }
        }
        return "new sub-model " + code;
    }

    std::string RemoveSubmodel() {
        if (!o_.scope.empty()) {
            return "";
        }
        const auto submodels = Old("QELSUBM");
        if (submodels.size() < 2) {
            return "";  // one stays for the restricted runs
        }
        Row s = PickOf(submodels);
        const std::string what = Describe("delete sub-model", "QELSUBM", s);
        Delete("QELSUBM", s);
        return what;
    }

    // The sections whose objects pass codes round. A run by key restricted to a sub-model
    // cannot give the columns or data items it passes over the domain that now has their
    // domain's code.
    std::vector<std::string> CodeSections() const {
        std::vector<std::string> sections = o_.physical
                                                ? std::vector<std::string>{"QELDOMN", "QELPROC", "QELRULE"}
                                                : std::vector<std::string>{"QELDOMN", "QELRULE"};
        if (!o_.scope.empty() && !o_.beyondKeys) {
            sections.erase(sections.begin());
        }
        // Objects that own rows matched by their owner only where the run follows them.
        if (o_.beyondKeys) {
            for (const char* owner : o_.physical
                                         ? std::vector<const char*>{"QELTABL", "QELREFR"}
                                         : std::vector<const char*>{"QELENTT", "QELINFO", "QELRLSH"}) {
                sections.push_back(owner);
            }
        }
        return sections;
    }

    std::string SwapCodes() {
        const std::vector<std::string> sections = CodeSections();
        const std::string s = PickOf(sections);
        const auto rows = Live(s);
        if (rows.size() < 2) {
            return "";
        }
        Row a = PickOf(rows), b = PickOf(rows);
        if (a == b) {
            return "";
        }
        return "swap codes " + Swap(s, a, b);
    }
    // The two rows exchange their codes; says which.
    std::string Swap(const std::string& s, Row a, Row b) {
        const std::string ca = Text(s, a, "CODE"), cb = Text(s, b, "CODE");
        Set(s, a, "CODE", cb);
        Set(s, b, "CODE", ca);
        Touch(s, a);
        Touch(s, b);
        return s + " " + ca + " " + cb;
    }

    std::string DeleteAndRecreate() {
        const std::string s = o_.physical ? "QELTABL" : "QELENTT";
        const auto rows = Old(s);
        if (rows.empty()) {
            return "";
        }
        Row r = PickOf(rows);
        const std::string code = Text(s, r, "CODE");
        if (!Delete(s, r)) {
            return "";
        }
        const std::string made = o_.physical ? NewTable(code) : NewEntity(code);
        return "delete and recreate " + code + (made.empty() ? " (not recreated)" : "");
    }

    std::string MoveDomain() {
        const std::string s = o_.physical ? "QELCOLN" : "QELINFO";
        const auto rows = Live(s);
        const auto domains = Live("QELDOMN");
        if (rows.empty() || domains.empty()) {
            return "";
        }
        Row r = PickOf(rows);
        const std::string domain = Chance(20) ? "0" : Text("QELDOMN", PickOf(domains), "OID");
        Set(s, r, "DOMN", domain);
        Touch(s, r);
        return Describe("domain " + domain + " for", s, r);
    }

    std::string EditList() {
        std::string s;
        Row r;
        if (!PickRow(o_.physical ? std::vector<std::string>{"QELRULE", "QELVIEW"}
                                 : std::vector<std::string>{"QELRULE"},
                     &s, &r)) {
            return "";
        }
        auto lines = reference::ListLines(Text(s, r, "LOBJ"));
        const std::string listed = o_.physical ? "QELTABL" : "QELENTT";
        const auto candidates = Live(listed);
        if (!lines.empty() && (Chance(40) || candidates.empty())) {
            lines.erase(lines.begin() + static_cast<long>(Pick(lines.size())));
        } else if (!candidates.empty()) {
            const std::string n = Text(listed, PickOf(candidates), "OID");
            if (std::find(lines.begin(), lines.end(), n) != lines.end()) {
                return "";
            }
            lines.push_back(n);
        } else {
            return "";
        }
        std::string list;
        for (const std::string& l : lines) {
            list += (list.empty() ? "" : "\r\n") + l;
        }
        Set(s, r, "LOBJ", list);
        Touch(s, r);
        return Describe("list of", s, r);
    }

    std::string EditAttributeValue() {
        if (!o_.physical || !Has("QELEXAV")) {
            return "";
        }
        const auto attributes = Live("QELEXAT", [&](Row a) { return Text("QELEXAT", a, "TOBJ") == "34"; });
        if (attributes.empty()) {
            return "";
        }
        const std::string attribute = Text("QELEXAT", PickOf(attributes), "EXAT");
        const auto tables = Live("QELTABL");
        if (tables.empty()) {
            return "";
        }
        const std::string table = Text("QELTABL", PickOf(tables), "OID");
        // An attribute that holds objects takes a table's number.
        const bool objects = Text("QELEXAT", Named("QELEXAT", attribute), "TYPE") == "(Object)";
        const std::string value = objects ? Text("QELTABL", PickOf(tables), "OID") : "value " + Fresh();
        for (Row v : f_.Rows("QELEXAV")) {
            if (!Deleted("QELEXAV", v) && Text("QELEXAV", v, "EXAT") == attribute &&
                Text("QELEXAV", v, "OBJT") == table) {
                if (o_.beyondKeys && o_.markValuesDeleted && Chance(30) && !Created("QELEXAV", v)) {
                    Set("QELEXAV", v, "@", std::to_string(Status("QELEXAV", v) | 4));
                    return "value of " + table + " deleted";
                }
                Set("QELEXAV", v, "VALE", value);
                Touch("QELEXAV", v);
                return "value of " + table + " changed";
            }
        }
        Add("QELEXAV", {{"@", "1"},
                        {"EXAV", NewNumber()},
                        {"MODL", model_},
                        {"EXAT", attribute},
                        {"VALE", value},
                        {"OBJT", table}});
        return "value of " + table + " added";
    }

    // A constant added, changed or deleted; an attribute of tables added with a value, or
    // deleted with its values.
    std::string EditSideRow() {
        if (!o_.physical || !Has("QELCNST") || !Has("QELEXAT")) {
            return "";
        }
        const bool deletes = o_.beyondKeys && o_.markValuesDeleted;
        switch (Pick(5)) {
            case 0: {
                const std::string name = "CONST_N" + Fresh();
                Add("QELCNST", {{"@", "1"},
                                {"CNST", NewNumber()},
                                {"MODL", model_},
                                {"NAME", name},
                                {"TYPE", "INTEGER"},
                                {"VALE", Fresh()}});
                return "new constant " + name;
            }
            case 1: {
                const auto constants = Live("QELCNST");
                if (constants.empty()) {
                    return "";
                }
                Row c = PickOf(constants);
                Set("QELCNST", c, "VALE", Fresh());
                Touch("QELCNST", c);
                return "value of constant " + Text("QELCNST", c, "NAME");
            }
            case 2: {
                const auto constants = Old("QELCNST");
                if (constants.empty() || !deletes) {
                    return "";
                }
                Row c = PickOf(constants);
                Set("QELCNST", c, "@", std::to_string(Status("QELCNST", c) | 4));
                return "delete constant " + Text("QELCNST", c, "NAME");
            }
            case 3: {
                const auto tables = Live("QELTABL");
                if (tables.empty()) {
                    return "";
                }
                const std::string name = "Attribute " + Fresh(), id = NewNumber();
                Add("QELEXAT", {{"@", "1"},
                                {"EXAT", id},
                                {"MODL", model_},
                                {"NAME", name},
                                {"TYPE", "CHAR(10)"},
                                {"LABL", "New attribute"},
                                {"TOBJ", "34"},
                                {"RSRV", "0"}});
                Add("QELEXAV", {{"@", "1"},
                                {"EXAV", NewNumber()},
                                {"MODL", model_},
                                {"EXAT", id},
                                {"VALE", "first"},
                                {"OBJT", Text("QELTABL", PickOf(tables), "OID")}});
                return "new attribute " + name;
            }
            default: {
                const auto attributes = Old("QELEXAT");
                if (attributes.empty() || !deletes) {
                    return "";
                }
                Row a = PickOf(attributes);
                const std::string what = "delete attribute " + Text("QELEXAT", a, "NAME");
                Delete("QELEXAT", a);
                return what;
            }
        }
    }

    // --- keys the run decides on the whole file ------------------------------------------------
    // Called apart from Apply: edits whose rows a run must take together, since each gives up
    // or takes a key another row of the file takes or gives up.

    // One of the edits below, `turn` choosing which is tried first.
    std::string Rekey(int turn) {
        const std::vector<std::function<std::string()>> edits = {
            [&] { return Redraw(); }, [&] { return PassCodesOn(); }, [&] { return ListNamingExchanged(); },
            [&] { return ExchangeSubmodelNames(); }, [&] { return PassSubmodelCodesOn(); }};
        for (std::size_t i = 0; i < edits.size(); ++i) {
            if (std::string what = edits[(static_cast<std::size_t>(turn) + i) % edits.size()]();
                !what.empty()) {
                return what;
            }
        }
        return "";
    }

    // The column that holds an object row's own number beside OID.
    static std::string KeyColumn(const std::string& section) { return section.substr(3); }
    // A new object row copied from `row`, numbered anew, `cells` set over it.
    Row CloneObject(const std::string& section, Row row, Cells cells) {
        const std::string n = NewNumber();
        cells.insert(cells.begin(), {{"@", "1"}, {"OID", n}, {KeyColumn(section), n}});
        Row clone = f_.Clone(section, row, cells);
        EXPECT_NE(clone, nullptr) << section;
        return clone;
    }
    // The sub-models the scope allows that the file makes the object a member of.
    std::vector<std::string> SubmodelsOf(const std::string& number) {
        std::vector<std::string> submodels;
        for (Row m : Live("QELSUBO", [&](Row m) { return Text("QELSUBO", m, "OID") == number; })) {
            if (Row s = Named("QELSUBM", Text("QELSUBO", m, "SUBM"));
                s != nullptr && !Deleted("QELSUBM", s)) {
                submodels.push_back(Text("QELSUBO", m, "SUBM"));
            }
        }
        return submodels;
    }
    void AddMembership(const std::string& number, const std::string& submodel) {
        Touch("QELSUBM", Named("QELSUBM", submodel));
        Add("QELSUBO", {{"@", "1"},
                        {"OID", number},
                        {"SUBO", number},
                        {"MODL", model_},
                        {"SUBM", submodel},
                        {"NUMR", "1"}});
    }

    // A table (entity) deleted with what hangs on it, its rows marked deleted, and drawn again
    // under the same codes as a modelling program redraws it, its rows marked new: its columns,
    // indexes and keys (properties, inheritances), and the references (relationships, links)
    // whose other end stays. Or the references are not drawn again, and their codes go to
    // another reference, old or new.
    std::string Redraw() {
        const std::string s = KeyedSection();
        const std::string relation = o_.physical ? "QELREFR" : "QELRLSH";
        // One that others refer to, when there is one.
        auto rows = Old(s, [&](Row r) {
            const std::string n = Number(s, r);
            return !Live(relation, [&](Row x) {
                        return Text(relation, x, o_.physical ? "TABL1" : "ENTT1") == n ||
                               Text(relation, x, o_.physical ? "TABL2" : "ENTT2") == n;
                    }).empty();
        });
        if (rows.empty()) {
            rows = Old(s);
        }
        if (rows.empty()) {
            return "";
        }
        Row r = PickOf(rows);
        const std::string code = Text(s, r, "CODE");
        std::vector<std::pair<std::string, Row>> reached;
        if (!Reach(s, r, &reached)) {
            return "";
        }
        std::map<Row, std::vector<std::string>> memberOf;
        for (const auto& [section, row] : reached) {
            memberOf[row] = SubmodelsOf(Number(section, row));
        }
        if (!Delete(s, r)) {
            return "";
        }
        // 0 redraws the relations, 1 gives their codes to other ones, 2 to new ones.
        const int relations = Chance(50) ? 0 : (o_.beyondKeys && Chance(50) ? 1 : 2);
        std::vector<std::string> freed;
        std::map<std::string, std::string> renumbered;
        for (const auto& [section, row] : reached) {
            if (!IsObjectSection(section)) {
                continue;
            }
            if (relations != 0 && section == relation) {
                freed.push_back(Text(section, row, "CODE"));
                continue;
            }
            renumbered[Number(section, row)] = NewNumber();
        }
        int redrawn = 0;
        for (const auto& [section, row] : reached) {
            const auto n = renumbered.find(Number(section, row));
            if (n == renumbered.end()) {
                continue;
            }
            Cells cells = {{"@", "1"}, {"OID", n->second}, {KeyColumn(section), n->second}};
            // Under its old name, unless another row has come to share it, within the scope or
            // not: a new row is matched by name.
            const std::vector<Row> all = section == s ? f_.Rows(s) : std::vector<Row>{};
            if (std::any_of(all.begin(), all.end(), [&](Row x) {
                    return !Deleted(s, x) && Text(s, x, "NAME") == Text(s, row, "NAME");
                })) {
                cells.push_back({"NAME", "Redrawn " + code + " " + Fresh()});
            }
            bool whole = true;
            for (const reference::Ref& ref : ShapeOf(section)->refs) {
                const std::string value = Text(section, row, ref.column);
                if (const auto to = renumbered.find(value); to != renumbered.end()) {
                    cells.push_back({ref.column, to->second});
                } else if (ref.need == reference::Need::Required && !value.empty()) {
                    // A row whose other parent goes (with the file or with a relation not drawn
                    // again) is not drawn again.
                    Row parent = nullptr;
                    for (const std::string& t : ref.targets) {
                        parent = parent != nullptr ? parent : Named(t, value);
                    }
                    const std::string target = ref.targets.front();
                    whole = whole && parent != nullptr && !Deleted(target, parent);
                }
            }
            // A couple goes only with a reference drawn again.
            if (section == "QELCCOL") {
                whole = std::any_of(reached.begin(), reached.end(), [&](const auto& x) {
                    return x.first == "QELCREF" && Text(x.first, x.second, "CCOL") == Number(section, row) &&
                           renumbered.count(Text(x.first, x.second, "REFR")) != 0;
                });
            }
            if (!whole) {
                continue;
            }
            f_.Clone(section, row, cells);
            ++redrawn;
            for (const std::string& submodel : memberOf[row]) {
                AddMembership(n->second, submodel);
            }
        }
        std::string what = "redraw " + code + " (" + std::to_string(redrawn) + " rows)";
        if (freed.empty()) {
            return what;
        }
        const std::string given = PickOf(freed);
        if (relations == 1) {
            const auto others = Old(relation);
            if (!others.empty()) {
                Row other = PickOf(others);
                what += ", code " + given + " freed for " + Text(relation, other, "CODE");
                Set(relation, other, "CODE", given);
                Touch(relation, other);
            }
        } else if (const std::string made = o_.physical ? NewReference() : NewRelationship(); !made.empty()) {
            for (Row x : f_.Rows(relation)) {
                if (Created(relation, x) && Text(relation, x, "CODE") == made.substr(made.rfind(' ') + 1)) {
                    Set(relation, x, "CODE", given);
                    what += ", code " + given + " freed for a new one";
                }
            }
        }
        return what;
    }

    // A code passed on: one object takes another's code, that one a code of its own, and a new
    // object, read last, the first one's old code.
    std::string PassCodesOn() {
        const std::vector<std::string> sections = CodeSections();
        const std::string s = PickOf(sections);
        const auto rows = Live(s);
        const bool member = reference::MemberSection(s, o_.physical);
        if (rows.size() < 2 || (member && Live("QELSUBM").empty())) {
            return "";
        }
        Row a = PickOf(rows), b = PickOf(rows);
        if (a == b) {
            return "";
        }
        const std::string ca = Text(s, a, "CODE"), cb = Text(s, b, "CODE"),
                          cc = cb.substr(0, 20) + "_P" + Fresh();
        Set(s, a, "CODE", cb);
        Set(s, b, "CODE", cc);
        Touch(s, a);
        Touch(s, b);
        Row made = CloneObject(s, a, {{"CODE", ca}, {"NAME", "Takes " + ca + " " + Fresh()}});
        if (member) {
            Join(Number(s, made));
        }
        return "pass codes on " + s + " " + cb + " to " + ca + ", " + cc + " to " + cb + ", " + ca +
               " to a new one";
    }

    // Two rows of a section of lists exchange their codes, and a third lists the first (and the
    // second): a line naming a row after its own stands for nothing read yet.
    std::string ListNamingExchanged() {
        const std::string s =
            o_.physical && o_.beyondKeys && Chance(50) ? "QELVIEW" : "QELRULE";  // views own memberships
        if (!Has(s)) {
            return "";
        }
        auto rows = Live(s);
        if (rows.empty() || (s == "QELVIEW" && Live("QELSUBM").empty())) {
            return "";
        }
        while (rows.size() < 3) {
            const std::string code = (s == "QELVIEW" ? "V_N" : "R_N") + Fresh();
            Row made = CloneObject(s, rows.front(), {{"CODE", code}, {"NAME", "Listed " + code}});
            if (s == "QELVIEW") {
                Join(Number(s, made));
            }
            rows.push_back(made);
        }
        std::shuffle(rows.begin(), rows.end(), *rng_);
        Row a = rows[0], b = rows[1], c = rows[2];
        const std::string swapped = Swap(s, a, b);
        auto lines = reference::ListLines(Text(s, c, "LOBJ"));
        for (Row listed : Chance(50) ? std::vector<Row>{a} : std::vector<Row>{a, b}) {
            if (std::find(lines.begin(), lines.end(), Number(s, listed)) == lines.end()) {
                lines.push_back(Number(s, listed));
            }
        }
        std::string list;
        for (const std::string& l : lines) {
            list += (list.empty() ? "" : "\r\n") + l;
        }
        Set(s, c, "LOBJ", list);
        Touch(s, c);
        return "swap codes " + swapped + " listed by " + Text(s, c, "CODE");
    }

    std::string ExchangeSubmodelNames() {
        const auto submodels = Live("QELSUBM");
        if (!o_.scope.empty() || submodels.size() < 2) {
            return "";
        }
        Row a = PickOf(submodels), b = PickOf(submodels);
        const std::string na = Text("QELSUBM", a, "NAME"), nb = Text("QELSUBM", b, "NAME");
        if (a == b || na == nb) {
            return "";
        }
        Set("QELSUBM", a, "NAME", nb);
        Set("QELSUBM", b, "NAME", na);
        Touch("QELSUBM", a);
        Touch("QELSUBM", b);
        return "exchange sub-model names " + na + " " + nb;
    }

    // As PassCodesOn, for sub-models: a run by key would give a sub-model's memberships to the
    // one that takes its code.
    std::string PassSubmodelCodesOn() {
        const auto submodels = Live("QELSUBM");
        if (!o_.scope.empty() || !o_.beyondKeys || submodels.size() < 2) {
            return "";
        }
        Row a = PickOf(submodels), b = PickOf(submodels);
        if (a == b) {
            return "";
        }
        const std::string ca = Text("QELSUBM", a, "CODE"), cb = Text("QELSUBM", b, "CODE"),
                          cc = cb.substr(0, 20) + "_P" + Fresh();
        Set("QELSUBM", a, "CODE", cb);
        Set("QELSUBM", b, "CODE", cc);
        Touch("QELSUBM", a);
        Touch("QELSUBM", b);
        AddSubmodel(ca);
        return "pass sub-model codes on " + cb + " to " + ca + ", " + cc + " to " + cb + ", " + ca +
               " to a new one";
    }

    // --- names and codes two objects would share -------------------------------------------
    // Called apart from Apply: an edit a run takes (a name) or one it must refuse (a code
    // another object keeps, after which the model stays as it was).

    // The objects whose new rows a run matches by code, then name: entities, tables.
    std::string KeyedSection() const { return o_.physical ? "QELTABL" : "QELENTT"; }

    // An object given the name of another of its section: a name is no object's own.
    std::string ShareName() {
        const std::string s = KeyedSection();
        const auto rows = Old(s);
        if (rows.size() < 2) {
            return "";
        }
        Row a = PickOf(rows), b = PickOf(rows);
        if (a == b || Text(s, a, "NAME") == Text(s, b, "NAME")) {
            return "";
        }
        Set(s, a, "NAME", Text(s, b, "NAME"));
        Touch(s, a);
        return Describe("name of " + Text(s, b, "CODE") + " for", s, a);
    }

    // Half an exchange of codes: an object the scope takes is given the code of one the scope
    // passes over, which keeps it.
    std::string SwapCodeBeyondScope() {
        const std::string s = KeyedSection();
        std::vector<Row> outside;
        for (Row r : f_.Rows(s)) {
            if (!Deleted(s, r) && !InScope(s, r)) {
                outside.push_back(r);
            }
        }
        const auto inside = Old(s);
        if (o_.scope.empty() || inside.empty() || outside.empty()) {
            return "";
        }
        Row a = PickOf(inside), b = PickOf(outside);
        return "swap codes beyond the scope " + Swap(s, a, b);
    }

    // The file of a user who does not know the object of the code (added by another user):
    // its row and what hangs on it are taken out, and another object of its section takes the
    // code. Nothing when a list or a value names what is taken out.
    std::string TakeCodeOfUnknown(const std::string& code) {
        const std::string s = KeyedSection();
        const auto coded = Live(s, [&](Row r) { return Text(s, r, "CODE") == code; });
        const auto others = Live(s, [&](Row r) { return Text(s, r, "CODE") != code; });
        std::vector<std::pair<std::string, Row>> rows;
        if (coded.size() != 1 || others.empty() || !Reach(s, coded.front(), &rows)) {
            return "";
        }
        std::vector<std::pair<std::string, Row>> memberships;
        for (const auto& [section, row] : rows) {
            for (const Dependant& d : Dependants(section, row)) {
                const bool taken =
                    std::find(rows.begin(), rows.end(), std::make_pair(d.section, d.row)) != rows.end();
                if (d.section == "QELSUBO") {
                    memberships.push_back({d.section, d.row});
                } else if (!taken) {
                    return "";
                }
            }
        }
        Row q = PickOf(others);
        const std::string was = Text(s, q, "CODE");
        Set(s, q, "CODE", code);
        Touch(s, q);
        for (const auto& [section, row] : memberships) {
            f_.Remove(section, row);
        }
        for (const auto& [section, row] : rows) {
            f_.Remove(section, row);
        }
        return "code " + code + " of another user's new object for " + s + " " + was;
    }

    // A row moved from one parent to another of its kind, marked changed as the modelling program
    // marks it: an index column's, key column's or couple's column within its table, a link's or
    // property's entity. Then one of the two parents is deleted: the old one, which no longer
    // takes the row, or (an edit a run by key cannot follow) the new one, which takes it along.
    std::string RepointThenDelete() {
        struct Move {
            const char* section;
            const char* column;
            const char* parent;  // the parent's section
        };
        const std::vector<Move> moves =
            o_.physical ? std::vector<Move>{{"QELCIDX", "COLN", "QELCOLN"},
                                            {"QELCKEY", "COLN", "QELCOLN"},
                                            {"QELCCOL", "COLN1", "QELCOLN"},
                                            {"QELCCOL", "COLN2", "QELCOLN"}}
                        : std::vector<Move>{{"QELLINK", "ENTT", "QELENTT"}, {"QELPENT", "ENTT", "QELENTT"}};
        const Move m = PickOf(moves);
        if (!o_.scope.empty() || !Has(m.section) || !Has(m.parent)) {
            return "";  // a restricted run's reach is too narrow for both parents
        }
        const auto rows = Old(m.section);
        if (rows.empty()) {
            return "";
        }
        Row row = PickOf(rows);
        Row from = Named(m.parent, Text(m.section, row, m.column));
        if (from == nullptr || Deleted(m.parent, from)) {
            return "";
        }
        // The rows the moved one must not meet under its new parent: those sharing its other key.
        const std::vector<Row> siblings = Siblings(m.section, row);
        const std::string table = o_.physical ? Text(m.parent, from, "TABL") : "";
        const auto to = Live(m.parent, [&](Row p) {
            if (p == from || (o_.physical && Text(m.parent, p, "TABL") != table)) {
                return false;
            }
            const std::string n = Number(m.parent, p);
            return std::none_of(siblings.begin(), siblings.end(),
                                [&](Row other) { return Text(m.section, other, m.column) == n; });
        });
        if (to.empty()) {
            return "";
        }
        Row onto = PickOf(to);
        const std::string what = std::string("re-point ") + m.section + " " + Number(m.section, row) +
                                 " from " + Number(m.parent, from) + " to " + Number(m.parent, onto);
        Set(m.section, row, m.column, Number(m.parent, onto));
        Touch(m.section, row);
        if (std::string(m.section) == "QELCCOL") {
            for (Row couple : Live("QELCREF", [&](Row c) {
                     return Text("QELCREF", c, "CCOL") == Number(m.section, row);
                 })) {
                Touch("QELCREF", couple);
            }
        }
        const bool deleteNew = o_.beyondKeys && Chance(50);
        Delete(m.parent, deleteNew ? onto : from);
        return what + ", then delete the " + (deleteNew ? "new" : "old") + " one";
    }
    // The live rows of the section that share the row's other parent (its index, key, entity's
    // association, item; for a couple, the couples of its reference), itself left out.
    std::vector<Row> Siblings(const std::string& section, Row row) {
        if (section == "QELCCOL") {
            std::string reference;
            for (Row c : f_.Rows("QELCREF")) {
                if (Text("QELCREF", c, "CCOL") == Number(section, row)) {
                    reference = Text("QELCREF", c, "REFR");
                }
            }
            std::vector<Row> couples;
            for (Row c : Live("QELCREF", [&](Row r) { return Text("QELCREF", r, "REFR") == reference; })) {
                if (Row couple = Named(section, Text("QELCREF", c, "CCOL"));
                    couple != nullptr && couple != row) {
                    couples.push_back(couple);
                }
            }
            return couples;
        }
        const char* other = section == "QELCIDX"   ? "INDX"
                            : section == "QELCKEY" ? "AKEY"
                            : section == "QELLINK" ? "ASSC"
                                                   : "INFO";
        return Live(section,
                    [&](Row r) { return r != row && Text(section, r, other) == Text(section, row, other); });
    }

private:
    ModelFileTables& f_;
    std::mt19937* rng_;  // the sequence's, or the step's move's own
    long& next_;
    EditorOptions o_;
    std::vector<reference::Shape> shapes_;
    std::string model_;
    std::map<std::string, int> kept_;  // the side rows the current edit kept, by section
};

}  // namespace tq::test::sequences
