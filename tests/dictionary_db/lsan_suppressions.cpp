// The PostgreSQL ODBC driver and its client library keep a few blocks per connection that
// they never free, and unixODBC's installer library keeps its parsed odbc.ini; those are
// theirs, so the leak checker passes over these libraries and nothing else.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:psqlodbcw.so\nleak:psqlodbca.so\nleak:libpq.so\nleak:libodbcinst.so\n";
}
