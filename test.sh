#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -uo pipefail
cd "$(dirname "$0")"

started=$SECONDS
./scripts/install-deps || exit $?
installed=$SECONDS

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

built=$SECONDS

export QT_QPA_PLATFORM=offscreen
cd "$build_dir" || exit 1
ctest --output-on-failure --parallel "$(nproc)" "$@"
status=$?
# Where the time went, for whoever measures a fresh clone.
echo "test.sh: install $((installed - started)) s, configure and build $((built - installed)) s," \
    "tests $((SECONDS - built)) s, in all $((SECONDS - started)) s"
exit $status
