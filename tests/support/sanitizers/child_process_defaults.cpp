// Built into the programs that tests start as child processes (stationapp
// and the test programs that stand in for it) in the sanitized build only
// (scripts/sanitize-tests, station_sanitize_as_child()).
//
// The program is started by tests as a child process, whose reports no
// test run of its own can take again: its leak reports carry whole
// allocation stacks from the start, unwound through the frames of Qt and
// the system libraries too, so that a leak shows whose code made it.
//
// Its exit status is left as the program made it (exitcode=0): the tests
// that start it check that status, and a leak report at exit would turn
// every clean exit into a failure that says nothing of what leaked. Every
// finding is still written to its report file, which scripts/sanitize-tests
// judges on its own. The environment's options, read after these, still
// override them.

extern "C" __attribute__((visibility("default"))) const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0:exitcode=0";
}
