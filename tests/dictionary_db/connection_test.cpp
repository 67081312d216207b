#include <gtest/gtest.h>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "tests/dictionary_db/db_test_env.h"

namespace tq::test {
namespace {

class ConnectionTest : public DbTest {};

TEST_P(ConnectionTest, ConnectsInManualCommitWithBoxOnlyErrors) {
    DbConnection* c = GetCurrentDbConnection();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(IsDictionaryConnected());
    EXPECT_EQ(c->manualCommit, 1);
    EXPECT_EQ(c->errorDisplayFlags, 1u);
    EXPECT_EQ(c->singleStatement, 0);
    EXPECT_STREQ(GetDataSourceName(), source_.name.c_str());
}

INSTANTIATE_TEST_SUITE_P(Db, ConnectionTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
