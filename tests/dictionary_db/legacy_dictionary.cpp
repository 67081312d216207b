/*
 * Builds, in the connected database, the dictionary an older release would have left, so that
 * tests have something to upgrade. The current schema text is first copied into an in-memory list
 * of tables, and the changes of each gate above the wanted release are then undone on that list,
 * newest gate first. What remains is written out as CREATE TABLE and CREATE INDEX statements,
 * filled with a fixed set of sample rows trimmed to the columns that exist, and committed. Views
 * come last, one transaction each, because some of them may not fit the older tables. The undo
 * steps edit one shared list in place, so each relies on the names the newer steps have left
 * behind.
 */
#include "tests/dictionary_db/legacy_dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/password_encoding.h"
#include "dictionary_db/schema_install.h"
#include "dictionary_db/schema_text.h"

namespace tq::test {
namespace {

using Tables = std::vector<LegacyTable>;

// The type is spelled as SQL text, since the undo steps and the tweaks replace it with plain
// strings such as NUMERIC(2). Types other than the three named here become a VARCHAR of the
// column's length.
std::string TypeOf(const SchemaColumn& c) {
    switch (c.type) {
        case kSchemaTypeInteger:
            return "INTEGER";
        case kSchemaTypeShort:
            return "SMALLINT";
        case kSchemaTypeDateTime:
            return "TIMESTAMP";
        default:
            return "VARCHAR(" + std::to_string(c.length) + ")";
    }
}

// The pointer leads into the vector itself, so adding or erasing a table invalidates it. Look the
// table up again after such a change. Null means this release has no table of that name.
LegacyTable* FindTable(Tables& tables, const std::string& name) {
    for (LegacyTable& t : tables) {
        if (t.name == name) {
            return &t;
        }
    }
    return nullptr;
}

// A name that is not in the list is passed over without notice.
void DropTables(Tables& tables, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        std::erase_if(tables, [&](const LegacyTable& t) { return t.name == name; });
    }
}

// An index that uses the column goes as a whole, as its CREATE INDEX would otherwise name a column
// the table lacks. Dropping MODL from BLOB, for example, also removes BLOB_MODL but leaves
// BLOB_PK.
void DropColumn(Tables& tables, const std::string& table, const std::string& column) {
    LegacyTable* t = FindTable(tables, table);
    if (t == nullptr) {
        return;
    }
    std::erase_if(t->columns, [&](const LegacyColumn& c) { return c.name == column; });
    std::erase_if(t->indexes, [&](const LegacyIndex& i) {
        return std::find(i.columns.begin(), i.columns.end(), column) != i.columns.end();
    });
}

// Drops each listed column from each listed table; combinations that do not exist are passed over.
void DropColumns(Tables& tables, std::initializer_list<const char*> tableNames,
                 std::initializer_list<const char*> columns) {
    for (const char* t : tableNames) {
        for (const char* c : columns) {
            DropColumn(tables, t, c);
        }
    }
}

// A column of release 4202 stood under another name and type before.
void ReplaceColumn(Tables& tables, const std::string& table, const std::string& column,
                   const std::string& old, const std::string& type) {
    // The column keeps its position and its nullability; its name and type change. A missing table
    // leaves the list as it was.
    LegacyTable* t = FindTable(tables, table);
    if (t == nullptr) {
        return;
    }
    if (LegacyColumn* c = t->Find(column)) {
        c->name = old;
        c->type = type;
    }
    // The indexes hold column names as text, so they have to follow the rename: once MCDLINK.LNKN
    // is LINK, an index still naming LNKN could not be created.
    for (LegacyIndex& i : t->indexes) {
        std::replace(i.columns.begin(), i.columns.end(), column, old);
    }
}

// Does nothing when the table or the column is missing, so a misspelt name shows up only as an
// unchanged type.
void SetType(Tables& tables, const std::string& table, const std::string& column, const std::string& type) {
    if (LegacyTable* t = FindTable(tables, table)) {
        if (LegacyColumn* c = t->Find(column)) {
            c->type = type;
        }
    }
}

// A table of release 4202 stood as an older table before.
void ReplaceTable(Tables& tables, const std::string& table, LegacyTable old) {
    // The old table takes over the slot of the newer one, columns and indexes included, so nothing
    // done earlier to the newer one survives. If the table is not found, the old one is not added.
    for (LegacyTable& t : tables) {
        if (t.name == table) {
            t = std::move(old);
            return;
        }
    }
}

// Columns are nullable unless false is passed, which becomes NOT NULL in the CREATE TABLE.
LegacyColumn Col(const char* name, const char* type, bool nullable = true) {
    return {name, type, nullable};
}

constexpr const char* kOldLabel = "VARCHAR(40)";

// What each gate's step brought, undone for a release below the gate; newest gate first.
struct GateUndo {
    // The undo runs for releases strictly below this number: release 4104 gets the undo of 4105
    // but keeps what 4104 brought.
    int gate;
    void (*undo)(Tables&);
};

// The order matters, as later entries build on earlier ones. The 4106 entry drops MODL from BLOB,
// a table that exists only after the 4202 entry has put it in place of BLBJ. The 4011 entry
// changes the index of SYST and so must run before the 4001 entry drops that table. Put a new gate
// at the top, and write its undo against the current schema.
const GateUndo kUndos[] = {
    {4202,
     [](Tables& t) {
         DropTables(t, {"MCDASSC", "MCDPASS", "LCKO"});
         ReplaceColumn(t, "MCDLINK", "LNKN", "LINK", "INTEGER");
         ReplaceTable(t, "BLBJ",
                      {"BLOB",
                       {Col("BLOB", "INTEGER", false), Col("BTYP", "SMALLINT", false), Col("MODL", "INTEGER"),
                        Col("TLEN", "INTEGER"), Col("SLEN", "INTEGER"), Col("NSEG", "INTEGER")},
                       {{"BLOB_PK", true, {"BLOB"}}, {"BLOB_MODL", false, {"MODL"}}}});
         ReplaceTable(
             t, "TXTS",
             {"TEXT",
              {Col("BLOB", "INTEGER", false), Col("TXNO", "INTEGER", false), Col("DATA", "VARCHAR(254)")},
              {{"TEXT_PK", true, {"BLOB", "TXNO"}}}});
         // BINR has no counterpart being replaced here, so it is added as a further table. The
         // push can move the whole vector, which is why MPDVIWS is looked up after it.
         t.push_back(
             {"BINR",
              {Col("BLOB", "INTEGER", false), Col("BINO", "INTEGER", false), Col("DATA", "VARCHAR(254)")},
              {{"BINR_PK", true, {"BLOB", "BINO"}}}});
         // The view table keeps its columns and changes its name. Its index list is replaced too,
         // leaving just the one index on VIWS under the older table's name.
         if (LegacyTable* views = FindTable(t, "MPDVIWS")) {
             views->name = "MPDVIEW";
             views->indexes = {{"MPDVIEW_PK", true, {"VIWS"}}};
         }
         ReplaceColumn(t, "MPDTRGR", "TXTS", "TEXT", "INTEGER");
         ReplaceColumn(t, "MPDPRCD", "TXTS", "TEXT", "INTEGER");
         for (const char* table : {"MODL", "OBJT", "PROJ", "SUBM"}) {
             ReplaceColumn(t, table, "ANNT", "NOTE", "INTEGER");
         }
         DropColumns(t, {"MPDMODL"}, {"TAGL", "CTAG"});
         DropColumns(t, {"CNST", "EXAT"}, {"CTGR"});
     }},
    {4201,
     [](Tables& t) {
         DropTables(t, {"GXNEDIT", "GXNFRMT", "GXNVALD", "OCLS"});
         DropColumn(t, "SEQN", "MODL");
     }},
    {4106,
     [](Tables& t) {
         DropTables(t, {"MCDRULE", "MPDRULE", "MPDSTOR", "MPDTSPC"});
         // BLOB here is the table made by the 4202 undo. From this gate down its sample rows are
         // inserted without their MODL value.
         DropColumn(t, "BLOB", "MODL");
         for (const char* table : {"MPDMODL", "MPDTABL", "MPDINDX"}) {
             ReplaceColumn(t, table, "OPTT", "OPTS", "VARCHAR(250)");
         }
         DropColumn(t, "MPDTABL", "PKOP");
         DropColumn(t, "MPDAKEY", "OPTS");
         DropColumns(t, {"MCDDOMN", "MCDINFO", "MPDCOLN", "MPDDOMN"}, {"SRUL", "CRUL"});
         const std::pair<const char*, const char*> narrower[] = {
             {"QEUS", "LABL"},    {"QEUS", "LNAM"},    {"CNST", "VALE"},    {"EXAT", "LABL"},
             {"EXAT", "VALE"},    {"EXAV", "VALE"},    {"FONT", "FNAM"},    {"MCDENTT", "LABL"},
             {"MCDINFO", "LABL"}, {"MCDINHR", "LABL"}, {"MCDRLSH", "LABL"}, {"MODL", "LABL"},
             {"MPDCOLN", "LABL"}, {"MPDPRCD", "LABL"}, {"MPDTABL", "LABL"}, {"PROJ", "LABL"},
             {"SUBM", "LABL"}};
         for (auto [table, column] : narrower) {
             SetType(t, table, column, kOldLabel);
         }
     }},
    {4105,
     [](Tables& t) {
         // The 4106 undo has already narrowed LABL under the name MPDPRCD, but this replacement
         // discards that, so the older table states its own LABL type. Below this gate the sample
         // row for MPDPROC is used and the one for MPDPRCD is skipped.
         ReplaceTable(t, "MPDPRCD",
                      {"MPDPROC",
                       {Col("PROC", "INTEGER", false), Col("LABL", kOldLabel), Col("TEXT", "INTEGER"),
                        Col("FUNC", "SMALLINT")},
                       {{"MPDPROC_PK", true, {"PROC"}}}});
     }},
    {4104, [](Tables& t) { DropTables(t, {"MPDTRGR"}); }},
    {4103,
     [](Tables& t) {
         DropTables(t, {"MPDAKEY", "MPDCKEY"});
         for (const char* table : {"MCDINFO", "MCDDOMN", "MPDCOLN", "MPDDOMN"}) {
             SetType(t, table, "DVAL", "VARCHAR(20)");
         }
     }},
    {4102,
     [](Tables& t) {
         DropTables(t, {"REDO"});
         for (const char* table : {"MCDDOMN", "MCDINFO", "MPDDOMN", "MPDCOLN"}) {
             SetType(t, table, "PREC", "NUMERIC(2)");
         }
         SetType(t, "MCDLINK", "CMIN", "VARCHAR(1)");
         SetType(t, "MCDLINK", "CMAX", "VARCHAR(1)");
     }},
    {4101,
     [](Tables& t) {
         DropTables(t, {"QEUS"});
         DropColumn(t, "SUBO", "NUMR");
         DropColumns(t, {"CNST", "EXAT", "EXAV"}, {"CUSR", "CDAT", "MUSR", "MDAT"});
         DropColumns(t, {"MODL", "OBJT", "PROJ", "SUBM"}, {"CUSR", "MUSR"});
         DropColumn(t, "SUBM", "PRIV");
         // Below this gate DTTP is NOT NULL. The sample rows for MCDDOMN and MPDCOLN supply a
         // value for it.
         for (const char* table : {"MCDDOMN", "MCDINFO", "MPDDOMN", "MPDCOLN"}) {
             FindTable(t, table)->Find("DTTP")->nullable = false;
         }
     }},
    {4011,
     [](Tables& t) {
         DropTables(t, {"CNST", "EXAT", "EXAV"});
         // Despite its _PK name this index is not unique, so below this gate the database itself
         // does not stop a second row with the same NAME.
         FindTable(t, "SYST")->indexes = {{"SYST_PK", false, {"NAME"}}};
     }},
    {4001, [](Tables& t) { DropTables(t, {"SYST"}); }},
};

// A few rows of everything the steps move; columns a release lacks are left out, and a
// row of a table it lacks is skipped. Values are SQL literals.
struct Row {
    const char* table;
    std::vector<std::pair<const char*, std::string>> values;
};

// One list serves all releases, so it holds rows under both older and newer table names, such as
// MPDPROC and MPDPRCD. The caller drops what the built tables cannot take; just the values that
// depend on the release are decided here.
std::vector<Row> Rows(int release) {
    // The password is encoded in place, so it needs a writable buffer: 30 characters and the
    // terminator, with anything longer cut off by snprintf.
    char legacy[31] = {};
    std::snprintf(legacy, sizeof legacy, "%s", kLegacyAdminPassword);
    EncodePasswordText(legacy);
    std::string stamp = "'2001-02-03 04:05:06'";
    // The BLOB rows agree with their segments: 503 has TLEN 10 and NSEG 2, and its TEXT rows hold
    // 'table ' (6 characters, its SLEN) and 'note' (4). Type 1 blobs have their text in TEXT and
    // the type 2 blob, 507, has it in BINR. The extra BINR row for 503 is there on purpose, marked
    // 'not merged', to show whether an upgrade wrongly mixes the two tables. Keep the lengths in
    // step when changing a text.
    std::vector<Row> rows = {
        {"SYST", {{"NAME", "'METARELS'"}, {"NVAL", std::to_string(release)}}},
        {"QEUS",
         {{"QEUS", "100"},
          {"NAME", "'ADMIN'"},
          {"PSWD", "'" + std::string(legacy) + "'"},
          {"LEVL", "3"},
          {"LNAM", "'Predefined administrator'"},
          {"LCKD", "0"}}},
        {"SEQN", {{"SEQN", "'BLOB'"}, {"CMPT", "600"}}},
        {"PROJ",
         {{"PROJ", "1"},
          {"NAME", "'P1'"},
          {"CODE", "'P1'"},
          {"NOTE", "501"},
          {"CUSR", "100"},
          {"MUSR", "100"}}},
        {"MODL",
         {{"MODL", "2"},
          {"PROJ", "1"},
          {"MCLS", "33"},
          {"NAME", "'M1'"},
          {"CODE", "'M1'"},
          {"NOTE", "502"},
          {"LABL", "'model label'"},
          {"CDAT", stamp},
          {"CUSR", "100"},
          {"MUSR", "100"}}},
        {"SUBM",
         {{"SUBM", "3"},
          {"MODL", "2"},
          {"NAME", "'S1'"},
          {"CODE", "'S1'"},
          {"NOTE", "504"},
          {"CUSR", "100"},
          {"MUSR", "100"}}},
        {"OBJT",
         {{"OBJT", "10"},
          {"MODL", "2"},
          {"CLSS", "34"},
          {"CODE", "'T1'"},
          {"NAME", "'T1'"},
          {"NOTE", "503"},
          {"CUSR", "100"},
          {"MUSR", "100"}}},
        {"OBJT",
         {{"OBJT", "11"},
          {"MODL", "2"},
          {"CLSS", "44"},
          {"CODE", "'PR1'"},
          {"NAME", "'PR1'"},
          {"CUSR", "100"},
          {"MUSR", "100"}}},
        {"OBJT",
         {{"OBJT", "12"},
          {"MODL", "2"},
          {"CLSS", "46"},
          {"CODE", "'V1'"},
          {"NAME", "'V1'"},
          {"CUSR", "100"},
          {"MUSR", "100"}}},
        {"OBJT",
         {{"OBJT", "13"},
          {"MODL", "2"},
          {"CLSS", "45"},
          {"CODE", "'TR1'"},
          {"NAME", "'TR1'"},
          {"CUSR", "100"},
          {"MUSR", "100"}}},
        {"SUBO", {{"SUBM", "3"}, {"OBJT", "10"}}},
        {"BLOB",
         {{"BLOB", "501"}, {"BTYP", "1"}, {"MODL", "0"}, {"TLEN", "12"}, {"SLEN", "240"}, {"NSEG", "1"}}},
        {"BLOB",
         {{"BLOB", "502"}, {"BTYP", "1"}, {"MODL", "2"}, {"TLEN", "10"}, {"SLEN", "240"}, {"NSEG", "1"}}},
        {"BLOB",
         {{"BLOB", "503"}, {"BTYP", "1"}, {"MODL", "2"}, {"TLEN", "10"}, {"SLEN", "6"}, {"NSEG", "2"}}},
        {"BLOB",
         {{"BLOB", "504"}, {"BTYP", "1"}, {"MODL", "2"}, {"TLEN", "14"}, {"SLEN", "240"}, {"NSEG", "1"}}},
        {"BLOB",
         {{"BLOB", "505"}, {"BTYP", "1"}, {"MODL", "2"}, {"TLEN", "14"}, {"SLEN", "240"}, {"NSEG", "1"}}},
        {"BLOB",
         {{"BLOB", "506"}, {"BTYP", "1"}, {"MODL", "2"}, {"TLEN", "12"}, {"SLEN", "240"}, {"NSEG", "1"}}},
        {"BLOB",
         {{"BLOB", "507"}, {"BTYP", "2"}, {"MODL", "2"}, {"TLEN", "11"}, {"SLEN", "240"}, {"NSEG", "1"}}},
        {"TEXT", {{"BLOB", "501"}, {"TXNO", "1"}, {"DATA", "'project note'"}}},
        {"TEXT", {{"BLOB", "502"}, {"TXNO", "1"}, {"DATA", "'model note'"}}},
        {"TEXT", {{"BLOB", "503"}, {"TXNO", "1"}, {"DATA", "'table '"}}},
        {"TEXT", {{"BLOB", "503"}, {"TXNO", "2"}, {"DATA", "'note'"}}},
        {"TEXT", {{"BLOB", "504"}, {"TXNO", "1"}, {"DATA", "'sub-model note'"}}},
        {"TEXT", {{"BLOB", "505"}, {"TXNO", "1"}, {"DATA", "'procedure text'"}}},
        {"TEXT", {{"BLOB", "506"}, {"TXNO", "1"}, {"DATA", "'trigger text'"}}},
        {"BINR", {{"BLOB", "507"}, {"BINO", "1"}, {"DATA", "'binary text'"}}},
        {"BINR", {{"BLOB", "503"}, {"BINO", "1"}, {"DATA", "'not merged'"}}},
        {"MPDPROC", {{"PROC", "11"}, {"LABL", "'procedure'"}, {"TEXT", "505"}, {"FUNC", "1"}}},
        {"MPDPRCD", {{"PRCD", "11"}, {"LABL", "'procedure'"}, {"TEXT", "505"}, {"FUNC", "1"}}},
        {"MPDTRGR", {{"TRGR", "13"}, {"TABL", "10"}, {"UNAM", "'before'"}, {"TEXT", "506"}}},
        {"MPDVIEW",
         {{"VIWS", "12"},
          {"LABL", "'view'"},
          {"LOBJ", "41"},
          {"QURY", "42"},
          {"UPDT", "1"},
          {"GENE", "1"},
          {"CHCK", "0"}}},
        {"MPDMODL", {{"MODL", "2"}, {"DBMS", "'DB'"}, {"OPTS", "'model options   '"}}},
        {"MPDTABL", {{"TABL", "10"}, {"LABL", "'table'"}, {"OPTS", "'table options'"}}},
        {"MPDINDX", {{"INDX", "14"}, {"TABL", "10"}, {"OPTS", "'   '"}}},
        {"MCDLINK", {{"LINK", "20"}, {"ENTT", "21"}, {"ASSC", "22"}, {"CMIN", "'0'"}, {"CMAX", "'n'"}}},
        {"MCDLINK", {{"LINK", "23"}, {"ENTT", "24"}, {"ASSC", "22"}, {"CMIN", "'1'"}, {"CMAX", "'1'"}}},
        {"MCDDOMN", {{"DOMN", "30"}, {"DTTP", "'A10'"}, {"PREC", "2"}, {"DVAL", "'x'"}}},
        {"MPDCOLN", {{"COLN", "31"}, {"TABL", "10"}, {"DTTP", "'I'"}, {"LABL", "'column'"}}},
    };
    // The 4101 undo removes QEUS, so the USER counter is added from that release on. Its 101 is
    // one above the administrator's number, 100.
    if (release >= 4101) {
        rows.push_back({"SEQN", {{"SEQN", "'USER'"}, {"CMPT", "101"}}});
    }
    return rows;
}

// Gives a literal for a NOT NULL column that the sample row leaves out. Types that are neither
// VARCHAR nor TIMESTAMP, NUMERIC(2) included, are numeric here and take 0.
std::string Default(const LegacyColumn& c) {
    if (c.type.rfind("VARCHAR", 0) == 0) {
        return "''";
    }
    return c.type == "TIMESTAMP" ? "'2000-01-01 00:00:00'" : "0";
}

// A failure is recorded with the statement and the database message but does not end the test;
// callers stop further statements through the returned value.
bool Run(const std::string& sql) {
    bool ok = ExecuteSqlText(nullptr, sql.c_str());
    EXPECT_TRUE(ok) << sql << ": " << GetLastDbMessage();
    return ok;
}

}  // namespace

