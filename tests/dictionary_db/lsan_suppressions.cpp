// The PostgreSQL ODBC driver loses a block for each statement the server rejects; that is
// its own, so the leak checker passes over that library and nothing else. (The test data
// sources keep the drivers loaded to the end, so that such blocks are charged to the right
// library.) fontconfig keeps its parsed configuration unreachable to the end, as the
// drawing layer's own suppression says; this list replaces that one, so it is repeated.
extern "C" const char* __lsan_default_suppressions() { return "leak:psqlodbcw.so\nleak:libfontconfig.so\n"; }
