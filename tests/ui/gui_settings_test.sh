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
#                    protected (its folder is not, so it is the file used):
#                    the error box, the window stays
#   readonly-folder  as a user other than root, the folder is write-protected
#                    but the settings file in it is not: the close writes the
#                    file in place
#   non-utf8-folder  the program lies in a folder whose name is not UTF-8
#                    (caf\xE9): the close saves beside it
#   short-name       the program is renamed zg: the close saves zg.ini beside it
#   installed        as a user other than root, the program lies in a folder
#                    of root's: the close saves in the user's configuration
#                    folder ($XDG_CONFIG_HOME/zembra, else ~/.config/zembra)
#   nothing-writable as a user other than root, neither the program's folder
#                    nor a configuration folder can be written: the first
#                    close shows the error box and the window stays; the
#                    second close ends the program without saving, no box
#   sigterm, sighup  the signal ends the program with exit code 0, without
#                    saving and without an error box, also while the box of a
#                    failed close is open
#   logout           a session manager of the test's own asks the program to
#                    save itself (a checkpoint: the program runs on), then
#                    logs off: the program ends with exit code 0, without
#                    saving and without an error box
#   two-windows      two windows on one settings file closed at once, 20
#                    rounds: the file holds the options of one of them whole
#
# After a failed save the test dismisses the box, mends the cause and closes
# again, which must save and end the program with exit code 0. (The text of
# the box is not readable from outside the program; the window tests check it.)
# Exits 77 (skipped) without Xvfb, openbox or xdotool, and for the
# two write-protected cases when not run as root (they run the program as
# the user nobody, whom the protection binds; root would not be bound).
# Usage: gui_settings_test.sh <path to zembra-gui> <case> [<session manager>]
set -uo pipefail
program=$1
case_name=$2
session_manager=${3:-}
. "$(dirname "$0")/../x11_session.sh"
fail_prefix="$case_name: "
x11_require Xvfb openbox xdotool
case $case_name in
  readonly-file | readonly-folder | installed | nothing-writable)
    if [ "$(id -u)" -ne 0 ]; then
      echo "SKIP: $case_name needs root to run the program as another user"
      exit 77
    fi
    command -v setpriv >/dev/null || { echo "SKIP: setpriv is not installed"; exit 77; }
    ;;
  logout)
    [ -n "$session_manager" ] && [ -x "$session_manager" ] ||
      { echo "SKIP: the test's session manager was not built (libsm-dev missing)"; exit 77; }
    ;;
  moved-folder | replaced-program | file-size-limit | non-utf8-folder | short-name | sigterm | \
    sighup | two-windows) ;;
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
  [ "${listed% }" = "$*" ] || fail "the folder holds: $listed"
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
    if [ "$case_name" = readonly-folder ]; then
      # The user may write the file, though not its folder: it is written in
      # place, at the first close.
      x11_expect_exit_0
      [ "$(cat "$dir/zembra.ini")" = $'[OPTION]\nOPT_02=1\nOPT_01=1\nOPT_03=1\n[Zembra]\nVersion=1.1b' ] ||
        fail "the save wrote: $(cat "$dir/zembra.ini")"
      expect_only "$dir" zembra-gui zembra.ini
      expect_only "$work/home"
      echo "PASS: $case_name"
      exit 0
    fi
    expect_error_box
    cmp -s "$dir/zembra.ini" "$work/before.ini" || fail "the settings file changed"
    expect_only "$dir" zembra-gui zembra.ini
    chmod u+w "$protected"
    close_main_window
    x11_expect_exit_0
    [ "$(cat "$dir/zembra.ini")" = $'[OPTION]\nOPT_02=1\nOPT_01=1\nOPT_03=1\n[Zembra]\nVersion=1.1b' ] ||
      fail "the second save wrote: $(cat "$dir/zembra.ini")"
    ;;
  non-utf8-folder)
    dir=$work/$'caf\xe9'
    mkdir "$dir"
    cp "$program" "$dir/zembra-gui"
    start "$dir"
    close_main_window
    x11_expect_exit_0
    [ "$(cat "$dir/zembra.ini" 2>/dev/null)" = "$sample" ] ||
      fail "the settings file beside the program: $(cat "$dir/zembra.ini" 2>&1)"
    expect_only "$dir" zembra-gui zembra.ini
    ;;

  short-name)
    dir=$work/short
    mkdir "$dir"
    cp "$program" "$dir/zg"
    x11_start_window "$dir/zg"
    main_window=$window
    close_main_window
    x11_expect_exit_0
    [ "$(cat "$dir/zg.ini" 2>/dev/null)" = "$sample" ] ||
      fail "the settings file beside the program: $(cat "$dir/zg.ini" 2>&1)"
    expect_only "$dir" zg zg.ini
    stray=$(find "$work" -maxdepth 1 -name '*.ini')
    [ -z "$stray" ] || fail "a settings file outside the program's folder: $stray"
    ;;

  installed)
    # As a system-wide install: the program in a folder of root's.
    dir=$work/usr/bin
    mkdir -p "$dir" "$work/home" "$work/xdg"
    cp "$program" "$dir/zembra-gui"
    chown 65534:65534 "$work/home" "$work/xdg"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups env -u XDG_CONFIG_HOME
      HOME="$work/home" XDG_RUNTIME_DIR="$work/home")
    start "$dir" "${as_user[@]}"
    close_main_window
    x11_expect_exit_0
    [ "$(cat "$work/home/.config/zembra/zembra.ini" 2>/dev/null)" = "$sample" ] ||
      fail "the settings file in ~/.config/zembra: $(cat "$work/home/.config/zembra/zembra.ini" 2>&1)"
    expect_only "$dir" zembra-gui
    # With XDG_CONFIG_HOME set, the file lies there.
    start "$dir" "${as_user[@]}" XDG_CONFIG_HOME="$work/xdg"
    close_main_window
    x11_expect_exit_0
    [ "$(cat "$work/xdg/zembra/zembra.ini" 2>/dev/null)" = "$sample" ] ||
      fail "the settings file in \$XDG_CONFIG_HOME/zembra: $(cat "$work/xdg/zembra/zembra.ini" 2>&1)"
    expect_only "$dir" zembra-gui
    ;;

  nothing-writable)
    # Neither the program's folder nor the home folder (root's) can be written.
    dir=$work/usr/bin
    mkdir -p "$dir" "$work/home"
    cp "$program" "$dir/zembra-gui"
    start "$dir" setpriv --reuid=65534 --regid=65534 --clear-groups env -u XDG_CONFIG_HOME \
      HOME="$work/home" XDG_RUNTIME_DIR=/tmp
    close_main_window
    expect_error_box
    # The second close ends the program without saving and without a box.
    close_main_window
    x11_expect_exit_0
    expect_only "$dir" zembra-gui
    expect_only "$work/home"
    ;;

  sigterm | sighup)
    # Under a file-size limit of 0 every save fails: a save would show the
    # error box and keep the program running.
    dir=$work/program
    mkdir "$dir"
    cp "$program" "$dir/zembra-gui"
    start "$dir" bash -c 'ulimit -S -f 0 && exec "$0"'
    signal=${case_name#sig}
    if [ "$case_name" = sighup ]; then
      # With the box of a failed close open.
      close_main_window
      for _ in $(seq 50); do
        [ "$(zembra_windows | wc -l)" -ge 2 ] && break
        sleep 0.1
      done
      [ "$(zembra_windows | wc -l)" -ge 2 ] || fail "no error box appeared"
    fi
    kill -"${signal^^}" "$gui"
    x11_expect_exit_0
    expect_only "$dir" zembra-gui
    ;;

  logout)
    dir=$work/program
    mkdir "$dir"
    cp "$program" "$dir/zembra-gui"
    mkfifo "$work/sm.in"
    "$session_manager" <"$work/sm.in" >"$work/sm.out" 2>&1 &
    pids+=($!)
    exec {sm_in}>"$work/sm.in"
    for _ in $(seq 50); do [ -s "$work/sm.out" ] && break; sleep 0.1; done
    manager_address=$(head -1 "$work/sm.out")
    [ -n "$manager_address" ] || fail "the session manager did not start"
    # Under a file-size limit of 0 every save fails, so a save would show the
    # error box and hold up the logout.
    start "$dir" env SESSION_MANAGER="$manager_address" bash -c 'ulimit -S -f 0 && exec "$0"'
    sm_event() {
      local _
      for _ in $(seq 100); do grep -qx "$1" "$work/sm.out" && return 0; sleep 0.1; done
      fail "the session manager never saw '$1': $(tr '\n' ' ' <"$work/sm.out")"
    }
    sm_event registered
    echo checkpoint >&"$sm_in"
    sm_event done
    sleep 0.5
    kill -0 "$gui" 2>/dev/null || fail "the program ended at a checkpoint"
    [ "$(zembra_windows | wc -l)" -eq 1 ] || fail "a box appeared at a checkpoint"
    echo shutdown >&"$sm_in"
    x11_expect_exit_0
    expect_only "$dir" zembra-gui
    ;;

  two-windows)
    # The file holds lines of the user's own, which every save must keep.
    dir=$work/shared
    mkdir "$dir"
    cp "$program" "$dir/zembra-gui"
    {
      echo "[Mine]"
      for i in $(seq 5000); do echo "key$i=a value of the user's own"; done
    } >"$work/body.ini"
    options_of() { grep -E '^OPT_0[123]=' "$1" | tr '\n' ' '; }
    first='OPT_01=0 OPT_02=1 OPT_03=0 '
    second='OPT_01=1 OPT_02=0 OPT_03=1 '
    rounds=20 mixed=0
    for round in $(seq $rounds); do
      # The first window reads one set of options, the second the other.
      { cat "$work/body.ini"; printf '[OPTION]\n'; printf '%s\n' $first; } >"$dir/zembra.ini"
      start "$dir"
      window_1=$window gui_1=$gui
      { cat "$work/body.ini"; printf '[OPTION]\n'; printf '%s\n' $second; } >"$dir/zembra.ini"
      "$dir/zembra-gui" >"$work/gui2.log" 2>&1 &
      gui_2=$!
      pids+=($gui_2)
      window_2=
      for _ in $(seq 100); do
        window_2=$(xdotool search --all --onlyvisible --pid "$gui_2" --name '^Zembra$' 2>/dev/null | head -1)
        [ -n "$window_2" ] && break
        sleep 0.1
      done
      [ -n "$window_2" ] || fail "round $round: the second window did not appear"
      sleep 0.3
      # Both closes at once, as the window manager asks for them.
      python3 "$(dirname "$0")/close_windows.py" "$window_1" "$window_2" ||
        fail "round $round: the windows could not be asked to close"
      for g in $gui_1 $gui_2; do
        for _ in $(seq 100); do kill -0 "$g" 2>/dev/null || break; sleep 0.1; done
        kill -0 "$g" 2>/dev/null && fail "round $round: a window did not close"
        wait "$g" || fail "round $round: exit status $?"
      done
      now=$(options_of "$dir/zembra.ini")
      if [ "$now" != "$first" ] && [ "$now" != "$second" ]; then
        mixed=$((mixed + 1))
        echo "round $round: the file holds $now"
      fi
      cmp -s <(grep -v -E '^(OPT_0[123]=|\[OPTION\]|\[Zembra\]|Version=)' "$dir/zembra.ini") \
        "$work/body.ini" || fail "round $round: the user's own lines changed"
    done
    echo "two windows closed at once: the options of one window in $((rounds - mixed)) of $rounds rounds, mixed in $mixed"
    [ "$mixed" -eq 0 ] || fail "$mixed of $rounds rounds left the options of both windows mixed"
    expect_only "$dir" zembra-gui zembra.ini
    ;;
esac
echo "PASS: $case_name"
