// The PostgreSQL ODBC driver keeps a few blocks that it never frees; they are its own, so
// the leak checker passes over that library and nothing else. (The test data sources keep
// drivers loaded to the end, so that the blocks are charged to the right library.)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:psqlodbcw.so\nleak:psqlodbca.so\n";
}
