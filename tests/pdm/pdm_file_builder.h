// Physical model files for tests and benchmarks: a generated model of any number of
// tables, each with its columns, primary-key index, alternate key and a reference to the
// table before it, written with the layouts the program itself reads. With `changed`, every
// `changeEvery`-th table from the first differs: its label, the name, comment, type and
// maximum of its NAME column and the delete rule of its reference. With `sharedKeyCodes`,
// every table's index is coded PK and its alternate key AK1, as codes unique only within
// their table are; the indexes of even tables are clustered, and a changed table's index is
// not unique and its key is renamed.
#pragma once

#include <string>
#include <vector>

#include "pdm/pdm_class_descriptions.h"
#include "pdm/pdm_section_layouts.h"
#include "repository/graphic_sections.h"
#include "repository/section_layouts.h"
#include "tests/cdm/cdm_file_builder.h"

namespace tq::test {

inline bool GeneratePdmModelFile(const std::string& path, int tables, bool changed = false,
                                 const std::string& code = "GEN", long first = 1000, int changeEvery = 10,
                                 bool sharedKeyCodes = false) {
    CdmFileBuilder b(path);
    b.Head("T-Quorvane/PDM");
    long next = first;
    const long model = next++;
    b.Begin("QELMODL", BuildPdmModelSectionLayout());
    b.Row({{"@", "0"},
           {"OID", N(model)},
           {"MODL", N(model)},
           {"NAME", "Generated " + code},
           {"CODE", code},
           {"DBMS", "ORA7"},
           {"HEAD", "-- begin"},
           {"PNAM", "Sales"},
           {"PCOD", "SAL"},
           {"VERS", "1.0"}});
    const std::vector<std::string> types = {"INTEGER", "VARCHAR(30)", "DATE"};
    std::vector<long> domain;
    b.Begin(kPdmDomainDescription);
    for (std::size_t i = 0; i < types.size(); ++i) {
        domain.push_back(next++);
        b.Row({{"@", "1"},
               {"OID", N(domain.back())},
               {"DOMN", N(domain.back())},
               {"NAME", "Domain " + N(static_cast<long>(i))},
               {"CODE", "D" + N(static_cast<long>(i))},
               {"DTTP", types[i]}});
    }
    struct Table {
        long id, pk, name, parent, index, key;
        bool changed;
    };
    std::vector<Table> t(static_cast<std::size_t>(tables));
    for (int i = 0; i < tables; ++i) {
        t[i].id = next++;
        t[i].changed = changed && i % changeEvery == 0;
    }
    b.Begin(kPdmTableDescription);
    for (int i = 0; i < tables; ++i) {
        b.Row({{"@", "1"},
               {"OID", N(t[i].id)},
               {"TABL", N(t[i].id)},
               {"MODL", N(model)},
               {"NAME", "Table " + N(i)},
               {"CODE", "T" + N(i)},
               {"LABL", t[i].changed ? "changed" : "Table number " + N(i)},
               {"NBRC", N(i * 10)},
               {"NUMR", N(i + 1)}});
    }
    b.Begin(kPdmColumnDescription);
    for (int i = 0; i < tables; ++i) {
        Table& x = t[i];
        x.pk = next++;
        x.name = next++;
        x.parent = i > 0 ? next++ : 0;
        b.Row({{"@", "1"},
               {"OID", N(x.pk)},
               {"COLN", N(x.pk)},
               {"NAME", "Id"},
               {"CODE", "ID"},
               {"TABL", N(x.id)},
               {"DOMN", N(domain[0])},
               {"DTTP", "INTEGER"},
               {"PRIM", "1"},
               {"MAND", "1"},
               {"NUMR", "1"}});
        b.Row({{"@", "1"},
               {"OID", N(x.name)},
               {"COLN", N(x.name)},
               {"NAME", x.changed ? "Name of the row" : "Name"},
               {"CODE", "NAME"},
               {"DESC", x.changed ? "What the row is called" : ""},
               {"TABL", N(x.id)},
               {"DOMN", N(domain[1])},
               {"DTTP", x.changed ? "VARCHAR(60)" : "VARCHAR(30)"},
               {"HVAL", x.changed ? "ZZZ" : ""},
               {"NUMR", "2"}});
        if (x.parent != 0) {
            b.Row({{"@", "1"},
                   {"OID", N(x.parent)},
                   {"COLN", N(x.parent)},
                   {"NAME", "Parent id"},
                   {"CODE", "PARENT_ID"},
                   {"TABL", N(x.id)},
                   {"DTTP", "INTEGER"},
                   {"FORN", "1"},
                   {"NUMR", "3"}});
        }
    }
    // Table i refers to table i - 1: its PARENT_ID to the other's ID.
    std::vector<long> reference(static_cast<std::size_t>(tables), 0),
        couple(static_cast<std::size_t>(tables), 0);
    b.Begin(kPdmReferenceDescription);
    for (int i = 1; i < tables; ++i) {
        reference[i] = next++;
        b.Row({{"@", "1"},
               {"OID", N(reference[i])},
               {"REFR", N(reference[i])},
               {"NAME", "Reference " + N(i)},
               {"CODE", "FK" + N(i)},
               {"TABL1", N(t[i - 1].id)},
               {"TABL2", N(t[i].id)},
               {"URUL", "1"},
               {"DRUL", t[i].changed ? "2" : "1"},
               {"NUMR", N(i)}});
    }
    b.Begin(kPdmColumnCoupleDescription);
    for (int i = 1; i < tables; ++i) {
        couple[i] = next++;
        b.Row({{"@", "1"},
               {"OID", N(couple[i])},
               {"CCOL", N(couple[i])},
               {"COLN1", N(t[i - 1].pk)},
               {"COLN2", N(t[i].parent)}});
    }
    b.Begin(kPdmReferenceCoupleDescription);
    for (int i = 1; i < tables; ++i) {
        b.Row({{"@", "1"},
               {"OID", N(couple[i])},
               {"CREF", N(couple[i])},
               {"REFR", N(reference[i])},
               {"CCOL", N(couple[i])},
               {"NUMR", "1"}});
    }
    b.Begin(kPdmIndexDescription);
    for (int i = 0; i < tables; ++i) {
        t[i].index = next++;
        b.Row({{"@", "1"},
               {"OID", N(t[i].index)},
               {"INDX", N(t[i].index)},
               {"CODE", sharedKeyCodes ? "PK" : "T" + N(i) + "_PK"},
               {"TABL", N(t[i].id)},
               {"PRIM", "1"},
               {"UNIQ", sharedKeyCodes && t[i].changed ? "0" : "1"},
               {"CLUS", sharedKeyCodes && i % 2 == 0 ? "1" : "0"},
               {"NUMR", N(i + 1)}});
    }
    b.Begin(kPdmIndexColumnDescription);
    for (int i = 0; i < tables; ++i) {
        const long id = next++;
        b.Row({{"@", "1"},
               {"OID", N(id)},
               {"CIDX", N(id)},
               {"INDX", N(t[i].index)},
               {"COLN", N(t[i].pk)},
               {"ASCD", "1"},
               {"NUMR", "1"}});
    }
    b.Begin(kPdmAlternateKeyDescription);
    for (int i = 0; i < tables; ++i) {
        t[i].key = next++;
        b.Row({{"@", "1"},
               {"OID", N(t[i].key)},
               {"AKEY", N(t[i].key)},
               {"NAME", "Key " + N(i) + (sharedKeyCodes && t[i].changed ? " renamed" : "")},
               {"CODE", sharedKeyCodes ? "AK1" : "AK" + N(i)},
               {"TABL", N(t[i].id)},
               {"NUMR", "1"}});
    }
    b.Begin(kPdmKeyColumnDescription);
    for (int i = 0; i < tables; ++i) {
        const long id = next++;
        b.Row({{"@", "1"},
               {"OID", N(id)},
               {"CKEY", N(id)},
               {"AKEY", N(t[i].key)},
               {"COLN", N(t[i].name)},
               {"NUMR", "1"}});
    }
    for (const ClassDescription* d :
         {&kPdmTriggerDescription, &kPdmProcedureDescription, &kPdmViewDescription, &kPdmRuleDescription,
          &kPdmTablespaceDescription, &kPdmStorageDescription}) {
        b.Begin(*d);
    }
    b.Begin("QELSUBM", CreateObjectListTable());
    b.Begin("QELFONT", BuildFontRecordLayout());
    b.Begin("QELPENS", BuildPenRecordLayout());
    b.Begin("QELBRSH", BuildBrushRecordLayout());
    b.Begin("QELPROP", BuildPropertyRecordLayout());
    b.Begin("QELSYMB", BuildSymbolRecordLayout());
    return b.Close();
}

}  // namespace tq::test
