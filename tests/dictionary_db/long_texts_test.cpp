#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dictionary_db/long_texts.h"
#include "foundation/memory_block.h"
#include "foundation/string_utils.h"
#include "platform/windows.h"
#include "tests/dictionary_db/dictionary_fixture.h"

namespace tq::test {
namespace {

class LongTextsTest : public DictionaryTest {
protected:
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
    const std::string pattern = "\xE9t\xE9 \xE0 l'\xEEle, na\xEFve No\xEBl \xA3\x80   ";
    std::string s;
    while (s.size() < n) {
        s += pattern;
    }
    s.resize(n);
    if (n > 0) {
        s[n - 1] = ' ';
    }
    return s;
}

TEST_P(LongTextsTest, TextsOfEveryLengthRoundTrip) {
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

INSTANTIATE_TEST_SUITE_P(Backends, LongTextsTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
