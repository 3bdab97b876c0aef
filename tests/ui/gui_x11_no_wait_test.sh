#!/usr/bin/env bash
# End-to-end run of the real window program against clipboard owners that do
# not give their text, in a real X server, while a probe pings the window as
# a window manager does (_NET_WM_PING) five times a second:
#  1. an owner of the clipboard that answers nothing and takes the clipboard
#     again every two seconds: copy, the edit menu, the context menu (which
#     opens on the right button's release), Ctrl+V, Paste and the reversed
#     paste from the menu;
#  2. an owner of the X11 selection that answers nothing: a middle-click;
#  3. owners of both that say they hold text and never send it: Ctrl+V,
#     Paste, the reversed paste, a middle-click.
# After each round, once the paste has given up (three seconds), the fields
# hold what they held before. Every ping must be answered within a second.
# Last, willing owners: Ctrl+V pastes, and a middle-click pastes where it is
# clicked.
# Exits 77 (skipped) without Xvfb, openbox, xdotool or xclip.
# Usage: gui_x11_no_wait_test.sh <zembra-gui> <clipboard_owner> <ping_probe>
set -uo pipefail
program=$1
owner_tool=$2
probe_tool=$3
. "$(dirname "$0")/../x11_session.sh"
x11_require Xvfb openbox xdotool xclip
x11_work_folder

cp "$program" "$work/zembra-gui"
x11_start_server
x11_start_window "$work/zembra-gui"

x11_start_ping_probe "$probe_tool"

step() { echo "$(date +%T.%N | cut -c1-12) $*"; }
# An owner of `$2` (clipboard or primary) behaving as `$1`, taking it again
# every `$3` ms (0: never); its process is in $owner.
start_owner() {
  "$owner_tool" "$1" "$2" "${3:-0}" >"$work/owner.out" 2>&1 &
  owner=$!
  pids+=($owner)
  for _ in $(seq 50); do grep -q ready "$work/owner.out" && break; sleep 0.1; done
  grep -q ready "$work/owner.out" || fail "the clipboard owner did not start"
}
expect_fields() {
  local what=$1 decimal hex
  xdotool key shift+Tab shift+Tab shift+Tab
  sleep 0.2
  xdotool mousemove --window "$window" 150 50 click 1
  sleep 0.2
  decimal=$(field)
  xdotool key Tab
  hex=$(field)
  [ "$decimal" = 1.5 ] || fail "$what: 10進数 holds '$decimal', expected 1.5"
  [ "$hex" = 3FC00000 ] || fail "$what: 16進数 holds '$hex', expected 3FC00000"
}
# Edit1 (below the menu bar) under the mouse pointer.
edit1() { xdotool mousemove --window "$window" 150 50; }

xdotool type --delay 40 '1.5'
sleep 0.3

step "1. a clipboard owner that answers nothing, taking the clipboard every 2 s"
start_owner silent clipboard 2000
sleep 2.5
step "copy"
edit1
xdotool click 1 key ctrl+a ctrl+c
sleep 2.5
step "edit menu"
xdotool key alt+e
sleep 0.5
xdotool key Escape Escape
step "context menu"
# It opens when the right button is released, not when it is pressed.
edit1
# A menu: a window of the program besides the main one, at least as tall as
# its seven items (a tooltip over the field is a few lines).
menu_shown() {
  local id height
  for id in $(xdotool search --onlyvisible --pid "$gui" 2>/dev/null); do
    [ "$id" = "$window" ] && continue
    height=$(xdotool getwindowgeometry "$id" 2>/dev/null | awk -F'[x ]' '/Geometry/ {print $NF}')
    [ "${height:-0}" -ge 120 ] && return 0
  done
  return 1
}
xdotool mousedown 3
sleep 0.5
menu_shown && fail "the context menu opened on the right button's press"
xdotool mouseup 3
sleep 0.5
menu_shown || fail "the context menu did not open on the right button's release"
xdotool key Escape
step "Ctrl+V"
xdotool key ctrl+v
sleep 0.5
step "Paste from the menu"
xdotool key alt+e p
sleep 0.5
step "reversed paste from the menu"
xdotool key Tab alt+e h
sleep 3.5
expect_fields "after the pastes from a silent owner"
kill "$owner"

step "2. an X11 selection owner that answers nothing: middle-click"
start_owner silent primary
edit1
xdotool click 2
sleep 3.5
expect_fields "after a middle-click with a silent owner"
kill "$owner"

step "3. owners that offer text and never send it"
start_owner offers clipboard
clip_owner=$owner
sleep 0.5
edit1
xdotool click 1
step "Ctrl+V"
xdotool key ctrl+v
sleep 0.5
step "Paste from the menu"
xdotool key alt+e p
sleep 0.5
step "reversed paste from the menu"
xdotool key Tab alt+e h
sleep 0.5
start_owner offers primary
step "middle-click"
edit1
xdotool click 2
sleep 3.5
expect_fields "after the pastes from owners that never send"
kill "$owner" "$clip_owner"

# The window still pastes what a willing owner gives.
printf '2.5' | xclip -selection clipboard >/dev/null 2>&1
sleep 0.5
edit1
xdotool click 1 key ctrl+v
sleep 0.5
pasted=$(field)
[ "$pasted" = 2.5 ] || fail "after Ctrl+V of 2.5, 10進数 holds '$pasted'"

# A middle-click pastes the X11 selection where it is clicked: between the
# 2 and the point, not at the caret (the end).
printf '9' | xclip -selection primary >/dev/null 2>&1
sleep 0.3
xdotool mousemove --window "$window" 88 50 click 2
sleep 0.5
pasted=$(field)
[ "$pasted" = 29.5 ] || fail "after a middle-click of 9 after the 2, 10進数 holds '$pasted'"

kill -TERM "$probe"
wait "$probe"
status=$?
cat "$work/ping.log"
[ "$status" -eq 0 ] || fail "the window did not answer every ping within a second"

xdotool key alt+F4
x11_expect_exit_0
echo "PASS"
