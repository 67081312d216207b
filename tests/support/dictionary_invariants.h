// What a dictionary holds after any run, whatever the file: every stored id names an existing
// row of the fitting kind and model (an object of the right class, a sub-model, an attribute,
// a long text, a resource), no two rows of a table share a key, no stored value ends in a
// blank, and every long text has exactly one owner. `DictionaryInvariantBreaks` reads every
// table whole and answers one readable line per break, sorted; none when all hold.
//
// What each column names is listed once, in dictionary_columns.h; every number column of the
// schema must be among them (`UnlistedNumberColumns`), so that a column added to the schema
// is not left unchecked without a word.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dictionary_db/cursor.h"
#include "dictionary_db/long_texts.h"
#include "dictionary_db/schema_text.h"
#include "foundation/memory_block.h"
#include "platform/kernel/memory.h"
#include "tests/dictionary_db/table_dump.h"
#include "tests/pdm/model_file_sections.h"
#include "tests/support/dictionary_columns.h"

namespace tq::test::invariants {

// The parameter is unsigned char because toupper is undefined for negative values, which a plain
// char above 127 can have. Schema names pass through here to match the capitals of the lists.
inline std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

// The number columns of the schema that the list above leaves out.
inline std::vector<std::string> UnlistedNumberColumns() {
    // Pairs of table and column, so that a column name used by many tables, such as MODL, is
    // looked up for its own table.
    std::set<std::pair<std::string, std::string>> listed;
    for (const NumberColumn& c : NumberColumns()) {
        listed.emplace(c.table, c.column);
    }
    std::vector<std::string> unlisted;
    // A made-up entry is returned instead of an empty list, so that a test expecting no unlisted
    // columns fails when the schema cannot be read.
    if (!LoadSchemaText(kSchemaTables)) {
        return {"<no schema>"};
    }
    for (const SchemaTable& t : SchemaTables()) {
        for (const SchemaColumn& c : t.columns) {
            // Both integer types of the schema count as numbers; columns of other types are passed
            // over.
            const bool number = c.type == kSchemaTypeInteger || c.type == kSchemaTypeShort;
            if (number && listed.count({Upper(t.name), Upper(c.name)}) == 0) {
                unlisted.push_back(Upper(t.name) + "." + Upper(c.name));
            }
        }
    }
    // Freed after the last use of SchemaTables(). The result holds its own strings, so it outlives
    // the schema.
    FreeSchemaText();
    return unlisted;
}

// One table read whole: its columns by name, its rows as text ("" for NULL).
struct Rows {
    std::string table;
    // Maps a column's name in capitals to its place in each row of `rows`, which is the order of
    // the schema.
    std::map<std::string, int> at;
    // Names in capitals of the columns that CheckBlanks goes through.
    std::vector<std::string> textColumns;
    std::vector<std::vector<std::string>> rows;

    // A column that the table does not have gives a shared empty string instead of an error, just
    // like NULL. The reference points into `row`, so it is good as long as the row is.
    const std::string& Cell(const std::vector<std::string>& row, const std::string& column) const {
        static const std::string none;
        const auto it = at.find(column);
        return it != at.end() ? row[static_cast<std::size_t>(it->second)] : none;
    }
    // "" and text that does not start with a number give 0, so NULL, an unknown column and a
    // stored 0 cannot be told apart here.
    long Number(const std::vector<std::string>& row, const std::string& column) const {
        return std::atol(Cell(row, column).c_str());
    }
};

// Appends to `failed` instead of stopping, so that one run tells of all the tables that could not
// be read.
inline Rows ReadRows(const SchemaTable& t, std::string* failed) {
    Rows r;
    r.table = Upper(t.name);
    std::vector<std::string> columns;
    // The index is both the place in `columns` and the value in `at`, so every schema column must
    // be added to `columns`, even if no check reads it; leaving one out would shift the cells
    // after it.
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
        r.at[Upper(t.columns[i].name)] = static_cast<int>(i);
        if (t.columns[i].type == kSchemaTypeText) {
            r.textColumns.push_back(Upper(t.columns[i].name));
        }
        // The query uses the spelling of SqlColumnName, while `at` and `textColumns` keep the
        // schema's name in capitals, which the checks use.
        columns.push_back(SqlColumnName(t.columns[i].name));
    }
    bool ok = false;
    r.rows = ReadTableCells(r.table, columns, "", &ok);
    if (!ok) {
        *failed += r.table + " could not be read\n";
    }
    return r;
}

