#!/usr/bin/env bash
# The real window program and its settings file in hostile places, in a real
# X server: each case starts a copy of the program in a temporary folder,
# closes the window with Alt+F4 and checks what the close did.
#
#   moved-folder     the program's folder is renamed while the window is open;
#                    the close saves beside the program where it now lies
#   replaced-program the program's file is replaced by a new copy while the
#                    window is open, as an upgrade does; the close saves to
#                    the same settings file as before
#   file-size-limit  a file-size limit smaller than the settings file; the save
#                    fails with the error box, the window stays, the file is
#                    kept byte for byte
#   readonly-file    as a user other than root, the settings file is write-
#                    protected: the error box, the window stays
#   readonly-folder  as a user other than root, the folder is write-protected
#
# After a failed save the test dismisses the box, mends the cause and closes
# again, which must save and end the program with exit code 0. (The text of
# the box is not readable from outside the program; the window tests check it.)
# Exits 77 (skipped) without Xvfb, openbox or xdotool, and for the
# two write-protected cases when not run as root (they run the program as
# the user nobody, whom the protection binds; root would not be bound).
# Usage: gui_settings_test.sh <path to zembra-gui> <case>
set -uo pipefail
program=$1
case_name=$2
. "$(dirname "$0")/../x11_session.sh"
fail_prefix="$case_name: "
x11_require Xvfb openbox xdotool
case $case_name in
  readonly-file | readonly-folder)
    if [ "$(id -u)" -ne 0 ]; then
      echo "SKIP: $case_name needs root to run the program as another user"
      exit 77
    fi
    command -v setpriv >/dev/null || { echo "SKIP: setpriv is not installed"; exit 77; }
    ;;
  moved-folder | replaced-program | file-size-limit) ;;
  *) echo "unknown case '$case_name'"; exit 2 ;;
esac

x11_work_folder
# The program may run as another user, who must reach it.
chmod 755 "$work"
x11_start_server

# The visible windows titled Zembra: the main window, and the error box while
# it is open.
zembra_windows() { xdotool search --onlyvisible --name '^Zembra$' 2>/dev/null; }

# start <folder> [command prefix...]: starts the copy of the program in
# <folder> and waits for its window.
start() {
  local folder=$1
  shift
  x11_start_window "$@" "$folder/zembra-gui"
  main_window=$window
}

close_main_window() {
  xdotool windowactivate --sync "$main_window" 2>/dev/null
  xdotool key alt+F4
}

# Expects the error box after a close: the program still runs and a second
# window titled Zembra appears; then OK is pressed and the main window must
# stay.
expect_error_box() {
  local box= window
  for _ in $(seq 50); do
    kill -0 "$gui" 2>/dev/null || break
    for window in $(zembra_windows); do
      [ "$window" != "$main_window" ] && box=$window
    done
    [ -n "$box" ] && break
    sleep 0.1
  done
  if ! kill -0 "$gui" 2>/dev/null; then
    wait "$gui"
    local status=$?
    fail "the program ended (status $status$( [ "$status" -gt 128 ] && echo ", signal $((status - 128))")) instead of showing the error box"
  fi
  [ -n "$box" ] || fail "no error box appeared"
  xdotool windowactivate --sync "$box" 2>/dev/null
  sleep 0.3
  xdotool key Return
  for _ in $(seq 30); do
    [ "$(zembra_windows | wc -l)" -eq 1 ] && break
    sleep 0.1
  done
  [ "$(zembra_windows | wc -l)" -eq 1 ] || fail "the box did not close, or the window went with it"
  kill -0 "$gui" 2>/dev/null || fail "the program ended after the box"
}

# No temporary file of a failed save is left in <folder>.
expect_only() {
  local folder=$1
  shift
  local listed
  listed=$(cd "$folder" && ls -A | sort | tr '\n' ' ')
  [ "$listed" = "$* " ] || fail "the folder holds: $listed"
}

