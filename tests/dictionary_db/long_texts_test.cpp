/*
 * Writes long texts through WriteBlob and reads them back through ReadBlob, holding the store to
 * returning the same bytes. A value is one row in BLBJ with its segment count, plus rows in TXTS
 * of up to 240 bytes each, numbered from 1 by TXNO. The cases work at the segment limits, with
 * trailing blanks, with types and with deletion. The last ones turn on the read-ahead of a model's
 * texts, which is state outside the fixture: reads must give the same with it as without it, and a
 * change to the store must end it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dictionary_db/long_texts.h"
#include "foundation/memory_block.h"
#include "foundation/string_utils.h"
#include "platform/windows.h"
#include "tests/dictionary_db/dictionary_fixture.h"

namespace tq::test {
namespace {

class LongTextsTest : public DictionaryTest {
protected:
    // WriteBlob leaves the handle to its caller, so it is freed here whether or not the write
    // worked. An id of 0 means that nothing was stored.
    std::int32_t Write(const std::string& text, std::int16_t type = 1, std::int32_t model = 7) {
        HGLOBAL h = CopyTextToGlobalHandle(text.c_str());
        std::int32_t id = WriteBlob(nullptr, model, type, h, static_cast<std::int32_t>(text.size()));
        FreeGlobalHandle(h);
        return id;
    }
    std::string Read(std::int32_t id, std::int16_t type = 1, std::int32_t* length = nullptr) {
        HGLOBAL h = ReadBlob(nullptr, type, id, length);
        if (h == nullptr) {
            return "<none>";
        }
        std::string text(static_cast<const char*>(GlobalLock(h)));
        GlobalUnlock(h);
        FreeGlobalHandle(h);
        return text;
    }
};

// Windows-1252 accents and trailing blanks, the blanks falling at segment ends too.
std::string Sample(std::size_t n) {
    // The pattern is 29 bytes long and shares no factor with 240, so in a long text the segment
    // ends wander over all its positions, blanks included.
    const std::string pattern = "\xE9t\xE9 \xE0 l'\xEEle, na\xEFve No\xEBl \xA3\x80   ";
    std::string s;
    while (s.size() < n) {
        s += pattern;
    }
    s.resize(n);
    // The last byte is forced to a blank, so each non-empty sample also shows whether trailing
    // blanks survive the database. Sample(1) is a single blank.
    if (n > 0) {
        s[n - 1] = ' ';
    }
    return s;
}

TEST_P(LongTextsTest, TextsOfEveryLengthRoundTrip) {
    // The lengths lie around one segment: 1, 239 and 240 bytes need one segment, 241 need two, and
    // 100000 need (100000 + 239) / 240 = 417.
    for (std::size_t n : {1u, 239u, 240u, 241u, 100000u}) {
        std::string text = Sample(n);
        std::int32_t id = Write(text);
        ASSERT_NE(id, 0) << n;
        std::int32_t length = 0;
        EXPECT_EQ(Read(id, 1, &length), text) << n;
        EXPECT_EQ(length, static_cast<std::int32_t>(n));
        EXPECT_EQ(QueryNumber("SELECT NSEG FROM BLBJ WHERE BLBJ=" + std::to_string(id)),
                  static_cast<long>((n + 239) / 240));
    }
    ASSERT_TRUE(CommitTransaction(nullptr));
}

TEST_P(LongTextsTest, SegmentsEndingInBlanksKeepThem) {
    // The first segment is an x with 239 blanks and the second is two blanks only, so a column
    // that trims on the right would lose nearly all of it.
    std::string text(240, ' ');
    text[0] = 'x';
    text += "  ";
    std::int32_t id = Write(text);
    ASSERT_TRUE(CommitTransaction(nullptr));
    EXPECT_EQ(Read(id), text);
}

TEST_P(LongTextsTest, EmptyValueStoresNothing) {
    HGLOBAL h = CopyTextToGlobalHandle("");
    EXPECT_EQ(WriteBlob(nullptr, 7, 1, h, 0), 0);
    FreeGlobalHandle(h);
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM BLBJ"), 0);
}

TEST_P(LongTextsTest, ValueOfAnotherTypeReadsAsMissing) {
    std::int32_t id = Write("file contents\r\n", 2);
    ASSERT_NE(id, 0);
    EXPECT_EQ(Read(id, 1), "<none>");
    EXPECT_EQ(Read(id, 2), "file contents\r\n");
    EXPECT_EQ(Read(id + 1000, 2), "<none>");
}

TEST_P(LongTextsTest, DeletingRemovesSegmentsAndRowsAndMissingValuesAreFine) {
    // The values a and c share model 7 but differ in type, and b belongs to model 8. Deleting by
    // model must take both types, and b has to go on its own first for the tables to end up empty.
    std::int32_t a = Write(Sample(500), 1, 7), b = Write(Sample(10), 1, 8), c = Write(Sample(300), 2, 7);
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(DeleteBlob(nullptr, b));
    EXPECT_TRUE(DeleteBlob(nullptr, b));  // already gone
    EXPECT_EQ(Read(b), "<none>");
    EXPECT_TRUE(DeleteModelBlobs(nullptr, 7));
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM BLBJ"), 0);
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM TXTS"), 0);
    ASSERT_TRUE(CommitTransaction(nullptr));
}

// Read ahead or one by one, every value of the model reads the same, as does every value
// the prefetch does not hold, whatever order its segments lie in; a damaged value is missing
// either way, one that lost all its segments too.
TEST_P(LongTextsTest, PrefetchedValuesReadAsStoredOnes) {
    struct Case {
        std::string text;
        std::int16_t type;
        std::int32_t model;
    };
    // The seventh text fills two whole segments with blanks before its x. The sixth belongs to
    // model 8, so the prefetch of model 7 must pass it by and the read must fall back to the
    // store.
    const Case cases[] = {
        {Sample(1), 1, 7},
        {Sample(240), 1, 7},
        {Sample(241), 1, 7},
        {Sample(100000), 1, 7},
        {"file\r\n", 2, 7},
        {Sample(30), 1, 8},
        {std::string(480, ' ') + "x  ", 1, 7},
        {std::string(240, 'a') + std::string(240, 'b') + "c", 1, 7},
        {Sample(20), 1, 7},
    };
    std::vector<std::int32_t> ids;
    for (const Case& c : cases) {
        ids.push_back(Write(c.text, c.type, c.model));
        ASSERT_NE(ids.back(), 0);
    }
    // The fourth value loses its last segment.
    ASSERT_TRUE(ExecuteSqlText(nullptr, ("DELETE FROM TXTS WHERE BLBJ=" + std::to_string(ids[3]) +
                                         " AND TXNO=" + std::to_string((100000 + 239) / 240))
                                            .c_str()));
    // The eighth value's segments are written again last first; the ninth loses them all.
    const std::string eighth = std::to_string(ids[7]);
    // Only the segments go; the row in BLBJ stays with its count of three. Since they return in
    // the order 3, 2, 1, a reader that trusted the order of insertion would put the c first.
    ASSERT_TRUE(ExecuteSqlText(nullptr, ("DELETE FROM TXTS WHERE BLBJ=" + eighth).c_str()));
    for (const auto& [number, text] : {std::pair{3, std::string("c")}, std::pair{2, std::string(240, 'b')},
                                       std::pair{1, std::string(240, 'a')}}) {
        ASSERT_TRUE(ExecuteSqlText(nullptr, ("INSERT INTO TXTS(BLBJ,TXNO,TDAT) VALUES (" + eighth + "," +
                                             std::to_string(number) + ",'" + text + "')")
                                                .c_str()));
    }
    ASSERT_TRUE(ExecuteSqlText(nullptr, ("DELETE FROM TXTS WHERE BLBJ=" + std::to_string(ids[8])).c_str()));
    ASSERT_TRUE(CommitTransaction(nullptr));
    std::vector<std::string> stored;
    std::vector<std::int32_t> lengths;
    for (std::int32_t id : ids) {
        for (std::int16_t type : {1, 2}) {
            // Starting from -1 makes the comparison cover the length of a missing value too:
            // whatever ReadBlob leaves there must be the same on both paths.
            std::int32_t length = -1;
            stored.push_back(Read(id, type, &length));
            lengths.push_back(length);
        }
    }
    // Each id adds two results, type 1 then type 2, so value i of the cases sits at 2 * i: the
    // fourth at 6, the eighth at 14 and the ninth at 16.
    EXPECT_EQ(stored[6], "<none>");  // the damaged values
    EXPECT_EQ(stored[16], "<none>");
    EXPECT_EQ(stored[0], cases[0].text);
    EXPECT_EQ(stored[14], cases[7].text);

    ModelTextsPrefetch prefetch(nullptr, 7);
    ASSERT_TRUE(prefetch.ok());
    // Eight of the nine values belong to model 7. The two damaged ones count as well, as the
    // prefetch must know of them to report them missing.
    EXPECT_EQ(PrefetchedTextCount(), 8);
    std::size_t k = 0;
    for (std::int32_t id : ids) {
        for (std::int16_t type : {1, 2}) {
            std::int32_t length = -1;
            EXPECT_EQ(Read(id, type, &length), stored[k]) << "value " << id << " type " << type;
            EXPECT_EQ(length, lengths[k]) << "value " << id << " type " << type;
            ++k;
        }
    }
}

// A value written or deleted after the prefetch is read from the store, never stale.
TEST_P(LongTextsTest, WritingOrDeletingEndsThePrefetch) {
    const std::int32_t a = Write("first"), b = Write("second");
    ASSERT_TRUE(a && b);
    using Change = std::function<void()>;
    // The order matters, because each round needs something to prefetch: two values before the
    // write, three before the single delete and two before the model's own delete, which leaves
    // none.
    const std::pair<const char*, Change> changes[] = {
        {"write", [&] { Write("third"); }},
        {"delete", [&] { DeleteBlob(nullptr, a); }},
        {"delete the model's", [&] { DeleteModelBlobs(nullptr, 7); }},
    };
    for (const auto& [name, change] : changes) {
        ASSERT_TRUE(PrefetchModelTexts(nullptr, 7)) << name;
        EXPECT_GE(PrefetchedTextCount(), 1) << name;
        change();
        EXPECT_EQ(PrefetchedTextCount(), 0) << name;
    }
    EXPECT_EQ(Read(a), "<none>");
    EXPECT_EQ(Read(b), "<none>");
    // Model 7 is empty by now, and prefetching a model without texts must still succeed.
    ASSERT_TRUE(PrefetchModelTexts(nullptr, 7));
    ResetLongTextsState();
    EXPECT_EQ(PrefetchedTextCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, LongTextsTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