// The dictionary as the checks see it.
class Dictionary {
public:
    // Reads all tables first, then builds the indexes by id from those copies. The maps do not
    // change afterwards, so the pointers and references given out stay valid as long as this
    // object lives. Without a schema there is one break and no tables, and the checks then go over
    // empty tables.
    Dictionary() {
        if (!LoadSchemaText(kSchemaTables)) {
            breaks_.push_back("the schema could not be read");
            return;
        }
        std::string failed;
        for (const SchemaTable& t : SchemaTables()) {
            Rows r = ReadRows(t, &failed);
            // The key is copied before the rows are moved, because a pair builds its first member
            // before its second.
            tables_.emplace(r.table, std::move(r));
        }
        FreeSchemaText();
        // One break holds the lines of all the tables that failed.
        if (!failed.empty()) {
            breaks_.push_back(failed);
        }
        // OBJT is indexed by id because the class tables, references, lists and diagrams all name
        // objects by it. If two rows had the same id, the later one would stand in the map.
        for (const auto& row : Get("OBJT").rows) {
            const Rows& o = Get("OBJT");
            objects_[o.Number(row, "OBJT")] = {o.Number(row, "MODL"), static_cast<int>(o.Number(row, "CLSS")),
                                               o.Cell(row, "CODE"), o.Cell(row, "NAME")};
        }
        for (const auto& row : Get("MODL").rows) {
            const Rows& m = Get("MODL");
            models_[m.Number(row, "MODL")] = {static_cast<int>(m.Number(row, "MCLS")), m.Cell(row, "CODE")};
        }
        for (const auto& row : Get("SUBM").rows) {
            submodels_[Get("SUBM").Number(row, "SUBM")] = Get("SUBM").Number(row, "MODL");
        }
        for (const auto& row : Get("BLBJ").rows) {
            const Rows& b = Get("BLBJ");
            blobs_[b.Number(row, "BLBJ")] = {static_cast<int>(b.Number(row, "BTYP")), b.Number(row, "MODL"),
                                             b.Number(row, "NSEG")};
        }
        for (const auto& row : Get("EXAT").rows) {
            const Rows& a = Get("EXAT");
            // The type is raised to capitals here, so CheckSideRows can compare it with "(OBJECT)"
            // whatever its stored case.
            attributes_[a.Number(row, "EXAT")] = {
                a.Number(row, "MODL"), static_cast<int>(a.Number(row, "CLSS")), Upper(a.Cell(row, "DTTP")),
                a.Number(row, "RSRV") != 0, a.Cell(row, "NAME")};
        }
        // The id column of both tables has the table's own name, so `t` serves as table and as
        // column.
        for (const char* t : {"PROJ", "QEUS"}) {
            for (const auto& row : Get(t).rows) {
                (std::string(t) == "PROJ" ? projects_ : users_).insert(Get(t).Number(row, t));
            }
        }
    }

    struct Object {
        long model;
        int classId;
        std::string code, name;
    };
    struct Model {
        int classId;
        std::string code;
    };
    struct Blob {
        // BTYP: 1 is a long text, 2 a diagram.
        int type;
        long model;
        long segments;
    };
    struct Attribute {
        long model;
        // The class whose objects can have a value of this attribute; with class 1 or 33 the value
        // belongs to the model itself.
        int classId;
        std::string type;
        bool reserved;
        std::string name;
    };

    // An unknown table gives a static empty one, so that a check loops over nothing instead of
    // failing.
    const Rows& Get(const std::string& table) const {
        static const Rows none;
        const auto it = tables_.find(table);
        return it != tables_.end() ? it->second : none;
    }
    const std::map<std::string, Rows>& Tables() const { return tables_; }
    // Null when no OBJT row has this id, which the checks take as a broken reference.
    const Object* FindObject(long id) const {
        const auto it = objects_.find(id);
        return it != objects_.end() ? &it->second : nullptr;
    }
    const Model* FindModel(long id) const {
        const auto it = models_.find(id);
        return it != models_.end() ? &it->second : nullptr;
    }
    // An optional keeps a missing sub-model apart from one whose MODL is 0.
    std::optional<long> SubmodelModel(long id) const {
        const auto it = submodels_.find(id);
        return it != submodels_.end() ? std::optional<long>(it->second) : std::nullopt;
    }
    const Blob* FindBlob(long id) const {
        const auto it = blobs_.find(id);
        return it != blobs_.end() ? &it->second : nullptr;
    }
    const Attribute* FindAttribute(long id) const {
        const auto it = attributes_.find(id);
        return it != attributes_.end() ? &it->second : nullptr;
    }
    bool HasProject(long id) const { return projects_.count(id) != 0; }
    bool HasUser(long id) const { return users_.count(id) != 0; }
    const std::map<long, Object>& Objects() const { return objects_; }

