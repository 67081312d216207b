// Physical model files for tests and benchmarks: a generated model of any number of
// tables, each with its columns, primary-key index, alternate key and a reference to the
// table before it, written with the layouts the program itself reads. With `changed`, every
// `changeEvery`-th table from the first differs: its label, the name, comment, type and
// maximum of its NAME column and the delete rule of its reference. With `sharedKeyCodes`,
// every table's index is coded PK and its alternate key AK1, as codes unique only within
// their table are; the indexes of even tables are clustered, and a changed table's index is
// not unique and its key is renamed. With `sides`, the model also has what hangs on its
// tables beside their own rows: two sub-models holding half the tables each with their
// references, a view and a rule listing tables, a trigger on every third table, a
// procedure, two constants, an extended attribute of tables with a value for every other
// table, another whose values name tables, a display format and a validation rule naming
// columns.
#pragma once

#include <string>
#include <vector>

#include "pdm/four_gl_layouts.h"
#include "pdm/pdm_class_descriptions.h"
#include "pdm/pdm_records.h"
#include "pdm/pdm_section_layouts.h"
#include "repository/extended_attribute_sections.h"
#include "repository/graphic_sections.h"
#include "repository/section_layouts.h"
#include "repository/submodel_sections.h"
#include "tests/cdm/cdm_file_builder.h"

