#!/usr/bin/env bash
# End-to-end run of the real window program against programs that drag text
# onto its field, in a real X server, while a probe pings the window as a
# window manager does (_NET_WM_PING) five times a second:
#  1. a source that drops onto 10進数 and never sends its text: the window
#     answers every ping, tells the source the drop is over (not taken) once
#     it has given up (three seconds), and the field holds what it held;
#  2. a source that sends its text: it goes in upper-cased where it was
#     dropped, and the source hears it was taken.
# Exits 77 (skipped) without Xvfb, openbox, xdotool or xclip.
# Usage: gui_x11_drop_test.sh <zembra-gui> <drag_source> <ping_probe>
set -uo pipefail
program=$1
source_tool=$2
probe_tool=$3
. "$(dirname "$0")/../x11_session.sh"
x11_require Xvfb openbox xdotool xclip
x11_work_folder

cp "$program" "$work/zembra-gui"
x11_start_server
x11_start_window "$work/zembra-gui"

x11_start_ping_probe "$probe_tool"

# Drags as `$@` (silent, or gives TEXT) onto 10進数, right of its text;
# waits for the source to end, at most `$wait` seconds.
drag() {
  "$source_tool" "$@" "$window" 150 50 >"$work/source.out" 2>&1 &
  local source=$!
  pids+=($source)
  for _ in $(seq $((wait * 10))); do kill -0 "$source" 2>/dev/null || break; sleep 0.1; done
  cat "$work/source.out"
}

xdotool type --delay 40 '1.5'
sleep 0.3

echo "1. a drop whose source never sends its text"
wait=6
drag silent
grep -q '^dropped' "$work/source.out" || fail "the field did not take the drag"
grep -q '^finished not taken' "$work/source.out" ||
  fail "the window did not tell the source the drop was given up"
kept=$(field)
[ "$kept" = 1.5 ] || fail "after a drop given up, 10進数 holds '$kept', expected 1.5"

echo "2. a drop whose source sends its text"
xdotool key End
drag gives 'e3'
grep -q '^finished taken' "$work/source.out" || fail "the window did not take the dropped text"
dropped=$(field)
[ "$dropped" = 1.5E3 ] || fail "after a drop of e3, 10進数 holds '$dropped', expected 1.5E3"

kill -TERM "$probe"
wait "$probe"
status=$?
cat "$work/ping.log"
[ "$status" -eq 0 ] || fail "the window did not answer every ping within a second"

xdotool key alt+F4
x11_expect_exit_0
echo "PASS"