    // The model a row belongs to; -1 when it cannot be told (its owner is gone).
    long ModelOfRow(const Rows& r, const std::vector<std::string>& row) const {
        // The direct way first: the row's own column, or the SUBM or BLBJ row that it names. A
        // missing owner gives -1, which is meant to equal no stored model, so that references from
        // such a row are reported.
        for (const RowModel& m : RowModels()) {
            if (r.table != m.table) {
                continue;
            }
            const long id = r.Number(row, m.column);
            if (m.via == nullptr) {
                return id;
            }
            if (std::string(m.via) == "SUBM") {
                return SubmodelModel(id).value_or(-1);
            }
            const Blob* b = FindBlob(id);
            return b != nullptr ? b->model : -1;
        }
        // A class table has no model column that is read; its key leads to the OBJT row instead.
        // MPDCOLN with COLN=17 finds object 17, and if that has MODL=5 the row's model is 5.
        for (const ClassTable& t : ClassTables()) {
            if (r.table == t.table) {
                const Object* o = FindObject(r.Number(row, t.key));
                return o != nullptr ? o->model : -1;
            }
        }
        // Not an error value: 0 is what the long texts of projects must carry as their MODL to
        // pass CheckNumberColumns.
        return 0;  // projects, users: no model
    }

    // An id without a MODL row is shown as "#7", and the unknown owner of ModelOfRow as "#-1".
    std::string ModelName(long id) const {
        const Model* m = FindModel(id);
        return m != nullptr ? m->code : "#" + std::to_string(id);
    }
    // "the entity ENT3 (17)" or "object 17".
    std::string ObjectName(long id) const {
        const Object* o = FindObject(id);
        if (o == nullptr) {
            return "object " + std::to_string(id);
        }
        // Gives "entity 'ENT3' (17)", to which callers add "the" where the sentence needs it. An
        // object without a code is shown by its name.
        return KindOf(o->classId) + " '" + (o->code.empty() ? o->name : o->code) + "' (" +
               std::to_string(id) + ")";
    }
    // How a row is named in the report: its table and its key columns.
    std::string RowName(const Rows& r, const std::vector<std::string>& row) const {
        // Rows of class tables are named by their object, as in "MPDCOLN of column 'C1' (17)",
        // which tells a reader more than the bare id.
        for (const ClassTable& t : ClassTables()) {
            if (r.table == t.table) {
                return r.table + " of " + ObjectName(r.Number(row, t.key));
            }
        }
        // Key columns by table. A SUBO row gives "SUBO SUBM=3 OBJT=17"; a table that is not in
        // this map falls back to a column with the table's own name, as in "PROJ PROJ=2".
        static const std::map<std::string, std::vector<const char*>> keys = {
            {"SUBO", {"SUBM", "OBJT"}}, {"TXTS", {"BLBJ", "TXNO"}}, {"MPDMODL", {"MODL"}}, {"SYST", {"NAME"}},
            {"SEQN", {"SEQN"}},         {"LCKO", {"OBJT", "CLSS"}}, {"OCLS", {"OCLS"}}};
        std::string name = r.table;
        const auto it = keys.find(r.table);
        const std::vector<const char*> columns =
            it != keys.end() ? it->second : std::vector<const char*>{r.table.c_str()};
        for (const char* c : columns) {
            name += " " + std::string(c) + "=" + r.Cell(row, c);
        }
        if (r.table == "OBJT") {
            name = "OBJT of " + ObjectName(r.Number(row, "OBJT"));
        }
        return name;
    }

    // Open for writing, because every check appends here and DictionaryInvariantBreaks moves the
    // list out at the end.
    std::vector<std::string>& Breaks() { return breaks_; }

private:
    std::map<std::string, Rows> tables_;
    std::map<long, Object> objects_;
    std::map<long, Model> models_;
    std::map<long, long> submodels_;
    std::map<long, Blob> blobs_;
    std::map<long, Attribute> attributes_;
    std::set<long> projects_, users_;
    std::vector<std::string> breaks_;
};

inline std::string ClassList(const std::vector<int>& classes) {
    std::string s;
    for (std::size_t i = 0; i < classes.size(); ++i) {
        // {2} gives "domain", {34, 46} gives "table or view", and three classes would give "a, b
        // or c". The first place is tested before the last, so that a single class gets no " or "
        // in front.
        s += (i == 0 ? "" : i + 1 == classes.size() ? " or " : ", ") + KindOf(classes[i]);
    }
    return s.empty() ? "object" : s;
}

