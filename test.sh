#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -uo pipefail
cd "$(dirname "$0")"

./scripts/install-deps || exit $?

build_dir=${STATION_BUILD_DIR:-build}
export STATION_BUILD_DIR=$build_dir

if [ "${CI:-}" = "true" ]; then
    # Keep CI's output short: the build log only when the build fails.
    log=$(mktemp)
    if ! ./scripts/build >"$log" 2>&1; then
        cat "$log"
        rm -f "$log"
        echo "Build failed."
        exit 1
    fi
    rm -f "$log"
else
    ./scripts/build || exit $?
fi

export QT_QPA_PLATFORM=offscreen
cd "$build_dir" && ctest --output-on-failure --parallel "$(nproc)" "$@"
