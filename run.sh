#!/usr/bin/env bash
# Installs what is missing, builds what changed and starts the station.
#
#   ./run.sh [arguments…]        the station on your own station folder
#   ./run.sh demo [arguments…]   the demo station on a folder of its own, with
#                                a simulated controller (see README.md)
#   ./run.sh bench               the benchmarks, and their table
#   ./run.sh bench-screen […]    the station's window timed: results drawn,
#                                frames, the idle demo (benchmarks/README.md)
#
# Arguments go to the program. The station runs under scripts/supervise:
# a restart it asks for (a configuration applied, a language chosen) starts
# it again in place, on the same terminal and screen. Without a display the
# program runs on a virtual screen of 1920x1080 (scripts/with-virtual-screen),
# unless QT_QPA_PLATFORM names a platform that needs none (offscreen, …).
# Ctrl+C and SIGTERM reach the program first, which ends cleanly.
#
# STATION_SKIP_BUILD=1 starts what is built as it stands: no package is
# checked and nothing is built (for a tree that another command builds).
set -euo pipefail
cd "$(dirname "$0")"

if [ -z "${STATION_SKIP_BUILD:-}" ]; then
    ./scripts/install-deps
    ./scripts/build
fi

build=${STATION_BUILD_DIR:-build}
starter=(./scripts/supervise)
case "${1:-}" in
    bench)
        exec "$build/bin/station_benchmarks"
        ;;
    bench-screen)
        shift
        exec "$build/bin/station_screen_benchmarks" "$@"
        ;;
    demo)
        shift
        # The demo starts its station again itself, beside its simulator.
        program="$build/bin/station_demo"
        starter=()
        ;;
    *)
        program="$build/bin/stationapp"
        ;;
esac

if [ ! -x "$program" ]; then
    echo "The program $program is not built yet; the libraries and their tests are."
    exit 0
fi

# The X platform, Qt's default here, needs a display; offscreen and the
# others draw without one.
case "${QT_QPA_PLATFORM:-xcb}" in
    xcb*) needs_display=true ;;
    *) needs_display=false ;;
esac
if $needs_display && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    exec ./scripts/with-virtual-screen "${starter[@]}" "$program" "$@"
fi
exec "${starter[@]}" "$program" "$@"
