#!/usr/bin/env bash
# Starts a program on a virtual X display, writes a screenshot once its window
# is up and keeps it running until interrupted.
# Usage: run-headless.sh PROGRAM SCREENSHOT [ARGS...]
set -euo pipefail
program="$1"; screenshot="$2"; shift 2

display_number=99
while [ -e "/tmp/.X11-unix/X${display_number}" ] || [ -e "/tmp/.X${display_number}-lock" ]; do
  display_number=$((display_number + 1))
done
export DISPLAY=":${display_number}"

Xvfb "$DISPLAY" -screen 0 1400x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT INT TERM

for _ in $(seq 1 50); do
  xdpyinfo >/dev/null 2>&1 && break
  [ -e "/tmp/.X11-unix/X${display_number}" ] && break
  sleep 0.1
done

echo "No display found: running Pelagrin on the virtual display $DISPLAY"
"$program" "$@" &
program_pid=$!

# Wait until the main window ("Pelagrin <version>") is mapped, then give it a moment to paint.
window_id=""
for _ in $(seq 1 100); do
  if ! kill -0 "$program_pid" 2>/dev/null; then
    wait "$program_pid"; exit $?
  fi
  window_id=$(xwininfo -root -tree 2>/dev/null | grep '"Pelagrin [0-9]' | awk '{print $1}' | head -n 1 || true)
  [ -n "$window_id" ] && break
  sleep 0.2
done
sleep 2
# The whole screen: the main window with the start-up mode chooser over it.
if [ -n "$window_id" ] && import -window root "$screenshot" 2>/dev/null; then
  echo "Screenshot of the main window written to $screenshot"
else
  echo "Could not take a screenshot of the main window" >&2
fi
echo "Pelagrin keeps running on $DISPLAY; press Ctrl+C to stop it."
wait "$program_pid"
