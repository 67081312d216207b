#include "platform/kernel/bulk_pages.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using tq::kernel::kBulkPieceBytes;

bool AllZero(const void* p) {
    const auto* b = static_cast<const unsigned char*>(p);
    return std::all_of(b, b + kBulkPieceBytes, [](unsigned char c) { return c == 0; });
}

// Enough pieces to run past several large pages, so that fresh pages (touched ahead by the
// pool's helper, as they are announced) and pieces handed back are served.
TEST(BulkPages, PiecesAreAlignedApartAndZeroWhetherFreshOrHandedBack) {
    constexpr int kPieces = 400;
    for (int round = 0; round < 2; ++round) {
        tq::kernel::ExpectBulkBytes(kPieces * kBulkPieceBytes);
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

// A process forked while the pool's helper runs has no helper: its pool must still serve
// pieces, fresh and zero, and start a helper of its own.
TEST(BulkPages, AForkedChildTakesPiecesOfItsOwn) {
    tq::kernel::ExpectBulkBytes(1000 * kBulkPieceBytes);
    std::vector<void*> pieces;
    for (int i = 0; i < 300; ++i)
        pieces.push_back(tq::kernel::TakeBulkPiece());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::set<void*> seen(pieces.begin(), pieces.end());
        bool ok = true;
        for (int i = 0; ok && i < 200; ++i) {
            void* piece = tq::kernel::TakeBulkPiece();
            ok = piece && seen.insert(piece).second && AllZero(piece);
            if (ok)
                std::memset(piece, 0x5A, kBulkPieceBytes);
        }
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (void* piece : pieces)
        tq::kernel::GiveBulkPiece(piece);
}

long ResidentKb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return -1;
}

// A small model fills a few pieces: a fresh process's first large page is backed as its pieces
// are used, not whole, so that the model costs what it takes. Run in a fresh process (the
// death test's own), whose pool has taken no page yet.
TEST(BulkPagesDeathTest, AFreshProcessPaysOnlyForThePiecesItUses) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const long before = ResidentKb();
            void* piece = tq::kernel::TakeBulkPiece();
            std::memset(piece, 1, kBulkPieceBytes);
            const long grown = ResidentKb() - before;
            // One piece and a little more, far from a large page's 2048 kB.
            std::_Exit(piece != nullptr && before > 0 && grown < 512 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Takes `count` pieces and fills each; null when one is missing.
bool FillPieces(int count) {
    for (int i = 0; i < count; ++i) {
        void* piece = tq::kernel::TakeBulkPiece();
        if (!piece)
            return false;
        std::memset(piece, 1, kBulkPieceBytes);
    }
    return true;
}

constexpr long kPageKb = 2048;
constexpr long kPieceKb = static_cast<long>(kBulkPieceBytes / 1024);

// A model of a few MB fills a large page and part of the next: that part is all it holds of
// it, whether or not it announced what it fills (a large page backed whole at its first touch
// held up to 2 MB more, most of such a model again).
TEST(BulkPagesDeathTest, APageThatIsNotFilledIsBackedOnlyAsItIsUsed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (bool announced : {false, true}) {
        EXPECT_EXIT(
            {
                const long before = ResidentKb();
                constexpr int kPieces = 40;  // a page and a quarter
                if (announced)
                    tq::kernel::ExpectBulkBytes(kPieces * kBulkPieceBytes);
                const bool filled = FillPieces(kPieces);
                const long grown = ResidentKb() - before;
                // Room for a sanitizer's shadow of the pages, far from a second whole page.
                std::_Exit(filled && before > 0 && grown < kPieces * kPieceKb + 1024 ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << (announced ? "announced" : "not announced");
    }
}

// Pieces announced beyond the page at hand have the pages they fill whole touched on another
// core before the taker comes to them, all of them and not one at a time, so that a moment in
// which the helper's core is busy costs the taker nothing: a large model read pays its first
// touches there from its start. No page beyond what the announcement fills is touched, and a
// process that announced nothing and holds one page keeps no page ahead.
TEST(BulkPagesDeathTest, AnnouncedPiecesHaveThePagesTheyFillReadyAhead) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (bool announced : {false, true}) {
        EXPECT_EXIT(
            {
                // Six pages: the one at hand holds the first piece, five more are filled whole.
                if (announced)
                    tq::kernel::ExpectBulkBytes(6 * kPageKb * 1024);
                const bool filled = FillPieces(1);
                using tq::kernel::test_hooks::WaitForPageAhead;
                const bool ahead = WaitForPageAhead(announced ? 5000 : 100, announced ? 5 : 1);
                const bool beyond = WaitForPageAhead(100, announced ? 6 : 1);
                std::_Exit(filled && ahead == announced && !beyond ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << (announced ? "announced" : "not announced");
    }
}

// A reading that fills more than it announced fills its last pages as it comes to them: once a
// process announces, no page is touched ahead beyond the announcement, where two pages ahead
// of a model read were held unfilled at its end.
TEST(BulkPagesDeathTest, PiecesBeyondTheAnnouncementHaveNoPageAhead) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            tq::kernel::ExpectBulkBytes(4 * kPageKb * 1024);
            // Twenty pages: past the four announced and the pages after which a process that
            // announced nothing has pages touched ahead.
            const bool filled = FillPieces(20 * static_cast<int>(kPageKb / kPieceKb));
            const bool ahead = tq::kernel::test_hooks::WaitForPageAhead(200);
            std::_Exit(filled && !ahead ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
