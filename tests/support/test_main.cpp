#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdlib>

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
    // What the font libraries keep is given back before the leak check: a leak it has to
    // match against the suppressions above costs the symbolizer's start, most of a short
    // test's time.
    std::atexit([] {
        cairo_debug_reset_static_data();
        FcFini();
    });
    ::testing::InitGoogleTest(&argc, argv);
    tq::test::InitTestEnvironment();
    return RUN_ALL_TESTS();
}
