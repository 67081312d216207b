// A conceptual model file through the whole engine on every backend: consolidated into an
// empty dictionary and extracted back equal up to renumbering, re-consolidated unchanged,
// simulated and compared without a trace, and the bad files the walk refuses or reads
// only in part.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "cdm/cdm_class_descriptions.h"
#include "cdm/cdm_consolidation_run.h"
#include "cdm/cdm_extraction.h"
#include "cdm/cdm_run_engines.h"
#include "dictionary_db/cursor.h"
#include "dictionary_db/db_services.h"
#include "dictionary_db/odbc_api.h"
#include "foundation/messages/messages_window.h"
#include "platform/user/automation.h"
#include "repository/class_engine/class_run_rows.h"
#include "repository/consolidate_object.h"
#include "repository/id_maps.h"
#include "repository/model_lookups.h"
#include "repository/run_context.h"
#include "repository/run_drivers.h"
#include "repository/run_object_rows.h"
#include "repository/selection_set.h"
#include "resources/cdm_ids.h"
#include "resources/messages_window_ids.h"
#include "resources/repository_ids.h"
#include "tests/cdm/cdm_file_builder.h"
#include "tests/cdm/cdm_run_fixture.h"
#include "tests/dictionary_db/table_dump.h"
#include "tests/repository/run_dialog_stand_ins.h"
#include "tests/support/dictionary_invariants.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

// What differs between a generated file and one extracted from it: the state marks, the
// dates and the author the dictionary gives, and the extraction date.
const std::set<std::string> kStamps = {"@", "USER", "CDAT", "MDAT", "EDAT", "POID"};

TEST_P(CdmRunTest, AModelWithEveryClassComesBackEqualFromAnEmptyDictionary) {
    const std::string source = Path("orders.cdm");
    ASSERT_TRUE(GenerateCdmModelFile(source, 9));
    ASSERT_EQ(ConsolidateNew(source), 1) << Messages();
    const std::string extracted = Path("extracted.cdm");
    ASSERT_EQ(Extract(extracted), 1) << Messages();
    EXPECT_EQ(CanonicalModelFile(extracted, kStamps), CanonicalModelFile(source, kStamps));

    // Unchanged, consolidated again and extracted again: the same file but its date.
    const long objects = Objects();
    RunContext again = Run(extracted, kRunModeConsolidate);
    again.modelId = ModelId();
    ASSERT_EQ(ConsolidateCdmModelFile(nullptr, &again), 1) << Messages();
    EXPECT_EQ(Objects(), objects);
    const std::string second = Path("second.cdm");
    ASSERT_EQ(Extract(second), 1);
    EXPECT_EQ(CanonicalModelFile(second, {"EDAT"}), CanonicalModelFile(extracted, {"EDAT"}));
}

// The rows of a table's data in the file, each of `width` lines, in the other order.
std::string WithRowsReversed(const std::string& file, const std::string& table, std::size_t width) {
    const std::string begin = "/BEGIN_DATA " + table + "\r\n", end = "/END_TABLE " + table + "\r\n";
    const std::size_t from = file.find(begin) + begin.size(), to = file.find(end, from);
    std::vector<std::string> lines;
    for (std::size_t at = from; at < to;) {
        const std::size_t next = file.find("\r\n", at) + 2;
        lines.push_back(file.substr(at, next - at));
        at = next;
    }
    std::string rows;
    for (std::size_t row = lines.size() / width; row-- > 0;) {
        for (std::size_t line = 0; line < width; ++line) {
            rows += lines[row * width + line];
        }
    }
    return file.substr(0, from) + rows + file.substr(to);
}

// An extraction's text with its extraction date (the model's EDAT) blanked.
std::string WithoutExtractionDate(std::string text) {
    const std::string table = "/BEGIN_TABLE QELMODL\r\n", data = "/BEGIN_DATA QELMODL\r\n";
    const std::size_t columns = text.find(table) + table.size(), values = text.find(data, columns);
    std::size_t column = 0;
    for (std::size_t at = columns; at < values && text.compare(at, 5, "EDAT ") != 0;
         at = text.find("\r\n", at) + 2) {
        ++column;
    }
    // Value lines, a long text's lines ending in a backslash but its last.
    std::size_t at = values + data.size();
    for (std::size_t value = 0; value < column;) {
        const std::size_t end = text.find("\r\n", at);
        value += end == at || text[end - 1] != '\\' ? 1 : 0;
        at = end + 2;
    }
    return text.replace(at, text.find("\r\n", at) - at, "#");
}

// Two extractions of an unchanged model are one file but for their date, whatever order the
// runs before them wrote the model's rows in: a run rewrites each sub-model's diagram, which
// moves its row to the end of the table on a server that keeps no order of its own.
TEST_P(CdmRunTest, TwoExtractionsOfAnUnchangedModelDifferOnlyInTheirDate) {
    const std::string source = Path("orders.cdm");
    ASSERT_TRUE(GenerateCdmModelFile(source, 6, "Orders", "ORD", 1000, true, {"Sales", "SAL"}, 2));
    ASSERT_EQ(ConsolidateNew(source), 1) << Messages();
    // As the server's own upkeep does in time: with its tables' statistics, it reads a table as
    // small as the sub-models' in the order of its storage.
    if (GetParam() == DbBackend::PostgreSQL) {
        ASSERT_TRUE(ExecuteSqlText(nullptr, "ANALYZE"));
        ASSERT_TRUE(CommitTransaction(nullptr));
    }
    const std::string first = Path("first.cdm"), reordered = Path("reordered.cdm"),
                      second = Path("second.cdm");
    ASSERT_EQ(Extract(first), 1) << Messages();
    // The same model, its sub-model diagrams listed the other way round.
    WriteFile(reordered, WithRowsReversed(ReadFile(first), "QELSUBG", 4));
    ASSERT_NE(ReadFile(reordered), ReadFile(first));
    RunContext run = Run(reordered, kRunModeConsolidate);
    run.modelId = ModelId();
    ASSERT_EQ(ConsolidateCdmModelFile(nullptr, &run), 1) << Messages();
    ASSERT_EQ(Extract(second), 1) << Messages();
    EXPECT_EQ(WithoutExtractionDate(ReadFile(second)), WithoutExtractionDate(ReadFile(first)));
}

TEST_P(CdmRunTest, SimulationAndComparisonRollBackAndReturnOne) {
    const std::string source = Path("orders.cdm");
    ASSERT_TRUE(GenerateCdmModelFile(source, 4));
    ASSERT_EQ(ConsolidateNew(source), 1);
    const std::string extracted = Path("extracted.cdm");
    ASSERT_EQ(Extract(extracted), 1);
    const long objects = Objects();
    const long stamp = QueryNumber("SELECT MAX(MDAT) FROM OBJT");
    for (int mode : {kRunModeSimulate, kRunModeCompare}) {
        RunContext run = Run(extracted, mode);
        run.modelId = ModelId();
        EXPECT_EQ(ConsolidateCdmModelFile(nullptr, &run), 1) << mode << Messages();
        EXPECT_EQ(Objects(), objects);
        EXPECT_EQ(QueryNumber("SELECT MAX(MDAT) FROM OBJT"), stamp);
    }
}

TEST_P(CdmRunTest, ConfirmationAnsweredNoLeavesTheDictionaryUnchanged) {
    const std::string source = Path("orders.cdm");
    ASSERT_TRUE(GenerateCdmModelFile(source, 3));
    automation::AnswerMessageBox("create the project", IDYES);
    automation::AnswerMessageBox("commit the consolidation", IDNO);
    RunContext run = Run(source, kRunModeConsolidate);
    run.options.Confirmation = 1;
    EXPECT_EQ(ConsolidateCdmModelFile(nullptr, &run), 0);
    EXPECT_EQ(Objects(), 0);
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM MODL"), 0);
}

// Rows whose parents the run does not know are left aside, each with a warning line.
TEST_P(CdmRunTest, ChildrenBeforeTheirParentsAreLeftAsideWithAWarning) {
    const std::string path = Path("links-first.cdm");
    {
        CdmFileBuilder b(path);
        b.Head();
        WriteModelTable(b, 1, "Orders", "ORD", "Sales", "SAL");
        b.Begin(kCdmLinkDescription);
        b.Row({{"@", "1"}, {"OID", "5"}, {"LINK", "5"}, {"NAME", "early"}, {"ENTT", "2"}, {"ASSC", "3"}});
        b.Begin(kCdmEntityDescription);
        b.Row({{"@", "1"}, {"OID", "2"}, {"ENTT", "2"}, {"NAME", "Client"}, {"CODE", "CLI"}});
        b.Begin(kCdmAssociationDescription);
        b.Row({{"@", "1"}, {"OID", "3"}, {"ASSC", "3"}, {"NAME", "Orders"}, {"CODE", "ORDR"}});
        b.Begin(kCdmDataItemDescription);
        // An unknown domain is no domain; an unknown entity drops the property.
        b.Row({{"@", "1"}, {"OID", "6"}, {"INFO", "6"}, {"NAME", "Amount"}, {"CODE", "AMT"}, {"DOMN", "77"}});
        b.Begin(kCdmEntityPropertyDescription);
        b.Row({{"@", "1"}, {"OID", "7"}, {"PENT", "7"}, {"ENTT", "99"}, {"INFO", "6"}});
        ASSERT_TRUE(b.Close());
    }
    ASSERT_EQ(ConsolidateNew(path), 1) << Messages();
    EXPECT_EQ(Count("MCDLINK", "1=1"), 0);
    EXPECT_EQ(Count("MCDPENT", "1=1"), 0);
    EXPECT_EQ(Count("MCDINFO", "DOMN=0 OR DOMN IS NULL"), 1);
    EXPECT_NE(Messages().find("Warning: the object 5 of the table QELLINK"), std::string::npos) << Messages();
    EXPECT_NE(Messages().find("Warning: the object 7 of the table QELPENT"), std::string::npos);
}