// Each number column names what it must: "what it names" checked against the row's model.
inline void CheckNumberColumns(Dictionary& d) {
    // For each row of each listed column, the value is looked up according to `names`; `wrong`
    // stays empty when it fits, and otherwise holds the end of the message.
    for (const NumberColumn& c : NumberColumns()) {
        const Rows& r = d.Get(c.table);
        for (const auto& row : r.rows) {
            const long value = r.Number(row, c.column);
            // A 0 passes here only where the column allows it. In a column that must be set, it
            // goes on to the lookup and is reported as naming nothing.
            if (c.names == Names::Nothing || c.names == Names::Key || (value == 0 && c.none)) {
                continue;
            }
            // Found from the row and not from the value, so that the two models can be compared
            // below.
            const long model = d.ModelOfRow(r, row);
            std::string wrong;
            switch (c.names) {
                case Names::Object: {
                    const auto* o = d.FindObject(value);
                    // All three must hold: the object exists, it is of the row's model, and its
                    // class is allowed or the list is empty.
                    const bool fits = o != nullptr && o->model == model &&
                                      (c.classes.empty() || std::find(c.classes.begin(), c.classes.end(),
                                                                      o->classId) != c.classes.end());
                    if (!fits) {
                        // When the id does exist but does not fit, the message also tells what it
                        // is, as in "no domain of model M1 but the column 'C1' (17) of model M1".
                        wrong = "no " + ClassList(c.classes) + " of model " + d.ModelName(model) +
                                (o != nullptr ? " but the " + d.ObjectName(value) + " of model " +
                                                    d.ModelName(o->model)
                                              : "");
                    }
                    break;
                }
                case Names::Model:
                    if (d.FindModel(value) == nullptr) {
                        wrong = "no model";
                    }
                    break;
                case Names::Submodel: {
                    const auto owner = d.SubmodelModel(value);
                    // The test for a value must come first, as an empty optional must not be
                    // dereferenced.
                    if (!owner || *owner != model) {
                        wrong = "no sub-model of model " + d.ModelName(model);
                    }
                    break;
                }
                case Names::Project:
                    if (!d.HasProject(value)) {
                        wrong = "no project";
                    }
                    break;
                case Names::User:
                    if (!d.HasUser(value)) {
                        wrong = "no user";
                    }
                    break;
                case Names::Text:
                case Names::Binary: {
                    const auto* b = d.FindBlob(value);
                    // One case serves both kinds of long value; they differ in the BTYP that is
                    // expected.
                    const int type = c.names == Names::Text ? 1 : 2;
                    // A text column that names a diagram is reported, as is one that names a text
                    // of another model.
                    if (b == nullptr || b->type != type || b->model != model) {
                        wrong = std::string("no ") + (type == 1 ? "long text" : "long value") + " of model " +
                                d.ModelName(model);
                    }
                    break;
                }
                case Names::Attribute: {
                    const auto* a = d.FindAttribute(value);
                    if (a == nullptr || a->model != model) {
                        wrong = "no extended attribute of model " + d.ModelName(model);
                    }
                    break;
                }
                case Names::Blob:
                    if (d.FindBlob(value) == nullptr) {
                        wrong = "no long value";
                    }
                    break;
                default:
                    break;
            }
            if (!wrong.empty()) {
                d.Breaks().push_back(d.RowName(r, row) + ": " + c.column + "=" + std::to_string(value) +
                                     " names " + wrong);
            }
        }
    }
}

// Every object is of its model's kind and has its class row; every class row has its object.
inline void CheckObjectRows(Dictionary& d) {
    // Ids found in each class table, by class. The first loop fills it while testing that each
    // class row has an object, and the second uses it to find objects without a class row.
    std::map<int, std::set<long>> classRows;
    for (const ClassTable& t : ClassTables()) {
        const Rows& r = d.Get(t.table);
        for (const auto& row : r.rows) {
            const long id = r.Number(row, t.key);
            // Recorded even when the test below fails. An object of class 4 with a row in MCDINFO
            // alone is thus reported twice: that row has no data item, and the entity has no
            // MCDENTT row.
            classRows[t.classId].insert(id);
            const auto* o = d.FindObject(id);
            if (o == nullptr || o->classId != t.classId) {
                d.Breaks().push_back(t.table + std::string(" ") + t.key + "=" + std::to_string(id) +
                                     " has no OBJT row of a " + t.kind +
                                     (o ? ": it is the " + d.ObjectName(id) : ""));
            }
        }
    }
    for (const auto& [id, o] : d.Objects()) {
        const auto* m = d.FindModel(o.model);
        // Catches both an object of a missing model and one of the wrong kind, such as a table
        // (34) in a model of class 1.
        if (m == nullptr || !ClassOfModel(m->classId, o.classId)) {
            d.Breaks().push_back("the " + d.ObjectName(id) + " is of model #" + std::to_string(o.model) +
                                 (m ? " of class " + std::to_string(m->classId) : ", which does not exist"));
            // The test below reads `m`, which may be null here.
            continue;
        }
        // A class with no rows at all gets an empty set from the subscript, so its objects are
        // reported as well.
        if (ClassTableOf(o.classId) != nullptr && classRows[o.classId].count(id) == 0) {
            d.Breaks().push_back("the " + d.ObjectName(id) + " of model " + m->code + " has no " +
                                 ClassTableOf(o.classId)->table + " row");
        }
    }
    // Each physical model has its row of physical options.
    std::map<long, int> pdmRows;
    for (const auto& row : d.Get("MPDMODL").rows) {
        ++pdmRows[d.Get("MPDMODL").Number(row, "MODL")];
    }
    for (const auto& row : d.Get("MODL").rows) {
        const Rows& m = d.Get("MODL");
        const long id = m.Number(row, "MODL");
        // A model without a row is not in the map and reads as 0, so both a missing and a doubled
        // row are reported. Models of class 1 are not asked for one.
        if (m.Number(row, "MCLS") == 33 && pdmRows[id] != 1) {
            d.Breaks().push_back("model " + m.Cell(row, "CODE") + " has " + std::to_string(pdmRows[id]) +
                                 " MPDMODL rows");
        }
    }
}

