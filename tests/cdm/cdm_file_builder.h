// Conceptual model files for tests and benchmarks: a writer that fills each section by
// column name with the layouts the program itself reads, a generator of a whole model
// holding every class (and a sub-model) at any size, and a reader that turns a file back
// into comparable text with object numbers renumbered in order of appearance.
#pragma once

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cdm/cdm_class_descriptions.h"
#include "foundation/files/file_io.h"
#include "foundation/memory_block.h"
#include "foundation/records/record_table.h"
#include "foundation/string_utils.h"
#include "foundation/tabular_file.h"
#include "platform/kernel/memory.h"
#include "repository/class_engine/class_sections.h"
#include "repository/graphic_sections.h"
#include "repository/section_layouts.h"
#include "repository/submodel_sections.h"

namespace tq::test {

using Cells = std::vector<std::pair<std::string, std::string>>;

// Writes a model file table by table: Head, then for each table a Begin followed by its rows, then
// Close. Begin ends the table before it, so callers need not call End, and a table without rows is
// just a Begin. Errors are not reported call by call: the first failure clears ok_, nothing sets
// it again, later writes are skipped, and Close abandons the file and returns false. The builder
// owns the stream, the current layout and one record reused for the rows.
class CdmFileBuilder {
public:
    // The path is copied into a local buffer for the open call. If the open fails, file_ stays
    // null, so Row does nothing and Close returns false.
    explicit CdmFileBuilder(const std::string& path) {
        char p[kPathChars];
        CopyStringN(p, path.c_str(), kPathChars - 1);
        file_ = OpenFileStream(nullptr, p, kFileCreate);
    }
    // Covers a builder dropped early; after an explicit Close it finds no table and no stream and
    // does nothing.
    ~CdmFileBuilder() { Close(); }
    // A copy would close the same stream and free the same layout a second time.
    CdmFileBuilder(const CdmFileBuilder&) = delete;
    CdmFileBuilder& operator=(const CdmFileBuilder&) = delete;

    bool ok() const { return file_ != nullptr && ok_; }

    void Head(const char* product = "T-Quorvane/CDM") {
        ok_ = ok_ && file_ && WriteHeaderTable(file_, product, "4.0.0", "");
    }
    // Starts a table with the given layout (the builder takes it).
    void Begin(const char* tag, RecordTable* layout) {
        // The previous table must get its end line, and its record and layout must be freed,
        // before the members below are overwritten.
        End();
        tag_ = tag;
        layout_ = layout;
        row_ = layout ? NewTableRecord(layout) : nullptr;
        // The order of the chain is the order in the file: table start, columns, data start. A
        // null layout leaves row_ null and so fails the whole file.
        ok_ = ok_ && file_ && row_ && WriteBeginTable(file_, tag) && WriteTableColumns(file_, layout) &&
              WriteBeginData(file_, tag);
    }
    void Begin(const ClassDescription& d) { Begin(d.sectionTag, BuildClassSectionLayout(d)); }
    // Cells by column name; the others are empty or 0. "TXT" columns take a long text.
    void Row(const Cells& cells) {
        if (!ok()) {
            return;
        }
        // The record is reused, so without the reset a column missing from this row would keep the
        // value of the row before.
        ResetRecordCells(row_);
        for (const auto& [name, value] : cells) {
            const int column = Column(name);
            // A misspelt column fails the whole file instead of being dropped in silence, so a
            // test notices it when Close returns false.
            if (column < 0) {
                ok_ = false;
                return;
            }
            const int type = GetTableColumn(layout_, column)->type;
            if (type == CELL_LONGTEXT) {
                // A long text cell holds a memory handle rather than characters, so it gets its
                // own copy of the text.
                tq::SetRecordCellHandle(row_, column, CopyTextToGlobalHandle(value.c_str()));
            } else {
                SetRecordCellFromText(row_, column, value.c_str());
            }
        }
        ok_ = WriteTableRow(file_, row_) != 0;
        FreeTableRowBlocks(row_);
        // The blocks were just freed, so their handles are cleared; otherwise the record would
        // carry stale handles into the next row and into its own release.
        for (int i = 0; i < CountTableColumns(layout_); ++i) {
            if (GetTableColumn(layout_, i)->type == CELL_LONGTEXT) {
                tq::SetRecordCellHandle(row_, i, nullptr);
            }
        }
    }
    void End() {
        // No table is open, either before the first Begin or after an earlier End, so there is
        // nothing to close.
        if (layout_ == nullptr) {
            return;
        }
        ok_ = ok_ && WriteEndTable(file_, tag_.c_str());
        // Freed even when writing has failed, and the record goes before the layout it was made
        // from.
        FreeTableRecord(row_);
        DestroyRecordTable(layout_);
        row_ = nullptr;
        layout_ = nullptr;
    }
    bool Close() {
        // Must come before ok_ is read below, because writing the end of the last table can still
        // fail.
        End();
        if (file_ == nullptr) {
            return false;
        }
        // A file with any failed step is abandoned rather than closed as good. Setting file_ to
        // null afterwards makes a second Close return false, so the result of the first call is
        // the one to keep.
        const bool closed = ok_ ? CloseFileStream(file_) != 0 : (AbandonFileStream(file_), false);
        file_ = nullptr;
        return closed && ok_;
    }

private:
    int Column(const std::string& name) const {
        // The match is exact, including case; -1 tells the caller that the layout has no such
        // column.
        for (int i = 0; i < CountTableColumns(layout_); ++i) {
            if (name == GetTableColumn(layout_, i)->name) {
                return i;
            }
        }
        return -1;
    }

