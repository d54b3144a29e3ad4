// Built into stationapp in the sanitized build only (scripts/sanitize-tests).
//
// The program is started by tests as a child process, whose reports no
// test run of its own can take again: its leak reports carry whole
// allocation stacks from the start, unwound through the frames of Qt and
// the system libraries too, so that a leak shows whose code made it. The
// environment's options, read after these, still override them.

extern "C" __attribute__((visibility("default"))) const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
