// What a dictionary must hold after a model file is consolidated, as a model file: the file
// with the rows it deletes taken out, and with them every row that needs one of those (a
// property of a deleted entity, a membership or a value of a deleted object, a list entry or
// a symbol naming it), list entries naming a row read after their own, the state marks
// cleared. And the comparable form of a model file: one line a row, sorted, each number that
// names another row shown as that row's key (its code or name and the keys of its parents),
// so that two files of one model compare equal whatever their ids, their row order and the
// numbers the program renews.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/pdm/model_file_sections.h"

namespace tq::test::reference {

// How a row needs the row a number of it names.
enum class Need {
    Required,  // 0 or a row not in the file: the row goes
    NonZero,   // 0 names nothing; a row not in the file: the row goes
    Optional,  // a row not in the file: the number becomes 0
    List,      // one number a line: lines naming no row go
    Value,     // an attribute's value: when its attribute holds objects, as Required
};

// "*" names any object of the file.
struct Ref {
    std::string column;
    std::vector<std::string> targets;
    Need need;
};

struct Shape {
    std::string section;
    std::string id;                // the column that numbers the row; "" none
    std::vector<std::string> key;  // what tells the row from the others of its section
    std::vector<Ref> refs;
    std::set<std::string> left;  // columns the program renews or stamps (an object's dictionary id)
};

using R = Need;

inline std::vector<Shape> SideShapes() {
    const std::set<std::string> symbolLeft = {"SID", "GRPH", "WOVL", "HOVL", "LSPT", "PICT", "BTMP"};
    const std::vector<Ref> symbolRefs = {{"OID", {"*"}, R::NonZero},
                                         {"PENS", {"QELPENS"}, R::Optional},
                                         {"BRSH", {"QELBRSH"}, R::Optional},
                                         {"FONT", {"QELFONT"}, R::Optional},
                                         {"CSID", {"QELSYMB", "QELSUBS"}, R::Optional},
                                         {"SID1", {"QELSYMB", "QELSUBS"}, R::Optional},
                                         {"SID2", {"QELSYMB", "QELSUBS"}, R::Optional},
                                         {"CLND", {"QELSYMB", "QELSUBS"}, R::Optional}};
    std::vector<Ref> subSymbolRefs = symbolRefs;
    subSymbolRefs.push_back({"GRPH", {"QELSUBG"}, R::Required});
    std::set<std::string> subSymbolLeft = symbolLeft;
    subSymbolLeft.erase("GRPH");
    return {
        {"QELMODL", "OID", {}, {}, {"OID", "FILE", "NUMR"}},
        {"QELSUBM", "SUBM", {"CODE"}, {}, {"OID", "NUMR", "ACCS", "SMID"}},
        {"QELSUBO",
         "",
         {"OID", "SUBM"},
         {{"OID", {"*"}, R::Required}, {"SUBM", {"QELSUBM"}, R::Required}},
         {"SUBO", "NUMR"}},
        {"QELCNST", "CNST", {"NAME", "TYPE"}, {}, {}},
        {"QELEXAT", "EXAT", {"TOBJ", "NAME"}, {}, {}},
        // OBJT names an object of the attribute's class, or the model: told apart below.
        {"QELEXAV",
         "EXAV",
         {"EXAT", "OBJT"},
         {{"EXAT", {"QELEXAT"}, R::Required},
          {"OBJT", {"*", "QELMODL"}, R::Required},
          {"VALE", {"*"}, R::Value}},
         {}},
        {"GXEDTS", "EDTN", {"NAME", "SEQN"}, {}, {}},
        {"GXFRMT", "FMTN", {"NAME"}, {{"GENE", {"*"}, R::Optional}}, {}},
        {"GXVALD", "VLDN", {"NAME"}, {{"GENE", {"*"}, R::Optional}}, {}},
        {"QELREDO", "REDO", {"OPER", "PRM1", "PRM2"}, {{"SUBM", {"QELSUBM"}, R::NonZero}}, {}},
        {"QELFONT", "FONT", {"FNAM", "FSIZ", "FSTY"}, {}, {}},
        {"QELPENS", "PENS", {"PSTY", "PCLR", "PWID"}, {}, {}},
        {"QELBRSH", "BRSH", {"BSTY", "BCLR", "BHAT"}, {}, {}},
        {"QELPROP", "", {"NPRO"}, {}, {"PROP"}},
        {"QELSYMB", "SID", {"OID", "RCX1", "RCY1"}, symbolRefs, symbolLeft},
        {"QELSUBG", "SUBG", {"SUBM"}, {{"SUBM", {"QELSUBM"}, R::Required}}, {}},
        {"QELSUBS", "SID", {"GRPH", "OID", "RCX1", "RCY1"}, subSymbolRefs, subSymbolLeft},
    };
}

inline std::vector<Shape> CdmShapes() {
    std::vector<Shape> s = {
        {"QELDOMN", "OID", {"CODE"}, {}, {"DOMN"}},
        {"QELINFO", "OID", {"CODE"}, {{"DOMN", {"QELDOMN"}, R::Optional}}, {"INFO"}},
        {"QELENTT", "OID", {"CODE"}, {}, {"ENTT"}},
        {"QELASSC", "OID", {"CODE"}, {}, {"ASSC"}},
        {"QELLINK",
         "OID",
         {"ENTT", "ASSC", "NAME"},
         {{"ENTT", {"QELENTT"}, R::Required}, {"ASSC", {"QELASSC"}, R::Required}},
         {"LINK"}},
        {"QELRLSH",
         "OID",
         {"CODE"},
         {{"ENTT1", {"QELENTT"}, R::Required}, {"ENTT2", {"QELENTT"}, R::Required}},
         {"RLSH"}},
        {"QELPENT",
         "OID",
         {"ENTT", "INFO"},
         {{"ENTT", {"QELENTT"}, R::Required}, {"INFO", {"QELINFO"}, R::Required}},
         {"PENT"}},
        {"QELPASS",
         "OID",
         {"ASSC", "INFO"},
         {{"ASSC", {"QELASSC"}, R::Required}, {"INFO", {"QELINFO"}, R::Required}},
         {"PASS"}},
        {"QELINHR", "OID", {"ENTT", "NAME"}, {{"ENTT", {"QELENTT"}, R::Required}}, {"INHR"}},
        {"QELLINH",
         "OID",
         {"INHR", "ENTT"},
         {{"INHR", {"QELINHR"}, R::Required}, {"ENTT", {"QELENTT"}, R::Required}},
         {"LINH"}},
        {"QELRULE", "OID", {"CODE"}, {{"LOBJ", {"*"}, R::List}}, {"RULE"}},
    };
    for (Shape& x : SideShapes()) {
        s.push_back(std::move(x));
    }
    return s;
}

inline std::vector<Shape> PdmShapes() {
    std::vector<Shape> s = {
        {"QELDOMN", "OID", {"CODE"}, {}, {"DOMN"}},
        {"QELTABL", "OID", {"CODE"}, {}, {"TABL"}},
        {"QELCOLN",
         "OID",
         {"TABL", "CODE"},
         {{"TABL", {"QELTABL"}, R::Required}, {"DOMN", {"QELDOMN"}, R::NonZero}},
         {"COLN"}},
        {"QELREFR",
         "OID",
         {"CODE"},
         {{"TABL1", {"QELTABL"}, R::Required}, {"TABL2", {"QELTABL"}, R::Required}},
         {"REFR"}},
        {"QELCCOL",
         "OID",
         {"COLN1", "COLN2"},
         {{"COLN1", {"QELCOLN"}, R::Required}, {"COLN2", {"QELCOLN"}, R::Required}},
         {"CCOL"}},
        {"QELCREF",
         "OID",
         {"REFR", "CCOL"},
         {{"REFR", {"QELREFR"}, R::Required}, {"CCOL", {"QELCCOL"}, R::Required}},
         {"CREF"}},
        {"QELINDX", "OID", {"TABL", "CODE"}, {{"TABL", {"QELTABL"}, R::Required}}, {"INDX"}},
        {"QELCIDX",
         "OID",
         {"INDX", "COLN"},
         {{"INDX", {"QELINDX"}, R::Required}, {"COLN", {"QELCOLN"}, R::Required}},
         {"CIDX"}},
        {"QELAKEY", "OID", {"TABL", "CODE"}, {{"TABL", {"QELTABL"}, R::Required}}, {"AKEY"}},
        {"QELCKEY",
         "OID",
         {"AKEY", "COLN"},
         {{"AKEY", {"QELAKEY"}, R::Required}, {"COLN", {"QELCOLN"}, R::Required}},
         {"CKEY"}},
        {"QELTRGR", "", {"TABL", "TEMP"}, {{"TABL", {"QELTABL"}, R::NonZero}}, {}},
        {"QELPROC", "OID", {"CODE"}, {}, {"PROC"}},
        {"QELVIEW", "OID", {"CODE"}, {{"LOBJ", {"*"}, R::List}}, {"VIEW"}},
        {"QELRULE", "OID", {"CODE"}, {{"LOBJ", {"*"}, R::List}}, {"RULE"}},
        {"QELTSPC", "OID", {"CODE"}, {}, {"TSPC"}},
        {"QELSTOR", "OID", {"CODE"}, {}, {"STOR"}},
    };
    for (Shape& x : SideShapes()) {
        s.push_back(std::move(x));
    }
    return s;
}

// The sections that hold objects of a class that sub-models hold.
inline bool MemberSection(const std::string& section, bool physical) {
    static const std::set<std::string> cdm = {"QELENTT", "QELASSC", "QELLINK",
                                              "QELRLSH", "QELINHR", "QELLINH"};
    static const std::set<std::string> pdm = {"QELTABL", "QELREFR", "QELVIEW"};
    return (physical ? pdm : cdm).count(section) != 0;
}

// Sections whose NUMR an extraction writes as the row's place in the section: a number the
// extraction renews, not the one stored.
inline bool RunningNumbers(const std::string& section, bool physical) {
    static const std::set<std::string> cdm = {"QELINFO", "QELENTT", "QELASSC",
                                              "QELLINK", "QELRLSH", "QELRULE"};
    static const std::set<std::string> pdm = {"QELTABL", "QELREFR", "QELINDX", "QELPROC",
                                              "QELVIEW", "QELRULE", "QELTSPC", "QELSTOR"};
    return (physical ? pdm : cdm).count(section) != 0;
}

// Values the dictionary gives whatever the file says: an association and a relationship are
// generated, a relationship has no row count.
inline const std::map<std::string, std::map<std::string, std::string>>& FixedValues(bool physical) {
    static const std::map<std::string, std::map<std::string, std::string>> cdm = {
        {"QELASSC", {{"GENE", "1"}}}, {"QELRLSH", {{"GENE", "1"}, {"NBRC", "0"}}}};
    static const std::map<std::string, std::map<std::string, std::string>> pdm = {};
    return physical ? pdm : cdm;
}

// Columns no section compares: the marks, what the dictionary stamps, and the project's
// names, which are the project's own.
inline const std::set<std::string>& Stamps() {
    static const std::set<std::string> s = {"@",    "USER", "CDAT", "MDAT", "EDAT",
                                            "POID", "MODL", "PNAM", "PCOD"};
    return s;
}

using Row = std::map<std::string, std::string>;

// The file's rows and where each numbered row stands.
class FileIndex {
public:
    FileIndex(std::vector<FileSection>& sections, const std::vector<Shape>& shapes)
        : sections_(sections), shapes_(shapes) {
        Rebuild();
    }
    void Rebuild() {
        byNumber_.clear();
        objects_.clear();
        for (std::size_t s = 0; s < sections_.size(); ++s) {
            const Shape* shape = ShapeOf(sections_[s].name);
            if (shape == nullptr || shape->id.empty()) {
                continue;
            }
            for (std::size_t r = 0; r < sections_[s].rows.size(); ++r) {
                const std::string n = Cell(sections_[s].rows[r], shape->id);
                byNumber_[sections_[s].name + ":" + n] = {s, r};
                if (shape->id == "OID" && sections_[s].name != "QELMODL") {
                    objects_[n] = {s, r};
                }
            }
        }
    }
    const Shape* ShapeOf(const std::string& section) const {
        for (const Shape& s : shapes_) {
            if (s.section == section) {
                return &s;
            }
        }
        return nullptr;
    }
    static std::string Cell(const Row& row, const std::string& column) {
        const auto it = row.find(column);
        return it != row.end() ? it->second : "";
    }
    // The row a number names among the targets: its section and index.
    bool Find(const std::vector<std::string>& targets, const std::string& number, std::size_t* section,
              std::size_t* row) const {
        if (number.empty() || number == "0") {
            return false;
        }
        for (const std::string& t : targets) {
            const auto& in = t == "*" ? objects_ : byNumber_;
            const std::string key = t == "*" ? number : t + ":" + number;
            if (const auto it = in.find(key); it != in.end()) {
                std::tie(*section, *row) = it->second;
                return true;
            }
            // An inheritance is also named by its number plus 10,000,000.
            const long n = std::atol(number.c_str());
            if (t == "*" && n > 10000000) {
                if (const auto i = in.find(std::to_string(n - 10000000));
                    i != in.end() && sections_[i->second.first].name == "QELINHR") {
                    std::tie(*section, *row) = i->second;
                    return true;
                }
            }
        }
        return false;
    }
    std::vector<FileSection>& Sections() { return sections_; }

private:
    std::vector<FileSection>& sections_;
    const std::vector<Shape>& shapes_;
    std::map<std::string, std::pair<std::size_t, std::size_t>> byNumber_, objects_;
};

inline std::vector<std::string> ListLines(const std::string& list) {
    std::vector<std::string> lines;
    std::istringstream in(list);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Whether a value row's attribute holds objects ("(Object)", reserved) and its value is the
// number of one.
inline bool NamesAnObject(FileIndex& index, const Row& value) {
    std::size_t s = 0, r = 0;
    if (!index.Find({"QELEXAT"}, FileIndex::Cell(value, "EXAT"), &s, &r)) {
        return false;
    }
    const Row& attribute = index.Sections()[s].rows[r];
    std::string type = FileIndex::Cell(attribute, "TYPE");
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::toupper(c); });
    const std::string n = FileIndex::Cell(value, "VALE");
    const bool number =
        !n.empty() && n.find_first_not_of("0123456789") == std::string::npos && std::atol(n.c_str()) != 0;
    return type == "(OBJECT)" && FileIndex::Cell(attribute, "RSRV") != "0" && number;
}

