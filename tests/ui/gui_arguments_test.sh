#!/usr/bin/env bash
# The window program's own arguments, with no display at all: --help and
# --version (and -h, -V) print to standard output and end with status 0
# before Qt starts; any other argument is ignored, so the program goes on to
# start the window, which without a display ends with its message and
# status 1. Both programs show the same version, the one CMake sets.
# Usage: gui_arguments_test.sh <zembra-gui> <zembra-cli> <version text>
set -uo pipefail
gui=$1
cli=$2
version=$3
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

no_display=4711
while [ -e "/tmp/.X11-unix/X$no_display" ]; do no_display=$((no_display + 1)); done
out_file=$(mktemp)
err_file=$(mktemp)
trap 'rm -f "$out_file" "$err_file"' EXIT

# run ARGS...: the window program without a display; sets status, out, err.
run() {
  (cd /tmp && env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:$no_display \
    timeout 20 "$gui" "$@") >"$out_file" 2>"$err_file"
  status=$?
  out=$(cat "$out_file")
  err=$(cat "$err_file")
}

help_first='Usage: zembra-gui [OPTION]'
# arguments | what is expected: "version", "help" or "window"
cases=(
  "--version|version"
  "-V|version"
  "--help|help"
  "-h|help"
  "--bogus --version|version"
  "-platform xcb --help|help"
  "--version --help|version"
  "--help --version|help"
  "-- --help|window"
  "--bogus|window"
  "-v|window"
  "--versions|window"
  "|window"
)
for row in "${cases[@]}"; do
  args=${row%|*}
  expect=${row##*|}
  # shellcheck disable=SC2086 # the arguments are split on purpose
  run $args
  case $expect in
    version)
      [ "$status" -eq 0 ] && [ "$out" = "zembra-gui $version" ] && [ -z "$err" ] ||
        fail "'$args': status $status, out '$out', err '$err'"
      ;;
    help)
      [ "$status" -eq 0 ] && [ "$(head -n 1 <<<"$out")" = "$help_first" ] && [ -z "$err" ] &&
        grep -q 'zembra-gui(1)' <<<"$out" || fail "'$args': status $status, out '$out', err '$err'"
      ;;
    window)
      [ "$status" -eq 1 ] && [ -z "$out" ] &&
        grep -q '^zembra-gui: cannot start the window system' <<<"$err" ||
        fail "'$args' did not go on to the window: status $status, out '$out', err '$err'"
      ;;
  esac
done

# The help fits a terminal of 80 columns.
run --help
long=$(awk 'length > 79' <<<"$out")
[ -z "$long" ] || fail "help lines longer than 79 characters: $long"

# A text that cannot be written is an error, not a success.
if [ -w /dev/full ]; then
  (env -u DISPLAY "$gui" --version >/dev/full) 2>"$err_file"
  status=$?
  [ "$status" -eq 1 ] && grep -q '^zembra-gui: cannot write to standard output' "$err_file" ||
    fail "--version into a full disk: status $status, err '$(cat "$err_file")'"
fi

# One version for both programs.
cli_version=$("$cli" --version | head -n 1)
[ "$cli_version" = "zembra-cli $version" ] || fail "zembra-cli --version says '$cli_version'"

[ "$failures" -eq 0 ] || exit 1
echo "all argument cases passed"
