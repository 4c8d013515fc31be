#!/usr/bin/env bash
# Runs a test program on a virtual X screen of 800 x 600 pixels managed by a
# real window manager, which frames and places the windows as a desktop
# does. Exits 77 (skipped) when the machine has no X server or window
# manager to run.
set -u
for tool in Xvfb openbox; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: no $tool on this machine"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'kill "${wm:-}" "${server:-}" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

# await FILE WHAT: waits up to ten seconds for FILE to have been written.
await() {
  for _ in $(seq 100); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  echo "skipped: $2 did not start"
  exit 77
}

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
server=$!
await "$work/display" "the X server"
export DISPLAY=":$(head -n1 "$work/display")"
# The window manager says when it is ready.
openbox --startup "sh -c 'echo ready >$work/ready'" >"$work/wm.log" 2>&1 &
wm=$!
await "$work/ready" "the window manager"
"$@"