// The columns of a couple, an index column and a key column are of the tables their
// reference, index or key stands on.
inline void CheckTablesOfColumns(Dictionary& d) {
    // Each maps an id to the TABL it stands on, so that the rows below can compare two tables
    // without searching.
    std::map<long, long> tableOfColumn, tableOfIndex, tableOfKey;
    std::map<long, std::pair<long, long>> tablesOfReference;
    // Fills one map from a table's key column and one other column; it is used for the three maps
    // with the same shape.
    const auto keyed = [&](const char* table, const char* key, const char* column,
                           std::map<long, long>* out) {
        const Rows& r = d.Get(table);
        for (const auto& row : r.rows) {
            (*out)[r.Number(row, key)] = r.Number(row, column);
        }
    };
    keyed("MPDCOLN", "COLN", "TABL", &tableOfColumn);
    keyed("MPDINDX", "INDX", "TABL", &tableOfIndex);
    keyed("MPDAKEY", "AKEY", "TABL", &tableOfKey);
    for (const auto& row : d.Get("MPDREFR").rows) {
        const Rows& r = d.Get("MPDREFR");
        tablesOfReference[r.Number(row, "REFR")] = {r.Number(row, "SRCE"), r.Number(row, "TRGT")};
    }
    // Reports `column` of the row when the column object it names stands on another table than
    // `table`.
    const auto expect = [&](const Rows& r, const std::vector<std::string>& row, const char* column,
                            long table, const std::string& of) {
        const long id = r.Number(row, column);
        const auto it = tableOfColumn.find(id);
        // Silent when the column is unknown or when `table` is 0, because those cases are left to
        // the other checks. If a reference has SRCE=7 and its couple's SRCE is column 31 of table
        // 8, then 8 != 7 and the couple is reported.
        if (it != tableOfColumn.end() && table != 0 && it->second != table) {
            d.Breaks().push_back(d.RowName(r, row) + ": " + column + " is the " + d.ObjectName(id) +
                                 " of the " + d.ObjectName(it->second) + ", not of " + of + " " +
                                 d.ObjectName(table));
        }
    };
    for (const auto& row : d.Get("MPDCREF").rows) {
        const Rows& r = d.Get("MPDCREF");
        // A missing reference gives the pair 0, 0 from the subscript, which `expect` passes over.
        const auto tables = tablesOfReference[r.Number(row, "REFR")];
        expect(r, row, "SRCE", tables.first, "its reference's parent");
        expect(r, row, "TRGT", tables.second, "its reference's child");
    }
    for (const auto& row : d.Get("MPDCIDX").rows) {
        const Rows& r = d.Get("MPDCIDX");
        // An unknown index gives 0 here too, so the row is not reported a second time for it.
        expect(r, row, "COLN", tableOfIndex[r.Number(row, "INDX")], "its index's");
    }
    for (const auto& row : d.Get("MPDCKEY").rows) {
        const Rows& r = d.Get("MPDCKEY");
        expect(r, row, "COLN", tableOfKey[r.Number(row, "AKEY")], "its key's");
    }
}

// Memberships name objects of their sub-model's model, of a class sub-models hold; an
// attribute's value is of an object of the attribute's class, or of the model, and an object
// value names an object of the model.
inline void CheckSideRows(Dictionary& d) {
    const Rows& subo = d.Get("SUBO");
    for (const auto& row : subo.rows) {
        const long id = subo.Number(row, "OBJT");
        const auto* o = d.FindObject(id);
        // Found through the row's sub-model. If that is gone the model is -1, and the membership
        // is reported here as well as for its SUBM column.
        const long model = d.ModelOfRow(subo, row);
        if (o == nullptr || o->model != model || !SubmodelMemberClass(o->classId)) {
            d.Breaks().push_back(d.RowName(subo, row) + ": OBJT names no member of a sub-model of model " +
                                 d.ModelName(model) + (o ? ": the " + d.ObjectName(id) : ""));
        }
    }
    const Rows& exav = d.Get("EXAV");
    for (const auto& row : exav.rows) {
        const auto* a = d.FindAttribute(exav.Number(row, "EXAT"));
        if (a == nullptr) {
            continue;  // told by the number columns
        }
        const long model = exav.Number(row, "MODL");
        const long id = exav.Number(row, "OBJT");
        const auto* m = d.FindModel(model);
        const auto* o = d.FindObject(id);
        // For an attribute of a model class, OBJT holds the model's own id. The class must match
        // too, as a model's id and an object's id may be the same number.
        const bool ofModel = m != nullptr && a->classId == m->classId && id == model;
        // Otherwise OBJT names an object of the attribute's class in the same model.
        const bool ofObject = o != nullptr && o->model == model && o->classId == a->classId;
        if (!ofModel && !ofObject) {
            d.Breaks().push_back(d.RowName(exav, row) + " of attribute '" + a->name +
                                 "': OBJT=" + std::to_string(id) + " names no " + KindOf(a->classId) +
                                 " of model " + d.ModelName(model) + (o ? ": the " + d.ObjectName(id) : ""));
        }
        const std::string value = exav.Cell(row, "VALE");
        // Digits and signs only. The test for an empty value is needed because all_of is true for
        // an empty range.
        const bool number = !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+';
        });
        // Only reserved attributes of this type are read as holding an object's id, and 0 names
        // none. Other values are left alone, even when they look like numbers.
        if (a->type == "(OBJECT)" && a->reserved && number && std::atol(value.c_str()) != 0) {
            const auto* target = d.FindObject(std::atol(value.c_str()));
            if (target == nullptr || target->model != model) {
                d.Breaks().push_back(d.RowName(exav, row) + " of attribute '" + a->name + "': the value " +
                                     value + " names no object of model " + d.ModelName(model));
            }
        }
    }
}