// References that name the wrong thing, each in a file of a model of its own: a link's
// entity that is an association, an inheritance that makes an entity its own ancestor (at
// once, or through two or three inheritances) is left aside; a data item whose domain is
// an entity, or no row at all, keeps no domain. Two entities of one code are both kept. Each
// says so in one warning line, and nothing is attached to another object.
TEST_P(CdmRunTest, WrongReferencesAreLeftAsideOrDroppedAndAlwaysSaid) {
    struct Case {
        const char* what;
        std::string itemDomain = "2";
        std::string linkEntity = "3";
        std::vector<std::pair<long, long>> inheritances = {{8, 3}};  // number, parent entity
        std::vector<std::pair<long, long>> children = {{8, 4}};      // inheritance, child entity
        std::string thirdCode = "ENT3";                              // of an entity nothing hangs on
        std::string warning;
        std::string count;  // a count of the case's model (M)
        long expected;
    };
    const std::string aside = "is left aside: an object it depends on is not in the run";
    const std::string dropped = "is kept without the object it names, which is not in the run";
    // Counts of the case's model M.
    const std::string items =
        "SELECT COUNT(*) FROM MCDINFO WHERE INFO IN (SELECT OBJT FROM OBJT WHERE MODL=M) AND "
        "(DOMN IS NULL OR DOMN=0)";
    const std::string links = "SELECT COUNT(*) FROM OBJT WHERE MODL=M AND CLSS=6";
    const std::string inheritanceLinks = "SELECT COUNT(*) FROM OBJT WHERE MODL=M AND CLSS=11";
    // Each case says only what it changes of a file where every reference is right.
    const Case cases[] = {
        {.what = "a domain that is an entity",
         .itemDomain = "3",
         .warning = "the object 7 of the table QELINFO " + dropped,
         .count = items,
         .expected = 1},
        {.what = "a domain that is no row",
         .itemDomain = "77",
         .warning = "the object 7 of the table QELINFO " + dropped,
         .count = items,
         .expected = 1},
        {.what = "a link whose entity is an association",
         .linkEntity = "6",
         .warning = "the object 9 of the table QELLINK " + aside,
         .count = links,
         .expected = 0},
        {.what = "an entity that inherits from itself",
         .children = {{8, 4}, {8, 3}},
         .warning = "the object 14 of the table QELLINH " + aside,
         .count = inheritanceLinks,
         .expected = 1},
        {.what = "two entities that inherit from each other",
         .inheritances = {{8, 3}, {10, 4}},
         .children = {{8, 4}, {10, 3}},
         .warning = "the object 14 of the table QELLINH " + aside,
         .count = inheritanceLinks,
         .expected = 1},
        {.what = "a cycle through three entities",
         .inheritances = {{8, 3}, {10, 4}, {11, 5}},
         .children = {{8, 4}, {10, 5}, {11, 3}},
         .warning = "the object 15 of the table QELLINH " + aside,
         .count = inheritanceLinks,
         .expected = 2},
        {.what = "two entities of one code",
         .thirdCode = "ENT1",
         .warning =
             "the row 5 of the table QELENTT is left aside: its code is the code of another row of its "
             "table",
         .count = "SELECT COUNT(*) FROM OBJT WHERE MODL=M AND CLSS=4 AND CODE='ENT1'",
         .expected = 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string code = "W" + std::to_string(++n);
        const std::string path = Path(code + ".cdm");
        {
            CdmFileBuilder b(path);
            b.Head();
            WriteModelTable(b, 1, "Wrong " + code, code, "Sales", "SAL");
            b.Begin(kCdmDomainDescription);
            b.Row({{"@", "1"}, {"OID", "2"}, {"DOMN", "2"}, {"NAME", "Money"}, {"CODE", "MONEY"}});
            b.Begin(kCdmDataItemDescription);
            b.Row({{"@", "1"},
                   {"OID", "7"},
                   {"INFO", "7"},
                   {"NAME", "Amount"},
                   {"CODE", "AMT"},
                   {"DOMN", c.itemDomain}});
            b.Begin(kCdmEntityDescription);
            const std::string codes[] = {"ENT1", "ENT2", c.thirdCode};
            for (int e = 0; e < 3; ++e) {
                const std::string oid = std::to_string(3 + e);
                b.Row(
                    {{"@", "1"}, {"OID", oid}, {"ENTT", oid}, {"NAME", "Entity " + oid}, {"CODE", codes[e]}});
            }
            b.Begin(kCdmAssociationDescription);
            b.Row({{"@", "1"}, {"OID", "6"}, {"ASSC", "6"}, {"NAME", "Holds"}, {"CODE", "HOLDS"}});
            b.Begin(kCdmLinkDescription);
            b.Row({{"@", "1"},
                   {"OID", "9"},
                   {"LINK", "9"},
                   {"NAME", "holds"},
                   {"ENTT", c.linkEntity},
                   {"ASSC", "6"}});
            b.Begin(kCdmInheritanceDescription);
            for (const auto& [number, parent] : c.inheritances) {
                b.Row({{"@", "1"},
                       {"OID", std::to_string(number)},
                       {"INHR", std::to_string(number)},
                       {"NAME", "Kinds " + std::to_string(number)},
                       {"ENTT", std::to_string(parent)}});
            }
            b.Begin(kCdmInheritanceLinkDescription);
            long link = 12;
            for (const auto& [inheritance, child] : c.children) {
                const std::string oid = std::to_string(++link);
                b.Row({{"@", "1"},
                       {"OID", oid},
                       {"LINH", oid},
                       {"INHR", std::to_string(inheritance)},
                       {"ENTT", std::to_string(child)}});
            }
            b.Begin("QELSUBM", CreateObjectListTable());
            ASSERT_TRUE(b.Close());
        }
        ClearMessagesWindow();
        automation::AnswerMessageBox(n == 1 ? "create the project" : "create it", IDYES);
        RunContext run = Run(path, kRunModeConsolidate, ("Wrong " + code).c_str(), code.c_str());
        ASSERT_EQ(ConsolidateCdmModelFile(nullptr, &run), 1) << Messages();
        const std::string lines = Messages();
        EXPECT_NE(lines.find("Warning: " + c.warning), std::string::npos) << lines;
        std::size_t warnings = 0;
        for (std::size_t at = lines.find("Warning: "); at != std::string::npos;
             at = lines.find("Warning: ", at + 1)) {
            ++warnings;
        }
        EXPECT_EQ(warnings, 1u) << lines;
        std::string sql = c.count;
        sql.replace(sql.find("MODL=M") + 5, 1, std::to_string(ModelId(code.c_str())));
        EXPECT_EQ(QueryNumber(sql), c.expected) << sql;
    }
}

// An entity the user declines to recreate is skipped: what hangs on it (its links,
// relationship, properties, inheritance and, through that, the inheritance's links) goes
// with it, without a word where the file left it unchanged, and the rule that names it drops it
// from its list rather than keep the id of an object the dictionary no longer has. The link
// the file changed is lost with it, and said. A row naming an object the file does not hold
// still says so.
TEST_P(CdmRunTest, WhatHangsOnASkippedObjectGoesWithItAndOnlyItsChangesAreSaid) {
    const std::string source = Path("orders.cdm");
    ASSERT_TRUE(GenerateCdmModelFile(source, 4));
    ASSERT_EQ(ConsolidateNew(source), 1) << Messages();
    const std::string path = Path("extracted.cdm");
    ASSERT_EQ(Extract(path), 1);
    const std::string gone = std::to_string(QueryNumber("SELECT OBJT FROM OBJT WHERE CODE='ENT0'"));
    const std::string kept = std::to_string(QueryNumber("SELECT OBJT FROM OBJT WHERE CODE='ENT1'"));
    ASSERT_TRUE(EditModelFile(path, {{"QELLINK", "@", "2", "ENTT", gone},
                                     {"QELLINK", "CMAX", "1", "ENTT", gone},
                                     {"QELPENT", "@", "2", "ENTT", kept},
                                     {"QELPENT", "ENTT", "424242", "ENTT", kept},
                                     {"QELRULE", "@", "2", "CODE", "RUL0"}}));
    ASSERT_EQ(ObjectListsByCode(),
              (std::vector<std::string>{"MCDRULE RUL0: ENT0 ITEM0", "MCDRULE RUL1: ENT1 ITEM1"}));
    const long links = Count("MCDLINK", "\"CMAX\"='1'");
    const std::string changedLink =
        std::to_string(QueryNumber("SELECT LNKN FROM MCDLINK WHERE ENTT=" + gone));
    ASSERT_TRUE(RunAndCommit("DELETE FROM MCDENTT WHERE ENTT=" + gone));
    ASSERT_TRUE(RunAndCommit("DELETE FROM OBJT WHERE OBJT=" + gone));
    std::vector<std::string> asked;
    automation::OnDialogOpen(IDD_CONFIRM_WITH_ALL, [&asked](HWND dialog) {
        char text[512] = "";
        GetWindowText(GetDlgItem(dialog, IDC_CONFIRM_TEXT), text, sizeof text);
        asked.push_back(text);
        automation::PressButton(dialog, IDC_CONFIRM_NO);
    });
    ClearMessagesWindow();
    RunContext run = Run(path, kRunModeConsolidate);
    run.modelId = ModelId();
    ASSERT_EQ(ConsolidateCdmModelFile(nullptr, &run), 1) << Messages();
    EXPECT_EQ(asked,
              (std::vector<std::string>{
                  "The Entity \"ENT0\" has been deleted from the dictionary. Do you want to recreate it?"}));
    EXPECT_EQ(Count("MCDLINK", "\"CMAX\"='1'"), links);
    EXPECT_EQ(ObjectListsByCode(),
              (std::vector<std::string>{"MCDRULE RUL0: ITEM0", "MCDRULE RUL1: ENT1 ITEM1"}));
    const std::string lines = Messages();
    std::size_t warnings = 0;
    for (std::size_t at = lines.find("left aside"); at != std::string::npos;
         at = lines.find("left aside", at + 1)) {
        ++warnings;
    }
    EXPECT_EQ(warnings, 2u) << lines;
    EXPECT_NE(lines.find("of the table QELPENT is left aside: an object it depends on is not in the run"),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("Warning: the object " + changedLink +
                         " of the table QELLINK is left aside: the file adds or changes it, but an object it "
                         "depends on is skipped"),
              std::string::npos)
        << lines;
}

// A link whose association names an entity is left aside with its warning line, and the
// dictionary's rows for it stay as they were: its membership too, though the file writes its
// sub-models' memberships again and lists it among them. The link stands for the dictionary's
// by its id in an extracted file; in the file as first written, whose rows are new and whose
// numbers are its own, and in a run by key, by its name, which stands for its code.
TEST_P(CdmRunTest, ARowLeftAsideKeepsItsMembershipsAsTheyWere) {
    const std::string source = Path("orders.cdm");
    ASSERT_TRUE(GenerateCdmModelFile(source, 6, "Orders", "ORD", 1000, false, {"Sales", "SAL"}, 2));
    ASSERT_EQ(ConsolidateNew(source), 1) << Messages();
    const std::string link = std::to_string(QueryNumber("SELECT MIN(LNKN) FROM MCDLINK"));
    ASSERT_EQ(Count("OBJT", "OBJT=" + link + " AND NAME='Link 0'"), 1);
    const long members = Count("SUBO", "1=1");
    ASSERT_EQ(Count("SUBO", "OBJT=" + link), 1);
    struct Case {
        const char* what;
        bool extracted;
        bool byKey;
    };
    for (const Case& c :
         {Case{"an extracted file", true, false}, Case{"the file as first written", false, false},
          Case{"an extracted file matched by key", true, true}}) {
        SCOPED_TRACE(c.what);
        const std::string path = Path("case.cdm");
        if (c.extracted) {
            ASSERT_EQ(Extract(path), 1) << Messages();
        } else {
            WriteFile(path, ReadFile(source));
        }
        // The link of ASS0 to ENT0, and ENT1, by their numbers in the file; the sub-models written
        // again (new in the file as first written).
        const std::string number = c.extracted ? link : "1024";
        const std::string entity =
            c.extracted ? std::to_string(QueryNumber("SELECT OBJT FROM OBJT WHERE CODE='ENT1'")) : "1016";
        std::vector<CellEdit> edits = {{"QELLINK", "@", c.extracted ? "2" : "1", "OID", number},
                                       {"QELLINK", "ASSC", entity, "OID", number}};
        if (c.extracted) {
            edits.push_back({"QELSUBM", "@", "2", "CODE", "OVW"});
            edits.push_back({"QELSUBM", "@", "2", "CODE", "DET"});
        }
        ASSERT_TRUE(EditModelFile(path, edits));
        automation::AllowUnusedAnswers();
        automation::OnDialogOpen(IDD_CONFIRM_WITH_ALL,
                                 [](HWND dialog) { automation::PressButton(dialog, IDC_CONFIRM_YES_ALL); });
        if (c.byKey) {
            automation::AnswerMessageBox("consolidation conditions are unusual", IDYES);
        }
        for (int i = 0; i < 2; ++i) {
            automation::AnswerMessageBox("update the sub-model", IDYES);
        }
        ClearMessagesWindow();
        RunContext run = Run(path, kRunModeConsolidate);
        run.modelId = c.byKey ? 0 : ModelId();
        ASSERT_EQ(ConsolidateCdmModelFile(nullptr, &run), 1) << Messages();
        automation::ClearAnswers();
        EXPECT_EQ(run.subMode, c.byKey ? kRunSubModeMatchedByKey : kRunSubModeNormal);
        const std::string lines = Messages();
        EXPECT_EQ(CountInText(lines, "Warning: "), 1u) << lines;
        EXPECT_NE(
            lines.find("Warning: the object " + number +
                       " of the table QELLINK is left aside: an object it depends on is not in the run"),
            std::string::npos)
            << lines;
        EXPECT_EQ(Count("SUBO", "OBJT=" + link), 1);
        EXPECT_EQ(Count("SUBO", "1=1"), members);
        EXPECT_EQ(DictionaryInvariantBreaks(), std::vector<std::string>{});
    }
}

// A row with two parents, one the file does not hold and one the run skips (marked deleted),
// is left aside with its warning line whichever of the two comes first: the unknown one
// outweighs the skipped one. A row whose only missing parent is skipped goes with it, said as
// lost since the file adds it.
TEST_P(CdmRunTest, AnUnknownParentOutweighsASkippedOneInEitherOrder) {
    struct Case {
        const char* what;
        const char* tag;
        const char* numberColumn;
        const char* secondColumn;  // the first is the entity
        long number;
        long entity;
        long second;
        bool warned;
    };
    // Entities 2 (kept) and 3 (deleted), associations 4 and 5, data items 6 and 7; 90 and up
    // are no row of the file.
    const Case cases[] = {
        {"a property of no entity and a deleted item", "QELPENT", "PENT", "INFO", 10, 99, 7, true},
        {"a property of a deleted entity and no item", "QELPENT", "PENT", "INFO", 11, 3, 98, true},
        {"a property of a deleted entity", "QELPENT", "PENT", "INFO", 12, 3, 6, false},
        {"a property of no item", "QELPENT", "PENT", "INFO", 13, 2, 97, true},
        {"a link of no entity and a deleted association", "QELLINK", "LINK", "ASSC", 20, 99, 5, true},
        {"a link of a deleted entity and no association", "QELLINK", "LINK", "ASSC", 21, 3, 96, true},
        {"a link of a deleted association", "QELLINK", "LINK", "ASSC", 22, 2, 5, false},
    };
    const std::string path = Path("two-parents.cdm");
    {
        CdmFileBuilder b(path);
        b.Head();
        WriteModelTable(b, 1, "Orders", "ORD", "Sales", "SAL");
        b.Begin(kCdmEntityDescription);
        b.Row({{"@", "1"}, {"OID", "2"}, {"ENTT", "2"}, {"NAME", "Client"}, {"CODE", "CLI"}});
        b.Row({{"@", "4"}, {"OID", "3"}, {"ENTT", "3"}, {"NAME", "Gone"}, {"CODE", "GONE"}});
        b.Begin(kCdmAssociationDescription);
        b.Row({{"@", "1"}, {"OID", "4"}, {"ASSC", "4"}, {"NAME", "Orders"}, {"CODE", "ORDR"}});
        b.Row({{"@", "4"}, {"OID", "5"}, {"ASSC", "5"}, {"NAME", "Returns"}, {"CODE", "RETN"}});
        b.Begin(kCdmDataItemDescription);
        b.Row({{"@", "1"}, {"OID", "6"}, {"INFO", "6"}, {"NAME", "Amount"}, {"CODE", "AMT"}});
        b.Row({{"@", "4"}, {"OID", "7"}, {"INFO", "7"}, {"NAME", "Rebate"}, {"CODE", "REB"}});
        for (const char* tag : {"QELPENT", "QELLINK"}) {
            const bool properties = std::string(tag) == "QELPENT";
            b.Begin(properties ? kCdmEntityPropertyDescription : kCdmLinkDescription);
            for (const Case& c : cases) {
                if (std::string(c.tag) == tag) {
                    const std::string number = std::to_string(c.number);
                    b.Row({{"@", "1"},
                           {"OID", number},
                           {c.numberColumn, number},
                           {"ENTT", std::to_string(c.entity)},
                           {c.secondColumn, std::to_string(c.second)}});
                }
            }
            // One row of each table with both parents known, which the run keeps.
            b.Row({{"@", "1"},
                   {"OID", properties ? "14" : "23"},
                   {properties ? "PENT" : "LINK", properties ? "14" : "23"},
                   {"ENTT", "2"},
                   {properties ? "INFO" : "ASSC", properties ? "6" : "4"}});
        }
        b.Begin("QELSUBM", CreateObjectListTable());
        ASSERT_TRUE(b.Close());
    }
    ASSERT_EQ(ConsolidateNew(path), 1) << Messages();
    EXPECT_EQ(Count("OBJT", "CODE IN ('GONE','RETN','REB')"), 0);
    EXPECT_EQ(Count("MCDPENT", "1=1"), 1);
    EXPECT_EQ(Count("MCDLINK", "1=1"), 1);
    const std::string lines = Messages();
    std::size_t warned = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string line =
            "Warning: the object " + std::to_string(c.number) + " of the table " + c.tag + " is left aside: ";
        EXPECT_EQ(lines.find(line + "an object it depends on is not in the run") != std::string::npos,
                  c.warned)
            << lines;
        EXPECT_EQ(lines.find(line + "the file adds or changes it, but an object it depends on is skipped") !=
                      std::string::npos,
                  !c.warned)
            << lines;
        ++warned;
    }
    std::size_t warnings = 0;
    for (std::size_t at = lines.find("Warning: "); at != std::string::npos;
         at = lines.find("Warning: ", at + 1)) {
        ++warnings;
    }
    EXPECT_EQ(warnings, warned) << lines;
}

