#include "repository/model_lookups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "repository/run_object_rows.h"

namespace {

constexpr UINT kSql = 4711;
constexpr int kTables = 3000;

// A column's code within its table, as a comparison asks: columns id, table id, code, name.
// Every table has the same few codes, so keys share their text and differ by the id alone;
// codes run past 15 characters and past the 30 a column holds.
std::string Code(int column) {
    static const char* const codes[] = {"ID", "NAME", "A_RATHER_LONG_COLUMN_CODE",
                                        "CODE_OF_EXACTLY_THIRTY_CHARS_X", "CODE_OF_THIRTY_CHARS_AND_MORE_1"};
    return codes[column];
}

tq::ModelRows Columns() {
    tq::ModelRows rows;
    for (int table = 1; table <= kTables; ++table) {
        for (int column = 0; column < 5; ++column) {
            rows.ids.push_back(table * 10 + column);
            rows.ids.push_back(table);
            rows.texts.push_back(Code(column).substr(0, 30));
            rows.texts.push_back("name " + std::to_string(table * 10 + column));
            ++rows.rows;
        }
    }
    // A second row of one key: both are kept, in the statement's order.
    rows.ids.insert(rows.ids.end(), {99999, 7});
    rows.texts.insert(rows.texts.end(), {"NAME", "the second"});
    ++rows.rows;
    return rows;
}

const tq::LookupRows* Find(LONG table, const char* code) {
    return tq::FindModelRows(nullptr, kSql, {42}, "ikct", {{table}, {0, code}});
}

TEST(ModelLookups, EveryKeyOfALargeModelFindsItsRowsAndNoOther) {
    EXPECT_EQ(Find(1, "ID"), nullptr) << "outside a scope the caller runs its own statement";
    tq::ModelLookupScope scope;
    tq::ProvideModelRows(kSql, {42}, "LLSS", Columns());
    for (int table = 1; table <= kTables; ++table) {
        for (int column = 0; column < 5; ++column) {
            const auto* rows = Find(table, Code(column).c_str());
            ASSERT_NE(rows, nullptr);
            ASSERT_EQ(rows->size(), table == 7 && column == 1 ? 2u : 1u) << table << " " << column;
            EXPECT_EQ(rows->front().id, table * 10 + column);
            EXPECT_EQ(rows->front().text, "name " + std::to_string(table * 10 + column));
        }
    }
    EXPECT_EQ(Find(7, "NAME")->back().id, 99999);
    EXPECT_EQ(Find(7, "NAME")->back().text, "the second");

    struct Absent {
        LONG table;
        const char* code;
    };
    const Absent absent[] = {
        {kTables + 1, "ID"},              // no such table
        {0, "ID"},                        // nor this one
        {5, "NAM"},                       // a prefix
        {5, "NAME "},                     // a longer text
        {5, "A_RATHER_LONG_COLUMN_COD"},  // a long key one short
        {-5, "NAME"},                     // the id's sign counts
    };
    for (const Absent& a : absent) {
        const auto* rows = Find(a.table, a.code);
        ASSERT_NE(rows, nullptr) << a.code;
        EXPECT_TRUE(rows->empty()) << a.table << " " << a.code;
    }
    // A text is compared as the column holds it: cut to 30 characters.
    ASSERT_EQ(Find(9, "CODE_OF_THIRTY_CHARS_AND_MORE_1 and then some")->size(), 1u);
    EXPECT_EQ(Find(9, "CODE_OF_THIRTY_CHARS_AND_MORE_1 and then some")->front().id, 94);
}

// Under a run that writes, the rows read answer only what the run has not changed since: a
// key they lack, or a row the run wrote or deleted, is left to the dictionary.
TEST(ModelLookups, ARunThatWritesIsAnsweredOnlyWhatItLeftAlone) {
    tq::RunObjectRowsScope objectRows;
    tq::ModelLookupScope scope(tq::ModelLookupScope::RunWrites::Yes);
    tq::ProvideModelRows(kSql, {42}, "LLSS", Columns());
    ASSERT_NE(Find(1, "ID"), nullptr);
    EXPECT_EQ(Find(1, "ID")->front().id, 10);
    EXPECT_EQ(Find(1, "NOT_THERE"), nullptr) << "a key the run may have added since";

    tq::RunObjectRow written;
    written.id = 11;
    tq::NoteRunObjectWritten(42, 35, written);
    tq::NoteRunObjectDeleted(12);
    EXPECT_EQ(Find(1, "NAME"), nullptr) << "written by the run";
    EXPECT_EQ(Find(1, "A_RATHER_LONG_COLUMN_CODE"), nullptr) << "deleted by the run";
    ASSERT_NE(Find(2, "NAME"), nullptr) << "left alone";
    EXPECT_EQ(Find(2, "NAME")->front().id, 21);
    // One row of a key written: the key's other rows may no longer be the first.
    tq::RunObjectRow second;
    second.id = 99999;
    tq::NoteRunObjectWritten(42, 35, second);
    EXPECT_EQ(Find(7, "NAME"), nullptr);
}

}  // namespace