LegacyColumn* LegacyTable::Find(const std::string& column) {
    for (LegacyColumn& c : columns) {
        if (c.name == column) {
            return &c;
        }
    }
    return nullptr;
}

// Returns an empty list when the schema text cannot be loaded, which the builder treats as
// failure. A release of 4202 or above passes no gate and gets the current schema unchanged.
std::vector<LegacyTable> LegacyTables(int release, const LegacyTweaks& tweaks) {
    Tables tables;
    if (!LoadSchemaText(kSchemaTables)) {
        return tables;
    }
    for (const SchemaTable& s : tq::SchemaTables()) {
        LegacyTable t{s.name, {}, {}};
        for (const SchemaColumn& c : s.columns) {
            t.columns.push_back({c.name, TypeOf(c), c.nullable != 0});
        }
        for (const SchemaIndex& i : s.indexes) {
            t.indexes.push_back({i.name, i.unique != 0, i.columns});
        }
        tables.push_back(std::move(t));
    }
    // The names, types and indexes have been copied into the list by now, so the loaded text can
    // be released before the undo steps run.
    FreeSchemaText();
    for (const GateUndo& u : kUndos) {
        if (release < u.gate) {
            u.undo(tables);
        }
    }
    // Tweaks come after the undo steps and so have the last word on a type. They must use the
    // names of the requested release: below 4202, a column of TEXT rather than of TXTS.
    for (const auto& [where, type] : tweaks.columnTypes) {
        SetType(tables, where.first, where.second, type);
    }
    return tables;
}