// A long text's lines of object ids, as the lists of rules and views hold them.
inline std::vector<long> ListedIds(const std::string& text) {
    // "12\r\n15\r\n" gives 12 and 15. getline takes off the line feed, the carriage return is
    // removed by hand, and blank lines are skipped. A line that is not a number gives 0, which is
    // then looked up like any other id.
    std::vector<long> ids;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            ids.push_back(std::atol(line.c_str()));
        }
    }
    return ids;
}

// A long value whole: a text (type 1) or a diagram (type 2).
inline std::string ReadLongValue(long blob, int type) {
    std::int32_t length = 0;
    // Reads from the database again, since Dictionary keeps the stored segments as rows but does
    // not join them. The handle returned is owned here and must be freed.
    HGLOBAL h = ReadBlob(nullptr, static_cast<std::int16_t>(type), static_cast<std::int32_t>(blob), &length);
    // A failed read gives the same result as an empty value, so the callers find nothing in it to
    // check.
    if (h == nullptr) {
        return "";
    }
    // Copied with its length, as a diagram may hold zero bytes that would end a C string early. A
    // negative length counts as 0.
    std::string text(static_cast<const char*>(GlobalLock(h)), static_cast<std::size_t>(std::max(length, 0)));
    GlobalUnlock(h);
    FreeGlobalHandle(h);
    return text;
}

// The object lists of rules and views name objects of their model, of the classes a list
// may hold, and never the list's owner.
inline void CheckObjectLists(Dictionary& d) {
    struct List {
        const char* table;
        const char* key;
        std::vector<int> classes;  // empty: any
    };
    // Each element spells out List because the type of a braced list cannot be deduced from bare
    // nested braces. Lists of rules may hold any class, those of views tables (34) and views (46).
    for (const List& l :
         {List{"MCDRULE", "RULS", {}}, List{"MPDRULE", "RULS", {}}, List{"MPDVIWS", "VIWS", {34, 46}}}) {
        const Rows& r = d.Get(l.table);
        for (const auto& row : r.rows) {
            const long owner = r.Number(row, l.key);
            const long model = d.ModelOfRow(r, row);
            const long blob = r.Number(row, "LOBJ");
            // 0 means that there is no list. An id without a BLBJ row is reported by
            // CheckNumberColumns, as LOBJ is listed as a text.
            if (blob == 0 || d.FindBlob(blob) == nullptr) {
                continue;
            }
            for (const long id : ListedIds(ReadLongValue(blob, 1))) {
                const auto* o = d.FindObject(id);
                // `id != owner` is needed because a view is itself of an allowed class in the
                // right model, and would otherwise pass in its own list.
                const bool fits = o != nullptr && o->model == model && id != owner &&
                                  (l.classes.empty() || std::find(l.classes.begin(), l.classes.end(),
                                                                  o->classId) != l.classes.end());
                if (!fits) {
                    d.Breaks().push_back(d.RowName(r, row) + ": its list names " +
                                         (id == owner ? "itself" : d.ObjectName(id)) + ", no " +
                                         ClassList(l.classes) + " of model " + d.ModelName(model));
                }
            }
        }
    }
}

// The symbol rows of a stored diagram (a table file of one table).
inline std::vector<std::map<std::string, std::string>> DiagramSymbols(const std::string& value) {
    // A writable array, as mkstemp replaces the six X with the name it picks. The value goes
    // through a file because ReadModelFileSections takes a path.
    char path[] = "/tmp/tq-diagram-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        return {};
    }
    // After a short write the file is not read, so that half a diagram is not taken for a whole
    // one; the result is then empty.
    const bool written = write(fd, value.data(), value.size()) == static_cast<ssize_t>(value.size());
    close(fd);
    std::vector<std::map<std::string, std::string>> rows;
    if (written) {
        for (const FileSection& s : ReadModelFileSections(path)) {
            rows.insert(rows.end(), s.rows.begin(), s.rows.end());
        }
    }
    // Done whether or not the write succeeded, so no file is left behind.
    unlink(path);
    return rows;
}

