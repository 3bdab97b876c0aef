#!/usr/bin/env bash
# End-to-end run of the real window program in a real X server: start it,
# type a number, check that the hexadecimal field follows; drive the edit
# menu from the keyboard (Alt+E and its access keys, Alt then E, F10, Escape
# out of a menu) on a selection; paste a clipboard text with a NUL in it;
# check by the screen's pixels that a long value the program writes is shown
# from its start; close it with Alt+F4 and find the settings file written
# beside the executable. Fields are read back through the X11 selection.
# Last, hover over the decimal field until its tooltip window appears.
# First, without any display, the program must end with a message.
# Runs a copy of the program in a temporary folder, so the build's own
# settings file is never touched. Exits 77 (skipped) without Xvfb, openbox,
# xdotool or xclip.
# Usage: gui_x11_test.sh <path to zembra-gui> [window.png [tooltip.png]]
# The tooltip is photographed into tooltip.png, or gui_x11_tooltip.png in the
# current folder, when ImageMagick's import is installed.
set -uo pipefail
program=$1
screenshot=${2:-}
tooltip_shot=${3:-$PWD/gui_x11_tooltip.png}
. "$(dirname "$0")/../x11_session.sh"
x11_require Xvfb openbox xdotool xclip
x11_work_folder

cp "$program" "$work/zembra-gui"

# Without a display the program says so and ends with status 1 (Qt alone
# would abort).
no_display=4711
while [ -e "/tmp/.X11-unix/X$no_display" ]; do no_display=$((no_display + 1)); done
out=$(cd "$work" && unset QT_QPA_PLATFORM && DISPLAY=:$no_display timeout 20 ./zembra-gui 2>&1)
status=$?
[ "$status" -eq 1 ] && grep -q '^zembra-gui: cannot start the window system' <<<"$out" ||
  fail "without a display: status $status, output: $out"

# -fbdir: the screen's pixels in a file, for the comparison of pixels below.
x11_start_server -fbdir "$work"
x11_start_window "$work/zembra-gui"

# Type into Edit1, which has the focus; Tab selects all of Edit2; copy it.
xdotool type --delay 40 '1.5'
xdotool key Tab ctrl+c
sleep 0.3
hex=$(clipboard)
[ "$hex" = 3FC00000 ] || fail "Edit2 holds '$hex', expected 3FC00000"
xdotool key Tab ctrl+c
sleep 0.3
memory=$(clipboard)
[ "$memory" = 0000C03F ] || fail "Edit3 holds '$memory', expected 0000C03F"