// Once a statement fails, ok stays false and the short-circuit keeps the remaining statements and
// the commit from running, though the loops still go round.
bool BuildLegacyDictionary(int release, const LegacyTweaks& tweaks) {
    Tables tables = LegacyTables(release, tweaks);
    bool ok = !tables.empty();
    for (const LegacyTable& t : tables) {
        std::string sql = "CREATE TABLE " + t.name + " (";
        for (std::size_t i = 0; i < t.columns.size(); ++i) {
            const LegacyColumn& c = t.columns[i];
            // For BINR this gives BLOB INTEGER NOT NULL, BINO INTEGER NOT NULL and DATA
            // VARCHAR(254), with each name passed through SqlColumnName. The indexes and the
            // inserts use the same function, so the spellings agree.
            sql += (i ? "," : "") + SqlColumnName(c.name) + " " + c.type + (c.nullable ? "" : " NOT NULL");
        }
        ok = ok && Run(sql + ")");
        for (const LegacyIndex& index : t.indexes) {
            std::string columns;
            for (const std::string& c : index.columns) {
                columns += (columns.empty() ? "" : ",") + SqlColumnName(c);
            }
            ok = ok && Run(std::string("CREATE ") + (index.unique ? "UNIQUE " : "") + "INDEX " + index.name +
                           " ON " + t.name + "(" + columns + ")");
        }
    }
    for (const Row& row : Rows(release)) {
        LegacyTable* t = FindTable(tables, row.table);
        // A row whose table this release lacks is skipped. For kNoSystTable the SYST row is left
        // out as well, so even if the table exists it records no release.
        if (t == nullptr || (release == kNoSystTable && std::string(row.table) == "SYST")) {
            continue;
        }
        std::string names, values;
        // Going by the table's columns rather than the row's values drops values the release has
        // no column for. For release 4105, the row of blob 502 is inserted without MODL, because
        // the 4106 undo removed that column.
        for (const LegacyColumn& c : t->columns) {
            auto given = std::find_if(row.values.begin(), row.values.end(),
                                      [&](const auto& v) { return c.name == v.first; });
            // A nullable column without a value is left out of the INSERT and becomes NULL; a NOT
            // NULL one gets its default instead, or the insert would be refused.
            if (given == row.values.end() && c.nullable) {
                continue;
            }
            names += (names.empty() ? "" : ",") + SqlColumnName(c.name);
            values += (values.empty() ? "" : ",") + (given == row.values.end() ? Default(c) : given->second);
        }
        ok = ok && Run("INSERT INTO " + t->name + "(" + names + ") VALUES(" + values + ")");
    }
    // The tables and rows must be committed before the views are tried, since the rollback after a
    // failed view would otherwise take them away too.
    ok = ok && CommitTransaction(nullptr);
    // The views of release 4202 that the older tables can already carry stand for the
    // views such a dictionary had.
    if (ok && LoadSchemaText(kSchemaAll)) {
        // Some of these views are expected to fail on older tables, so the error display mode is
        // set to 0 for the attempts and put back afterwards.
        std::uint32_t previous = SetDbErrorDisplayMode(0);
        for (const SchemaView& view : tq::SchemaViews()) {
            // Each view ends its own transaction, so a failure does not undo the views before it.
            // On PostgreSQL the rollback is also needed because a failed statement blocks the rest
            // of its transaction. A view that fails does not change the result of the build.
            if (CreateSchemaView(nullptr, view.name.c_str(), FALSE)) {
                CommitTransaction(nullptr);
            } else {
                RollbackTransaction(nullptr);
            }
        }
        SetDbErrorDisplayMode(previous);
        FreeSchemaText();
    }
    return ok;
}

}  // namespace tq::test
