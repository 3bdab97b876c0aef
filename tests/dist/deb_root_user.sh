#!/usr/bin/env bash
# The part of deb_root_test.sh that runs as the ordinary user, inside the
# throwaway root: both programs from /usr/bin, the window under Xvfb.
set -uo pipefail
export PATH=/usr/bin:/bin
. /tmp/x11_session.sh
x11_work_folder
fail_prefix="installed: "

[ "$(command -v zembra-gui)" = /usr/bin/zembra-gui ] || fail "zembra-gui is not /usr/bin/zembra-gui"
got=$(zembra-cli decimal 1.5) || fail "zembra-cli decimal 1.5"
[ "$got" = $'decimal: 1.5\nhex: 3FC00000\nmemory: 0000C03F' ] || fail "zembra-cli gave '$got'"
version=$(zembra-gui --version) || fail "zembra-gui --version"
[[ $version == "zembra-gui "?* ]] &&
  [ "$(zembra-cli --version | head -n 1)" = "zembra-cli ${version#zembra-gui }" ] ||
  fail "versions: $version, $(zembra-cli --version)"
for page in zembra-gui zembra-cli; do
  man -w "$page" >/dev/null 2>&1 || fail "no manual page $page"
done
bash -c '. /usr/share/bash-completion/completions/zembra-cli && complete -p zembra-cli' >/dev/null ||
  fail "bash completion"

x11_start_server
x11_start_window zembra-gui
xdotool type --delay 40 '1.5'
xdotool key Tab ctrl+c
sleep 0.3
hex=$(clipboard)
[ "$hex" = 3FC00000 ] || fail "16進数 holds '$hex' after typing 1.5"
xdotool key alt+F4
x11_expect_exit_0
ini=$HOME/.config/zembra/zembra.ini
[ -f "$ini" ] || fail "no $ini after closing (gui.log: $(cat "$work/gui.log"))"
grep -qx "Version=${version#zembra-gui }" "$ini" || fail "$ini: $(cat "$ini")"
[ ! -e /usr/bin/zembra.ini ] || fail "a settings file beside /usr/bin/zembra-gui"
echo "ran zembra-cli and $version from /usr/bin; options saved in $ini"
