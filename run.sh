#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the station on its
# built-in default configuration. Arguments are passed to the program.
# `./run.sh bench` runs the benchmarks instead and prints their table.
# Without a display the program runs on a virtual screen of 1920x1080
# (scripts/with-virtual-screen); Ctrl+C and SIGTERM reach the program first,
# which ends cleanly.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps
./scripts/build

if [ "${1:-}" = "bench" ]; then
    exec "${STATION_BUILD_DIR:-build}/bin/station_benchmarks"
fi

program="${STATION_BUILD_DIR:-build}/bin/stationapp"
if [ ! -x "$program" ]; then
    echo "The station executable (stationapp) is not built yet; the libraries and their tests are."
    exit 0
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    exec ./scripts/with-virtual-screen "$program" "$@"
fi
exec "$program" "$@"