// The symbols of the stored diagrams show objects of their model and use its resources.
inline void CheckDiagrams(Dictionary& d) {
    // Grouped by model, so that one lookup tells both that the resource exists and that it belongs
    // to the diagram's model.
    std::map<std::string, std::set<long>> resources;  // "FONT:model" -> ids
    for (const char* t : {"FONT", "PENS", "BRSH"}) {
        const Rows& r = d.Get(t);
        for (const auto& row : r.rows) {
            resources[std::string(t) + ":" + r.Cell(row, "MODL")].insert(r.Number(row, t));
        }
    }
    // Both tables have GRPH and MODL columns, so one loop serves the diagram of a model and those
    // of its sub-models. In a MODL row, MODL is the model's own id.
    for (const char* t : {"MODL", "SUBM"}) {
        const Rows& r = d.Get(t);
        for (const auto& row : r.rows) {
            const long blob = r.Number(row, "GRPH");
            const long model = r.Number(row, "MODL");
            if (blob == 0 || d.FindBlob(blob) == nullptr) {
                continue;
            }
            for (const auto& symbol : DiagramSymbols(ReadLongValue(blob, 2))) {
                for (const auto& [column, text] : symbol) {
                    // Every column of the symbol is converted, but only the four tested below are
                    // used. 0 or an empty cell there refers to nothing.
                    const long value = std::atol(text.c_str());
                    if (value == 0) {
                        continue;
                    }
                    if (column == "OID") {
                        // An inheritance is also shown under its id plus 10,000,000.
                        const auto* o = d.FindObject(value);
                        // A symbol with OID 10000017 is also looked up as object 17, which fits
                        // only if it is an inheritance (class 10) of this model. An OID up to
                        // 10,000,000 has no second reading.
                        const auto* inheritance = value > 10000000 ? d.FindObject(value - 10000000) : nullptr;
                        const bool fits = (o != nullptr && o->model == model) ||
                                          (inheritance != nullptr && inheritance->classId == 10 &&
                                           inheritance->model == model);
                        if (!fits) {
                            d.Breaks().push_back(d.RowName(r, row) + ": a symbol of its diagram shows " +
                                                 d.ObjectName(value) + ", no object of model " +
                                                 d.ModelName(model));
                        }
                    } else if (column == "FONT" || column == "PENS" || column == "BRSH") {
                        // Built the same way as the keys above: FONT 4 in a diagram of model 5 is
                        // sought under "FONT:5".
                        if (resources[column + ":" + std::to_string(model)].count(value) == 0) {
                            d.Breaks().push_back(d.RowName(r, row) + ": a symbol of its diagram uses " +
                                                 column + " " + std::to_string(value) + ", none of model " +
                                                 d.ModelName(model));
                        }
                    }
                }
            }
        }
    }
}

// Every long value has one owner, of its own model and type, and all its segments.
inline void CheckLongValues(Dictionary& d) {
    // For each long value, the rows and columns that name it. It is gathered from every column
    // listed as Text or Binary, so a text column wrongly listed as Nothing would make its texts
    // look owned by nothing.
    std::map<long, std::vector<std::string>> owners;
    for (const NumberColumn& c : NumberColumns()) {
        if (c.names != Names::Text && c.names != Names::Binary) {
            continue;
        }
        const Rows& r = d.Get(c.table);
        for (const auto& row : r.rows) {
            if (const long id = r.Number(row, c.column); id != 0) {
                owners[id].push_back(d.RowName(r, row) + " " + c.column);
            }
        }
    }
    std::map<long, long> segments;
    for (const auto& row : d.Get("TXTS").rows) {
        ++segments[d.Get("TXTS").Number(row, "BLBJ")];
    }
    for (const auto& row : d.Get("BLBJ").rows) {
        const Rows& b = d.Get("BLBJ");
        const long id = b.Number(row, "BLBJ");
        const std::string model = d.ModelName(b.Number(row, "MODL"));
        // The subscript adds an empty list for a value that no row names, which is the case
        // reported next.
        const auto& named = owners[id];
        if (named.empty()) {
            d.Breaks().push_back("BLBJ=" + std::to_string(id) + " of model " + model +
                                 " is owned by nothing");
        } else if (named.size() > 1) {
            std::string all;
            for (const std::string& o : named) {
                all += (all.empty() ? "" : ", ") + o;
            }
            d.Breaks().push_back("BLBJ=" + std::to_string(id) + " of model " + model + " is owned " +
                                 std::to_string(named.size()) + " times: " + all);
        }
        // Too many segments are reported like too few. With NSEG=3 and two TXTS rows the message
        // is "BLBJ=12 has 2 of its 3 segments".
        if (segments[id] != b.Number(row, "NSEG")) {
            d.Breaks().push_back("BLBJ=" + std::to_string(id) + " has " + std::to_string(segments[id]) +
                                 " of its " + b.Cell(row, "NSEG") + " segments");
        }
    }
}

