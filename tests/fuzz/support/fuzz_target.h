#pragma once

// What every fuzz target of the station shares.
//
// A target is one source file that defines
//
//     extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
//
// and feeds the bytes to one parser, the way the parser meets them in the
// station (a frame off a socket, a file read from a folder). The same file is
// linked twice: with libFuzzer into fuzz_<name> when the tree is configured
// with STATION_FUZZ=ON (scripts/fuzz), and with fuzz_replay_main.cpp into
// fuzzreplay_<name>, the CTest entry tst_fuzz_<name> that feeds every kept
// seed and regression input to the parser in the normal suite.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace StationFuzz {

// A QCoreApplication for targets whose parser needs an event loop, timers or
// QObject signals. Created once, on the first call, and never destroyed; the
// offscreen platform is not needed since no target opens a window.
void ensureApplication();

// The input as a QByteArray that owns its copy: parsers may keep it.
inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<int>(size));
}

// A property every input must keep. When it does not hold, \a what goes to
// standard error and the process aborts, which libFuzzer takes for a crash
// and keeps the input (and the replay in the suite fails on it).
inline void check(bool holds, const char *what)
{
    if (!holds) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

// Drops Qt's log lines, which parsers write for every malformed frame or
// file and which would only slow the run: every category is switched off,
// so that no line is even formatted. A fatal message still aborts, so that
// the fuzzer reports it. With STATION_FUZZ_LOG set the lines are kept,
// to see what one input does.
void silenceQtLog();

// For a target whose parser keeps state from one input to the next (a
// reused worker, the shared API station): libFuzzer's leak check, which runs
// after each input that leaves more blocks allocated than it freed, would
// then run after nearly every input, each time a scan of the whole heap, and
// find what the state holds, no leak. Turns it off unless the command line
// sets it (-detect_leaks=…); LeakSanitizer still checks the whole run when
// the process ends. Call it from LLVMFuzzerInitialize with its arguments; in
// the replay of the normal suite it does nothing.
inline void keepStateAcrossInputs(int *argc, char ***argv)
{
#ifdef STATION_FUZZ_LIBFUZZER
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp((*argv)[i], "-detect_leaks=", 14) == 0)
            return;
    }
    static std::vector<char *> arguments;
    static char flag[] = "-detect_leaks=0";
    arguments.assign(*argv, *argv + *argc);
    arguments.push_back(flag);
    arguments.push_back(nullptr);
    *argc = int(arguments.size()) - 1;
    *argv = arguments.data();
#else
    Q_UNUSED(argc)
    Q_UNUSED(argv)
#endif
}

// A fresh empty folder under the system's temporary folder, removed when the
// process exits, for targets whose parser reads files (archives, sequence and
// configuration folders). Each call gives the same folder, emptied.
QString scratchFolder();

// Inputs larger than this are dropped by the targets that build whole files,
// so that the fuzzer spends its time on structure, not on size.
constexpr size_t maxFileInput = 1 << 20;

} // namespace StationFuzz
