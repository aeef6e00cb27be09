#!/usr/bin/env bash
# Runs inside xvfb-run for the package test: starts PROGRAM with the loader
# tracing its library search into LD_OUTPUT.*, waits for its main window to
# be mapped, checks that it is still running a moment later, and ends it.
#
#   start_window.sh PROGRAM LD_OUTPUT
set -uo pipefail
program=$1
ld_output=$2

LD_DEBUG=libs LD_DEBUG_OUTPUT=$ld_output "$program" &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null' EXIT

# Each window the program maps shows up in the tree with its class.
window=""
for _ in $(seq 1 150); do
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"
        echo "the program ended before showing a window (status $?)"
        exit 1
    fi
    window=$(xwininfo -root -tree | grep -m1 '("quillon" "quillon")')
    [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || { echo "no window of the program appeared"; exit 1; }
sleep 2
kill -0 "$pid" 2>/dev/null || { echo "the program ended after showing its window"; exit 1; }
echo "main window:$window"
