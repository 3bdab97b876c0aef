#!/usr/bin/env bash
# End-to-end run of the real window program with a large clipboard text and
# with a clipboard owner that does not answer, in a real X server:
#  1. a 10 MiB decimal text, owned by xclip, is pasted into 10進数 with
#     Ctrl+V; then a key typed at its end converts, and the other fields are
#     read back (through the clipboard);
#  2. a new clipboard owner is stopped (SIGSTOP); Ctrl+Z, then Ctrl+C in the
#     next field still work.
# How long a key after such a paste takes is a figure of the paste
# benchmark (scripts/measure.sh); that the window never waits for a
# clipboard owner is shown, with a probe that pings it, by
# gui_x11_no_wait_test.sh.
# Exits 77 (skipped) without Xvfb, openbox, xdotool or xclip.
# Usage: gui_x11_clipboard_test.sh <path to zembra-gui>
set -uo pipefail
program=$1
. "$(dirname "$0")/../x11_session.sh"
x11_require Xvfb openbox xdotool xclip
x11_work_folder
# The clipboard once it holds `$1`, or what it holds after ten seconds: the
# keys sent before may not have been handled yet when xclip asks. Each read
# gives up after half a second, so that an owner that does not answer stalls
# no read for long.
clip_when() {
  local value= _
  for _ in $(seq 100); do
    value=$(timeout 0.5 xclip -o -selection clipboard 2>/dev/null)
    [ "$value" = "$1" ] && break
    sleep 0.05
  done
  printf '%s' "$value"
}

cp "$program" "$work/zembra-gui"

x11_start_server
x11_start_window "$work/zembra-gui"

# 1. Ten MiB of a decimal number, "000...0001.5", owned by xclip.
size=$((10 * 1024 * 1024))
{ head -c $((size - 3)) /dev/zero | tr '\0' '0'; printf '1.5'; } >"$work/number.txt"
xclip -selection clipboard -i "$work/number.txt"
sleep 0.5
xdotool key ctrl+v
# The paste is done once 16進数 shows the pattern of 1.5.
hex=
for _ in $(seq 60); do
  xdotool key Tab ctrl+c
  hex=$(clipboard)
  [ "$hex" = 3FC00000 ] && break
  xdotool key shift+Tab
  sleep 0.5
done
[ "$hex" = 3FC00000 ] || fail "after the paste 16進数 holds '$hex', expected 3FC00000"

# Back in 10進数 (Shift+Tab selects it all), a key at the end of the text.
xdotool key shift+Tab End
xdotool type --delay 20 7
xdotool key Tab ctrl+c
hex=$(clip_when 3FC8F5C3)
xdotool key Tab ctrl+c
memory=$(clip_when C3F5C83F)
[ "$hex" = 3FC8F5C3 ] || fail "after typing 7, 16進数 holds '$hex', expected 3FC8F5C3"
[ "$memory" = C3F5C83F ] || fail "after typing 7, Binary holds '$memory', expected C3F5C83F"

# 2. A clipboard owner that has stopped answering.
printf 'stopped' | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
owner=$!
pids+=($owner)
sleep 1
kill -STOP "$owner"
xdotool key shift+Tab shift+Tab
sleep 0.3
# Ctrl+Z takes the 7 back; Ctrl+C in 16進数 copies the pattern of 1.5.
xdotool key ctrl+z Tab ctrl+c
hex=$(clip_when 3FC00000)
[ "$hex" = 3FC00000 ] || fail "after Ctrl+Z, 16進数 holds '$hex', expected 3FC00000"
kill -CONT "$owner" 2>/dev/null

xdotool key alt+F4
x11_expect_exit_0
echo "PASS"
