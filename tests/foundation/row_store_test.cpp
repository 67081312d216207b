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

}  // namespace
