// The comparison rows of the physical classes on every backend: an object of the
// dictionary against a changed copy of it shows each change under its own label and
// nothing else; parents by their code on both sides; the words of rules, rule types and
// class names, with an empty cell for a value without a word.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cdm/cdm_records.h"
#include "dictionary_db/odbc_api.h"
#include "foundation/messages/messages_window.h"
#include "foundation/string_utils.h"
#include "foundation/tabular_file.h"
#include "pdm/pdm_class_descriptions.h"
#include "pdm/pdm_comparison_rows.h"
#include "pdm/pdm_cursors.h"
#include "pdm/pdm_matching.h"
#include "repository/change_report.h"
#include "repository/class_engine/class_compare_rows.h"
#include "repository/generic_objects.h"
#include "repository/id_maps.h"
#include "repository/section_cells.h"
#include "resources/messages_window_ids.h"
#include "tests/pdm/pdm_model_builder.h"

namespace tq::test {
namespace {

// The cells of a loaded row as text, long texts whole.
std::vector<std::string> CellsOf(RecordTable* table, TableRecord* row) {
    std::vector<std::string> cells;
    for (int i = 0; i < CountTableColumns(table); ++i) {
        if (GetTableColumn(table, i)->type == CELL_LONGTEXT) {
            HGLOBAL h = GetRecordCellHandle(row, i);
            cells.push_back(h ? TextOf(h) : "");
            continue;
        }
        char buf[512] = {};
        FormatRecordCell(row, i, buf, sizeof buf - 1);
        TrimRight(buf);
        cells.push_back(buf);
    }
    return cells;
}

// The Messages window's text; empty when it is not open.
std::string MessagesText() {
    HWND edit = GetDlgItem(GetMessagesDialog(), IDC_MESSAGES_EDIT);
    if (edit == nullptr) {
        return "";
    }
    std::string text(static_cast<std::size_t>(GetWindowTextLength(edit)), '\0');
    GetWindowText(edit, text.data(), static_cast<int>(text.size() + 1));
    return text;
}

class PdmComparisonRowsTest : public PdmModelTest {
protected:
    // Both rows of the class for the dictionary object and the file's object; the object's
    // texts stay the object's.
    struct Rows {
        std::vector<std::string> labels, dictionary, object;
        BOOL loaded = FALSE;
    };
    Rows Compare(std::uint32_t classId, LONG objectId, ObjectHeader* object, LONG p1 = 0, LONG p2 = 0,
                 LONG p3 = 0) {
        const ClassRecord* cls = FindClassRecord(classId);
        Rows out;
        RecordTable* table = cls->describeColumns();
        EXPECT_NE(table, nullptr);
        for (int i = 0; i < CountTableColumns(table); ++i) {
            out.labels.push_back(GetTableColumn(table, i)->name);
        }
        TableRecord* fromDb = NewTableRecord(table);
        out.loaded = cls->rowFromDictionary(nullptr, fromDb, model_, objectId);
        out.dictionary = CellsOf(table, fromDb);
        FreeTableRowBlocks(fromDb);
        FreeTableRecord(fromDb);
        TableRecord* fromFile = NewTableRecord(table);
        EXPECT_EQ(cls->rowFromObject(nullptr, fromFile, object, p1, p2, p3), TRUE);
        out.object = CellsOf(table, fromFile);
        for (int i = 0; i < CountTableColumns(table); ++i) {
            if (GetTableColumn(table, i)->type == CELL_LONGTEXT) {
                SetRecordCellHandle(fromFile, i, nullptr);
            }
        }
        FreeTableRecord(fromFile);
        DestroyRecordTable(table);
        return out;
    }
    // Labels whose cells differ.
    static std::vector<std::string> Changed(const Rows& r) {
        std::vector<std::string> labels;
        for (std::size_t i = 0; i < r.labels.size(); ++i) {
            if (r.dictionary[i] != r.object[i]) {
                labels.push_back(r.labels[i]);
            }
        }
        return labels;
    }
    static std::string Cell(const Rows& r, const std::vector<std::string>& side, const std::string& label) {
        for (std::size_t i = 0; i < r.labels.size(); ++i) {
            if (r.labels[i] == label) {
                return side[i];
            }
        }
        return "<no column>";
    }
    // The object as a file would carry it, known to the run's id map under its id.
    void Map(const ObjectHeader* o) {
        ASSERT_TRUE(AddIdMapping(2, static_cast<std::int32_t>(o->classId), o->name, o->code, o->id + 100000,
                                 o->id, o->id, 0, 0, 0));
    }
};

TEST_P(PdmComparisonRowsTest, EachChangeOfADomainShowsUnderItsOwnLabel) {
    auto* d = Domain("D1");
    struct Case {
        const char* what;
        void (*edit)(PdmDomainRecord*);
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {"nothing", [](PdmDomainRecord*) {}, {}},
        {"type", [](PdmDomainRecord* r) { CopyStringN(r->DTTP, "N10", 30); }, {"Type"}},
        {"maximum", [](PdmDomainRecord* r) { CopyStringN(r->HVAL, "99", 20); }, {"Maximum"}},
        {"default", [](PdmDomainRecord* r) { CopyStringN(r->DVAL, "x", 30); }, {"Default value"}},
        {"code", [](PdmDomainRecord* r) { CopyStringN(r->header.code, "D2", 30); }, {"Code"}},
        {"length and upper", [](PdmDomainRecord* r) { r->MLEN = 12, r->UPPR = 1; }, {"Length", "Uppercase"}},
    };
    for (const Case& c : cases) {
        PdmDomainRecord copy = *d;
        c.edit(&copy);
        const Rows r = Compare(kPdmDomainClass, IdOf(d), &copy.header);
        EXPECT_TRUE(r.loaded) << c.what;
        EXPECT_EQ(Changed(r), c.labels) << c.what;
    }
}

TEST_P(PdmComparisonRowsTest, TheModelShowsItsScriptsAndOptions) {
    const LONG model = AddModelRows("PDM1", "ORA7", "begin", "end");
    PdmModelRecord m{};
    ASSERT_EQ(ReadPdmModelRow(nullptr, model, &m), 1);
    PdmModelRecord file = m;
    file.HEAD = NewText("new begin");
    file.FOOT = NewText("new end");
    file.annotation = NewText("a note");
    const Rows r = Compare(kPdmModelClass, model, &file);
    EXPECT_TRUE(r.loaded);
    EXPECT_EQ(Changed(r), (std::vector<std::string>{"Annotation", "Begin script", "End script"}));
    EXPECT_EQ(Cell(r, r.dictionary, "DBMS"), "ORA7");
    EXPECT_EQ(Cell(r, r.dictionary, "Definition file"), "def.xdb");
    for (HGLOBAL h : {m.HEAD, m.FOOT, m.description, file.HEAD, file.FOOT, file.annotation}) {
        FreeGlobalHandle(h);
    }
}

TEST_P(PdmComparisonRowsTest, RulesOfReferencesShowTheirWordsAndZeroAnEmptyCell) {
    auto* t1 = Table("PARENT");
    auto* t2 = Table("CHILD");
    auto* ref = Make<PdmReferenceRecord>(kPdmReferenceClass, "R1", "R1");
    InsertHead(&ref->header, model_);
    ref->URUL = 3;
    ref->DRUL = 0;
    ASSERT_EQ(InsertPdmReferenceRow(nullptr, ref, IdOf(t1), IdOf(t2)), 1);
    Map(&t1->header);
    Map(&t2->header);
    PdmReferenceRecord file = *ref;
    file.DRUL = 2;
    const Rows r = Compare(kPdmReferenceClass, IdOf(ref), &file.header, IdOf(t1), IdOf(t2));
    EXPECT_TRUE(r.loaded);
    EXPECT_EQ(Cell(r, r.dictionary, "On Update"), "Set null");
    EXPECT_EQ(Cell(r, r.dictionary, "On Delete"), "");
    EXPECT_EQ(Cell(r, r.object, "On Delete"), "Cascade");
    EXPECT_EQ(Cell(r, r.dictionary, "Parent table"), "PARENT");
    EXPECT_EQ(Cell(r, r.object, "Child table"), "CHILD");
    EXPECT_EQ(Changed(r), std::vector<std::string>{"On Delete"});

    RecordTable* layout = DescribePdmReferenceCompareColumns();
    TableRecord* row = NewTableRecord(layout);
    const std::pair<int, const char*> rules[] = {
        {0, ""}, {1, "Restrict"}, {2, "Cascade"}, {3, "Set null"}, {4, ""}};
    for (const auto& [rule, word] : rules) {
        EXPECT_EQ(SetReferenceRuleCell(row, 6, rule), rule >= 1 && rule <= 3 ? 1 : 0) << rule;
        char buf[64] = {};
        FormatRecordCell(row, 6, buf, sizeof buf - 1);
        TrimRight(buf);
        EXPECT_STREQ(buf, word) << rule;
        EXPECT_EQ(SetPdmRuleTypeCell(row, 6, rule), 1);
    }
    EXPECT_EQ(SetReferenceRuleCell(nullptr, 6, 1), 0);
    EXPECT_EQ(SetPdmRuleTypeCell(nullptr, 6, 1), 0);
    FreeTableRecord(row);
    DestroyRecordTable(layout);
}

TEST_P(PdmComparisonRowsTest, ParentsShowByCodeAndAModelTriggerByAnEmptyTable) {
    auto* t = Table("ORDERS");
    auto* c1 = Column(t, "ID", 1);
    auto* c2 = Column(t, "REF_ID", 2);
    auto* ref = Reference("FK", t, t);
    auto* couple = Couple(ref, c1, c2, 1);
    auto* own = Trigger("CONNECT", nullptr, "text");
    auto* onTable = Trigger("INSERT", t);
    for (ObjectHeader* o : {&t->header, &c1->header, &c2->header, &ref->header}) {
        Map(o);
    }
    const Rows cp = Compare(kPdmReferenceCoupleClass, IdOf(couple), couple, IdOf(ref), IdOf(c1), IdOf(c2));
    EXPECT_EQ(cp.dictionary, (std::vector<std::string>{"FK", "ID", "REF_ID", "1"}));
    EXPECT_EQ(cp.object, cp.dictionary);

    const Rows model = Compare(kPdmTriggerClass, IdOf(own), &own->header, 0);
    EXPECT_EQ(Cell(model, model.dictionary, "Table"), "");
    EXPECT_EQ(Cell(model, model.object, "Table"), "");
    EXPECT_EQ(Cell(model, model.dictionary, "Text"), "text");
    EXPECT_TRUE(Changed(model).empty());
    PdmTriggerRecord file = *onTable;
    file.TEXT = NewText("changed");
    const Rows table = Compare(kPdmTriggerClass, IdOf(onTable), &file.header, IdOf(t));
    EXPECT_EQ(Cell(table, table.dictionary, "Table"), "ORDERS");
    EXPECT_EQ(Changed(table), std::vector<std::string>{"Text"});
    FreeGlobalHandle(file.TEXT);
}

TEST_P(PdmComparisonRowsTest, TheConceptualTypeOfATableIsItsClassNameOrNothing) {
    struct Case {
        std::int16_t tobj;
        const char* shown;
    };
    const Case cases[] = {{kCdmEntityClass, "Entity"}, {0, ""}, {999, ""}};
    for (const Case& c : cases) {
        auto* t = Make<PdmTableRecord>(kPdmTableClass, "T", "T");
        InsertHead(&t->header, model_);
        t->TOBJ = c.tobj;
        ASSERT_EQ(InsertPdmTableRow(nullptr, model_, t, 0, 0), 1);
        const Rows r = Compare(kPdmTableClass, IdOf(t), &t->header);
        EXPECT_EQ(Cell(r, r.dictionary, "CDM Object Type"), c.shown) << c.tobj;
        EXPECT_EQ(Cell(r, r.object, "CDM Object Type"), c.shown) << c.tobj;
    }
    RecordTable* layout = DescribePdmTableCompareColumns();
    TableRecord* row = NewTableRecord(layout);
    EXPECT_EQ(SetClassNameCell(row, 8, 999), 0);
    EXPECT_EQ(SetClassNameCell(row, 8, kPdmTableClass), 1);
    EXPECT_EQ(SetClassNameCell(nullptr, 8, kPdmTableClass), 0);
    FreeTableRecord(row);
    DestroyRecordTable(layout);
    // No row for an id the model does not hold.
    PdmTableRecord none{};
    EXPECT_FALSE(Compare(kPdmTableClass, 987654, &none.header).loaded);
}

TEST_P(PdmComparisonRowsTest, ReadAheadShowsTheSameRowsWithOneReadPerClass) {
    auto* d = Domain("D1");
    auto* t = Table("ORDERS");
    std::vector<PdmColumnRecord*> columns;
    for (int i = 0; i < 6; ++i) {
        columns.push_back(Column(t, ("C" + std::to_string(i)).c_str(), i + 1, i % 2 ? d : nullptr));
    }
    auto* ref = Reference("FK", t, t);
    auto* couple = Couple(ref, columns[0], columns[1], 1);
    auto* trigger = Trigger("INSERT", t, "text of the trigger");
    for (ObjectHeader* o : {&d->header, &t->header, &columns[0]->header, &columns[1]->header, &ref->header}) {
        Map(o);
    }
    struct Ask {
        std::uint32_t classId;
        ObjectHeader* object;
        LONG p1, p2, p3;
    };
    std::vector<Ask> asks;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        asks.push_back({kPdmColumnClass, &columns[i]->header, IdOf(t), i % 2 ? IdOf(d) : 0, 0});
    }
    asks.push_back({kPdmTableClass, &t->header, 0, 0, 0});
    asks.push_back({kPdmReferenceClass, &ref->header, IdOf(t), IdOf(t), 0});
    asks.push_back({kPdmReferenceCoupleClass, couple, IdOf(ref), IdOf(columns[0]), IdOf(columns[1])});
    asks.push_back({kPdmTriggerClass, &trigger->header, IdOf(t), 0, 0});
    auto ask = [&](const Ask& a) { return Compare(a.classId, a.object->id, a.object, a.p1, a.p2, a.p3); };
    std::vector<Rows> alone;
    for (const Ask& a : asks) {
        alone.push_back(ask(a));
        ASSERT_TRUE(alone.back().loaded);
    }
    {
        const ComparisonReadAhead ahead;
        std::vector<long> executions;
        for (std::size_t i = 0; i < asks.size(); ++i) {
            const long before = odbc::ExecutionCount();
            const Rows r = ask(asks[i]);
            executions.push_back(odbc::ExecutionCount() - before);
            EXPECT_TRUE(r.loaded) << i;
            EXPECT_EQ(r.dictionary, alone[i].dictionary) << i;
            EXPECT_EQ(r.object, alone[i].object) << i;
        }
        // The first column reads its class, the model's texts and its table's name; of the
        // others only the first with a domain reads the domains' names.
        EXPECT_GE(executions[0], 1);
        EXPECT_EQ(executions[1], 1);
        for (std::size_t i = 2; i < columns.size(); ++i) {
            EXPECT_EQ(executions[i], 0) << i;
        }
        // A row asked for again is read alone, as is a class read once and since let go;
        // an id the model does not hold gives no row.
        for (std::size_t i : {std::size_t{2}, columns.size()}) {
            const Rows again = ask(asks[i]);
            EXPECT_TRUE(again.loaded) << i;
            EXPECT_EQ(again.dictionary, alone[i].dictionary) << i;
        }
        PdmTableRecord none{};
        EXPECT_FALSE(Compare(kPdmTableClass, 987654, &none.header).loaded);
    }
    {
        // Asked again while its class is still held, a row handed out is read alone: its texts
        // went to the first asker.
        const ComparisonReadAhead ahead;
        EXPECT_EQ(ask(asks[0]).dictionary, alone[0].dictionary);
        const long before = odbc::ExecutionCount();
        const Rows again = ask(asks[0]);
        EXPECT_GT(odbc::ExecutionCount() - before, 0) << "not read alone";
        EXPECT_EQ(again.dictionary, alone[0].dictionary);
    }
    // Rows never asked for are freed with their texts when the run ends.
    EXPECT_EQ(ComparisonRowsHeld(), 0);
}

// Within a run, each class's table is lent to one object after another: every object's
// report is the one it gets with a table of its own, also for an object reported while
// another of its class holds the table, and for rows that outlive the run's scope.
TEST_P(PdmComparisonRowsTest, ARunsKeptTablesWriteTheSameReports) {
    auto* d = Domain("D1");
    auto* t = Table("ORDERS");
    Map(&d->header);
    Map(&t->header);
    std::vector<PdmColumnRecord> files;
    for (int i = 0; i < 4; ++i) {
        PdmColumnRecord* c = Column(t, ("C" + std::to_string(i)).c_str(), i + 1, i % 2 ? d : nullptr);
        files.push_back(*c);
        if (i != 1) {  // the second column is unchanged: it writes nothing
            CopyStringN(files.back().header.name, ("Renamed " + std::to_string(i)).c_str(), 30);
        }
    }
    auto context = [&](std::size_t i) {
        return ComparisonContext{model_, &files[i].header, files[i].header.id,
                                 ParentIds{IdOf(t), i % 2 ? IdOf(d) : 0, 0, 1}};
    };
    auto report = [&](std::size_t i) {
        ClearMessagesWindow();
        const ComparisonContext c = context(i);
        WriteChangeReport(nullptr, &c);
        return MessagesText();
    };
    std::vector<std::string> alone;
    for (std::size_t i = 0; i < files.size(); ++i) {
        alone.push_back(report(i));
    }
    EXPECT_NE(alone[0].find("Renamed 0"), std::string::npos) << alone[0];
    EXPECT_EQ(alone[1], "");
    std::unique_ptr<ComparisonRows> outliving;
    {
        const ComparisonTablesScope scope;
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t i = 0; i < files.size(); ++i) {
                EXPECT_EQ(report(i), alone[i]) << pass << " " << i;
            }
        }
        const ComparisonContext first = context(0);
        const ComparisonRows held(nullptr, first);
        ASSERT_TRUE(held.Filled());
        EXPECT_EQ(report(2), alone[2]) << "while the class's table is lent";
        EXPECT_EQ(report(3), alone[3]);
        outliving = std::make_unique<ComparisonRows>(nullptr, context(3));
        EXPECT_TRUE(outliving->Filled());
    }
    outliving.reset();
    EXPECT_EQ(report(0), alone[0]);
    ClearMessagesWindow();
}

