// Leaks that belong to libraries, not to us, as in the tests: the PostgreSQL ODBC driver loses
// a block for each statement the server rejects, and fontconfig keeps its parsed
// configuration unreachable for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:psqlodbcw.so\nleak:libfontconfig.so\n";
}
