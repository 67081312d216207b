#include <gtest/gtest.h>

namespace tq::test {
void InitTestEnvironment();
}

// Leaks that belong to libraries, not to us: the PostgreSQL ODBC driver loses a block for
// each statement the server rejects (the test data sources keep drivers loaded to the end,
// so such blocks are charged to the right library), and fontconfig keeps its parsed
// configuration unreachable for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:psqlodbcw.so\nleak:libfontconfig.so\n";
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    tq::test::InitTestEnvironment();
    return RUN_ALL_TESTS();
}