namespace tq::test {

// Writes the model section by section through CdmFileBuilder: Begin opens a section and the Row
// calls after it fill it. Object numbers come from one counter that starts at `first`, and the
// numbers that later sections refer to are kept in t, reference, couple and sub, so a section that
// hands out numbers must come before those that use them. The options changed, changeEvery and
// sharedKeyCodes alter values but never take a number, so two files made with the same tables,
// first and sides match object by object.
inline bool GeneratePdmModelFile(const std::string& path, int tables, bool changed = false,
                                 const std::string& code = "GEN", long first = 1000, int changeEvery = 10,
                                 bool sharedKeyCodes = false, bool sides = false) {
    CdmFileBuilder b(path);
    b.Head("T-Quorvane/PDM");
    // With first 1000 and two tables: model 1000, domains 1001 to 1003, tables 1004 and 1005,
    // columns 1006 to 1010, reference 1011, couple 1012, indexes 1013 and 1014, index columns 1015
    // and 1016, keys 1017 and 1018, key columns 1019 and 1020. Taking a number anywhere shifts all
    // those after it.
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
    // The positions matter: the ID columns name domain[0] and the NAME columns domain[1], so a
    // type put in front would change the domain of both.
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
    // What later sections need to know of a table: its own number and those of its three columns,
    // its index and its alternate key. A parent of 0 means the table has no PARENT_ID column.
    struct Table {
        long id, pk, name, parent, index, key;
        bool changed;
    };
    std::vector<Table> t(static_cast<std::size_t>(tables));
    // Table numbers are handed out before any table row is written, so they run without gaps: with
    // first 1000, table i is 1004 + i.
    for (int i = 0; i < tables; ++i) {
        t[i].id = next++;
        // With 25 tables and the default step of 10, tables 0, 10 and 20 are changed. The step
        // must not be 0 when changed is set; otherwise the division is not reached.
        t[i].changed = changed && i % changeEvery == 0;
    }
    b.Begin(kPdmTableDescription);
    for (int i = 0; i < tables; ++i) {
        // The values follow from the position, so they can be foretold: table 3 has code T3, 30 in
        // NBRC and 4 in NUMR.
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
        // The counter moves only for tables that have the column, so table 0 takes two column
        // numbers and each later table three.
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
        // A changed column gets VARCHAR(60) but still names domain[1], which stays VARCHAR(30):
        // the difference shows on the column alone and not on its domain.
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
        // Table 0 has no table before it and so ends with two columns. This third column names no
        // domain, unlike the other two.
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
    // Slot 0 of reference and couple stays 0, because the loops over them start at 1; the
    // sub-model section relies on that 0 to know that table 0 has no reference.
    b.Begin(kPdmReferenceDescription);
    // Gives one reference fewer than there are tables, and an empty section for a single table.
    for (int i = 1; i < tables; ++i) {
        reference[i] = next++;
        // TABL1 is the table referred to and TABL2 the one that holds PARENT_ID. Since table 0 has
        // no reference, the first changed delete rule at the default step is that of FK10.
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
        // The columns stand in the same order as the tables of the reference: the ID of table i -
        // 1 first, then the PARENT_ID of table i.
        b.Row({{"@", "1"},
               {"OID", N(couple[i])},
               {"CCOL", N(couple[i])},
               {"COLN1", N(t[i - 1].pk)},
               {"COLN2", N(t[i].parent)}});
    }
    b.Begin(kPdmReferenceCoupleDescription);
    for (int i = 1; i < tables; ++i) {
        // No new number is taken: the row goes under the couple's own number, which is also how an
        // extraction writes it.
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
        // Without sharedKeyCodes the codes are unique in the whole model, such as T3_PK, and a
        // changed table keeps the same index. With both options table 10 gets code PK, UNIQ 0
        // because it is changed and CLUS 1 because it is even.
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
        // Held only for its own row, since no later section names an index column; the key columns
        // below work the same way.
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
        // The new name needs both options, as in \"Key 10 renamed\"; with changed alone the keys
        // stay equal in both files.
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
        // The key stands on the NAME column, whereas the primary index stands on ID, so the two
        // never cover the same column.
        b.Row({{"@", "1"},
               {"OID", N(id)},
               {"CKEY", N(id)},
               {"AKEY", N(t[i].key)},
               {"COLN", N(t[i].name)},
               {"NUMR", "1"}});
    }
    // Declared ahead of the branch because the QELSUBG rows near the end of the file need both
    // numbers again.
    long sub[2] = {0, 0};  // the sub-models, with sides
    if (!sides) {
        // Begin without a Row leaves a section that has its columns and no rows, so a plain model
        // still shows these classes as present and empty.
        for (const ClassDescription* d :
             {&kPdmTriggerDescription, &kPdmProcedureDescription, &kPdmViewDescription, &kPdmRuleDescription,
              &kPdmTablespaceDescription, &kPdmStorageDescription}) {
            b.Begin(*d);
        }
        b.Begin("QELSUBM", CreateObjectListTable());
    } else {
        // Every fourth table in the lists, every third with a trigger.
        std::string listed;
        // Numbers are joined with CR LF and none follows the last: nine tables from first 1000
        // give 1004, 1008 and 1012 on three lines. The view and the rule both use this text as
        // their LOBJ.
        for (int i = 0; i < tables; i += 4) {
            listed += (listed.empty() ? "" : "\r\n") + N(t[i].id);
        }
        b.Begin(kPdmTriggerDescription);
        for (int i = 0; i < tables; i += 3) {
            // Triggers carry no object number, so the counter does not move here; the table number
            // in TABL ties the row to its owner. The text spans two lines, which puts a line break
            // inside a value.
            b.Row({{"@", "1"},
                   {"TEMP", "TIB"},
                   {"NAME", "TIB_T" + N(i)},
                   {"TABL", N(t[i].id)},
                   {"TEXT", "begin\r\nend"}});
        }
        b.Begin(kPdmProcedureDescription);
        const long procedure = next++;
        b.Row({{"@", "1"},
               {"OID", N(procedure)},
               {"PROC", N(procedure)},
               {"NAME", "Purge"},
               {"CODE", "PURGE"},
               {"TEXT", "delete from T0"},
               {"NUMR", "1"}});
        b.Begin(kPdmViewDescription);
        const long view = next++;
        b.Row({{"@", "1"},
               {"OID", N(view)},
               {"VIEW", N(view)},
               {"NAME", "Every fourth"},
               {"CODE", "V_FOURTH"},
               {"LOBJ", listed},
               {"QURY", "select * from T0"},
               {"NUMR", "1"}});
        b.Begin(kPdmRuleDescription);
        const long rule = next++;
        b.Row({{"@", "1"},
               {"OID", N(rule)},
               {"RULE", N(rule)},
               {"NAME", "Kept rows"},
               {"CODE", "R_KEPT"},
               {"TYPE", "3"},
               {"CEXP", "id > 0"},
               {"LOBJ", listed},
               {"NUMR", "1"}});
        b.Begin(kPdmTablespaceDescription);
        b.Begin(kPdmStorageDescription);
        // Sub-model k holds the tables i with i % 2 == k and the references to them.
        sub[0] = next++;
        sub[1] = next++;
        b.Begin("QELSUBM", CreateObjectListTable());
        for (int k = 0; k < 2; ++k) {
            b.Row({{"@", "1"},
                   {"OID", N(sub[k])},
                   {"SUBM", N(sub[k])},
                   {"MODL", N(model)},
                   {"NAME", k ? "Odd tables" : "Even tables"},
                   {"CODE", k ? "ODD" : "EVEN"},
                   {"PNAM", "Sales"},
                   {"PCOD", "SAL"},
                   {"VERS", "1"},
                   {"NUMR", N(k + 1)}});
        }
        // Members keep the number they have in their own section, so OID and SUBO repeat it and
        // only SUBM tells where they belong.
        b.Begin("QELSUBO", CreateSubObjectListTable());
        long numr = 0;
        for (int i = 0; i < tables; ++i) {
            // A reference goes with the table that holds its foreign key, while the table it
            // refers to lies in the other sub-model. The zero of table 0's missing reference is
            // passed over. With three tables the rows are table 0 in the even sub-model, table 1
            // and FK1 in the odd one, table 2 and FK2 in the even one; NUMR runs from 1 to 5
            // across both.
            for (const long member : {t[i].id, reference[i]}) {
                if (member != 0) {
                    b.Row({{"@", "1"},
                           {"OID", N(member)},
                           {"SUBO", N(member)},
                           {"MODL", N(model)},
                           {"SUBM", N(sub[i % 2])},
                           {"NUMR", N(++numr)}});
                }
            }
        }
        b.Begin("QELCNST", BuildConstantRecordLayout());
        // Constants have no OID column filled in; the number in CNST comes from the same counter
        // as the objects.
        b.Row({{"@", "1"}, {"CNST", N(next++)}, {"NAME", "MAX_ROWS"}, {"TYPE", "INTEGER"}, {"VALE", "1000"}});
        b.Row({{"@", "1"}, {"CNST", N(next++)}, {"NAME", "COUNTRY"}, {"TYPE", "CHAR(2)"}, {"VALE", "FR"}});
        b.Begin("QELEXAT", BuildExtAttributeTypeLayout());
        const long attribute = next++;
        // TOBJ holds the class the attribute applies to, here tables, and the value rows below
        // point at single tables through OBJT.
        b.Row({{"@", "1"},
               {"EXAT", N(attribute)},
               {"NAME", "Owner"},
               {"TYPE", "CHAR(20)"},
               {"LABL", "Owner"},
               {"VALE", "nobody"},
               {"TOBJ", N(static_cast<long>(kPdmTableClass))}});
        // Every third table names the next one through an attribute that holds objects.
        const long successor = next++;
        b.Row({{"@", "1"},
               {"EXAT", N(successor)},
               {"NAME", "Successor"},
               {"TYPE", "(Object)"},
               {"LABL", "Next table"},
               {"TOBJ", N(static_cast<long>(kPdmTableClass))},
               {"RSRV", "1"}});
        b.Begin("QELEXAV", BuildExtAttributeValueLayout());
        // Odd tables get no row, so the model has tables both with and without a value of their
        // own.
        for (int i = 0; i < tables; i += 2) {
            b.Row({{"@", "1"},
                   {"EXAV", N(next++)},
                   {"EXAT", N(attribute)},
                   {"VALE", "team " + N(i)},
                   {"OBJT", N(t[i].id)}});
        }
        // The bound is i + 1 because the value names the following table: five tables give 0 to 1
        // and 3 to 4, while with four tables the last one gets no row.
        for (int i = 0; i + 1 < tables; i += 3) {
            // VALE holds an object number here and not text, so it depends on the file's numbering
            // just as OBJT does.
            b.Row({{"@", "1"},
                   {"EXAV", N(next++)},
                   {"EXAT", N(successor)},
                   {"VALE", N(t[i + 1].id)},
                   {"OBJT", N(t[i].id)}});
        }
        b.Begin("GXFRMT", BuildDisplayFormatSectionLayout());
        // GENE names the NAME column of table 0, and the validation rule below its ID column, so
        // tables must be at least 1 when sides is set.
        b.Row({{"@", "1"},
               {"FMTN", N(next++)},
               {"NAME", "Money"},
               {"FRMT", "#,##0.00"},
               {"GENE", N(t[0].name)}});
        b.Begin("GXVALD", BuildValidationRuleSectionLayout());
        b.Row({{"@", "1"},
               {"VLDN", N(next++)},
               {"NAME", "Positive"},
               {"VALD", "> 0"},
               {"VMSG", "Must be positive"},
               {"GENE", N(t[0].pk)}});
    }
    // These five graphic sections are opened with or without sides and hold no rows in either
    // case.
    b.Begin("QELFONT", BuildFontRecordLayout());
    b.Begin("QELPENS", BuildPenRecordLayout());
    b.Begin("QELBRSH", BuildBrushRecordLayout());
    b.Begin("QELPROP", BuildPropertyRecordLayout());
    b.Begin("QELSYMB", BuildSymbolRecordLayout());
    if (sides) {
        b.Begin("QELSUBG", BuildSubGraphRecordLayout());
        // Each row reuses the sub-model's number for SUBG as well as SUBM, so it takes nothing
        // from the counter.
        for (const long s : sub) {
            b.Row({{"@", "0"}, {"SUBG", N(s)}, {"SUBM", N(s)}, {"SGID", "0"}});
        }
        // Left without rows, with the same layout as QELSYMB.
        b.Begin("QELSUBS", BuildSymbolRecordLayout());
    }
    // No result of Begin or Row is looked at on the way, so this value is the caller's one sign of
    // whether the file was written.
    return b.Close();
}

}  // namespace tq::test