// The model class of the file's model: 1 conceptual, 33 physical.
inline std::string ModelClassOf(bool physical) {
    return physical ? "33" : "1";
}

// The file as the dictionary must hold it after its consolidation (see the top).
inline std::vector<FileSection> ReferenceOf(std::vector<FileSection> sections, bool physical) {
    const std::vector<Shape> shapes = physical ? PdmShapes() : CdmShapes();
    for (FileSection& s : sections) {
        s.rows.erase(std::remove_if(
                         s.rows.begin(), s.rows.end(),
                         [](const Row& r) { return (std::atol(FileIndex::Cell(r, "@").c_str()) & 4) != 0; }),
                     s.rows.end());
    }
    std::string modelOid;
    for (const FileSection& s : sections) {
        if (s.name == "QELMODL" && !s.rows.empty()) {
            modelOid = FileIndex::Cell(s.rows.front(), "OID");
        }
    }
    FileIndex index(sections, shapes);
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t at = 0; at < sections.size(); ++at) {
            FileSection& s = sections[at];
            const Shape* shape = index.ShapeOf(s.name);
            if (shape == nullptr) {
                continue;
            }
            std::vector<Row> kept;
            std::size_t read = 0;
            for (Row row : s.rows) {
                const std::size_t place = read++;
                bool keep = true;
                for (const Ref& ref : shape->refs) {
                    std::string& value = row[ref.column];
                    std::size_t ts = 0, tr = 0;
                    if (ref.need == Need::List) {
                        std::string list;
                        // A line stands only for a row read before its own.
                        for (const std::string& line : ListLines(value)) {
                            if (index.Find(ref.targets, line, &ts, &tr) &&
                                (ts < at || (ts == at && tr < place))) {
                                list += (list.empty() ? "" : "\r\n") + line;
                            }
                        }
                        changed = changed || list != value;
                        value = list;
                        continue;
                    }
                    if (ref.need == Need::Value && !NamesAnObject(index, row)) {
                        continue;
                    }
                    const bool zero = value.empty() || value == "0";
                    const bool found = !zero && index.Find(ref.targets, value, &ts, &tr);
                    if (found || (zero && ref.need != Need::Required)) {
                        continue;
                    }
                    if (ref.need == Need::Optional) {
                        value = "0";
                        changed = true;
                    } else {
                        keep = false;
                    }
                }
                // Memberships are of objects of the classes sub-models hold; a value is of an
                // object of its attribute's class, or of the model.
                std::size_t ts = 0, tr = 0;
                if (keep && s.name == "QELSUBO") {
                    keep =
                        index.Find({"*"}, row["OID"], &ts, &tr) && MemberSection(sections[ts].name, physical);
                }
                if (keep && s.name == "QELEXAV" && index.Find({"QELEXAT"}, row["EXAT"], &ts, &tr)) {
                    const bool ofModel =
                        FileIndex::Cell(sections[ts].rows[tr], "TOBJ") == ModelClassOf(physical);
                    keep = ofModel ? row["OBJT"] == modelOid : row["OBJT"] != modelOid;
                }
                // Column couples are stored only as couples of a reference.
                if (keep && s.name == "QELCCOL") {
                    keep = false;
                    for (const FileSection& c : sections) {
                        for (const Row& couple : c.name == "QELCREF" ? c.rows : std::vector<Row>{}) {
                            keep = keep || FileIndex::Cell(couple, "CCOL") == row["OID"];
                        }
                    }
                }
                changed = changed || !keep;
                if (keep) {
                    kept.push_back(std::move(row));
                }
            }
            s.rows = std::move(kept);
            index.Rebuild();
        }
    }
    for (FileSection& s : sections) {
        const auto fixed = FixedValues(physical).find(s.name);
        for (Row& row : s.rows) {
            if (row.count("@")) {
                row["@"] = "0";
            }
            for (const auto& [column, value] : fixed != FixedValues(physical).end() ? fixed->second : Row{}) {
                row[column] = value;
            }
        }
    }
    return sections;
}

