#!/usr/bin/env bash
# End-to-end run of the real window program in a real X server: start it,
# type a number, check that the hexadecimal field follows, close it with
# Alt+F4 and find the settings file written beside the executable.
# Runs a copy of the program in a temporary folder, so the build's own
# settings file is never touched. Exits 77 (skipped) without Xvfb, openbox,
# xdotool or xclip.
# Usage: gui_x11_test.sh <path to zembra-gui> [screenshot.png]
set -uo pipefail
program=$1
screenshot=${2:-}
for tool in Xvfb openbox xdotool xclip; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

cp "$program" "$work/zembra-gui"

# A free display number, chosen by the server itself.
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 10 -u "$fd" display || fail "Xvfb did not start"
export DISPLAY=:$display
unset QT_QPA_PLATFORM
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

"$work/zembra-gui" >"$work/gui.log" 2>&1 &
gui=$!
pids+=($gui)
window=$(timeout 15 xdotool search --sync --onlyvisible --name '^Zembra$' | head -1)
[ -n "$window" ] || fail "the window did not appear"
xdotool windowactivate --sync "$window" 2>/dev/null
sleep 0.5

# Type into Edit1, which has the focus; Tab selects all of Edit2; copy it.
xdotool type --delay 40 '1.5'
xdotool key Tab ctrl+c
sleep 0.3
hex=$(timeout 5 xclip -o -selection clipboard 2>/dev/null)
[ "$hex" = 3FC00000 ] || fail "Edit2 holds '$hex', expected 3FC00000"
xdotool key Tab ctrl+c
sleep 0.3
memory=$(timeout 5 xclip -o -selection clipboard 2>/dev/null)
[ "$memory" = 0000C03F ] || fail "Edit3 holds '$memory', expected 0000C03F"

if [ -n "$screenshot" ]; then
  xdotool key shift+Tab shift+Tab
  sleep 0.3
  # The client window's absolute corner, less the frame's left and top edges.
  crop=$(xwininfo -id "$window" | awk '
    /Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Relative upper-left X/ {rx=$4} /Relative upper-left Y/ {ry=$4}
    /Width:/ {w=$2} /Height:/ {h=$2}
    END {printf "%dx%d+%d+%d", w + 2 * rx, h + ry + rx, x - rx, y - ry}')
  import -window root -crop "$crop" "$screenshot" ||
    fail "no screenshot"
fi

[ ! -e "$work/zembra.ini" ] || fail "the settings file was written before the close"
xdotool key alt+F4
for _ in $(seq 50); do kill -0 "$gui" 2>/dev/null || break; sleep 0.1; done
kill -0 "$gui" 2>/dev/null && fail "the program did not end after Alt+F4"
wait "$gui"
status=$?
[ "$status" -eq 0 ] || fail "exit code $status"
expected=$'[Zembra]\nVersion=1.1b\n[OPTION]\nOPT_01=1\nOPT_02=0\nOPT_03=1'
[ "$(cat "$work/zembra.ini" 2>/dev/null)" = "$expected" ] ||
  fail "settings file: $(cat "$work/zembra.ini" 2>&1)"
echo "PASS"
