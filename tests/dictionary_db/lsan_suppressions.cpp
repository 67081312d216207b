// The PostgreSQL ODBC driver loses a block for each statement the server rejects; that is
// its own, so the leak checker passes over that library and nothing else. (The test data
// sources keep the drivers loaded to the end, so that such blocks are charged to the right
// library.)
extern "C" const char* __lsan_default_suppressions() { return "leak:psqlodbcw.so\n"; }
