#include "foundation/row_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/records/record_table.h"

namespace {

bool AllZero(const void* row, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(row);
    return std::all_of(p, p + bytes, [](unsigned char c) { return c == 0; });
}

// Rows come zero-filled however their place was found: cut fresh from a block, handed back
// by a freed row, or from the small block a table keeps once its last row went.
TEST(RowStore, EveryRowStartsZeroWhereverItsPlaceCameFrom) {
    RecordTable table{};
    const std::size_t sizes[] = {24, 200, 3000};
    for (const std::size_t bytes : sizes) {
        for (int round = 0; round < 3; ++round) {
            std::vector<void*> rows;
            for (int i = 0; i < 50; ++i) {
                void* row = tq::AllocTableRow(&table, bytes);
                ASSERT_NE(row, nullptr);
                ASSERT_TRUE(AllZero(row, bytes)) << bytes << " round " << round << " row " << i;
                std::memset(row, 0xAB, bytes);
                rows.push_back(row);
            }
            // Half freed and taken again while the others live, then all freed.
            for (std::size_t i = 0; i < rows.size(); i += 2)
                tq::FreeTableRow(rows[i]);
            for (std::size_t i = 0; i < rows.size(); i += 2) {
                rows[i] = tq::AllocTableRow(&table, bytes);
                ASSERT_TRUE(AllZero(rows[i], bytes)) << bytes << " reused " << i;
                std::memset(rows[i], 0xCD, bytes);
            }
            for (void* row : rows)
                tq::FreeTableRow(row);
        }
    }
    tq::DetachRowStore(&table);
}

// A row grows in its own place only while it is the newest of its store: what it grows by is
// zero-filled (also where an earlier growth left bytes), lies in the row, and goes with it. A
// row made after it, or a block too full, leaves it as it is.
TEST(RowStore, OnlyTheNewestRowGrowsInPlaceAndWhatItGrewByGoesWithIt) {
    RecordTable table{};
    auto* first = static_cast<unsigned char*>(tq::AllocTableRow(&table, 40));
    ASSERT_NE(first, nullptr);
    std::memset(first, 0x11, 40);
    auto* tail = static_cast<unsigned char*>(tq::GrowNewestTableRow(first, 40, 100));
    ASSERT_EQ(tail, first + 40);
    EXPECT_TRUE(AllZero(tail, 100));
    std::memset(tail, 0x22, 100);
    EXPECT_TRUE(tq::IsInTableRow(first, tail + 99));
    EXPECT_FALSE(tq::IsInTableRow(first, first - 1));
    // Grown again from the same point, over what the first growth left.
    tail = static_cast<unsigned char*>(tq::GrowNewestTableRow(first, 40, 200));
    ASSERT_EQ(tail, first + 40);
    EXPECT_TRUE(AllZero(tail, 200));
    EXPECT_EQ(first[39], 0x11);

    void* second = tq::AllocTableRow(&table, 40);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(tq::IsInTableRow(first, second));
    EXPECT_EQ(tq::GrowNewestTableRow(first, 40, 8), nullptr) << "a row made after it";
    EXPECT_EQ(tq::GrowNewestTableRow(second, 49, 8), nullptr) << "more than the row's bytes";
    EXPECT_EQ(tq::GrowNewestTableRow(second, 40, std::size_t{1} << 30), nullptr) << "the block is full";
    ASSERT_NE(tq::GrowNewestTableRow(second, 40, 8), nullptr);

    // The grown row's whole place serves a row of its size, zero-filled.
    tq::FreeTableRow(first);
    auto* again = static_cast<unsigned char*>(tq::AllocTableRow(&table, 240));
    EXPECT_EQ(again, first);
    EXPECT_TRUE(AllZero(again, 240));
    tq::FreeTableRow(again);
    tq::FreeTableRow(second);
    tq::DetachRowStore(&table);
}

}  // namespace
