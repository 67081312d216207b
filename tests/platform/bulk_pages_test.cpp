#include "platform/kernel/bulk_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

using tq::kernel::kBulkPieceBytes;

bool AllZero(const void* p) {
    const auto* b = static_cast<const unsigned char*>(p);
    return std::all_of(b, b + kBulkPieceBytes, [](unsigned char c) { return c == 0; });
}

// Enough pieces to run past one large page, so that both a fresh page and pieces handed
// back are served.
TEST(BulkPages, PiecesAreAlignedApartAndZeroWhetherFreshOrHandedBack) {
    constexpr int kPieces = 40;
    for (int round = 0; round < 2; ++round) {
        std::vector<void*> pieces;
        std::set<std::uintptr_t> starts;
        for (int i = 0; i < kPieces; ++i) {
            void* piece = tq::kernel::TakeBulkPiece();
            ASSERT_NE(piece, nullptr);
            const auto at = reinterpret_cast<std::uintptr_t>(piece);
            EXPECT_EQ(at % kBulkPieceBytes, 0u) << "round " << round << " piece " << i;
            EXPECT_TRUE(starts.insert(at).second) << "piece handed out twice";
            EXPECT_TRUE(AllZero(piece)) << "round " << round << " piece " << i;
            std::memset(piece, 0xA5, kBulkPieceBytes);
            pieces.push_back(piece);
        }
        for (void* piece : pieces)
            tq::kernel::GiveBulkPiece(piece);
    }
    tq::kernel::GiveBulkPiece(nullptr);
}

}  // namespace
