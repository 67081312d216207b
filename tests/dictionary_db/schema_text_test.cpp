/*
 * Checks how schema text is parsed into lists of tables, views and data rows, and how a DBMS name
 * is matched to the entry holding its SQL statement templates. The load calls fill lists held
 * outside the tests, and the Schema* and FindSchema* calls read them, so a load has to come before
 * a lookup. Syntax entries need no explicit load: ChooseDbmsSyntax finds one without it and takes
 * the sections of TQBLV.INI into account. The fixture frees both kinds of state after a test.
 */
#include <gtest/gtest.h>

#include <string>

#include "dictionary_db/dbms_syntax.h"
#include "dictionary_db/schema_text.h"
#include "foundation/ini_profile.h"
#include "platform/user/automation.h"
#include "platform/windows.h"

namespace tq::test {
namespace {

class SchemaTextTest : public ::testing::Test {
protected:
    // Without this a test could be answered from lists or syntax entries an earlier one loaded;
    // the INI test, for one, needs its sections read after it has written them.
    void TearDown() override {
        FreeSchemaText();
        FreeDbmsSyntax(nullptr);
    }
};

TEST_F(SchemaTextTest, ProgramSchemaHoldsEveryTableViewAndRow) {
    ASSERT_TRUE(LoadSchemaText(kSchemaAll));
    ASSERT_EQ(SchemaTables().size(), 50u);
    EXPECT_EQ(SchemaViews().size(), 30u);
    ASSERT_EQ(SchemaDataSets().size(), 1u);
    EXPECT_EQ(SchemaDataSets()[0].name, "OCLS");
    EXPECT_EQ(SchemaDataSets()[0].rows.size(), 38u);
    EXPECT_EQ(SchemaDataSets()[0].rows[2], "3,Data Item,0");
    // The primary key index has to come first in a table's list: QEUS, for example, must start
    // with a unique index QEUS_PK.
    for (const SchemaTable& t : SchemaTables()) {
        ASSERT_FALSE(t.indexes.empty()) << t.name;
        EXPECT_EQ(t.indexes[0].name, t.name + "_PK");
        EXPECT_EQ(t.indexes[0].unique, 1) << t.name;
    }
    // Lookups ignore case: the lower-case name finds the table stored as QEUS.
    const SchemaTable* qeus = FindSchemaTable("qeus");
    ASSERT_NE(qeus, nullptr);
    EXPECT_EQ(SchemaTables()[0].name, "QEUS");
    ASSERT_EQ(qeus->columns.size(), 9u);
    EXPECT_EQ(qeus->columns[1].name, "NAME");
    EXPECT_EQ(qeus->columns[1].length, 30);
    EXPECT_EQ(qeus->columns[1].nullable, 0);
    const SchemaColumn* tdat = FindSchemaColumn("TXTS", "tdat");
    ASSERT_NE(tdat, nullptr);
    EXPECT_EQ(tdat->length, 254);
    const SchemaView* view = FindSchemaView("all_objt");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->expressionLines.front(), "FROM OBJT O, QEUS UC, QEUS UM, OCLS C");
}

TEST_F(SchemaTextTest, ColumnAndIndexLinesFollowTheirRules) {
    // A section runs from its dot keyword to the ".." line. The release section comes first, since
    // a text without the right release loads nothing. The unknown sections .odd and .unknown must
    // be skipped without disturbing the table or the data after them.
    const char* text =
        ".rels\r\n4202\r\n..\r\n"
        "# a comment\r\n"
        ".tabl\r\nt1\r\n.coln\r\n"
        "a in\r\nb a\r\nc a 0\r\nd q 5\r\nbare\r\ne\tsn\r\nf d 20\r\ng an 30 extra words\r\n"
        ".indx\r\n"
        "t1_pk ux a\r\nt1_many x a,b,c d,e,f,g\r\nt1_bad y a\r\nt1_nocols x\r\n"
        ".odd\r\nskipped line\r\n"
        "..\r\n"
        ".unknown\r\n.tabl\r\n..\r\n"
        ".data\r\nt1\r\n.csv\r\n1, Mixed Case ,\r\n..\r\n";
    ASSERT_TRUE(LoadSchemaTextFrom(text, kSchemaAll));
    ASSERT_EQ(SchemaTables().size(), 1u);
    const SchemaTable& t = SchemaTables()[0];
    struct Expect {
        const char* name;
        std::int32_t type, length, nullable;
    };
    // Eight column lines give seven columns, because "bare" has no type and is dropped. An "n"
    // after the type letter makes a column not nullable. A missing or zero length takes the type's
    // default, so "c a 0" gets 10 and "e sn" gets 5. The unknown type letter in "d q 5" falls back
    // to text but keeps its length, and words after the length are ignored.
    const Expect columns[] = {
        {"A", kSchemaTypeInteger, 10, 0}, {"B", kSchemaTypeText, 10, 1}, {"C", kSchemaTypeText, 10, 1},
        {"D", kSchemaTypeText, 5, 1},     {"E", kSchemaTypeShort, 5, 0}, {"F", kSchemaTypeDateTime, 20, 1},
        {"G", kSchemaTypeText, 30, 0},
    };
    ASSERT_EQ(t.columns.size(), std::size(columns));
    for (std::size_t i = 0; i < std::size(columns); ++i) {
        EXPECT_EQ(t.columns[i].name, columns[i].name);
        EXPECT_EQ(t.columns[i].type, columns[i].type) << columns[i].name;
        EXPECT_EQ(t.columns[i].length, columns[i].length) << columns[i].name;
        EXPECT_EQ(t.columns[i].nullable, columns[i].nullable) << columns[i].name;
    }
    // Two of the four index lines survive: t1_bad has "y" where "x" or "ux" is expected, and
    // t1_nocols names no column.
    ASSERT_EQ(t.indexes.size(), 2u);
    // Commas and blanks both separate names, and an index keeps at most six columns, so the
    // seventh name, g, is cut off.
    EXPECT_EQ(t.indexes[1].columns, (std::vector<std::string>{"A", "B", "C", "D", "E", "F"}));
    ASSERT_EQ(SchemaDataSets().size(), 1u);
    // Data rows stay as written, with their blanks, case and trailing comma, while table and
    // column names are turned to upper case.
    EXPECT_EQ(SchemaDataSets()[0].rows[0], "1, Mixed Case ,");
}

TEST_F(SchemaTextTest, TextsOfAnotherReleaseOrWithoutOneLoadNothing) {
    automation::ClearPrompts();
    // A text with no release section is refused silently, so no prompt may be recorded.
    EXPECT_FALSE(LoadSchemaTextFrom(".tabl\r\nt\r\n..\r\n", kSchemaAll));
    EXPECT_TRUE(automation::Prompts().empty());
    // The answer is queued before the load that raises the message box. It is used up only if a
    // box with this text appears, which is what the empty PendingAnswers below proves.
    automation::AnswerMessageBox("Invalid release of the metamodel", IDOK, "Internal error");
    EXPECT_FALSE(LoadSchemaTextFrom(".rels\r\n4201\r\n..\r\n.tabl\r\nt\r\n..\r\n", kSchemaAll));
    EXPECT_TRUE(automation::PendingAnswers().empty());
    EXPECT_TRUE(SchemaTables().empty());
}

TEST_F(SchemaTextTest, ListsAreReusedOnlyWhenTheirMaskCoversTheRequest) {
    // Counts are compared with this starting value, since earlier tests may already have parsed.
    int start = SchemaParseCount();
    ASSERT_TRUE(LoadSchemaText(kSchemaTables));
    // The lists loaded for tables do not cover data, so this parses again and replaces them
    // instead of adding to them; the tables are gone afterwards.
    ASSERT_TRUE(LoadSchemaText(kSchemaData));
    EXPECT_EQ(SchemaParseCount(), start + 2);
    EXPECT_TRUE(SchemaTables().empty());
    EXPECT_EQ(SchemaDataSets().size(), 1u);
    ASSERT_TRUE(LoadSchemaText(kSchemaAll));
    // The full load just before covers this request, so it adds no parse: three parses for four
    // loads.
    ASSERT_TRUE(LoadSchemaText(kSchemaTables));
    EXPECT_EQ(SchemaParseCount(), start + 3);
    // PostgreSQL has system columns cmin and cmax; the quoted upper-case names are distinct from
    // them. Only the whole name counts, so CMINX stays unquoted.
    EXPECT_EQ(SqlColumnName("cmin"), "\"CMIN\"");
    EXPECT_EQ(SqlColumnName("CMAX"), "\"CMAX\"");
    EXPECT_EQ(SqlColumnName("CMINX"), "CMINX");
}

TEST_F(SchemaTextTest, TheResetFreesTheSchemaAndStartsTheParseCountOver) {
    ASSERT_TRUE(LoadSchemaText(kSchemaAll));
    ASSERT_FALSE(SchemaTables().empty());
    tq::ResetSchemaTextState();
    EXPECT_TRUE(SchemaTables().empty());
    EXPECT_TRUE(SchemaViews().empty());
    EXPECT_EQ(SchemaParseCount(), 0);
    ASSERT_TRUE(LoadSchemaText(kSchemaTables));
    EXPECT_EQ(SchemaParseCount(), 1) << "a reset schema is parsed again";
}

TEST_F(SchemaTextTest, EachDbmsGetsItsOwnSyntaxEntry) {
    struct Case {
        const char* dbms;
        const char* entry;
    };
    // An entry matches when its name occurs anywhere in the DBMS name, whatever the case:
    // "Informix Oracle" finds ORACLE although it starts otherwise. A name that matches nothing
    // gets DEFAULT.
    const Case cases[] = {
        {"Oracle8 8.0.5", "ORACLE"}, {"Microsoft SQL Server", "SQL SERVER"}, {"PostgreSQL", "POSTGRESQL"},
        {"SQLite", "SQLITE"},        {"Some Other DB", "DEFAULT"},           {"Informix Oracle", "ORACLE"},
    };
    for (const Case& c : cases) {
        const SyntaxEntry* e = ChooseDbmsSyntax(nullptr, c.dbms);
        ASSERT_NE(e, nullptr) << c.dbms;
        EXPECT_EQ(e->name, c.entry) << c.dbms;
    }
    const SyntaxEntry* pg = ChooseDbmsSyntax(nullptr, "PostgreSQL");
    EXPECT_EQ(pg->ModifyColumn, "ALTER TABLE %@TABLNAME% ALTER COLUMN %@COLNNAME% TYPE %@COLNDTTP%");
    EXPECT_EQ(pg->RenameTable, "ALTER TABLE %@OLDNAME% RENAME TO %@NEWNAME%");
    EXPECT_EQ(pg->AddColumn, "ALTER TABLE %@TABLNAME% ADD %@COLNELMT%");
    EXPECT_TRUE(pg->AllowViews && pg->ModifyNumLength && pg->TransactionalDdl);
    const SyntaxEntry* lite = ChooseDbmsSyntax(nullptr, "SQLite");
    // An empty template means there is no such statement; SQLite's ALTER TABLE cannot change a
    // column's type.
    EXPECT_TRUE(lite->ModifyColumn.empty());
    EXPECT_TRUE(lite->ModifyColNull.empty());
    EXPECT_FALSE(lite->ModifyNumLength);
    EXPECT_TRUE(lite->TransactionalDdl);
    EXPECT_FALSE(ChooseDbmsSyntax(nullptr, "Access")->AllowViews);
    EXPECT_TRUE(ChooseDbmsSyntax(nullptr, "Microsoft SQL Server")->ModifyColumn.empty());
    EXPECT_TRUE(ChooseDbmsSyntax(nullptr, "x")->RenameTable.empty());
    EXPECT_FALSE(ChooseDbmsSyntax(nullptr, "x")->TransactionalDdl);
}

TEST_F(SchemaTextTest, IniSectionsOverrideAndAddEntries) {
    // "Dictionary Syntax" lists the entry names, and a "Syntax <name>" section holds the values of
    // each. They must be written before the first ChooseDbmsSyntax, which loads the entries.
    WriteIniString("TQBLV.INI", "Dictionary Syntax", "Oracle", "1");
    WriteIniString("TQBLV.INI", "Dictionary Syntax", "Quorum DB", "1");
    WriteIniString("TQBLV.INI", "Syntax Oracle", "ModifyColumn", "<undef>");
    WriteIniString("TQBLV.INI", "Syntax Oracle", "AllowViews", "0");
    WriteIniString("TQBLV.INI", "Syntax Quorum DB", "RenameTable", "RENAME %@OLDNAME% AS %@NEWNAME%");
    const SyntaxEntry* oracle = ChooseDbmsSyntax(nullptr, "Oracle 9");
    ASSERT_NE(oracle, nullptr);
    // The value <undef> empties a template, whereas a key left out keeps an inherited one, as
    // DropIndex does below.
    EXPECT_TRUE(oracle->ModifyColumn.empty());
    EXPECT_TRUE(oracle->AllowViews);  // 0 inherits the default's yes
    // Both QUORUM DB and ORACLE occur in this name, and the entry added by the INI file wins.
    const SyntaxEntry* quorum = ChooseDbmsSyntax(nullptr, "Quorum DB on Oracle");
    ASSERT_NE(quorum, nullptr);
    EXPECT_EQ(quorum->name, "QUORUM DB");
    EXPECT_EQ(quorum->RenameTable, "RENAME %@OLDNAME% AS %@NEWNAME%");
    EXPECT_EQ(quorum->DropIndex, "DROP INDEX %@INDXNAME%");

    // Entries already loaded would hide the changed INI value, so they are freed to have it read
    // again.
    FreeDbmsSyntax(nullptr);
    // For a yes/no setting <undef> is the way to say no, since 0 counts as not set.
    WriteIniString("TQBLV.INI", "Syntax Oracle", "AllowViews", "<undef>");
    EXPECT_FALSE(ChooseDbmsSyntax(nullptr, "Oracle 9")->AllowViews);
}

TEST_F(SchemaTextTest, SyntaxWithoutDefaultKeepsEntriesAsWritten) {
    // With no default entry in the text there is nothing to inherit from, so <undef> stays as
    // literal text, yes is kept as -1, and a name without a match gives null.
    ASSERT_TRUE(LoadDbmsSyntaxFromText(nullptr, "[Alpha]\r\nDropIndex=<undef>\r\nAllowViews=yes\r\n"));
    const SyntaxEntry* e = ChooseDbmsSyntax(nullptr, "alpha one");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->DropIndex, "<undef>");
    EXPECT_EQ(e->AllowViews, -1);
    EXPECT_EQ(ChooseDbmsSyntax(nullptr, "beta"), nullptr);
}

}  // namespace
}  // namespace tq::test