// The matching finds a table by its code or its name, and a column shows its table by its
// code: all three from one read of the model's tables.
TEST_P(PdmComparisonRowsTest, MatchingAndParentNamesShareOneReadOfTheirClass) {
    auto* t = Table("ORDERS");
    auto* c = Column(t, "C0", 1, nullptr);
    Map(&t->header);
    Map(&c->header);
    auto ask = [&] { return Compare(kPdmColumnClass, IdOf(c), &c->header, IdOf(t)); };
    const Rows alone = ask();
    ASSERT_TRUE(alone.loaded);
    long withoutMatching = 0;
    {
        const ComparisonReadAhead ahead;
        const long before = odbc::ExecutionCount();
        ASSERT_TRUE(ask().loaded);
        withoutMatching = odbc::ExecutionCount() - before;
    }
    const ComparisonReadAhead ahead;
    LONG found = 0;
    char name[31] = {}, code[31] = {};
    long before = odbc::ExecutionCount();
    ASSERT_EQ(FindObjectByCode(nullptr, model_, kPdmTableClass, "ORDERS", &found, name), 1);
    EXPECT_EQ(found, IdOf(t));
    EXPECT_STREQ(name, t->header.name);
    ASSERT_EQ(FindObjectByName(nullptr, model_, kPdmTableClass, t->header.name, &found, code), 1);
    EXPECT_EQ(found, IdOf(t));
    EXPECT_STREQ(code, "ORDERS");
    ASSERT_EQ(FindObjectByCode(nullptr, model_, kPdmTableClass, "NONE", &found, name), 1);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(odbc::ExecutionCount() - before, 1);
    before = odbc::ExecutionCount();
    const Rows r = ask();
    EXPECT_EQ(odbc::ExecutionCount() - before, withoutMatching - 1);
    EXPECT_EQ(r.dictionary, alone.dictionary);
}