// No two rows share a key.
inline void CheckKeys(Dictionary& d) {
    // `seen` maps a key to the names of the rows that have it; a list longer than one is a break,
    // and all its rows go into one message.
    const auto report = [&](const std::string& what,
                            const std::map<std::string, std::vector<std::string>>& seen) {
        for (const auto& [key, rows] : seen) {
            if (rows.size() > 1) {
                std::string all;
                for (const std::string& r : rows) {
                    all += (all.empty() ? "" : ", ") + r;
                }
                d.Breaks().push_back(what + " " + key + " is shared by " + all);
            }
        }
    };
    for (const TableKey& k : TableKeys()) {
        const Rows& r = d.Get(k.table);
        std::map<std::string, std::vector<std::string>> seen;
        for (const auto& row : r.rows) {
            std::string key;
            bool empty = false;
            for (const char* c : k.columns) {
                // Column names are part of the key, giving "PROJ=1,NAME=Sales", which also makes
                // the message readable.
                key += std::string(key.empty() ? "" : ",") + c + "=" + r.Cell(row, c);
                empty = empty || r.Cell(row, c).empty();
            }
            // Rows without a complete key are not compared, so two projects that both lack a code
            // do not clash.
            if (!empty) {
                seen[key].push_back(d.RowName(r, row));
            }
        }
        report(k.table + std::string(" key"), seen);
    }
    for (const ObjectKey& k : ObjectKeys()) {
        // Used without a test for null, so a class added to ObjectKeys must be in ClassTables too.
        const ClassTable* t = ClassTableOf(k.classId);
        const Rows& r = d.Get(t->table);
        std::map<std::string, std::vector<std::string>> seen;
        for (const auto& row : r.rows) {
            const long id = r.Number(row, t->key);
            const auto* o = d.FindObject(id);
            // Without its OBJT row there is no model or code to build the key from;
            // CheckObjectRows reports that row.
            if (o == nullptr) {
                continue;
            }
            // The id follows the code because models of different projects may share a code, and
            // their objects must not be mixed.
            std::string key = "model " + d.ModelName(o->model) + " #" + std::to_string(o->model);
            for (const char* c : k.columns) {
                key += std::string(",") + c + "=" + r.Cell(row, c);
            }
            if (k.text != nullptr) {
                const std::string& text = std::string(k.text) == "CODE" ? o->code : o->name;
                if (text.empty()) {
                    continue;
                }
                // Added last, after the parent columns, so a column with code NAME on table 7
                // gives a key ending in ",TABL=7,CODE='NAME'".
                key += std::string(",") + k.text + "='" + text + "'";
            }
            seen[key].push_back(d.ObjectName(id));
        }
        report("the " + std::string(t->kind) + " key", seen);
    }
}

// No stored text ends in a blank.
inline void CheckBlanks(Dictionary& d) {
    for (const auto& [name, r] : d.Tables()) {
        for (const std::string& column : r.textColumns) {
            if (MayEndInBlank(name, column)) {
                continue;
            }
            for (const auto& row : r.rows) {
                const std::string& value = r.Cell(row, column);
                // Only a space counts as a blank here. The message puts the value in quotes, as
                // the blank could not be seen otherwise.
                if (!value.empty() && value.back() == ' ') {
                    d.Breaks().push_back(d.RowName(r, row) + ": " + column + " ends in a blank: '" + value +
                                         "'");
                }
            }
        }
    }
}

}  // namespace tq::test::invariants

namespace tq::test {

// Every break of the invariants in the dictionary as it stands, sorted; empty when all hold.
inline std::vector<std::string> DictionaryInvariantBreaks() {
    using namespace invariants;
    // Reads the tables once for all the checks. What could not be read is already in its list of
    // breaks when the checks begin.
    Dictionary d;
    // The checks only add to the breaks and do not use each other's results, so their order is
    // free. A new check belongs in this row, before the list is moved out.
    CheckNumberColumns(d);
    CheckObjectRows(d);
    CheckTablesOfColumns(d);
    CheckSideRows(d);
    CheckObjectLists(d);
    CheckDiagrams(d);
    CheckLongValues(d);
    CheckKeys(d);
    CheckBlanks(d);
    std::vector<std::string> breaks = std::move(d.Breaks());
    std::sort(breaks.begin(), breaks.end());
    // unique removes equal neighbours only, so the sort must come first. Equal lines do arise, for
    // instance when two symbols of a diagram show the same missing object.
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    return breaks;
}

}  // namespace tq::test
