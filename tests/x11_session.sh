# The harness of the tests that drive the real window program in a real X
# server (Xvfb with openbox as the window manager). Source it, then:
#
#   x11_require TOOL...        exits 77 (skipped) when a tool is missing
#   x11_work_folder            makes the temporary folder $work; at exit every
#                              process in $pids is stopped and $work removed
#   fail MESSAGE...            prints FAIL (after $fail_prefix) and exits 1
#   x11_start_server [ARG...]  Xvfb on a display it chooses itself (ARGs go to
#                              Xvfb), then openbox; exports DISPLAY
#   x11_start_window CMD...    runs CMD (the program, or a command that starts
#                              it) with its output in $work/gui.log, sets $gui
#                              to its process and $window to the activated
#                              window titled Zembra
#   x11_expect_exit_0          waits for $gui to end (after Alt+F4) and fails
#                              unless its exit code is 0
#   clipboard                  prints the clipboard's text (empty after 5 s
#                              without an answer)

fail_prefix=
pids=()

x11_require() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
}

fail() {
  echo "FAIL: $fail_prefix$*"
  exit 1
}

x11_cleanup() {
  local pid
  for pid in "${pids[@]}"; do
    # A test may have stopped a process (SIGSTOP); a stopped one would not end.
    kill -CONT "$pid" 2>/dev/null
    kill "$pid" 2>/dev/null
  done
  wait 2>/dev/null
  # A test may have write-protected files or folders in $work.
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}

x11_work_folder() {
  work=$(mktemp -d)
  trap x11_cleanup EXIT
}

x11_start_server() {
  local fd display
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp "$@" >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  read -r -t 10 -u "$fd" display || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=:$display
  # The tests run with the offscreen platform; these windows are real.
  unset QT_QPA_PLATFORM
  openbox >"$work/openbox.log" 2>&1 &
  pids+=($!)
  sleep 1
}

x11_start_window() {
  "$@" >"$work/gui.log" 2>&1 &
  gui=$!
  pids+=($gui)
  window=$(timeout 15 xdotool search --sync --onlyvisible --name '^Zembra$' | head -1)
  [ -n "$window" ] || fail "the window did not appear: $(cat "$work/gui.log")"
  xdotool windowactivate --sync "$window" 2>/dev/null
  sleep 0.5
}

x11_expect_exit_0() {
  local _ status
  for _ in $(seq 50); do
    kill -0 "$gui" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$gui" 2>/dev/null && fail "the program did not end after Alt+F4"
  wait "$gui"
  status=$?
  [ "$status" -eq 0 ] || fail "exit status $status$([ "$status" -gt 128 ] && echo " (signal $((status - 128)))")"
}

clipboard() { timeout 5 xclip -o -selection clipboard 2>/dev/null; }
# The focused field's text, through the PRIMARY selection ("<none>" when
# the field is empty).
field() {
  printf '<none>' | xclip -selection primary >/dev/null 2>&1
  sleep 0.1
  xdotool key End ctrl+a
  sleep 0.3
  timeout 5 xclip -o -selection primary 2>/dev/null
}

# A probe that pings the window as a window manager does, writing what it
# sees to $work/ping.log; its process is in $probe.
x11_start_ping_probe() {
  "$1" "$window" >"$work/ping.log" 2>&1 &
  probe=$!
  pids+=($probe)
}
