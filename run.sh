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
# Arguments go to the program. Without a display the program runs on a
# virtual screen of 1920x1080 (scripts/with-virtual-screen); Ctrl+C and
# SIGTERM reach the program first, which ends cleanly.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps
./scripts/build

build=${STATION_BUILD_DIR:-build}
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
        program="$build/bin/station_demo"
        ;;
    *)
        program="$build/bin/stationapp"
        ;;
esac

if [ ! -x "$program" ]; then
    echo "The program $program is not built yet; the libraries and their tests are."
    exit 0
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    exec ./scripts/with-virtual-screen "$program" "$@"
fi
exec "$program" "$@"