// Each row's line of the comparable form (see the top), section by section and row by row as
// the file has them; none for the header.
inline std::vector<std::vector<std::string>> ComparableLines(std::vector<FileSection> sections,
                                                             bool physical) {
    const std::vector<Shape> shapes = physical ? PdmShapes() : CdmShapes();
    FileIndex index(sections, shapes);
    std::map<std::pair<std::size_t, std::size_t>, std::string> keys;
    std::function<std::string(std::size_t, std::size_t, int)> keyOf;
    const auto shown = [&](const Shape& shape, const std::string& column, const std::string& value,
                           int depth) -> std::string {
        for (const Ref& ref : shape.refs) {
            if (ref.column != column) {
                continue;
            }
            std::size_t ts = 0, tr = 0;
            if (ref.need == Need::List) {
                std::string list;
                for (const std::string& line : ListLines(value)) {
                    list +=
                        (index.Find(ref.targets, line, &ts, &tr) ? keyOf(ts, tr, depth + 1) : "?" + line) +
                        ";";
                }
                return list;
            }
            if (value.empty() || value == "0") {
                return "0";
            }
            if (index.Find(ref.targets, value, &ts, &tr)) {
                return keyOf(ts, tr, depth + 1);
            }
            return ref.need == Need::Value ? value : "?" + value;  // a value of another attribute
        }
        return value;
    };
    keyOf = [&](std::size_t s, std::size_t r, int depth) -> std::string {
        if (const auto it = keys.find({s, r}); it != keys.end()) {
            return it->second;
        }
        const FileSection& section = sections[s];
        const Shape* shape = index.ShapeOf(section.name);
        std::string key = section.name + "{";
        for (const std::string& column :
             shape != nullptr && depth < 8 ? shape->key : std::vector<std::string>{}) {
            key += shown(*shape, column, FileIndex::Cell(section.rows[r], column), depth) + "|";
        }
        key += "}";
        keys[{s, r}] = key;
        return key;
    };
    std::vector<std::vector<std::string>> lines(sections.size());
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const FileSection& section = sections[s];
        const Shape* shape = index.ShapeOf(section.name);
        if (section.name == "QELHEAD") {
            continue;
        }
        for (std::size_t r = 0; r < section.rows.size(); ++r) {
            std::string line = section.name;
            for (const std::string& column : section.columns) {
                const bool left = Stamps().count(column) ||
                                  (column == "NUMR" && RunningNumbers(section.name, physical)) ||
                                  (shape != nullptr && (shape->left.count(column) || column == shape->id));
                if (left) {
                    continue;
                }
                const std::string value = FileIndex::Cell(section.rows[r], column);
                line += " " + column + "=" + (shape != nullptr ? shown(*shape, column, value, 0) : value);
            }
            lines[s].push_back(line);
        }
    }
    return lines;
}

// The comparable form of a file (see the top): one line a row, sorted.
inline std::vector<std::string> ComparableRows(std::vector<FileSection> sections, bool physical) {
    std::vector<std::string> lines;
    for (const std::vector<std::string>& section : ComparableLines(std::move(sections), physical)) {
        lines.insert(lines.end(), section.begin(), section.end());
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The lines of `a` not in `b` ("- ") and of `b` not in `a` ("+ "); empty when equal.
inline std::string RowDifferences(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::string> onlyA, onlyB;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyA));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlyB));
    std::string out;
    for (const std::string& l : onlyA) {
        out += "- " + l + "\n";
    }
    for (const std::string& l : onlyB) {
        out += "+ " + l + "\n";
    }
    return out;
}

}  // namespace tq::test::reference