// A new model takes every object but those the file marks deleted: a rule's list drops them,
// and never keeps their file numbers as if they were ids of the dictionary.
TEST_P(CdmRunTest, ANewModelsRuleListsDropTheObjectsItSkips) {
    const std::string source = Path("orders.cdm");
    ASSERT_TRUE(GenerateCdmModelFile(source, 4));
    ASSERT_TRUE(EditModelFile(
        source, {{"QELINFO", "@", "4", "CODE", "ITEM0"}, {"QELENTT", "@", "5", "CODE", "ENT1"}}));
    ASSERT_EQ(ConsolidateNew(source), 1) << Messages();
    EXPECT_EQ(Count("OBJT", "CODE IN ('ITEM0','ENT1')"), 0);
    EXPECT_EQ(ObjectListsByCode(), (std::vector<std::string>{"MCDRULE RUL0: ENT0", "MCDRULE RUL1: ITEM1"}));
}

// A table whose column lines are missing: the line says whether the run goes on without
// the table or stops there.
TEST_P(CdmRunTest, ATableWithoutItsColumnsIsLeftUnreadOrStopsTheRunAndSaysWhich) {
    struct Case {
        const char* table;
        int result;
        const char* line;
        long objects;  // after the run
    };
    const Case cases[] = {
        {"QELENTT", 1, "Warning: the table QELENTT is left unread: its columns cannot be read", 2},
        {"QELDOMN", 0, "The columns of the table QELDOMN cannot be read: the run stops.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const std::string path = Path("columnless.cdm");
        {
            CdmFileBuilder b(path);
            b.Head();
            WriteModelTable(b, 1, "Orders", "ORD", "Sales", "SAL");
            b.Begin(kCdmDomainDescription);
            b.Row({{"@", "1"}, {"OID", "2"}, {"DOMN", "2"}, {"NAME", "Money"}, {"CODE", "MNY"}});
            b.Begin(kCdmEntityDescription);
            b.Row({{"@", "1"}, {"OID", "3"}, {"ENTT", "3"}, {"NAME", "Client"}, {"CODE", "CLI"}});
            b.Begin(kCdmAssociationDescription);
            b.Row({{"@", "1"}, {"OID", "4"}, {"ASSC", "4"}, {"NAME", "Orders"}, {"CODE", "ORDR"}});
            ASSERT_TRUE(b.Close());
        }
        std::string text = ReadFile(path);
        const std::size_t columns = text.find('\n', text.find(std::string("/BEGIN_TABLE ") + c.table)) + 1;
        text.erase(columns, text.find(std::string("/BEGIN_DATA ") + c.table) - columns);
        WriteFile(path, text);
        ClearMessagesWindow();
        automation::AnswerMessageBox("create the project", IDYES);
        RunContext run = Run(path, kRunModeConsolidate);
        EXPECT_EQ(ConsolidateCdmModelFile(nullptr, &run), c.result) << Messages();
        const std::string lines = Messages();
        EXPECT_NE(lines.find(c.line), std::string::npos) << lines;
        EXPECT_EQ(lines.find(c.result ? "the run stops" : "left unread"), std::string::npos) << lines;
        EXPECT_EQ(Objects(), c.objects);
        for (const char* table : {"MCDDOMN", "MCDASSC", "OBJT", "MODL", "PROJ"}) {
            ASSERT_TRUE(RunAndCommit(std::string("DELETE FROM ") + table));
        }
    }
}

TEST_P(CdmRunTest, BadFilesStopTheRunWithNothingWritten) {
    struct Case {
        const char* name;
        void (*write)(CdmFileBuilder& b);
    };
    const Case cases[] = {
        {"objects before the model",
         [](CdmFileBuilder& b) {
             b.Head();
             b.Begin(kCdmEntityDescription);
             b.Row({{"@", "1"}, {"OID", "2"}, {"ENTT", "2"}, {"NAME", "Client"}, {"CODE", "CLI"}});
             WriteModelTable(b, 1, "Orders", "ORD", "Sales", "SAL");
         }},
        {"no header", [](CdmFileBuilder& b) { WriteModelTable(b, 1, "Orders", "ORD", "Sales", "SAL"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("bad.cdm");
        {
            CdmFileBuilder b(path);
            c.write(b);
            ASSERT_TRUE(b.Close());
        }
        automation::AnswerMessageBox("Unknown file format", IDOK);
        RunContext run = Run(path, kRunModeConsolidate);
        EXPECT_EQ(ConsolidateCdmModelFile(nullptr, &run), 0);
        EXPECT_EQ(Objects(), 0);
    }
    // Cut inside the entities: the rows read before the cut are not kept either.
    const std::string whole = Path("whole.cdm");
    ASSERT_TRUE(GenerateCdmModelFile(whole, 6));
    std::string text = ReadFile(whole);
    const std::string cut = Path("cut.cdm");
    WriteFile(cut, text.substr(0, text.find("Entity 3")));
    automation::AnswerMessageBox("create the project", IDYES);
    automation::AnswerMessageBox("Unknown file format", IDOK);
    RunContext run = Run(cut, kRunModeConsolidate);
    EXPECT_EQ(ConsolidateCdmModelFile(nullptr, &run), 0);
    EXPECT_EQ(Objects(), 0);
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM PROJ"), 0);
}

// Damaged files, each made from one whole file and consolidated through the command, as the
// user starts it: a file whose lines do not end in CR LF, that is cut (inside a table or in its
// last line), or whose values do not end on a whole row (a value line lost or added, a column
// line lost, a table ended by another's end) is refused with its box and leaves the dictionary
// as it was; a value that does not fit its field, or a row that repeats an object, leaves that
// row aside with a warning line and the rest of the model kept as the file has it. No run ends
// without saying why.
TEST_P(CdmRunTest, DamagedFilesAreRefusedOrTheirRowsLeftAsideAndAlwaysSaySo) {
    const std::string whole = Path("whole.cdm");
    {
        CdmFileBuilder b(whole);
        b.Head();
        WriteModelTable(b, 1, "Orders", "ORD", "Sales", "SAL");
        b.Begin(kCdmDataItemDescription);
        b.Row({{"@", "1"},
               {"OID", "5"},
               {"INFO", "5"},
               {"NAME", "Title"},
               {"CODE", "TITLE"},
               {"DTTP", "A80"},
               {"MLEN", "80"}});
        b.Row({{"@", "1"},
               {"OID", "6"},
               {"INFO", "6"},
               {"NAME", "Isbn"},
               {"CODE", "ISBN"},
               {"DTTP", "A13"},
               {"MLEN", "13"}});
        b.Begin(kCdmEntityDescription);
        b.Row({{"@", "1"},
               {"OID", "2"},
               {"ENTT", "2"},
               {"NAME", "Client"},
               {"CODE", "CLI"},
               {"NBRC", "4242"},
               {"GENE", "1"}});
        b.Row(
            {{"@", "1"}, {"OID", "3"}, {"ENTT", "3"}, {"NAME", "Supplier"}, {"CODE", "SUP"}, {"NBRC", "77"}});
        b.Begin(kCdmAssociationDescription);
        b.Row({{"@", "1"}, {"OID", "4"}, {"ASSC", "4"}, {"NAME", "Orders"}, {"CODE", "ORDR"}});
        b.Begin("QELSUBM", CreateObjectListTable());
        ASSERT_TRUE(b.Close());
    }
    const std::string text = ReadFile(whole);
    auto replaced = [&](const std::string& from, const std::string& to, std::size_t after = 0) {
        std::string t = text;
        const std::size_t at = t.find(from, after);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? t : t.replace(at, from.size(), to);
    };
    auto everywhere = [&](const std::string& from, const std::string& to, std::size_t begin = 0,
                          std::size_t end = std::string::npos) {
        std::string t = text.substr(begin, end == std::string::npos ? end : end - begin);
        for (std::size_t at = t.find(from); at != std::string::npos; at = t.find(from, at + to.size())) {
            t.replace(at, from.size(), to);
        }
        return text.substr(0, begin) + t + (end == std::string::npos ? "" : text.substr(end));
    };
    auto at = [&](const std::string& mark) {
        const std::size_t found = text.find(mark);
        EXPECT_NE(found, std::string::npos) << mark;
        return found;
    };
    auto upTo = [&](const std::string& mark, std::ptrdiff_t shift = 0) {
        return text.substr(0, static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at(mark)) + shift));
    };
    const std::string modelTable = "/BEGIN_TABLE QELMODL", afterEntities = "/END_TABLE QELENTT\r\n\r\n";
    const std::string clientRow = "\r\n1\r\n2\r\n2\r\n0\r\nClient\r\n";
    const std::string clientEnd = "4242\r\n1\r\n0\r\n";
    std::string repeated = text;
    {
        const std::size_t from = at(clientRow), to = at(clientEnd) + clientEnd.size();
        repeated.insert(to, text.substr(from + 2, to - from - 2));
    }
    // A sub-model's row, then the same sub-model again under another name.
    const std::string submodelRows =
        "/BEGIN_DATA QELSUBM\r\n"
        "1\r\n70\r\n70\r\n1\r\nOrdering\r\nORDERING\r\n\r\n\r\n\r\n0\r\nSales\r\nSAL\r\n\r\n1\r\n0\r\n0\r\n0"
        "\r\n0\r\n1\r\n"
        "1\r\n70\r\n70\r\n1\r\nOther\r\nOTHER\r\n\r\n\r\n\r\n0\r\nSales\r\nSAL\r\n\r\n1\r\n0\r\n0\r\n0\r\n0\r"
        "\n2\r\n";
    enum Outcome {
        kRefusedAtOnce,  // the header read before the run sees the damage: only the box
        kRefusedInRun,   // the run sees it: the box, and the run ends not completed
        kClientLeftAside,
        kClientRepeated,
        kSubmodelRepeated,
        kShorter,
    };
    struct Case {
        const char* what;
        std::string file;
        Outcome outcome;
        bool projectAsked = false;
    };
    const Case cases[] = {
        // Lines not ended by CR LF, anywhere.
        {"a lone CR", replaced("Client\r\n", "Client\r"), kRefusedAtOnce},
        {"a line ended by LF alone", replaced("Client\r\n", "Client\n"), kRefusedAtOnce},
        {"every line ended by LF alone", everywhere("\r\n", "\n"), kRefusedAtOnce},
        {"the header's lines ended by LF alone", everywhere("\r\n", "\n", 0, at(modelTable)), kRefusedAtOnce},
        {"the model table's lines ended by LF alone",
         everywhere("\r\n", "\n", at(modelTable), at("/BEGIN_TABLE QELINFO")), kRefusedAtOnce},
        {"a lone CR in the model table", replaced("Sales\r\n", "Sales\r"), kRefusedAtOnce},
        // Cuts, in the first two tables and after them.
        {"the header only", upTo(modelTable), kRefusedAtOnce},
        {"cut in the header", upTo("/BEGIN_DATA QELHEAD"), kRefusedAtOnce},
        {"cut in the model's columns", upTo("/BEGIN_DATA QELMODL"), kRefusedAtOnce},
        {"cut in the model's row", upTo("Sales\r\n"), kRefusedAtOnce},
        {"cut after a table's name", upTo("/BEGIN_TABLE QELENTT\r\n", 22), kRefusedAtOnce},
        {"cut in a column list", upTo("NBRC"), kRefusedAtOnce},
        {"cut inside a row", upTo("Client\r\n", 8), kRefusedAtOnce},
        {"cut before a table's end", upTo("/END_TABLE QELENTT"), kRefusedAtOnce},
        {"cut in the middle of a line", upTo("Supplier", 4), kRefusedAtOnce},
        {"cut before the last table's end", upTo("/END_TABLE QELSUBM"), kRefusedAtOnce},
        {"cut inside a table's first line", upTo("/BEGIN_TABLE QELASSC", 5), kRefusedAtOnce},
        {"a last line without its CR LF", text.substr(0, text.rfind("\r\n\r\n")), kRefusedAtOnce},
        // The first two tables' names and ends.
        {"a 0 byte in the model table's name", replaced("QELMODL\r\n", std::string("QEL\0MODL\r\n", 10)),
         kRefusedAtOnce},
        {"70,000 characters in the model table's name",
         replaced(modelTable, modelTable + std::string(70000, 'X')), kRefusedAtOnce},
        {"the model table's end lost", replaced("/END_TABLE QELMODL\r\n", ""), kRefusedAtOnce},
        // Values that do not end on a whole row.
        {"a data item's number line lost",
         replaced("/BEGIN_DATA QELINFO\r\n1\r\n5\r\n", "/BEGIN_DATA QELINFO\r\n1\r\n"), kRefusedAtOnce},
        {"a value line added to an entity", replaced("\r\nCLI\r\n", "\r\nCLI\r\nadded\r\n"), kRefusedAtOnce},
        {"an entity column line lost", replaced("NAME    A30\r\n", "", at("/BEGIN_TABLE QELENTT")),
         kRefusedAtOnce},
        {"the entities ended by another table's end", replaced(afterEntities, "/END_TABLE QELASSC\r\n\r\n"),
         kRefusedInRun, true},
        // Values that do not fit their fields.
        {"a 30-digit number", replaced("\r\n4242\r\n", "\r\n123456789012345678901234567890\r\n"),
         kClientLeftAside},
        {"a number beyond 32 bits", replaced("\r\n4242\r\n", "\r\n4294967298\r\n"), kClientLeftAside},
        {"a 16-bit number too large", replaced("\r\n4242\r\n1\r\n", "\r\n4242\r\n70000\r\n"),
         kClientLeftAside},
        {"a 0 byte in a name", replaced("Client", std::string("Cli\0ent", 7)), kClientLeftAside},
        {"a word in a number", replaced("\r\n4242\r\n", "\r\nISBN\r\n"), kClientLeftAside},
        {"digits and a letter in a number", replaced("\r\n4242\r\n", "\r\n12x\r\n"), kClientLeftAside},
        {"an exponent in a number", replaced("\r\n4242\r\n", "\r\n1e5\r\n"), kClientLeftAside},
        {"a state of 65536", replaced(clientRow, "\r\n65536\r\n2\r\n2\r\n0\r\nClient\r\n"), kClientLeftAside},
        {"a state of 70000", replaced(clientRow, "\r\n70000\r\n2\r\n2\r\n0\r\nClient\r\n"), kClientLeftAside},
        {"a state of -32769", replaced(clientRow, "\r\n-32769\r\n2\r\n2\r\n0\r\nClient\r\n"),
         kClientLeftAside},
        // The same object twice.
        {"an entity's row twice", repeated, kClientRepeated},
        {"a sub-model's row twice", replaced("/BEGIN_DATA QELSUBM\r\n", submodelRows), kSubmodelRepeated},
        // A file that ends after a whole table is the shorter file it is, said to be perhaps cut.
        {"cut between two tables", upTo(afterEntities, static_cast<std::ptrdiff_t>(afterEntities.size())),
         kShorter},
    };
    RegisterCdmRunEngines();
    UseRunDialogStandIns("CDM");
    g_runChoice.mode = kRunModeConsolidate;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Path("damaged.cdm");
        WriteFile(path, c.file);
        ClearMessagesWindow();
        const bool refused = c.outcome == kRefusedAtOnce || c.outcome == kRefusedInRun;
        if (!refused || c.projectAsked) {
            automation::AnswerMessageBox("create the project", IDYES);
        }
        if (refused) {
            automation::AnswerMessageBox("Unknown file format", IDOK);
        }
        if (c.outcome == kRefusedInRun) {
            automation::AnswerMessageBox("The consolidation has not been completed.", IDOK);
        }
        if (!refused) {
            automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
        }
        const CommandRun run = ConsolidateAsTheMenuDoes(path);
        const int result = run.result, boxes = run.formatBoxes;
        const std::string messages = Messages();
        const std::string clientLeftAside = "Warning: the object 2 of the table QELENTT is left aside: ";
        switch (c.outcome) {
            case kRefusedAtOnce:
            case kRefusedInRun:
                EXPECT_EQ(result, 0);
                EXPECT_EQ(boxes, 1) << messages;
                EXPECT_EQ(Objects(), 0);
                EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM MODL"), 0);
                EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM PROJ"), 0);
                break;
            case kClientLeftAside:
            case kClientRepeated:
                EXPECT_EQ(result, 1) << messages;
                EXPECT_EQ(boxes, 0);
                EXPECT_NE(messages.find(clientLeftAside + (c.outcome == kClientLeftAside
                                                               ? "a value does not fit its column"
                                                               : "the file holds its number twice")),
                          std::string::npos)
                    << messages;
                EXPECT_EQ(Count("MCDENTT", "1=1"), c.outcome == kClientLeftAside ? 1 : 2);
                EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM OBJT WHERE CODE='CLI'"),
                          c.outcome == kClientLeftAside ? 0 : 1);
                // What follows the row left aside stands in its own place.
                EXPECT_EQ(QueryNumber("SELECT NBRC FROM MCDENTT WHERE ENTT=(SELECT OBJT FROM OBJT WHERE "
                                      "CODE='SUP' AND NAME='Supplier')"),
                          77);
                EXPECT_EQ(QueryNumber("SELECT MLEN FROM MCDINFO WHERE INFO=(SELECT OBJT FROM OBJT WHERE "
                                      "CODE='ISBN' AND NAME='Isbn')"),
                          13);
                EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM OBJT WHERE CODE='ORDR' AND NAME='Orders'"), 1);
                EXPECT_EQ(messages.find("Warning: the file has no table"), std::string::npos) << messages;
                break;
            case kSubmodelRepeated:
                EXPECT_EQ(result, 1) << messages;
                EXPECT_EQ(boxes, 0);
                EXPECT_NE(messages.find("Warning: the row 70 of the table QELSUBM is left aside: the file "
                                        "holds its number twice"),
                          std::string::npos)
                    << messages;
                EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM SUBM"), 1);
                EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM SUBM WHERE NAME='Ordering'"), 1);
                EXPECT_EQ(Count("MCDENTT", "1=1"), 2);
                break;
            case kShorter:
                EXPECT_EQ(result, 1) << messages;
                EXPECT_EQ(boxes, 0);
                EXPECT_EQ(Count("MCDENTT", "1=1"), 2);
                EXPECT_EQ(Count("MCDASSC", "1=1"), 0);
                EXPECT_NE(
                    messages.find("Warning: the file has no table QELSUBM, which every model file of its "
                                  "kind holds: the file may be cut"),
                    std::string::npos)
                    << messages;
                break;
        }
        if (!refused) {
            // Back to an empty dictionary for the next case.
            for (const char* table :
                 {"MCDENTT", "MCDASSC", "MCDINFO", "SUBO", "SUBM", "OBJT", "MODL", "PROJ"}) {
                ASSERT_TRUE(RunAndCommit(std::string("DELETE FROM ") + table));
            }
        }
    }
    ResetRunDriverState();
    // The steps after the objects meet the damage too: the whole file is still refused.
    const std::string drawn = Path("drawn.cdm");
    ASSERT_TRUE(GenerateCdmModelFile(drawn, 4, "Orders", "ORD", 1000, true));
    const std::string full = ReadFile(drawn);
    const std::size_t symbols = full.find("/BEGIN_DATA QELSYMB\r\n");
    ASSERT_NE(symbols, std::string::npos);
    const std::size_t subGraph = full.find("/BEGIN_DATA QELSUBG\r\n");
    ASSERT_NE(subGraph, std::string::npos);
    std::string strayCr = full;
    strayCr.erase(strayCr.find("\n", subGraph + 21), 1);
    for (const std::string& damaged : {full.substr(0, symbols + 40), strayCr}) {
        const std::string path = Path("damaged.cdm");
        WriteFile(path, damaged);
        automation::ClearPrompts();
        // A file whose last line is cut is refused before the run's first question.
        if (damaged == strayCr) {
            automation::AnswerMessageBox("create the project", IDYES);
        }
        automation::AnswerMessageBox("Unknown file format", IDOK);
        RunContext run = Run(path, kRunModeConsolidate);
        EXPECT_EQ(ConsolidateCdmModelFile(nullptr, &run), 0);
        int boxes = 0;
        for (const automation::Prompt& p : automation::Prompts()) {
            boxes += p.text.find("Unknown file format") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(boxes, 1);
        EXPECT_EQ(Objects(), 0);
        EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM PROJ"), 0);
    }
}

TEST_P(CdmRunTest, AnExtractionThatFailsLeavesTheOldFile) {
    const std::string path = Path("kept.cdm");
    WriteFile(path, "old content");
    RunContext run{};
    InitExtractionContext(&run);
    CopyStringN(run.modelType, "CDM", 3);
    run.modelId = 123456;  // no such model
    CopyStringN(run.filePath, path.c_str(), kPathChars - 1);
    EXPECT_EQ(ExtractCdmModelFile(nullptr, &run, 1), 0);
    EXPECT_EQ(ReadFile(path), "old content");
    CopyStringN(run.modelType, "PDM", 3);
    EXPECT_EQ(ExtractCdmModelFile(nullptr, &run, 1), 0);
    EXPECT_EQ(ReadFile(path), "old content");
}

// A comparison of a file changed in every class names each change and writes nothing.
TEST_P(CdmRunTest, AComparisonReportsAChangeInEveryClass) {
    const std::string source = Path("orders.cdm");
    ASSERT_TRUE(GenerateCdmModelFile(source, 4));
    ASSERT_EQ(ConsolidateNew(source), 1);
    const std::string changed = Path("changed.cdm");
    ASSERT_EQ(Extract(changed), 1);
    const std::vector<CellEdit> edits = {
        {"QELMODL", "VERS", "9.9"},   {"QELDOMN", "DTTP", "VA99"},    {"QELINFO", "LABL", "Relabelled"},
        {"QELENTT", "NBRC", "4242"},  {"QELASSC", "NAME", "Renamed"}, {"QELLINK", "CMAX", "1"},
        {"QELRLSH", "NAME1", "owns"}, {"QELPENT", "DISP", "1"},       {"QELPASS", "MAND", "1"},
        {"QELINHR", "SATN", "Sort"},  {"QELRULE", "CEXP", "x < 0"},
    };
    ASSERT_TRUE(EditModelFile(changed, edits));
    const long objects = Objects();
    const long stamp = QueryNumber("SELECT MAX(MDAT) FROM OBJT");
    RunContext run = Run(changed, kRunModeCompare);
    run.modelId = ModelId();
    ASSERT_EQ(ConsolidateCdmModelFile(nullptr, &run), 1) << Messages();
    const std::string report = Messages();
    for (const char* change : {"Version", "Datatype", "Label", "Number", "Name", "Max card.", "Label 1",
                               "Displayed", "Mandatory", "Specifying name", "Client"}) {
        EXPECT_NE(report.find(change), std::string::npos) << change << "\n" << report;
    }
    for (const char* value : {"9.9", "VA99", "Relabelled", "4242", "Renamed", "owns", "Sort", "x < 0"}) {
        EXPECT_NE(report.find(value), std::string::npos) << value << "\n" << report;
    }
    EXPECT_EQ(Objects(), objects);
    EXPECT_EQ(QueryNumber("SELECT MAX(MDAT) FROM OBJT"), stamp);
}

// New objects of the classes found through their parents meet their dictionary
// counterpart: the question names it, and the dictionary follows the answer.
TEST_P(CdmRunTest, ObjectsFoundThroughTheirParentsFollowTheAnswers) {
    const std::string source = Path("orders.cdm");
    ASSERT_TRUE(GenerateCdmModelFile(source, 4));
    ASSERT_EQ(ConsolidateNew(source), 1);
    const std::string path = Path("new.cdm");
    ASSERT_EQ(Extract(path), 1);
    ASSERT_TRUE(EditModelFile(path, {{"QELLINK", "@", "1"},
                                     {"QELLINK", "OID", "900001"},
                                     {"QELLINK", "LINK", "900001"},
                                     {"QELLINK", "CMAX", "1"},
                                     {"QELPENT", "@", "1"},
                                     {"QELPENT", "OID", "900002"},
                                     {"QELPENT", "PENT", "900002"},
                                     {"QELPENT", "DISP", "1"},
                                     {"QELPASS", "@", "1"},
                                     {"QELPASS", "OID", "900003"},
                                     {"QELPASS", "PASS", "900003"},
                                     {"QELPASS", "MAND", "1"},
                                     {"QELLINH", "@", "1"},
                                     {"QELLINH", "OID", "900004"},
                                     {"QELLINH", "LINH", "900004"}}));
    std::vector<std::string> asked;
    auto answer = [&](int button) {
        automation::OnDialogOpen(IDD_CONFIRM_WITH_ALL, [&asked, button](HWND dialog) {
            char text[512] = "";
            GetWindowText(GetDlgItem(dialog, IDC_CONFIRM_TEXT), text, sizeof text);
            asked.push_back(text);
            automation::PressButton(dialog, button);
        });
    };
    answer(IDC_CONFIRM_YES);  // the link is updated
    answer(IDC_CONFIRM_NO);   // the entity property is kept
    answer(IDC_CONFIRM_YES);  // the association property
    answer(IDC_CONFIRM_YES);  // the inheritance link, named by its inheritance's parent
    const long links = Count("MCDLINK", "1=1"), properties = Count("MCDPENT", "1=1");
    RunContext run = Run(path, kRunModeConsolidate);
    run.modelId = ModelId();
    ASSERT_EQ(ConsolidateCdmModelFile(nullptr, &run), 1) << Messages();
    EXPECT_EQ(asked, (std::vector<std::string>{
                         "Do you want to update the link between Entity 0 and Association 0?",
                         "Do you want to update the Attribute Item 0 of the Entity Entity 0?",
                         "Do you want to update the Attribute Item 0 of Association 0?",
                         "Do you want to update the the inheritance between Entity 0 and Entity 1?"}));
    EXPECT_EQ(Count("MCDLINK", "1=1"), links);
    EXPECT_EQ(Count("MCDPENT", "1=1"), properties);
    EXPECT_EQ(Count("MCDLINK", "\"CMAX\"='1'"), 1);
    EXPECT_EQ(Count("MCDPENT", "DISP=1"), 4);  // the kept one stays 0
    EXPECT_EQ(Count("MCDPASS", "MAND=1"), 1);
    EXPECT_EQ(Count("MCDLINH", "1=1"), 2);

    // An inheritance new in the file is the parent's inheritance of that name; No keeps it.
    const std::string again = Path("again.cdm");
    ASSERT_EQ(Extract(again), 1);
    ASSERT_TRUE(EditModelFile(again, {{"QELINHR", "@", "1"}, {"QELINHR", "SATN", "Sort"}}));
    answer(IDC_CONFIRM_NO);
    RunContext second = Run(again, kRunModeConsolidate);
    second.modelId = ModelId();
    ASSERT_EQ(ConsolidateCdmModelFile(nullptr, &second), 1) << Messages();
    ASSERT_EQ(asked.size(), 5u);
    EXPECT_EQ(asked[4], "Do you want to add the Inheritance Kinds 0 on the Entity Entity 0?");
    EXPECT_EQ(Count("MCDINHR", "1=1"), 1);
    EXPECT_EQ(Count("MCDINHR", "SATN='Sort'"), 0);
}

// A run over the model's own extraction with one object changed asks the dictionary as
// many questions whatever the number of unchanged objects around it: their rows are read a
// class at a time, not one by one.
TEST_P(CdmRunTest, ARunOverTheModelAsksAsMuchWhateverItsUnchangedObjects) {
    struct Size {
        int entities;
        const char* name;
        const char* code;
    };
    const Size sizes[] = {{4, "Small", "SML"}, {16, "Larger", "LRG"}};
    std::vector<long> executions;
    for (const Size& size : sizes) {
        const std::string source = Path(std::string(size.code) + ".cdm");
        const std::string changed = Path(std::string(size.code) + "-changed.cdm");
        ASSERT_TRUE(GenerateCdmModelFile(source, size.entities, size.name, size.code));
        if (executions.empty()) {
            ASSERT_EQ(ConsolidateNew(source, size.name, size.code), 1) << Messages();
        } else {
            automation::AnswerMessageBox("does not exist", IDYES);
            RunContext first = Run(source, kRunModeConsolidate, size.name, size.code);
            ASSERT_EQ(ConsolidateCdmModelFile(nullptr, &first), 1) << Messages();
        }
        ASSERT_EQ(Extract(changed, size.code), 1);
        ASSERT_TRUE(EditModelFile(changed, {{"QELENTT", "@", "2"}, {"QELENTT", "LABL", "Relabelled"}}));
        RunContext run = Run(changed, kRunModeConsolidate, size.name, size.code);
        run.modelId = ModelId(size.code);
        const long before = odbc::ExecutionCount();
        ASSERT_EQ(ConsolidateCdmModelFile(nullptr, &run), 1) << Messages();
        executions.push_back(odbc::ExecutionCount() - before);
        EXPECT_EQ(Count("MCDENTT", "LABL='Relabelled'"), static_cast<long>(executions.size()));
    }
    EXPECT_EQ(executions[0], executions[1]);
}

// A run matched by key looks each object up by its code, then its name: the model's keys are
// read a class at a time, so objects it looks up and leaves alone cost nothing more.
TEST_P(CdmRunTest, ARunMatchedByKeyReadsTheModelsKeysOncePerClass) {
    const std::string source = Path("orders.cdm");
    ASSERT_TRUE(GenerateCdmModelFile(source, 4));
    ASSERT_EQ(ConsolidateNew(source), 1);
    // The first run takes the file's names and drops the entities' notes; the next two
    // find the dictionary as they leave it.
    std::vector<long> executions;
    for (const int gone : {0, 2, 10}) {
        // Another model's file of the same name: matched by key. Its first entity is the
        // dictionary's ENT0 by code, its second Entity 1 by name; the others, deleted in the file,
        // the dictionary never had.
        const std::string path = Path("by-key-" + std::to_string(gone) + ".cdm");
        {
            CdmFileBuilder b(path);
            b.Head();
            WriteModelTable(b, 90000, "Orders", "ORD", "Sales", "SAL");
            b.Begin(kCdmEntityDescription);
            b.Row({{"@", "2"}, {"OID", "90001"}, {"ENTT", "90001"}, {"NAME", "First"}, {"CODE", "ENT0"}});
            b.Row({{"@", "2"}, {"OID", "90002"}, {"ENTT", "90002"}, {"NAME", "Entity 1"}, {"CODE", "E1"}});
            for (int i = 0; i < gone; ++i) {
                const std::string id = std::to_string(90100 + i);
                b.Row({{"@", "4"}, {"OID", id}, {"ENTT", id}, {"NAME", "Gone " + id}, {"CODE", "G" + id}});
            }
            ASSERT_TRUE(b.Close());
        }
        automation::AnswerMessageBox("The consolidation conditions are unusual", IDYES);
        RunContext run = Run(path, kRunModeConsolidate);
        const long before = odbc::ExecutionCount();
        ASSERT_EQ(ConsolidateCdmModelFile(nullptr, &run), 1) << Messages();
        executions.push_back(odbc::ExecutionCount() - before);
        EXPECT_EQ(Count("OBJT", "CODE='ENT0' AND NAME='First'"), 1);
        EXPECT_EQ(Count("OBJT", "CODE='E1' AND NAME='Entity 1'"), 1);
        EXPECT_EQ(Count("OBJT", "CODE LIKE 'G%'"), 0);
    }
    EXPECT_EQ(executions[1], executions[2]);
}

// A run that writes reads each class's rows once: a look-up that joins the class's table with
// OBJT by its key is answered from those rows and the run's OBJT rows, as its statement would
// answer it, and the check that a found object's row already holds the file's values reads
// nothing more. The model's keys run past another model's, whose rows lie in the range read.
TEST_P(CdmRunTest, AClassIsReadOnceForItsLookUpsAndItsRowChecks) {
    const std::string first = Path("first.cdm"), other = Path("other.cdm"), grown = Path("grown.cdm");
    ASSERT_TRUE(GenerateCdmModelFile(first, 4));
    ASSERT_TRUE(GenerateCdmModelFile(other, 4, "Other", "OTH"));
    ASSERT_TRUE(GenerateCdmModelFile(grown, 8, "Orders", "ORD", 50000));
    ASSERT_EQ(ConsolidateNew(first), 1) << Messages();
    automation::AnswerMessageBox("does not exist", IDYES);
    RunContext second = Run(other, kRunModeConsolidate, "Other", "OTH");
    ASSERT_EQ(ConsolidateCdmModelFile(nullptr, &second), 1) << Messages();
    automation::AnswerMessageBox("The consolidation conditions are unusual", IDYES);
    RunContext grow = Run(grown, kRunModeConsolidate);
    ASSERT_EQ(ConsolidateCdmModelFile(nullptr, &grow), 1) << Messages();
    const LONG model = ModelId();
    struct Case {
        const ClassDescription* d;
        UINT sql;
        const char* columns;  // as the matching asks: the id, the name where there is one, the keys
    };
    const Case cases[] = {
        {&kCdmLinkDescription, IDS_SQL_CDM_MODEL_LINK_KEYS, "itkk"},
        {&kCdmEntityPropertyDescription, IDS_SQL_CDM_MODEL_ENTITY_PROPERTY_KEYS, "ikk"},
        {&kCdmAssociationPropertyDescription, IDS_SQL_CDM_MODEL_ASSOCIATION_PROPERTY_KEYS, "ikk"},
        {&kCdmInheritanceDescription, IDS_SQL_CDM_MODEL_INHERITANCE_KEYS, "itk"},
        {&kCdmInheritanceLinkDescription, IDS_SQL_CDM_MODEL_INHERITANCE_LINK_KEYS, "ikk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns + std::to_string(c.sql));
        // The statement's own rows: id, name (or none) and keys.
        struct Row {
            std::int32_t id = 0, keys[2] = {};
            std::string name;
        };
        std::vector<Row> expected;
        {
            const auto sql = DbLoadExpandedString(c.sql);
            ASSERT_TRUE(sql.has_value());
            const bool named = c.columns[1] == 't';
            Row row;
            char name[31] = "";
            std::int32_t bound = model;
            DbCursor cursor = AllocateCursor(nullptr);
            bool ok = PrepareCursorText(cursor, sql->c_str()) && BindParamLong(cursor, 1, &bound) &&
                      ExecuteCursor(nullptr, cursor) && BindColumnLong(cursor, 1, &row.id) &&
                      (!named || BindColumnString(cursor, 2, name, sizeof name));
            const int keys = static_cast<int>(std::strlen(c.columns)) - (named ? 2 : 1);
            for (int k = 0; ok && k < keys; ++k) {
                ok = BindColumnLong(cursor, (named ? 3 : 2) + k, &row.keys[k]);
            }
            while (ok && FetchCursor(nullptr, cursor)) {
                row.name = name;
                expected.push_back(row);
            }
            FreeCursor(cursor);
            ASSERT_TRUE(ok);
        }
        ASSERT_FALSE(expected.empty());

        const RunObjectRowsScope objectRows;
        const ModelLookupScope lookups(ModelLookupScope::RunWrites::Yes);
        LONG low = 0, high = 0;
        ASSERT_TRUE(FindRunObjectIdRange(nullptr, model, static_cast<LONG>(c.d->classId), &low, &high));
        const ClassLookupScope scope(*c.d);
        const long before = odbc::ExecutionCount();
        for (const Row& row : expected) {
            const LookupRows* found =
                std::strlen(c.columns) - (c.columns[1] == 't' ? 2 : 1) == 2
                    ? FindModelRows(nullptr, c.sql, {model}, c.columns, {{row.keys[0]}, {row.keys[1]}})
                    : FindModelRows(nullptr, c.sql, {model}, c.columns, {{row.keys[0]}});
            ASSERT_NE(found, nullptr) << row.id;
            EXPECT_TRUE(std::any_of(found->begin(), found->end(), [&](const LookupRow& r) {
                return r.id == row.id && std::string(r.text.c_str()) == row.name;
            })) << row.id;
        }
        std::vector<BYTE> record(c.d->recordSize);
        const LONG parents[kMaxParents] = {};
        ClassRowHolds(*c.d, nullptr, model, reinterpret_cast<const ObjectHeader*>(record.data()), parents,
                      expected.front().id);
        EXPECT_EQ(odbc::ExecutionCount() - before, 1);
    }
}

// A run matched by key writes only the objects that differ from the dictionary's: one the file
// holds as the dictionary does keeps its rows, texts and stamps, so that the statements the
// run sends do not grow with such objects; one that differs in a single value of its class
// row or in a single long text is written, and nothing else.
TEST_P(CdmRunTest, ARunMatchedByKeyWritesOnlyTheObjectsThatDiffer) {
    // What the run may change whatever the objects: the model and sub-model rows with their
    // texts and stamps, and the id counters.
    const std::set<std::string> runRows = {"MODL.*", "SUBM.*", "SEQN.*", "BLBJ.*", "TXTS.*"};
    struct Size {
        int entities;
        const char* name;
        const char* code;
    };
    std::vector<long> executions;
    for (const Size& size : {Size{4, "Small", "SML"}, Size{16, "Larger", "LRG"}}) {
        const std::string source = Path(std::string(size.code) + ".cdm");
        const std::string another = Path(std::string(size.code) + "-another.cdm");
        ASSERT_TRUE(GenerateCdmModelFile(source, size.entities, size.name, size.code));
        ASSERT_TRUE(GenerateCdmModelFile(another, size.entities, size.name, size.code, 50000));
        if (executions.empty()) {
            ASSERT_EQ(ConsolidateNew(source, size.name, size.code), 1) << Messages();
        } else {
            automation::AnswerMessageBox("does not exist", IDYES);
            RunContext first = Run(source, kRunModeConsolidate, size.name, size.code);
            ASSERT_EQ(ConsolidateCdmModelFile(nullptr, &first), 1) << Messages();
        }
        const std::vector<std::string> before = DumpEveryTable(runRows);
        automation::AnswerMessageBox("The consolidation conditions are unusual", IDYES);
        RunContext run = Run(another, kRunModeConsolidate, size.name, size.code);
        const long executed = odbc::ExecutionCount();
        ASSERT_EQ(ConsolidateCdmModelFile(nullptr, &run), 1) << Messages();
        executions.push_back(odbc::ExecutionCount() - executed);
        EXPECT_EQ(DumpEveryTable(runRows), before) << size.name;
    }
    EXPECT_EQ(executions[0], executions[1]);

    // One more change at a time in another model's file of the same model: only the rows of
    // the object changed last differ afterwards.
    struct Case {
        const char* what;
        CellEdit edit;
        const char* check;      // holds afterwards
        const char* kept = "";  // a text of the object the change leaves: its id stays (X the object)
    };
    const Case cases[] = {
        {"a value of the class row",
         {"QELENTT", "LABL", "Relabelled", "CODE", "ENT1"},
         "SELECT COUNT(*) FROM MCDENTT WHERE LABL='Relabelled'",
         "SELECT ANNT FROM OBJT WHERE OBJT=X"},
        {"a long text of the class row",
         {"QELDOMN", "VALS", "A\r\nC", "CODE", "DOM0"},
         "SELECT COUNT(*) FROM MCDDOMN,TXTS WHERE VALS=BLBJ AND TDAT LIKE 'A%C'",
         "SELECT CRUL FROM MCDDOMN WHERE DOMN=X"},
        {"the description",
         {"QELINFO", "DESC", "Described otherwise", "CODE", "ITEM0"},
         "SELECT COUNT(*) FROM OBJT,TXTS WHERE DSCR=BLBJ AND TDAT='Described otherwise'"},
        {"a description given",
         {"QELINFO", "DESC", "Now described", "CODE", "ITEM1"},
         "SELECT COUNT(*) FROM OBJT,TXTS WHERE DSCR=BLBJ AND TDAT='Now described'"},
        {"a description taken",
         {"QELINFO", "DESC", "", "CODE", "ITEM4"},
         "SELECT COUNT(*) FROM OBJT WHERE CODE='ITEM4' AND DSCR=0 AND MODL=(SELECT MODL FROM MODL WHERE "
         "CODE='SML')"},
        {"the annotation",
         {"QELENTT", "NOTE", "Noted otherwise", "CODE", "ENT2"},
         "SELECT COUNT(*) FROM OBJT,TXTS WHERE ANNT=BLBJ AND TDAT='Noted otherwise'"},
        {"the name",
         {"QELENTT", "NAME", "Renamed", "CODE", "ENT3"},
         "SELECT COUNT(*) FROM OBJT WHERE NAME='Renamed'",
         "SELECT ANNT FROM OBJT WHERE OBJT=X"},
        {"the number",
         {"QELINFO", "NUMR", "77", "CODE", "ITEM2"},
         "SELECT COUNT(*) FROM OBJT WHERE NUMR=77 AND CODE='ITEM2'"},
    };
    std::vector<CellEdit> edits;
    for (const Case& c : cases) {
        const std::string path = Path(std::string("changed-") + c.edit.whereValue + ".cdm");
        edits.push_back(c.edit);
        ASSERT_TRUE(GenerateCdmModelFile(path, 4, "Small", "SML", 60000));
        ASSERT_TRUE(EditModelFile(path, edits)) << c.what;
        const LONG id = QueryNumber("SELECT OBJT FROM OBJT WHERE CODE='" + c.edit.whereValue +
                                    "' AND MODL=" + std::to_string(ModelId("SML")));
        // A stamp of nobody, so that the run's own shows whatever the clock did in between.
        ASSERT_TRUE(RunAndCommit("UPDATE OBJT SET MUSR=0 WHERE OBJT=" + std::to_string(id)));
        std::string kept = c.kept;
        if (const std::size_t x = kept.find('X'); x != std::string::npos) {
            kept.replace(x, 1, std::to_string(id));
        }
        const long keptText = kept.empty() ? 0 : QueryNumber(kept);
        const std::vector<std::string> before = DumpEveryTable(runRows);
        automation::AnswerMessageBox("The consolidation conditions are unusual", IDYES);
        RunContext run = Run(path, kRunModeConsolidate, "Small", "SML");
        ASSERT_EQ(ConsolidateCdmModelFile(nullptr, &run), 1) << Messages();
        const std::vector<std::string> after = DumpEveryTable(runRows);
        EXPECT_EQ(QueryNumber(c.check), 1) << c.what;
        if (!kept.empty()) {
            EXPECT_GT(keptText, 0) << c.what;
            EXPECT_EQ(QueryNumber(kept), keptText) << c.what;
        }
        // The rows that went or came: the object's own, the OBJT row (stamped) among them.
        std::vector<std::string> changed;
        std::set_symmetric_difference(before.begin(), before.end(), after.begin(), after.end(),
                                      std::back_inserter(changed));
        const std::string key = "=" + std::to_string(id) + " ";
        bool stamped = false;
        for (const std::string& row : changed) {
            const std::size_t first = row.find(' ');
            EXPECT_EQ(row.compare(row.find('=', first), key.size(), key), 0) << c.what << ": " << row;
            stamped = stamped || row.rfind("OBJT ", 0) == 0;
        }
        EXPECT_TRUE(stamped) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, CdmRunTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