# The client window's absolute corner, less the frame's left and top edges.
crop=$(xwininfo -id "$window" | awk '
  /Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
  /Relative upper-left X/ {rx=$4} /Relative upper-left Y/ {ry=$4}
  /Width:/ {w=$2} /Height:/ {h=$2}
  END {printf "%dx%d+%d+%d", w + 2 * rx, h + ry + rx, x - rx, y - ry}')

# Back to Edit1, whose text Tab selects whole.
xdotool key shift+Tab shift+Tab
sleep 0.3
if [ -n "$screenshot" ]; then
  import -window root -crop "$crop" "$screenshot" ||
    fail "no screenshot"
fi

# ---- The edit menu from the keyboard -------------------------------------
set_clipboard() { printf "$1" | xclip -selection clipboard >/dev/null 2>&1; sleep 0.2; }
# Edit1 holding 7.25, all of it selected by Shift+Home, the clipboard "old".
select_725() {
  xdotool key ctrl+a BackSpace
  xdotool type --delay 40 '7.25'
  xdotool key shift+Home
  set_clipboard old
}
expect() {  # what, expected field, expected clipboard
  local got_field got_clip
  got_clip=$(clipboard)
  got_field=$(field)
  [ "$got_field" = "$2" ] && [ "$got_clip" = "$3" ] ||
    fail "$1: Edit1 '$got_field', clipboard '$got_clip'; expected '$2', '$3'"
}
select_725
xdotool key alt+e; sleep 0.4; xdotool key t; sleep 0.3
expect "Alt+E, T on a selection" '<none>' 7.25
select_725
xdotool key alt+e; sleep 0.4; xdotool key c; sleep 0.3
expect "Alt+E, C on a selection" 7.25 7.25
xdotool key End shift+Home
xdotool key alt+e; sleep 0.4; xdotool key d; sleep 0.3
expect "Alt+E, D on a selection" '<none>' 7.25
select_725
xdotool key alt; sleep 0.3; xdotool key e; sleep 0.4; xdotool key t; sleep 0.3
expect "Alt, then E, T on a selection" '<none>' 7.25
# F10 only highlights the first menu's title: Right moves to the next one,
# Down opens it; Escape goes straight back to the field.
select_725
xdotool key F10; sleep 0.4; xdotool key Right; sleep 0.4; xdotool key Down; sleep 0.4
xdotool key t; sleep 0.3
expect "F10, Right, Down, T on a selection" '<none>' 7.25
select_725
xdotool key F10; sleep 0.4; xdotool key Escape; sleep 0.3
xdotool type 9
expect "F10, Escape, 9" 9 old
# Escape closes the menu, a second Escape leaves the menu bar: the selection
# is still there, and typing replaces it.
select_725
xdotool key alt+e; sleep 0.4; xdotool key Escape; sleep 0.3; xdotool key Escape; sleep 0.3
xdotool type 9
expect "Alt+E, Escape, Escape, 9" 9 old
# Delete is greyed without a selection: D leaves the text as it is.
select_725
xdotool key Home alt+e; sleep 0.4; xdotool key d; sleep 0.3
xdotool key Escape; sleep 0.3; xdotool key Escape; sleep 0.3
expect "Alt+E, D without a selection" 7.25 old

# ---- A clipboard text ends at its first NUL ---------------------------------
xdotool key Tab
set_clipboard '00 00 80 3F\0XYZ'
xdotool key alt+e; sleep 0.4; xdotool key h; sleep 0.3
[ "$(field)" = 3F800000 ] || fail "reversed paste with a NUL: Edit2 '$(field)'"
xdotool key shift+Tab; sleep 0.3
[ "$(field)" = 1.000000 ] || fail "reversed paste with a NUL: Edit1 '$(field)'"

# ---- A long value the program writes is shown from its start ---------------
# The pixels of a rectangle of the screen (x y width height), a line of hex
# per row, from the XWD image Xvfb keeps in $work/Xvfb_screen0.
pixels() {
  local fb=$work/Xvfb_screen0 word bpl height bpp offset row
  word() { od -An -tu1 -j"$1" -N4 "$fb" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'; }
  height=$(word 20)
  bpp=$(( $(word 44) / 8 ))
  bpl=$(word 48)
  offset=$(( $(stat -c %s "$fb") - bpl * height ))
  for ((row = $2; row < $2 + $4; row++)); do
    od -An -tx1 -v -j $((offset + row * bpl + $1 * bpp)) -N $(($3 * bpp)) "$fb" | tr -d ' \n'
    echo
  done
}
# The left part of Edit1: 40 pixels of its text area.
edit1_start() {
  local geometry x y height
  geometry=$(xwininfo -id "$window")
  x=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$geometry")
  y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$geometry")
  height=$(awk '/Height:/ { print $2 }' <<<"$geometry")
  # Edit1 stands at 76, 16 below the menu bar; the client area is 120 high.
  pixels $((x + 76 + 3)) $((y + height - 120 + 16 + 4)) 40 16
}
xdotool key alt+o; sleep 0.4; xdotool key d; sleep 0.3  # 64-bit
xdotool key Tab
xdotool type --delay 40 '7FEFFFFFFFFFFFFF'
sleep 0.5
long=$(edit1_start)
xdotool key shift+Tab ctrl+a BackSpace
xdotool type --delay 40 '1.797693'
xdotool key Tab
sleep 0.5
short=$(edit1_start)
[ -n "$long" ] && [ "$long" = "$short" ] ||
  fail "Edit1 does not show the 64-bit maximum from its start"
xdotool key alt+o; sleep 0.4; xdotool key f; sleep 0.3  # back to 32-bit

# ---- The anatomy on hover --------------------------------------------------
# A value whose exact digits tell more than the field's six, typed into
# Edit1; then hover over Edit1 (x 76, y 16, 201 x 21 in the client area,
# below the menu bar): its tooltip is a window of its own, one more visible
# window of the program's.
xdotool key shift+Tab
sleep 0.3
xdotool type --delay 40 '0.1'
visible() { xdotool search --onlyvisible --pid "$gui" 2>/dev/null | sort; }
before=$(visible)
read -r ax ay height < <(xwininfo -id "$window" | awk '
  /Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Height:/ {h=$2}
  END {print x, y, h}')
menu_bar=$((height - 120))
xdotool mousemove --sync $((ax + 130)) $((ay + menu_bar + 24))
xdotool mousemove --sync $((ax + 132)) $((ay + menu_bar + 26))
tip=
for _ in $(seq 30); do
  tip=$(comm -13 <(echo "$before") <(visible) | head -1)
  [ -n "$tip" ] && break
  sleep 0.1
done
[ -n "$tip" ] || fail "no tooltip appeared over Edit1"
if command -v import >/dev/null; then
  sleep 0.3
  # The window and the tooltip below and right of the pointer.
  read -r tx ty tw th < <(xwininfo -id "$tip" | awk '
    /Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
  read -r cw ch cx cy < <(echo "$crop" | tr 'x+' '  ')
  right=$(( tx + tw > cx + cw ? tx + tw : cx + cw ))
  bottom=$(( ty + th > cy + ch ? ty + th : cy + ch ))
  import -window root -crop "$((right - cx + 4))x$((bottom - cy + 4))+$cx+$cy" "$tooltip_shot" ||
    fail "no tooltip screenshot"
fi
xdotool mousemove --sync 1000 700

[ ! -e "$work/zembra.ini" ] || fail "the settings file was written before the close"
xdotool key alt+F4
x11_expect_exit_0
expected=$'[Zembra]\nVersion=1.1b\n[OPTION]\nOPT_01=1\nOPT_02=0\nOPT_03=1'
[ "$(cat "$work/zembra.ini" 2>/dev/null)" = "$expected" ] ||
  fail "settings file: $(cat "$work/zembra.ini" 2>&1)"
echo "PASS"
