# What the end-to-end scripts (scripts/e2e-*) share: their checks before they
# start, their way of failing and waiting, and a virtual display with openbox
# on it. Sourced, never run:
#
#   E2E_NAME=e2e-x11          # how every message of the script begins
#   source scripts/e2e-lib.sh
#
# The script then sets what the functions read: work (a folder of its own,
# removed at the end), pids (what it started, oldest first), TIMEOUT_SECONDS
# (how long wait_until waits), app_pid (the program, for app_ended) and,
# when fail should leave every log behind, E2E_LOGS_KEPT_IN (a folder); the
# script assigns them, so the checker is told not to look for them here.
# shellcheck shell=bash disable=SC2154
set -euo pipefail

# CTest's SKIP_RETURN_CODE for these tests.
E2E_SKIP=77

# skip_without TOOL...: ends the script as skipped unless every TOOL is there.
skip_without() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "$E2E_NAME: skipped: $tool is missing (scripts/setup installs it)"
            exit "$E2E_SKIP"
        fi
    done
}

# require_built BUILD_DIR PROGRAM...: ends the script as failed unless every
# PROGRAM is built.
require_built() {
    local build_dir=$1 program
    shift
    for program in "$@"; do
        if [[ ! -x "$build_dir/$program" ]]; then
            echo "$E2E_NAME: $build_dir/$program is missing: build first" >&2
            exit 1
        fi
    done
}

# Ends what the script started, newest first (the program before the display
# it draws on), and removes its folder.
stop_all() {
    local pid
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        pid=${pids[i]}
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}

# fail TEXT...: says why, with the last lines of every log, and ends the script.
fail() {
    echo "$E2E_NAME: FAILED: $*" >&2
    for log in "$work"/*.log; do
        [[ -e $log ]] || continue
        if [[ -n ${E2E_LOGS_KEPT_IN:-} ]]; then
            cp "$log" "$E2E_LOGS_KEPT_IN/"
            echo "--- $(basename "$log") (last lines; whole file in $E2E_LOGS_KEPT_IN)" >&2
        else
            echo "--- $(basename "$log") (last lines)" >&2
        fi
        tail -n 15 "$log" >&2
    done
    exit 1
}

step() { echo "$E2E_NAME: $*"; }

# wait_until DESCRIPTION COMMAND...: polls COMMAND for up to TIMEOUT_SECONDS.
wait_until() {
    local what=$1
    shift
    local deadline=$((SECONDS + TIMEOUT_SECONDS))
    until "$@"; do
        ((SECONDS < deadline)) || fail "timed out waiting for $what"
        sleep 0.1
    done
}

# openbox sets up its desktops when it is ready; a window mapped before that
# may never be shown.
window_manager_ready() {
    local desktops
    desktops=$(xdotool get_num_desktops 2>/dev/null) || return 1
    ((desktops > 0))
}
window_visible() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
app_ended() { ! kill -0 "$app_pid" 2>/dev/null; }

# start_display WIDTHxHEIGHT: Xvfb of that size and openbox on it, both
# ready; DISPLAY is exported.
start_display() {
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    exec 3>&-
    wait_until "Xvfb" test -s "$work/display"
    DISPLAY=":$(cat "$work/display")"
    export DISPLAY
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    pids+=($!)
    wait_until "openbox" window_manager_ready
}
