// Data-flow model files for tests: a generator of a whole model holding every class (flows
// to every kind of end, connectors, both kinds of pairs, a sub-model and the graphic
// tables), and a reader that turns a file back into comparable text with object numbers
// renumbered in order of appearance. Files are written with the conceptual tests' builder.
#pragma once

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dataflow/dataflow_descriptions.h"
#include "dataflow/dataflow_section_layouts.h"
#include "tests/cdm/cdm_file_builder.h"

namespace tq::test {

// Writes the DFDMODL table with its single row, where OID and MODL both carry `oid`. With
// `extracted` left at 0 the EDAT cell is written empty, and the run then dates the model itself.
// The reader wants this table straight after QELHEAD, so call it right after Head.
inline void WriteDfdModelTable(CdmFileBuilder& b, long oid, const std::string& name, const std::string& code,
                               long extracted = 0) {
    b.Begin("DFDMODL", BuildDfdModlLayout());
    b.Row({{"@", "1"},
           {"OID", N(oid)},
           {"MODL", N(oid)},
           {"NAME", name},
           {"CODE", code},
           {"LABL", "Label of " + name},
           {"DESC", "The model " + name + "\r\nover two lines"},
           {"PNAM", "Sales"},
           {"PCOD", "SAL"},
           {"VERS", "1.2"},
           {"EDAT", extracted ? N(extracted) : ""}});
}

// What the generator made, by class, as file numbers.
struct DfdFileObjects {
    long model = 0;
    // Each list is in file order. Later sections pick flow ends and pairs out of these lists by
    // index, so a section must be generated after the ones it refers to.
    std::vector<long> processes, entities, stores, spmgs, domains, infos, flows, offps, flowInfos, storeInfos;
};

// `size` processes and about as many of every other kind, all marked new, numbered from
// `first` in file order. The sub-model "Overview" holds every process.
inline bool GenerateDfdModelFile(const std::string& path, int size, DfdFileObjects* made = nullptr,
                                 long first = 1000, const std::string& name = "Flows",
                                 const std::string& code = "FLW") {
    CdmFileBuilder b(path);
    b.Head("T-Quorvane/OFM");
    DfdFileObjects o;
    // One counter numbers all the objects, so no two share a number. With first = 1000 and size =
    // 5 the model is 1000, processes 1001 to 1005, entities 1006 to 1008, stores 1009 to 1011,
    // spmgs 1012 and 1013, domains 1014 and 1015, infos 1016 to 1020, flows 1021 to 1029, offps
    // 1030 to 1032, flow items 1033 to 1041, store items 1042 to 1044 and the sub-model 1045.
    long next = first;
    o.model = next++;
    WriteDfdModelTable(b, o.model, name, code);
    const std::string model = N(o.model);
    b.Begin(kDfdPrcsDescription);
    // `size` must be at least 1: the flows and items below pick processes and infos by remainder,
    // and an empty list would mean a division by zero. DESC is filled for even i and NOTE for
    // multiples of three, so filled and empty cells both occur.
    for (int i = 0; i < size; ++i) {
        o.processes.push_back(next++);
        b.Row({{"@", "1"},
               {"OID", N(o.processes.back())},
               {"PRCS", N(o.processes.back())},
               {"MODL", model},
               {"NAME", "Process \xE9" + N(i)},
               {"CODE", "PRC" + N(i)},
               {"LABL", "Traitement \xE0 faire " + N(i)},
               {"DESC", i % 2 ? "" : "Described\r\nprocess \xE8"},
               {"NOTE", i % 3 ? "" : "Note"},
               {"NUMR", N(i + 1)},
               {"LLVL", N(i % 2)}});
    }
    b.Begin(kDfdEnttDescription);
    for (int i = 0; i < size / 2 + 1; ++i) {
        o.entities.push_back(next++);
        b.Row({{"@", "1"},
               {"OID", N(o.entities.back())},
               {"ENTT", N(o.entities.back())},
               {"MODL", model},
               {"NAME", "Entity " + N(i)},
               {"CODE", "ENT" + N(i)},
               {"LABL", "Outside " + N(i)}});
    }
    b.Begin(kDfdStorDescription);
    for (int i = 0; i < size / 2 + 1; ++i) {
        o.stores.push_back(next++);
        b.Row({{"@", "1"},
               {"OID", N(o.stores.back())},
               {"STOR", N(o.stores.back())},
               {"MODL", model},
               {"NAME", "Store " + N(i)},
               {"CODE", "STO" + N(i)},
               {"LABL", "Kept " + N(i)},
               {"NOTE", "Stored"},
               {"NUMR", N(i + 1)}});
    }
    b.Begin(kDfdSpmgDescription);
    for (int i = 0; i < 2; ++i) {
        o.spmgs.push_back(next++);
        b.Row({{"@", "1"},
               {"OID", N(o.spmgs.back())},
               {"SPMG", N(o.spmgs.back())},
               {"MODL", model},
               {"CODE", "SPM" + N(i)}});
    }
    b.Begin(kDfdDomnDescription);
    // The + 1 keeps the list from being empty, since the items below divide by its length. DTTP
    // and MLEN move together: VA10 with 10, then VA11 with 11.
    for (int i = 0; i < size / 3 + 1; ++i) {
        o.domains.push_back(next++);
        b.Row({{"@", "1"},
               {"OID", N(o.domains.back())},
               {"DOMN", N(o.domains.back())},
               {"NAME", "Domain \xE9" + N(i)},
               {"CODE", "DOM" + N(i)},
               {"DTTP", "VA" + N(10 + i)},
               {"MLEN", N(10 + i)},
               {"PREC", "2"},
               {"UNIT", "kg"},
               {"FRMT", "999"},
               {"LVAL", "0"},
               {"HVAL", "99"},
               {"DVAL", "1"},
               {"UPPR", N(i % 2)},
               {"LOWR", N(1 - i % 2)},
               {"NMDF", "1"},
               {"VALS", "A\r\nB"},
               {"CRUL", i % 2 ? "" : "check(x)"},
               {"SRUL", "x > 0"}});
    }
    b.Begin(kDfdInfoDescription);
    // Items 0, 3, 6 and so on have DOMN 0, meaning no domain; the others take one by remainder.
    // With size 5 and two domains, item 1 gets the second domain, items 2 and 4 the first.
    for (int i = 0; i < size; ++i) {
        o.infos.push_back(next++);
        b.Row({{"@", "1"},
               {"OID", N(o.infos.back())},
               {"INFO", N(o.infos.back())},
               {"MODL", model},
               {"NAME", "Item " + N(i)},
               {"CODE", "ITM" + N(i)},
               {"LABL", "Item label " + N(i)},
               {"DESC", i % 4 ? "" : "Described item"},
               {"DOMN", i % 3 ? N(o.domains[static_cast<std::size_t>(i) % o.domains.size()]) : "0"},
               {"DTTP", "N"},
               {"MLEN", N(i)},
               {"PREC", "0"},
               {"VALS", i % 2 ? "" : "1\r\n2"}});
    }
    // Flows from processes to each kind of end, in turn.
    const std::vector<const std::vector<long>*> ends = {&o.processes, &o.entities, &o.stores, &o.spmgs};
    b.Begin(kDfdFlowDescription);
    // Four more flows than processes, so that each of the four kinds of end is reached even with
    // size 1.
    for (int i = 0; i < size + 4; ++i) {
        o.flows.push_back(next++);
        // i % 4 chooses the kind of end, then i modulo the list length chooses the object. When i
        // is a multiple of 4 both ends use the same remainder on the processes, so the flow leaves
        // and enters the same process. TYPE is i % 4 too, which ties each type value to one kind
        // of end.
        const std::vector<long>& to = *ends[static_cast<std::size_t>(i) % ends.size()];
        b.Row({{"@", "1"},
               {"OID", N(o.flows.back())},
               {"FLOW", N(o.flows.back())},
               {"NAME", "Flow " + N(i)},
               {"CODE", "FLO" + N(i)},
               {"LABL", "Moves " + N(i)},
               {"NOTE", i % 2 ? "Flow note" : ""},
               {"OBJ1", N(o.processes[static_cast<std::size_t>(i) % o.processes.size()])},
               {"OBJ2", N(to[static_cast<std::size_t>(i) % to.size()])},
               {"ENB1", N(i % 2)},
               {"ENB2", N((i / 2) % 2)},
               {"TYPE", N(i % 4)}});
    }
    b.Begin(kDfdOffpDescription);
    // A connector joins flow i to flow i + 1, so the loop stops one flow short of the end, and
    // after three rows at most. LINK goes to the first process, the first store, then the first
    // process again.
    for (std::size_t i = 0; i + 1 < o.flows.size() && i < 3; ++i) {
        o.offps.push_back(next++);
        b.Row({{"@", "1"},
               {"OID", N(o.offps.back())},
               {"OFFP", N(o.offps.back())},
               {"IMMP", N(o.flows[i])},
               {"LINK", N(i % 2 ? o.stores[0] : o.processes[0])},
               {"TOPP", N(o.flows[i + 1])},
               {"CODE", "OFF" + N(static_cast<long>(i))},
               {"REVR", N(static_cast<long>(i % 2))}});
    }
    b.Begin(kDfdDfdiDescription);
    // One item per flow, starting over when the infos run out: with size 5, flow 5 takes info 0
    // again.
    for (std::size_t i = 0; i < o.flows.size(); ++i) {
        o.flowInfos.push_back(next++);
        b.Row({{"@", "1"},
               {"OID", N(o.flowInfos.back())},
               {"DFDI", N(o.flowInfos.back())},
               {"FLOW", N(o.flows[i])},
               {"INFO", N(o.infos[i % o.infos.size()])}});
    }
    b.Begin(kDfdDsdiDescription);
    // Shifted by one against the flow items, so store 0 takes info 1, or info 0 when there is just
    // one.
    for (std::size_t i = 0; i < o.stores.size(); ++i) {
        o.storeInfos.push_back(next++);
        b.Row({{"@", "1"},
               {"OID", N(o.storeInfos.back())},
               {"DSDI", N(o.storeInfos.back())},
               {"STOR", N(o.stores[i])},
               {"INFO", N(o.infos[(i + 1) % o.infos.size()])}});
    }
    const long submodel = next++;
    b.Begin("QELSUBM", CreateObjectListTable());
    b.Row({{"@", "1"},
           {"OID", N(submodel)},
           {"SUBM", N(submodel)},
           {"MODL", model},
           {"NAME", "Overview"},
           {"CODE", "OVW"},
           {"PNAM", "Sales"},
           {"PCOD", "SAL"},
           {"VERS", "1"},
           {"NUMR", "1"}});
    b.Begin("QELSUBO", CreateSubObjectListTable());
    // These rows reuse the numbers of the processes for OID and SUBO, and draw nothing from the
    // counter.
    for (std::size_t i = 0; i < o.processes.size(); ++i) {
        b.Row({{"@", "1"},
               {"OID", N(o.processes[i])},
               {"SUBO", N(o.processes[i])},
               {"MODL", model},
               {"SUBM", N(submodel)},
               {"NUMR", N(static_cast<long>(i + 1))}});
    }
    // From here to the end the tables have columns but no rows, apart from QELSUBG.
    b.Begin("QELFONT", BuildFontRecordLayout());
    b.Begin("QELPENS", BuildPenRecordLayout());
    b.Begin("QELBRSH", BuildBrushRecordLayout());
    b.Begin("QELPROP", BuildPropertyRecordLayout());
    b.Begin("QELSYMB", BuildSymbolRecordLayout());
    b.Begin("QELSUBG", BuildSubGraphRecordLayout());
    b.Row({{"@", "0"}, {"SUBG", N(submodel)}, {"SUBM", N(submodel)}, {"SGID", "0"}});
    b.Begin("QELSUBS", BuildSymbolRecordLayout());
    // Filled before the file is closed, so the caller gets the numbers even when Close returns
    // false.
    if (made != nullptr) {
        *made = o;
    }
    return b.Close();
}

// A data-flow file as comparable text: one line per row, "TABLE COLUMN=value ...", with
// object numbers replaced by their order of first appearance and the columns named in
// `drop` left out. QELHEAD is left out.
inline std::string CanonicalDfdFile(const std::string& path, const std::set<std::string>& drop) {
    // Values in these columns are renumbered; a column missing here is compared with its value as
    // written.
    static const std::set<std::string> kNumbers = {"OID",  "MODL", "PRCS", "ENTT", "STOR", "SPMG", "DOMN",
                                                   "INFO", "FLOW", "OFFP", "DFDI", "DSDI", "OBJ1", "OBJ2",
                                                   "IMMP", "LINK", "TOPP", "SUBM", "SUBO", "POID", "SUBG"};
    std::map<std::string, int> renumber;
    auto canon = [&](const std::string& v, const std::string& space) {
        // An empty cell or 0 names no object, so it stays as it is and uses up no number.
        if (v.empty() || v == "0") {
            return v;
        }
        // emplace adds a value the first time and finds it later. The counter is shared by the
        // spaces: a model 1000 followed by a process 1001 gives M#1 and #2.
        auto [it, added] = renumber.emplace(space + v, static_cast<int>(renumber.size()) + 1);
        return space + "#" + std::to_string(it->second);
    };
    auto spaceOf = [](const std::string& table, const std::string& column) -> std::string {
        // Models and sub-models get spaces of their own, so that one of them and an ordinary
        // object with the same number are not taken for the same thing.
        if (column == "MODL" || (table == "DFDMODL" && column == "OID")) {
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
        RecordTable* t = CreateRecordTable(nullptr, 0);
        // Unreadable columns are noted in the text and the reading goes on with the next table.
        if (!ReadTableColumns(f, name, t)) {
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
                // Skipped before renumbering, so a dropped column does not influence the numbers
                // given to the rest.
                if (drop.count(c->name)) {
                    continue;
                }
                std::string value;
                // Long texts come through their memory handle and are not held to the 512
                // characters of the buffer below; a null handle counts as empty text.
                if (c->type == CELL_LONGTEXT) {
                    if (HGLOBAL h = tq::GetRecordCellHandle(row, i)) {
                        value = static_cast<const char*>(GlobalLock(h));
                        GlobalUnlock(h);
                    }
                } else {
                    char buf[512] = {};
                    FormatRecordCell(row, i, buf, sizeof buf - 1);
                    TrimRight(buf);
                    value = buf;
                    if (kNumbers.count(c->name)) {
                        value = canon(value, spaceOf(name, c->name));
                    }
                }
                out << c->name << "=" << value << " ";
            }
            out << "\n";
            // The record is used again for the next row, so the blocks of this one are released
            // first; the record itself goes after the last row.
            FreeTableRowBlocks(row);
        }
        FreeTableRecord(row);
        DestroyRecordTable(t);
    }
    CloseFileStream(f);
    return out.str();
}

}  // namespace tq::test