// A comparison's matchings find columns, alternate keys and key columns within their parents
// in the rows their class's read holds: a class's first look-up reads the class, the others
// ask the dictionary nothing, and each finds what its own statement finds.
TEST_P(PdmComparisonRowsTest, MatchingsFindTheirObjectsInTheRowsTheirClassReadHolds) {
    auto* orders = Table("ORDERS");
    auto* items = Table("ITEMS");
    PdmColumnRecord* columns[] = {Column(orders, "ID", 1, nullptr), Column(orders, "NAME", 2, nullptr),
                                  Column(items, "ID", 1, nullptr), Column(items, "NAME", 2, nullptr)};
    auto* key = AlternateKey("AK1", items, 1);
    ObjectHeader* keyColumn = KeyColumn(key, columns[3], 1);
    Map(&orders->header);
    Map(&items->header);
    using MatchFn =
        SHORT (*)(HWND, RunContext*, LONG, ObjectHeader*, int, LONG*, char*, char*, const ParentIds*);
    const ParentIds onOrders{IdOf(orders), 0, 0, 1}, onItems{IdOf(items), 0, 0, 1};
    const ParentIds keyAndName{IdOf(key), IdOf(columns[3]), 0, 2},
        keyAndId{IdOf(key), IdOf(columns[2]), 0, 2};
    struct Case {
        const char* what;
        MatchFn match;
        const char* code;
        const ParentIds& parents;
        LONG found;  // 0: none, a new object
        bool readsItsClass;
    };
    const Case cases[] = {
        {"column of the first table", MatchPdmColumn, "ID", onOrders, IdOf(columns[0]), true},
        {"same code, other table", MatchPdmColumn, "ID", onItems, IdOf(columns[2]), false},
        {"other column", MatchPdmColumn, "NAME", onItems, IdOf(columns[3]), false},
        {"new column", MatchPdmColumn, "NEW", onOrders, 0, false},
        {"key of its table", MatchPdmAlternateKey, "AK1", onItems, IdOf(key), true},
        {"key of another table", MatchPdmAlternateKey, "AK1", onOrders, 0, false},
        {"key column", MatchPdmKeyColumn, "", keyAndName, keyColumn->id, true},
        {"new key column", MatchPdmKeyColumn, "", keyAndId, 0, false},
    };
    // The id found, or 0 when the matching creates the object.
    const auto match = [this](MatchFn fn, const char* code, const ParentIds& parents) {
        ObjectHeader file{};
        CopyStringN(file.code, code, 30);
        LONG found = 0;
        char codeOut[31] = {}, name[31] = {};
        const SHORT answer = fn(nullptr, nullptr, model_, &file, 0, &found, codeOut, name, &parents);
        EXPECT_TRUE(answer == kMatchUpdate || answer == kMatchCreate) << code << " " << answer;
        return answer == kMatchUpdate ? found : 0;
    };
    const auto hold = [](bool fromClassReads) {
        return fromClassReads ? HoldComparisonReadAhead(FindPdmClassDescription, PdmClassReadLookups())
                              : HoldComparisonReadAhead();
    };
    for (const bool fromClassReads : {false, true}) {
        const std::shared_ptr<void> held = hold(fromClassReads);
        for (const Case& c : cases) {
            const long before = odbc::ExecutionCount();
            EXPECT_EQ(match(c.match, c.code, c.parents), c.found) << c.what << " " << fromClassReads;
            if (fromClassReads && !c.readsItsClass) {
                EXPECT_EQ(odbc::ExecutionCount() - before, 0) << c.what;
            }
        }
    }
    // The column read that answers the matching also gives the row the comparison shows: one
    // statement fewer than a look-up statement beside the class read.
    const Rows alone = Compare(kPdmColumnClass, IdOf(columns[0]), &columns[0]->header, IdOf(orders));
    const auto matchAndShow = [&](bool fromClassReads) {
        const std::shared_ptr<void> held = hold(fromClassReads);
        const long before = odbc::ExecutionCount();
        EXPECT_EQ(match(MatchPdmColumn, "ID", onOrders), IdOf(columns[0]));
        EXPECT_EQ(Compare(kPdmColumnClass, IdOf(columns[0]), &columns[0]->header, IdOf(orders)).dictionary,
                  alone.dictionary);
        return odbc::ExecutionCount() - before;
    };
    EXPECT_EQ(matchAndShow(true), matchAndShow(false) - 1);
}

