// The comparison rows of the data-flow classes on every backend: the columns each class
// shows, a flow's type as its word, references shown by the codes of the objects they
// name (from the dictionary, or from the run's id map for the file's side), and a
// reference whose object is gone shown empty.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataflow/dataflow_comparison_rows.h"
#include "dataflow/dataflow_rows.h"
#include "foundation/tabular_file.h"
#include "repository/class_registry.h"
#include "repository/id_maps.h"
#include "tests/dataflow/dataflow_db_fixture.h"

namespace tq::test {
namespace {

// Reads a cell as it would be displayed. The zeroed buffer and the size less one keep the text
// terminated, and trailing blanks are cut so that a test can compare with the bare word.
std::string Cell(TableRecord* row, int column) {
    char text[512] = {};
    FormatRecordCell(row, column, text, sizeof text - 1);
    TrimRight(text);
    return text;
}

// The labels come back in column order, so comparing the whole list checks the order as well as
// the names. The other tests address cells by these positions.
std::vector<std::string> Labels(RecordTable* table) {
    std::vector<std::string> labels;
    for (int i = 0; i < CountTableColumns(table); ++i) {
        labels.emplace_back(GetTableColumn(table, i)->name);
    }
    return labels;
}

// A layout and a row of it, freed together.
struct Row {
    // The class must already be registered, because the record found is used without a check. A
    // layout that could not be made leaves both pointers null, which the destructor accepts.
    explicit Row(std::uint32_t classId) : layout(FindClassRecord(classId)->describeColumns()) {
        row = layout ? NewTableRecord(layout) : nullptr;
    }
    // Order matters: the blocks held by the row go first, then the row, and last the layout it was
    // made from. A Row must not be copied, since both copies would free the same pointers.
    ~Row() {
        if (row) {
            FreeTableRowBlocks(row);
            FreeTableRecord(row);
        }
        if (layout) {
            DestroyRecordTable(layout);
        }
    }
    RecordTable* layout;
    TableRecord* row = nullptr;
};

class DfdComparisonTest : public DfdDbTest {};

TEST_P(DfdComparisonTest, EachClassShowsItsColumns) {
    struct Case {
        std::uint32_t classId;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {kDfdModelClass, {"Name", "Code", "Label", "Description", "Annotation", "User", "Version"}},
        {kDfdProcessClass, {"Name", "Code", "Label", "Description", "Annotation", "Number", "Lowest level"}},
        {kDfdEntityClass, {"Name", "Code", "Label", "Description", "Annotation"}},
        {kDfdStoreClass, {"Name", "Code", "Label", "Description", "Annotation", "Number"}},
        {kDfdSpmgClass, {"Code"}},
        {kDfdFlowClass,
         {"Name", "Code", "Label", "Description", "Annotation", "Source", "Source marked", "Destination",
          "Destination marked", "Flow type"}},
        {kDfdOffpClass, {"Code", "Incoming flow", "Linked object", "Outgoing flow", "Reversed"}},
        {kDfdFlowInfoClass, {"Flow", "Data item"}},
        {kDfdStoreInfoClass, {"Data store", "Data item"}},
    };
    for (const Case& c : cases) {
        Row r(c.classId);
        ASSERT_NE(r.layout, nullptr) << c.classId;
        EXPECT_EQ(Labels(r.layout), c.labels) << c.classId;
    }
    // The two longest layouts are checked by their column count alone, plus the sixth column of
    // the second, which is index 5 counting from 0.
    Row domain(kDfdDomainClass);
    EXPECT_EQ(CountTableColumns(domain.layout), 16);
    Row info(kDfdInfoClass);
    EXPECT_EQ(CountTableColumns(info.layout), 20);
    EXPECT_EQ(Labels(info.layout)[5], "Domain");
}

TEST_P(DfdComparisonTest, AFlowShowsItsTypeAndTheCodesOfItsEnds) {
    // Both are taken from the first row read below. The test thus requires the two states to look
    // different without fixing the words used for them.
    std::string on, off;  // a flag cell as shown set and not set
    auto* p = Make(kDfdProcessClass, "P1");
    auto* s = Make(kDfdStoreClass, "S1");
    auto* f = Make<DfdFlowRecord>(kDfdFlowClass, "F1");
    // Type 7 has no word of its own, and only the second end is marked, so a mix-up of the two
    // ends would show.
    f->TYPE = 7;
    f->ENB2 = 1;
    ASSERT_EQ(InsertDfdFlowRow(nullptr, kModel, f, p->id, s->id), 1);
    {
        Row r(kDfdFlowClass);
        ASSERT_EQ(FindClassRecord(kDfdFlowClass)->rowFromDictionary(nullptr, r.row, kModel, f->header.id),
                  TRUE);
        // Positions follow the flow's label list: 1 is the code, 5 and 6 the source and its mark,
        // 7 and 8 the destination and its mark, 9 the type.
        EXPECT_EQ(Cell(r.row, 1), "F1");
        EXPECT_EQ(Cell(r.row, 5), "P1");
        EXPECT_EQ(Cell(r.row, 7), "S1");
        EXPECT_EQ(Cell(r.row, 9), "Other flow");
        on = Cell(r.row, 8);  // the destination is marked, the source not
        off = Cell(r.row, 6);
        EXPECT_NE(on, off);
    }
    // Its first end deleted from the dictionary: that end shows empty.
    ASSERT_TRUE(RunAndCommit("DELETE FROM OBJT WHERE OBJT=" + std::to_string(p->id)));
    {
        // Only the process's OBJT row was deleted, and the flow is still found. A lost end is
        // therefore not a failure: the call still returns TRUE and the other end keeps its code.
        Row r(kDfdFlowClass);
        ASSERT_EQ(FindClassRecord(kDfdFlowClass)->rowFromDictionary(nullptr, r.row, kModel, f->header.id),
                  TRUE);
        EXPECT_EQ(Cell(r.row, 5), "");
        EXPECT_EQ(Cell(r.row, 7), "S1");
    }
    // Types 0, 1 and 2 have their own words. 7 and -1 stand for values outside that range, above
    // and below, and must share the last word.
    const std::pair<int, const char*> types[] = {{0, "Data flow"},
                                                 {1, "Control flow"},
                                                 {2, "Data and control flow"},
                                                 {7, "Other flow"},
                                                 {-1, "Other flow"}};
    for (auto [type, word] : types) {
        // A new row for each type keeps the previous word from lingering. The row is filled from
        // the record in memory, so the changed type needs no update in the dictionary.
        Row r(kDfdFlowClass);
        f->TYPE = static_cast<std::int16_t>(type);
        ASSERT_EQ(FindClassRecord(kDfdFlowClass)->rowFromObject(nullptr, r.row, &f->header, 0, 0, 0), TRUE);
        EXPECT_EQ(Cell(r.row, 9), word) << type;
    }
    // Each end's flag shows in its own column, set apart from the other end's.
    for (const auto& [source, destination] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
        Row r(kDfdFlowClass);
        f->ENB1 = static_cast<std::int16_t>(source);
        f->ENB2 = static_cast<std::int16_t>(destination);
        ASSERT_EQ(FindClassRecord(kDfdFlowClass)->rowFromObject(nullptr, r.row, &f->header, 0, 0, 0), TRUE);
        // The expected words came from the dictionary's side, so this also checks that both sides
        // show a flag alike. With source 1 and destination 0, column 6 must show the set word and
        // column 8 the other.
        EXPECT_EQ(Cell(r.row, 6), source ? on : off) << source << destination;
        EXPECT_EQ(Cell(r.row, 8), destination ? on : off) << source << destination;
    }
}

TEST_P(DfdComparisonTest, PairsShowOnlyTheCodesOfTheirEnds) {
    auto* f = Make(kDfdFlowClass, "F1");
    auto* i = Make<DfdInfoRecord>(kDfdInfoClass, "I1");
    auto* pair = Make(kDfdFlowInfoClass, "");
    ASSERT_EQ(InsertDfdInfoRow(nullptr, kModel, i, 0, 0, 0, 0), 1);
    // The flow serves as its own source and destination, which saves making two more objects; only
    // its code matters here.
    ASSERT_EQ(InsertDfdFlowRow(nullptr, kModel, reinterpret_cast<DfdFlowRecord*>(f), f->id, f->id), 1);
    ASSERT_EQ(InsertDfdDfdiRow(nullptr, kModel, pair, f->id, i->header.id), 1);
    Row fromDictionary(kDfdFlowInfoClass);
    ASSERT_EQ(
        FindClassRecord(kDfdFlowInfoClass)->rowFromDictionary(nullptr, fromDictionary.row, kModel, pair->id),
        TRUE);
    EXPECT_EQ(Cell(fromDictionary.row, 0), "F1");
    EXPECT_EQ(Cell(fromDictionary.row, 1), "I1");
    // The file's side names them through the run's id map.
    ASSERT_TRUE(CreateConsolidationIdMap());
    // The ids 9001 and 9002 are the ones passed to rowFromObject below. The codes differ from F1
    // and I1, so a cell filled from the dictionary by mistake would fail the test.
    ASSERT_TRUE(AddIdMapping(0, kDfdFlowClass, "Flow", "FILEFLOW", 501, 0, 9001, 0, 0, 0));
    ASSERT_TRUE(AddIdMapping(0, kDfdInfoClass, "Item", "FILEITEM", 502, 0, 9002, 0, 0, 0));
    Row fromObject(kDfdFlowInfoClass);
    ASSERT_EQ(FindClassRecord(kDfdFlowInfoClass)->rowFromObject(nullptr, fromObject.row, pair, 9001, 9002, 0),
              TRUE);
    EXPECT_EQ(Cell(fromObject.row, 0), "FILEFLOW");
    EXPECT_EQ(Cell(fromObject.row, 1), "FILEITEM");
    // An id of another class than the column's leaves it empty.
    Row mixed(kDfdFlowInfoClass);
    // The same two ids in swapped order: 9002 is mapped as a data item but stands in the flow's
    // place. The row is still filled and the call returns TRUE.
    ASSERT_EQ(FindClassRecord(kDfdFlowInfoClass)->rowFromObject(nullptr, mixed.row, pair, 9002, 9001, 0),
              TRUE);
    EXPECT_EQ(Cell(mixed.row, 0), "");
    EXPECT_EQ(Cell(mixed.row, 1), "");
    DestroyConsolidationIdMap();
    // Missing row, model or object.
    EXPECT_EQ(FindClassRecord(kDfdFlowInfoClass)->rowFromDictionary(nullptr, mixed.row, 0, pair->id), FALSE);
    EXPECT_EQ(FindClassRecord(kDfdFlowInfoClass)->rowFromDictionary(nullptr, mixed.row, kModel, 0), FALSE);
    EXPECT_EQ(FindClassRecord(kDfdFlowInfoClass)->rowFromObject(nullptr, nullptr, pair, 0, 0, 0), FALSE);
}

// The test frees none of the handles it gets from the row; Row's destructor releases the row's
// blocks.
TEST_P(DfdComparisonTest, ADomainRowOwnsTheTextsItReads) {
    auto* d = Make<DfdDomnRecord>(kDfdDomainClass, "D1");
    // The line break in the value list checks that a text of several lines comes back unchanged.
    d->domain.VALS = CopyTextToGlobalHandle("A\r\nB");
    d->domain.SRUL = CopyTextToGlobalHandle("x > 0");
    ASSERT_EQ(InsertDfdDomnRow(nullptr, kModel, d, 0, 0, 0), 1);
    Row r(kDfdDomainClass);
    ASSERT_EQ(FindClassRecord(kDfdDomainClass)->rowFromDictionary(nullptr, r.row, kModel, d->header.id),
              TRUE);
    // The three texts are the last of the 16 columns, 13 to 15. The middle one was never set, and
    // it must come back as a null handle, not as an empty text.
    EXPECT_EQ(TextOf(GetRecordCellHandle(r.row, 13)), "A\r\nB");
    EXPECT_EQ(GetRecordCellHandle(r.row, 14), nullptr);
    EXPECT_EQ(TextOf(GetRecordCellHandle(r.row, 15)), "x > 0");
}

// Each test above runs once for every backend in the list, so its expectations must hold on all of
// them.
INSTANTIATE_TEST_SUITE_P(Backends, DfdComparisonTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
