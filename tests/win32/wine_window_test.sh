#!/usr/bin/env bash
# End-to-end run of zembra.exe under Wine in a real X server (Xvfb with
# openbox), driven by xdotool; the fields are read back through the
# clipboard (the edit menu's Select all, then Ctrl+C, then xclip). Each row
# prints "ok" or "FAIL" with what it checked; the script exits 1 when any row
# failed.
#
# Runs a copy of the program in a temporary folder, so its settings file lies
# there. The Wine prefix is $WINEPREFIX (made when missing); the Windows
# Japanese font names are mapped to the IPA Gothic fonts in it.
# Usage: wine_window_test.sh <zembra.exe> [screenshot.png]
# Exits 77 (skipped) without Xvfb, openbox, xdotool, xclip or Wine.
set -uo pipefail
program=$1
screenshot=${2:-}
wine=${ZEMBRA_WINE:-/usr/lib/wine/wine64}
wineserver=${ZEMBRA_WINESERVER:-/usr/lib/wine/wineserver64}
. "$(dirname "$0")/../x11_session.sh"
x11_require Xvfb openbox xdotool xclip "$wine"
[ -n "${WINEPREFIX:-}" ] || { echo "SKIP: WINEPREFIX is not set"; exit 77; }
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
x11_work_folder

# ---- The Wine prefix ----------------------------------------------------------
# Its own server, ended at exit; the display is this test's.
stop_wine() { "$wineserver" -k >/dev/null 2>&1; x11_cleanup; }
trap stop_wine EXIT
x11_start_server
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Creating the Wine prefix $WINEPREFIX"
  "$wine" wineboot --init >"$work/wineboot.log" 2>&1
  "$wineserver" -w
fi
# The fonts the form asks for, and the Japanese face Wine links the menus'
# font to, are IPA Gothic. (A registry file with non-ASCII names is UTF-16.)
printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
  '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
  '"ＭＳ ゴシック"="IPAGothic"' '"ＭＳ Ｐゴシック"="IPAPGothic"' \
  '"MS Gothic"="IPAGothic"' '"MS PGothic"="IPAPGothic"' '"MS UI Gothic"="IPAPGothic"' '' |
  iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$work/fonts.reg"
"$wine" regedit /S "Z:${work//\//\\}\\fonts.reg" >/dev/null 2>&1

# ---- Rows ---------------------------------------------------------------------
failures=0
row() {  # row NAME GOT EXPECTED
  if [ "$2" = "$3" ]; then
    echo "ok: $1"
  else
    echo "FAIL: $1: got '$2', expected '$3'"
    failures=$((failures + 1))
  fi
}

# The field that has the focus (1, 2 or 3); Tab moves it on, selecting all
# of the field it enters.
at=1
go_to() {
  local n=$(((($1 - at) % 3 + 3) % 3))
  while [ "$n" -gt 0 ]; do
    xdotool key Tab
    n=$((n - 1))
  done
  at=$1
  sleep 0.2
}
# The text of field N into $text, through the clipboard. An empty field
# offers neither Select all nor Copy, so the clipboard keeps the mark put
# there first. (Not in a subshell: the focus it moves is remembered in $at.)
mark='<no text>'
read_field() {
  go_to "$1"
  printf '%s' "$mark" | xclip -i -selection clipboard >/dev/null 2>&1
  sleep 0.2
  xdotool key alt+e a
  sleep 0.2
  xdotool key ctrl+c
  sleep 0.4
  text=$(clipboard)
  [ "$text" = "$mark" ] && text=
}
field_row() {  # field_row NAME N EXPECTED
  read_field "$2"
  row "$1" "$text" "$3"
}
put_clipboard() {
  printf '%s' "$1" | xclip -i -selection clipboard >/dev/null 2>&1
  sleep 0.3
}
type_keys() {
  xdotool type --delay 60 "$1"
  sleep 0.4
}
on_top() {
  xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE && echo on-top || echo normal
}
windows_named_zembra() {
  xdotool search --onlyvisible --name '^Zembra$' 2>/dev/null | wc -l
}