    FileStream* file_ = nullptr;
    std::string tag_;
    // Owned from Begin to End; null means that no table is open.
    RecordTable* layout_ = nullptr;
    TableRecord* row_ = nullptr;
    bool ok_ = true;
};

inline std::string N(long v) {
    // Also turns a condition into a cell: N(k == 0) gives "1" or "0".
    return std::to_string(v);
}

// The QELMODL table of a model of the project.
inline void WriteModelTable(CdmFileBuilder& b, long oid, const std::string& name, const std::string& code,
                            const std::string& project, const std::string& projectCode, long extracted = 0) {
    b.Begin("QELMODL", BuildModelSectionLayout());
    // The model row carries "@" 0, unlike the object rows of the generator, which carry 1. An
    // extraction time of 0 leaves EDAT empty instead of writing a zero.
    b.Row({{"@", "0"},
           {"OID", N(oid)},
           {"MODL", N(oid)},
           {"NAME", name},
           {"CODE", code},
           {"LABL", "Label of " + name},
           {"DESC", "The model " + name + "\r\nover two lines"},
           {"PNAM", project},
           {"PCOD", projectCode},
           {"VERS", "1.2"},
           {"EDAT", extracted ? N(extracted) : ""}});
}

// A model with every class: `entities` entities and about as many of each other kind,
// all marked new ("@" 1), numbered from `first` in file order, parents first. The
// sub-model "Overview" holds every entity; with `drawn`, the model's diagram holds a
// box for each entity. The model belongs to the project "Sales" unless `project` names another.
// With two `submodels`, "Overview" holds the first half of the entities and "Detail" (DET)
// the second, each with the associations, links, relationships, inheritances and
// inheritance links of the first entity they name.
inline bool GenerateCdmModelFile(const std::string& path, int entities, const std::string& name = "Orders",
                                 const std::string& code = "ORD", long first = 1000, bool drawn = false,
                                 const std::pair<std::string, std::string>& project = {"Sales", "SAL"},
                                 int submodels = 1) {
    // Tables are written so that a number exists before a later table refers to it, and the
    // vectors keep those numbers for that purpose. At least one entity is needed, since the first
    // rule names entity 0 and item 0.
    CdmFileBuilder b(path);
    b.Head();
    // One counter numbers everything in file order. With six entities from 1000, the model is
    // 1000, the domains 1001 and 1002, the items 1003 to 1014, the entities 1015 to 1020 and the
    // associations 1021 to 1023, so adding a row to one table shifts all numbers after it.
    long next = first;
    const long model = next++;
    WriteModelTable(b, model, name, code, project.first, project.second);
    // The added 1 keeps this above zero, so the remainder taken for the items never divides by
    // zero; six entities give 2 domains.
    const int domains = entities / 5 + 1;
    std::vector<long> domain, item, entity, association, inheritance;
    // The sub-model of each object the sub-models list, by its file number.
    std::vector<std::pair<long, int>> members;
    // Gives the index of a sub-model, 0 or 1, because the sub-models get their numbers only near
    // the end. With two of them and six entities, entities 0 to 2 give 0 and 3 to 5 give 1; with
    // one, the result is always 0.
    auto half = [&](int e) { return submodels > 1 && e >= entities / 2 ? 1 : 0; };
    auto member = [&](long id, int e) {
        // With a single sub-model these objects are not listed, which leaves the entities as its
        // only members.
        if (submodels > 1) {
            members.emplace_back(id, half(e));
        }
    };

    b.Begin(kCdmDomainDescription);
    for (int i = 0; i < domains; ++i) {
        domain.push_back(next++);
        b.Row({{"@", "1"},
               {"OID", N(domain.back())},
               {"DOMN", N(domain.back())},
               {"NAME", "Domain é" + N(i)},
               {"CODE", "DOM" + N(i)},
               {"DTTP", "VA" + N(10 + i % 50)},
               {"MLEN", N(10 + i % 50)},
               {"PREC", "2"},
               {"UNIT", "kg"},
               {"LVAL", "0"},
               {"HVAL", "99"},
               {"UPPR", N(i % 2)},
               {"VALS", "A\r\nB"},
               {"CRUL", i % 3 ? "" : "check(x)"}});
    }
    b.Begin(kCdmDataItemDescription);
    // Two items for each entity, so entity i can own items 2i and 2i+1 below. Every third item,
    // starting with item 0, has no domain, which covers both the set and the empty reference.
    for (int i = 0; i < entities * 2; ++i) {
        item.push_back(next++);
        b.Row({{"@", "1"},
               {"OID", N(item.back())},
               {"INFO", N(item.back())},
               {"MODL", N(model)},
               {"NAME", "Item " + N(i)},
               {"CODE", "ITEM" + N(i)},
               {"LABL", "Item label " + N(i)},
               {"DESC", i % 4 ? "" : "Described item"},
               {"DOMN", i % 3 ? N(domain[i % domains]) : "0"},
               {"DTTP", "N"},
               {"MLEN", N(i % 40)},
               {"NUMR", N(i + 1)}});
    }
    b.Begin(kCdmEntityDescription);
    for (int i = 0; i < entities; ++i) {
        entity.push_back(next++);
        // Entities go in directly rather than through member(), so they are listed with one
        // sub-model too.
        members.emplace_back(entity.back(), half(i));
        b.Row({{"@", "1"},
               {"OID", N(entity.back())},
               {"ENTT", N(entity.back())},
               {"MODL", N(model)},
               {"NAME", "Entity " + N(i)},
               {"CODE", "ENT" + N(i)},
               {"LABL", "Entity label"},
               {"NOTE", "Note\r\nof " + N(i)},
               {"NBRC", N(100 * i)},
               {"GENE", N(i % 2)},
               {"NUMR", N(i + 1)}});
    }
    const int associations = entities / 2;
    // A single entity gives no association, and then the association, link and association
    // property tables are left out altogether.
    if (associations > 0) {
        b.Begin(kCdmAssociationDescription);
        for (int i = 0; i < associations; ++i) {
            association.push_back(next++);
            member(association.back(), (2 * i) % entities);
            b.Row({{"@", "1"},
                   {"OID", N(association.back())},
                   {"ASSC", N(association.back())},
                   {"MODL", N(model)},
                   {"NAME", "Association " + N(i)},
                   {"CODE", "ASS" + N(i)},
                   {"NBRC", N(i)},
                   {"GENE", "1"},
                   {"NUMR", N(i + 1)}});
        }
        b.Begin(kCdmLinkDescription);
        int numr = 0;
        for (int i = 0; i < associations; ++i) {
            // Association i links entities 2i and 2i+1. Both links are listed under the sub-model
            // of entity 2i: with six entities and two sub-models, association 1 joins entity 2 of
            // "Overview" to entity 3 of "Detail", and its two links are in "Overview". The second
            // link has an empty name, so unnamed objects are covered as well.
            for (int k = 0; k < 2; ++k) {
                const long id = next++;
                member(id, (2 * i) % entities);
                b.Row({{"@", "1"},
                       {"OID", N(id)},
                       {"LINK", N(id)},
                       {"NAME", k ? "" : "Link " + N(i)},
                       {"ENTT", N(entity[(2 * i + k) % entities])},
                       {"ASSC", N(association[i])},
                       {"CMIN", N(k)},
                       {"CMAX", "n"},
                       {"RELT", N(k)},
                       {"NUMR", N(++numr)}});
            }
        }
    }
    if (entities > 1) {
        b.Begin(kCdmRelationshipDescription);
        // Pairs neighbours: (0,1), (2,3), (4,5). With an odd count the last entity has no
        // relationship.
        for (int i = 0; i + 1 < entities; i += 2) {
            const long id = next++;
            member(id, i);
            b.Row({{"@", "1"},
                   {"OID", N(id)},
                   {"RLSH", N(id)},
                   {"NAME", "Relation " + N(i)},
                   {"CODE", "REL" + N(i)},
                   {"NUMR", N(i / 2 + 1)},
                   {"ENTT1", N(entity[i])},
                   {"ENTT2", N(entity[i + 1])},
                   {"NAME1", "has"},
                   {"MANY1", "1"},
                   {"MAND1", "0"},
                   {"NAME2", "belongs"},
                   {"MANY2", "0"},
                   {"MAND2", "1"},
                   {"RELT", "0"},
                   {"NBRC", "0"},
                   {"GENE", "1"}});
        }
    }
    b.Begin(kCdmEntityPropertyDescription);
    for (int i = 0; i < entities; ++i) {
        // The two properties differ on purpose: the first has IDTF 1 and DISP 0, the second the
        // reverse.
        for (int k = 0; k < 2; ++k) {
            const long id = next++;
            b.Row({{"@", "1"},
                   {"OID", N(id)},
                   {"PENT", N(id)},
                   {"ENTT", N(entity[i])},
                   {"INFO", N(item[2 * i + k])},
                   {"IDTF", N(k == 0)},
                   {"MAND", "1"},
                   {"DISP", N(k)},
                   {"NUMR", N(k + 1)}});
        }
    }
    if (associations > 0) {
        b.Begin(kCdmAssociationPropertyDescription);
        // Association i takes item i, which is also a property of entity i/2, so one data item is
        // used from two places.
        for (int i = 0; i < associations; ++i) {
            const long id = next++;
            b.Row({{"@", "1"},
                   {"OID", N(id)},
                   {"PASS", N(id)},
                   {"ASSC", N(association[i])},
                   {"INFO", N(item[i])},
                   {"MAND", "0"},
                   {"DISP", "1"},
                   {"NUMR", "1"}});
        }
    }
    b.Begin(kCdmInheritanceDescription);
    // Entity i is the parent and the next two are its children, so six entities give parents 0 and
    // 3. The one at 3 has an empty name. With fewer than three entities the table is written
    // without rows.
    for (int i = 0; i + 2 < entities; i += 3) {
        inheritance.push_back(next++);
        member(inheritance.back(), i);
        b.Row({{"@", "1"},
               {"OID", N(inheritance.back())},
               {"INHR", N(inheritance.back())},
               {"ENTT", N(entity[i])},
               {"NAME", i % 2 ? "" : "Kinds " + N(i)},
               {"LABL", "Inheritance"},
               {"EXCL", "1"},
               {"INHA", "0"},
               {"SATN", "Kind"},
               {"SATC", "KIND"},
               {"DTTP", "A"},
               {"MLEN", "1"}});
    }
    b.Begin(kCdmInheritanceLinkDescription);
    for (std::size_t k = 0; k < inheritance.size(); ++k) {
        for (int c = 1; c <= 2; ++c) {
            const long id = next++;
            // Inheritance k has entity 3k as its parent, so the same index gives both the
            // sub-model of the link and, with c added, its child.
            member(id, static_cast<int>(3 * k));
            b.Row({{"@", "1"},
                   {"OID", N(id)},
                   {"LINH", N(id)},
                   {"INHR", N(inheritance[k])},
                   {"ENTT", N(entity[3 * k + c])}});
        }
    }
    b.Begin(kCdmRuleDescription);
    // At least one rule is written. Its LOBJ puts an entity and a data item on separate lines, so
    // the list mixes two classes, and TYPE runs through 1 to 4.
    for (int i = 0; i < entities / 4 + 1; ++i) {
        const long id = next++;
        b.Row({{"@", "1"},
               {"OID", N(id)},
               {"RULE", N(id)},
               {"NAME", "Rule " + N(i)},
               {"CODE", "RUL" + N(i)},
               {"TYPE", N(i % 4 + 1)},
               {"FLAG", "0"},
               {"CEXP", "x > " + N(i)},
               {"LOBJ", N(entity[i % entities]) + "\r\n" + N(item[i % item.size()])},
               {"NUMR", N(i + 1)}});
    }
    std::vector<long> submodel;
    b.Begin("QELSUBM", CreateObjectListTable());
    // At least one sub-model is written whatever the argument. Since half() gives 0 or 1, no more
    // than the first two can receive members.
    for (int i = 0; i < std::max(submodels, 1); ++i) {
        submodel.push_back(next++);
        b.Row({{"@", "1"},
               {"OID", N(submodel.back())},
               {"SUBM", N(submodel.back())},
               {"MODL", N(model)},
               {"NAME", i ? "Detail" : "Overview"},
               {"CODE", i ? "DET" : "OVW"},
               {"PNAM", project.first},
               {"PCOD", project.second},
               {"VERS", "1"},
               {"NUMR", N(i + 1)}});
    }
    b.Begin("QELSUBO", CreateSubObjectListTable());
    // The stored index becomes a sub-model number here. NUMR runs on through the whole table and
    // does not restart for each sub-model.
    for (std::size_t i = 0; i < members.size(); ++i) {
        b.Row({{"@", "1"},
               {"OID", N(members[i].first)},
               {"SUBO", N(members[i].first)},
               {"MODL", N(model)},
               {"SUBM", N(submodel[members[i].second])},
               {"NUMR", N(static_cast<long>(i) + 1)}});
    }
    // The graphic side as a model without drawings has it: empty resources and diagram, and
    // the sub-model's empty diagram.
    b.Begin("QELFONT", BuildFontRecordLayout());
    b.Begin("QELPENS", BuildPenRecordLayout());
    b.Begin("QELBRSH", BuildBrushRecordLayout());
    b.Begin("QELPROP", BuildPropertyRecordLayout());
    b.Begin("QELSYMB", BuildSymbolRecordLayout());
    // Without `drawn` the table stays empty. The boxes are 2000 wide and start 3000 apart, so they
    // do not overlap: entity 2 lies between 6000 and 8000.
    for (int i = 0; drawn && i < entities; ++i) {
        b.Row({{"@", "1"},
               {"SID", N(i + 1)},
               {"TSYM", "1"},
               {"NUMR", N(i + 1)},
               {"RCX1", N(i * 3000L)},
               {"RCY1", "0"},
               {"RCX2", N(i * 3000L + 2000)},
               {"RCY2", "1000"},
               {"OID", N(entity[i])}});
    }
    b.Begin("QELSUBG", BuildSubGraphRecordLayout());
    // One diagram for each sub-model, sharing its number; the symbol table that follows has no
    // rows.
    for (const long s : submodel) {
        b.Row({{"@", "0"}, {"SUBG", N(s)}, {"SUBM", N(s)}, {"SGID", "0"}});
    }
    b.Begin("QELSUBS", BuildSymbolRecordLayout());
    // True only if every table and the closing of the file succeeded, so callers can test this one
    // result.
    return b.Close();
}

// A model file as comparable text: one line per row, "TABLE COLUMN=value ...", with the
// object numbers of number columns (and of a rule's object list) replaced by their order
// of first appearance, and the columns named in `drop` left out. QELHEAD is left out.
inline std::string CanonicalModelFile(const std::string& path, const std::set<std::string>& drop) {
    // Number columns whose values depend on the numbering and not on the content; any other column
    // is compared as written. A new reference column must be added here, or two equal models with
    // different numbers will seem to differ.
    static const std::set<std::string> kNumbers = {"OID",  "MODL",  "DOMN",  "INFO", "ENTT", "ASSC", "LINK",
                                                   "RLSH", "PENT",  "PASS",  "INHR", "LINH", "RULE", "SUBM",
                                                   "SUBO", "ENTT1", "ENTT2", "POID", "SUBG"};
    std::map<std::string, int> renumber;
    // Models, sub-models and objects are numbered apart: their numbers may meet.
    auto canon = [&](const std::string& v, const std::string& space = "") {
        // Empty and 0 name no object, so they stay as they are and use up no number.
        if (v.empty() || v == "0") {
            return v;
        }
        // The key includes the space, so model 1000 and object 1000 stay apart, but the count is
        // shared by all spaces. If 1000 is met first as a model it becomes M#1, and an object 1001
        // met next becomes #2. The size is read before the insertion, hence the added 1.
        auto [it, added] = renumber.emplace(space + v, static_cast<int>(renumber.size()) + 1);
        return space + "#" + std::to_string(it->second);
    };
    auto spaceOf = [](const std::string& table, const std::string& column) -> std::string {
        // OID belongs to a different space in each table: a model in QELMODL, a sub-model in
        // QELSUBM and an object elsewhere, including the member rows of QELSUBO.
        if (column == "MODL" || (table == "QELMODL" && column == "OID")) {
            return "M";
        }
        if (column == "SUBM" || column == "SUBG" || (table == "QELSUBM" && column == "OID")) {
            return "S";
        }
        return "";
    };
    char p[kPathChars];
    CopyStringN(p, path.c_str(), kPathChars - 1);
    FileStream* f = OpenFileStream(nullptr, p, kFileRead);
    if (f == nullptr) {
        return "<no file>";
    }
    std::ostringstream out;
    char name[TABLE_NAME_CHARS + 1];
    while (NextTableName(f, name)) {
        if (std::string(name) == "QELHEAD") {
            continue;
        }
        // The layout starts empty and is filled from the columns the file itself declares, so the
        // text shows what was written and not what the program expects.
        RecordTable* t = CreateRecordTable(nullptr, 0);
        if (!ReadTableColumns(f, name, t)) {
            // Unreadable columns leave a mark in the text and the reading goes on, so a comparison
            // with a good file fails visibly.
            out << name << " <bad columns>\n";
            DestroyRecordTable(t);
            continue;
        }
        TableRecord* row = NewTableRecord(t);
        out << name << "\n";
        while (ReadTableRow(f, name, row)) {
            out << " ";
            for (int i = 0; i < CountTableColumns(t); ++i) {
                const ColumnDef* c = GetTableColumn(t, i);
                if (drop.count(c->name)) {
                    continue;
                }
                std::string value;
                if (c->type == CELL_LONGTEXT) {
                    HGLOBAL h = tq::GetRecordCellHandle(row, i);
                    // A null handle is a long text without content and is shown as empty. The
                    // characters are copied while the block is locked.
                    if (h) {
                        value = static_cast<const char*>(GlobalLock(h));
                        GlobalUnlock(h);
                    }
                    if (std::string(c->name) == "LOBJ") {
                        std::istringstream lines(value);
                        std::string line, joined;
                        while (std::getline(lines, line)) {
                            // Lines end in CR LF and getline removes only the LF; with the CR left
                            // on, "1015" in a list would not match the 1015 of the entity and
                            // would get a number of its own.
                            if (!line.empty() && line.back() == '\r') {
                                line.pop_back();
                            }
                            joined += canon(line) + ";";
                        }
                        value = joined;
                    }
                } else {
                    char buf[512] = {};
                    FormatRecordCell(row, i, buf, sizeof buf - 1);
                    value = buf;
                    TrimRight(value.data());
                    // TrimRight shortens the text in place but the string keeps its old length, so
                    // it is cut at the new terminator; otherwise leftover bytes would enter the
                    // key and the output.
                    value = value.c_str();
                    if (kNumbers.count(c->name)) {
                        value = canon(value, spaceOf(name, c->name));
                    }
                }
                out << c->name << "=" << value << " ";
            }
            out << "\n";
            // The long texts of this row are released before the next read puts new ones into the
            // same record.
            FreeTableRowBlocks(row);
        }
        FreeTableRecord(row);
        DestroyRecordTable(t);
    }
    CloseFileStream(f);
    return out.str();
}

// One change of a model file: the value of a column in the first row of a table, or in the
// first row whose column `whereColumn` holds `whereValue`.
struct CellEdit {
    std::string table;
    std::string column;
    std::string value;
    // Left empty, the edit goes to the first row of the table, and then finding no row is not
    // counted as an error.
    std::string whereColumn = {};
    std::string whereValue = {};
};

// A row a modelling program added to a table of the file: its cells by column name, the
// others empty or 0.
struct AddedRow {
    std::string table;
    Cells cells;
};

// Rewrites the file with the edits applied and the rows added after the last row of their
// tables; every other value stays as it was. With `keepOnly`, the tables it does not name are
// left out.
inline bool EditModelFile(const std::string& path, const std::vector<CellEdit>& edits,
                          const std::set<std::string>& keepOnly = {},
                          const std::vector<AddedRow>& added = {}) {
    // The whole file is read into memory and then written back to the same path. The result is
    // true only if the writing succeeded and the edits and added rows found their places.
    char p[kPathChars];
    CopyStringN(p, path.c_str(), kPathChars - 1);
    FileStream* in = OpenFileStream(nullptr, p, kFileRead);
    if (in == nullptr) {
        return false;
    }
    struct Table {
        std::string name;
        RecordTable* layout;
        // The table keeps its layout and records until the writing loop releases them, for dropped
        // tables as well.
        std::vector<TableRecord*> rows;
    };
    std::vector<Table> tables;
    char name[TABLE_NAME_CHARS + 1];
    while (NextTableName(in, name)) {
        Table t{name, CreateRecordTable(nullptr, 0), {}};
        // Nothing has been written at this point, so a file with unreadable columns stays as it
        // was.
        if (!ReadTableColumns(in, name, t.layout)) {
            DestroyRecordTable(t.layout);
            CloseFileStream(in);
            return false;
        }
        for (;;) {
            // Each row needs its own record because all are kept until the end; the one whose read
            // fails marks the end of the table and is freed.
            TableRecord* row = NewTableRecord(t.layout);
            if (!ReadTableRow(in, name, row)) {
                FreeTableRecord(row);
                break;
            }
            t.rows.push_back(row);
        }
        tables.push_back(std::move(t));
    }
    // The same path is opened for creation below, so the reading stream is closed first.
    CloseFileStream(in);
    auto columnOf = [](const Table& t, const std::string& column) {
        for (int i = 0; i < CountTableColumns(t.layout); ++i) {
            if (column == GetTableColumn(t.layout, i)->name) {
                return i;
            }
        }
        return -1;
    };
    // The row an edit names: the first, or the first whose cell holds the value.
    auto rowOf = [&](const Table& t, const CellEdit& e) -> TableRecord* {
        if (e.whereColumn.empty()) {
            return t.rows.empty() ? nullptr : t.rows[0];
        }
        const int column = columnOf(t, e.whereColumn);
        for (TableRecord* row : t.rows) {
            char cell[512] = {};
            // Cells are compared as text with trailing blanks removed, so `whereValue` must be
            // written the way the cell is formatted. An unknown column matches no row.
            if (column >= 0 && FormatRecordCell(row, column, cell, sizeof cell - 1)) {
                TrimRight(cell);
                if (e.whereValue == cell) {
                    return row;
                }
            }
        }
        return nullptr;
    };
    // Kept apart from the success of writing: an edit that misses still lets the file be written,
    // but the function returns false.
    bool edited = true;
    // Edits are applied in order, so a later one searches the values an earlier one has left.
    for (const CellEdit& e : edits) {
        bool found = false;
        for (Table& t : tables) {
            TableRecord* row = t.name == e.table ? rowOf(t, e) : nullptr;
            const int i = row ? columnOf(t, e.column) : -1;
            if (i < 0) {
                continue;
            }
            found = true;
            if (GetTableColumn(t.layout, i)->type == CELL_LONGTEXT) {
                // The old text is freed before its handle is replaced, since nothing else would
                // hold it afterwards.
                if (HGLOBAL old = tq::GetRecordCellHandle(row, i)) {
                    FreeGlobalHandle(old);
                }
                tq::SetRecordCellHandle(row, i, CopyTextToGlobalHandle(e.value.c_str()));
            } else {
                SetRecordCellFromText(row, i, e.value.c_str());
            }
        }
        // An edit of a row the file lacks is the test's mistake.
        edited = edited && (found || e.whereColumn.empty());
    }
    for (const AddedRow& a : added) {
        Table* t = nullptr;
        for (Table& each : tables) {
            t = each.name == a.table ? &each : t;
        }
        // A row for a table the file does not have is skipped and makes the result false; no table
        // is created for it.
        TableRecord* row = t != nullptr ? NewTableRecord(t->layout) : nullptr;
        edited = edited && row != nullptr;
        if (row == nullptr) {
            continue;
        }
        ResetRecordCells(row);
        for (const auto& [column, value] : a.cells) {
            const int i = columnOf(*t, column);
            edited = edited && i >= 0;
            if (i >= 0 && GetTableColumn(t->layout, i)->type == CELL_LONGTEXT) {
                tq::SetRecordCellHandle(row, i, CopyTextToGlobalHandle(value.c_str()));
            } else if (i >= 0) {
                SetRecordCellFromText(row, i, value.c_str());
            }
        }
        // Added after all edits have run, so an edit cannot select a row from `added`.
        t->rows.push_back(row);
    }
    FileStream* out = OpenFileStream(nullptr, p, kFileCreate);
    bool ok = out != nullptr;
    for (Table& t : tables) {
        // An empty set keeps everything. Otherwise the header table goes too unless it is named,
        // as it is read like the others.
        if (!keepOnly.empty() && keepOnly.count(t.name) == 0) {
            for (TableRecord* row : t.rows) {
                FreeTableRowBlocks(row);
                FreeTableRecord(row);
            }
            DestroyRecordTable(t.layout);
            continue;
        }
        ok = ok && WriteBeginTable(out, t.name.c_str()) && WriteTableColumns(out, t.layout) &&
             WriteBeginData(out, t.name.c_str());
        for (TableRecord* row : t.rows) {
            // After a failed write nothing more is written, but the loop goes on so that the
            // remaining records are still freed.
            ok = ok && WriteTableRow(out, row);
            FreeTableRowBlocks(row);
            FreeTableRecord(row);
        }
        ok = ok && WriteEndTable(out, t.name.c_str());
        DestroyRecordTable(t.layout);
    }
    if (out != nullptr) {
        // As in the builder, a file that could not be written in full is abandoned instead of
        // closed as good.
        ok = ok ? CloseFileStream(out) != 0 : (AbandonFileStream(out), false);
    }
    return ok && edited;
}

}  // namespace tq::test