// An index's class read holds its name too, so it answers the look-up of the model's indexes
// by key: matching an index and showing its row read its class once, with no statement of the
// look-up's own.
TEST_P(PdmComparisonRowsTest, AnIndexMatchedAndShownReadsOnlyItsClass) {
    auto* items = Table("ITEMS");
    auto* index = Index("IX1", items);
    Map(&items->header);
    const ParentIds onItems{IdOf(items), 0, 0, 1};
    const Rows alone = Compare(kPdmIndexClass, IdOf(index), &index->header, IdOf(items));
    ASSERT_TRUE(alone.loaded);
    const auto matchAndShow = [&](bool fromClassReads) {
        const std::shared_ptr<void> held =
            fromClassReads ? HoldComparisonReadAhead(FindPdmClassDescription, PdmClassReadLookups())
                           : HoldComparisonReadAhead();
        const long before = odbc::ExecutionCount();
        ObjectHeader file{};
        CopyStringN(file.code, "IX1", 30);
        LONG found = 0;
        char code[31] = {}, name[31] = {};
        EXPECT_EQ(MatchPdmIndex(nullptr, nullptr, model_, &file, 0, &found, code, name, &onItems),
                  kMatchUpdate);
        EXPECT_EQ(found, IdOf(index));
        EXPECT_EQ(Compare(kPdmIndexClass, IdOf(index), &index->header, IdOf(items)).dictionary,
                  alone.dictionary);
        return odbc::ExecutionCount() - before;
    };
    EXPECT_EQ(matchAndShow(true), matchAndShow(false) - 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, PdmComparisonRowsTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