# The window as it stands, into $screenshot (when given and ImageMagick's
# import is installed): the frame the window manager draws included.
take_screenshot() {
  [ -n "$screenshot" ] && command -v import >/dev/null || return 0
  sleep 0.5
  local crop
  crop=$(xwininfo -id "$window" | awk '
    /Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Relative upper-left X/ {rx=$4} /Relative upper-left Y/ {ry=$4}
    /Width:/ {w=$2} /Height:/ {h=$2}
    END {printf "%dx%d+%d+%d", w + 2 * rx, h + ry + rx, x - rx, y - ry}')
  import -window root -crop "$crop" +repage "$screenshot" && echo "screenshot: $screenshot"
}

start() {
  (cd "$1" && exec "$wine" ./zembra.exe) >"$work/gui.log" 2>&1 &
  gui=$!
  pids+=($gui)
  window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Zembra$' | head -1)
  [ -n "$window" ] || fail "the window did not appear: $(cat "$work/gui.log")"
  xdotool windowactivate --sync "$window" 2>/dev/null
  sleep 1
  at=1
}

# ---- A first run, without a settings file ---------------------------------------
mkdir -p "$work/run"
cp "$program" "$work/run/zembra.exe"
start "$work/run"
row "always on top at the first start" "$(on_top)" on-top

type_keys 1
field_row "typing 1 into Edit1: Edit2 follows" 2 3F800000
go_to 1
xdotool key End
type_keys .5
field_row "typing .5 more: Edit2 follows at once" 2 3FC00000
field_row "typing .5 more: Edit3 follows" 3 0000C03F
go_to 1  # its text selected whole, as Tab leaves it
take_screenshot
go_to 1
xdotool key End
type_keys x
field_row "typing x: Edit1 keeps its text, in upper case" 1 1.5X
field_row "typing x: Edit2 is emptied" 2 ""
field_row "typing x: Edit3 is emptied" 3 ""

go_to 2
type_keys 3f8000001
field_row "a ninth hexadecimal digit is refused in 32-bit mode" 2 3F800000
field_row "the eight digits convert into Edit1" 1 1.000000
field_row "and into Edit3" 3 0000803F

# The context menu, opened by the right button over Edit2 (the window's X
# window holds the menu bar above the 120-pixel client area).
put_clipboard 0000F03F
bar=$(($(xwininfo -id "$window" | awk '/Height:/ {print $2}') - 120))
xdotool mousemove --window "$window" 176 $((bar + 60)) click 3
sleep 0.7
at=2
xdotool key h
sleep 0.5
field_row "the context menu's reversed paste into Edit2" 2 3FF00000
field_row "and it converts into Edit1" 1 1.875000

xdotool key alt+o d
sleep 0.5
field_row "64bit(&D) empties Edit1" 1 ""
field_row "64bit(&D) empties Edit2" 2 ""
field_row "64bit(&D) empties Edit3" 3 ""
go_to 2
type_keys 400921f9f01b866e
field_row "Edit2 takes sixteen digits in 64-bit mode" 2 400921F9F01B866E
field_row "and they convert into Edit1" 1 3.141590
field_row "and into Edit3" 3 6E861BF0F9210940

put_clipboard '00 00 00 00 00 00 F0 3F'
go_to 2
xdotool key alt+e h
sleep 0.5
field_row "reversed paste of a memory dump into Edit2" 2 3FF0000000000000
field_row "the reversed paste converts into Edit3" 3 000000000000F03F

xdotool key alt+o s
sleep 0.3
go_to 1
type_keys 1
field_row "with spaces: the memory order is spaced" 3 "00 00 00 00 00 00 F0 3F"

put_clipboard 2.5
go_to 1
xdotool key Home Right
xdotool key ctrl+v
sleep 0.5
field_row "Ctrl+V in Edit1 replaces its whole text" 1 2.5
field_row "and the paste converts into Edit2" 2 4004000000000000
field_row "Ctrl+C copies Edit3's selection" 3 "00 00 00 00 00 00 04 40"
put_clipboard x
xdotool key ctrl+v
sleep 0.3
field_row "Ctrl+V does nothing in the read-only Edit3" 3 "00 00 00 00 00 00 04 40"

xdotool key alt+o t
sleep 0.5
row "常に前面に表示(&T) ends always on top" "$(on_top)" normal

xdotool key alt+F4
x11_expect_exit_0
row "closing ends with exit code 0" 0 0
ini=$(tr -d '\r' <"$work/run/zembra.ini" 2>/dev/null | grep -E '^(Version|OPT_0[123])=' | sort | tr '\n' ' ')
row "closing writes zembra.ini beside zembra.exe" "$ini" "OPT_01=0 OPT_02=1 OPT_03=0 Version=1.1b "

# ---- A second run: the options come back ----------------------------------------
start "$work/run"
row "not on top when the file says so" "$(on_top)" normal
type_keys 1
field_row "64-bit and spaced from the file" 3 "00 00 00 00 00 00 F0 3F"
xdotool key alt+F4
x11_expect_exit_0

# ---- A settings file that cannot be written ---------------------------------------
mkdir -p "$work/locked/zembra.ini"  # a folder where the file would be
cp "$program" "$work/locked/zembra.exe"
start "$work/locked"
xdotool key alt+F4
sleep 2
row "a failed save keeps the program running" "$(kill -0 "$gui" 2>/dev/null && echo running)" running
row "a failed save shows the error box beside the window" "$(windows_named_zembra)" 2
box=$(xdotool search --onlyvisible --name '^Zembra$' | grep -v "^$window\$" | head -1)
if [ -n "$box" ]; then
  printf '%s' "$mark" | xclip -i -selection clipboard >/dev/null 2>&1
  xdotool windowactivate --sync "$box" 2>/dev/null
  xdotool key ctrl+c
  sleep 0.4
  text=$(clipboard | tr -d '\r')
  case $text in
    *"zembra.ini に書き込めません."*) row "the error box says the file cannot be written" yes yes ;;
    "$mark") echo "note: the message box's text cannot be copied here; not checked" ;;
    *) row "the error box says the file cannot be written" "$text" "...zembra.ini に書き込めません." ;;
  esac
  xdotool key Return
  sleep 1
fi
row "after OK the window stays" "$(windows_named_zembra)" 1
rmdir "$work/locked/zembra.ini"
xdotool windowactivate --sync "$window" 2>/dev/null
xdotool key alt+F4
x11_expect_exit_0
row "once the file can be written, closing saves it" "$([ -f "$work/locked/zembra.ini" ] && echo saved)" saved

# ---- Closing again after a failed save ends without saving -----------------------
mkdir -p "$work/stuck/zembra.ini"
cp "$program" "$work/stuck/zembra.exe"
start "$work/stuck"
xdotool key alt+F4
sleep 2
box=$(xdotool search --onlyvisible --name '^Zembra$' | grep -v "^$window\$" | head -1)
row "the first failed close shows the error box" "$([ -n "$box" ] && echo box)" box
if [ -n "$box" ]; then
  xdotool windowactivate --sync "$box" 2>/dev/null
  xdotool key Return
  sleep 1
fi
xdotool windowactivate --sync "$window" 2>/dev/null
xdotool key alt+F4
x11_expect_exit_0
row "a second failed close ends the program without saving" \
  "$([ -d "$work/stuck/zembra.ini" ] && echo unchanged)" unchanged

echo "$failures rows failed"
[ "$failures" -eq 0 ]