sample=$'[Zembra]\nVersion=1.1b\n[OPTION]\nOPT_01=1\nOPT_02=0\nOPT_03=1'
# A settings file of its owner's own lines, about 120 KB.
big_file() {
  local i
  {
    echo "; kept by hand"
    echo "[Mine]"
    for i in $(seq 6000); do echo "key$i=some value"; done
    printf '[OPTION]\nOPT_02=1\n'
  } >"$1"
}

case $case_name in
  moved-folder)
    mkdir "$work/old"
    cp "$program" "$work/old/zembra-gui"
    start "$work/old"
    mv "$work/old" "$work/new"
    close_main_window
    x11_expect_exit_0
    [ "$(cat "$work/new/zembra.ini" 2>/dev/null)" = "$sample" ] ||
      fail "the settings file beside the moved program: $(cat "$work/new/zembra.ini" 2>&1)"
    expect_only "$work/new" zembra-gui zembra.ini
    ;;

  replaced-program)
    dir=$work/program
    mkdir "$dir"
    cp "$program" "$dir/zembra-gui"
    start "$dir"
    cp "$program" "$dir/new" && mv "$dir/new" "$dir/zembra-gui"
    close_main_window
    x11_expect_exit_0
    [ "$(cat "$dir/zembra.ini" 2>/dev/null)" = "$sample" ] ||
      fail "the settings file beside the replaced program: $(cat "$dir/zembra.ini" 2>&1)"
    expect_only "$dir" zembra-gui zembra.ini
    ;;

  file-size-limit)
    dir=$work/limited
    mkdir "$dir"
    cp "$program" "$dir/zembra-gui"
    big_file "$dir/zembra.ini"
    cp "$dir/zembra.ini" "$work/before.ini"
    # 100 KiB, less than the settings file.
    start "$dir" bash -c 'ulimit -S -f 100 && exec "$0"'
    close_main_window
    expect_error_box
    cmp -s "$dir/zembra.ini" "$work/before.ini" || fail "the settings file changed"
    expect_only "$dir" zembra-gui zembra.ini
    # A file that fits under the limit is saved at the next close.
    printf '[OPTION]\nOPT_02=1\n' >"$dir/zembra.ini"
    close_main_window
    x11_expect_exit_0
    [ "$(cat "$dir/zembra.ini")" = $'[OPTION]\nOPT_02=1\nOPT_01=1\nOPT_03=1\n[Zembra]\nVersion=1.1b' ] ||
      fail "the second save wrote: $(cat "$dir/zembra.ini")"
    ;;

  readonly-file | readonly-folder)
    dir=$work/nobody
    mkdir -p "$dir" "$work/home"
    cp "$program" "$dir/zembra-gui"
    printf '[OPTION]\nOPT_02=1\n' >"$dir/zembra.ini"
    cp "$dir/zembra.ini" "$work/before.ini"
    chown -R 65534:65534 "$dir" "$work/home"
    if [ "$case_name" = readonly-file ]; then
      protected=$dir/zembra.ini
      chmod 444 "$protected"
    else
      protected=$dir
      chmod 555 "$protected"
    fi
    start "$dir" setpriv --reuid=65534 --regid=65534 --clear-groups \
      env HOME="$work/home" XDG_RUNTIME_DIR="$work/home"
    close_main_window
    expect_error_box
    cmp -s "$dir/zembra.ini" "$work/before.ini" || fail "the settings file changed"
    expect_only "$dir" zembra-gui zembra.ini
    chmod u+w "$protected"
    close_main_window
    x11_expect_exit_0
    [ "$(cat "$dir/zembra.ini")" = $'[OPTION]\nOPT_02=1\nOPT_01=1\nOPT_03=1\n[Zembra]\nVersion=1.1b' ] ||
      fail "the second save wrote: $(cat "$dir/zembra.ini")"
    ;;
esac
echo "PASS: $case_name"
