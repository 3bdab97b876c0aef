#!/usr/bin/env bash
# The installed tree and the portable archive, tried as a user would:
#   install: cmake --install into a temporary prefix (with a blank in its
#            path), then the tree is checked and both programs are run there;
#   archive: cpack writes the archive, which is unpacked into a temporary
#            folder and checked and run the same way.
# The window program runs in place under Xvfb with a window manager, in a
# pretend Wayland session with XWayland; it is closed with Alt+F4 and must
# leave its settings file beside itself.
# Usage: package_test.sh install|archive <build folder> <version text> <AppStream id>
# Exits 77 (skipped) when Xvfb, openbox, xdotool, xprop, desktop-file-validate
# or appstreamcli is missing.
set -uo pipefail
mode=$1
build=$2
version=$3
appstream_id=$4
. "$(dirname "$0")/../x11_session.sh"
x11_require Xvfb openbox xdotool xprop desktop-file-validate appstreamcli
x11_work_folder

# Everything every install holds, and nothing else: no tests, benchmarks or
# fuzz targets.
sizes=(16 24 32 48 64 128 256)
expected_tree() {
  printf '%s\n' bin/zembra-cli bin/zembra-gui share/applications/zembra.desktop \
    share/bash-completion/completions/zembra-cli share/doc/zembra/LICENSE \
    share/doc/zembra/README.md share/icons/hicolor/scalable/apps/zembra.svg \
    share/man/man1/zembra-cli.1 "share/metainfo/$appstream_id.metainfo.xml"
  local size
  for size in "${sizes[@]}"; do echo "share/icons/hicolor/${size}x$size/apps/zembra.png"; done
}

# The value of KEY in the main group of the installed desktop entry.
entry_value() { sed -n "s/^$1=//p" "$root/share/applications/zembra.desktop"; }

check_tree() {
  local got
  got=$(cd "$root" && find . ! -type d | sed 's|^\./||' | sort)
  [ "$got" = "$(expected_tree | sort)" ] ||
    fail "installed tree differs:"$'\n'"$(diff <(expected_tree | sort) <(printf '%s\n' "$got"))"
  local size dims
  for size in "${sizes[@]}"; do
    # Width and height, big-endian, at bytes 16 to 23 of a PNG file.
    dims=$(od -An -tu1 -j16 -N8 "$root/share/icons/hicolor/${size}x$size/apps/zembra.png" | tr -s ' ')
    [ "$dims" = " 0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256))" ] ||
      fail "the ${size}x$size icon is$dims"
  done
  desktop-file-validate "$root/share/applications/zembra.desktop" ||
    fail "desktop-file-validate"
  appstreamcli validate --no-net "$root/share/metainfo/$appstream_id.metainfo.xml" ||
    fail "appstreamcli validate"
  grep -q "<release version=\"$version\"" "$root/share/metainfo/$appstream_id.metainfo.xml" ||
    fail "the metadata does not name the release $version"
  [ "$(entry_value Icon)" = zembra ] || fail "Icon=$(entry_value Icon)"
  bash -c '. "$1" && complete -p zembra-cli' _ "$root/share/bash-completion/completions/zembra-cli" \
    >/dev/null || fail "the bash completion does not register zembra-cli"
}

check_cli() {
  local got expected
  got=$("$root/bin/zembra-cli" decimal 1.5) || fail "installed zembra-cli decimal 1.5"
  expected=$'decimal: 1.5\nhex: 3FC00000\nmemory: 0000C03F'
  [ "$got" = "$expected" ] || fail "zembra-cli decimal 1.5 gave '$got'"
  got=$("$root/bin/zembra-cli" --version | head -n 1)
  [ "$got" = "zembra-cli $version" ] || fail "zembra-cli --version gave '$got'"
  # The manual page is the program's own help: it names every option.
  local page option
  page=$(sed 's/\\-/-/g' "$root/share/man/man1/zembra-cli.1")
  grep -q '^\.TH ZEMBRA-CLI "1"' <<<"$page" || fail "the manual page has no title line"
  for option in $("$root/bin/zembra-cli" --help | grep -oE '^ +--?[A-Za-z][-A-Za-z0-9]*'); do
    grep -qF -- "$option" <<<"$page" || fail "the manual page does not tell $option"
  done
}

check_gui() {
  x11_start_server
  # A Wayland session whose compositor is not there: the program must choose
  # X11 by itself and never try Wayland.
  rm -f "$root/bin/zembra.ini"
  x11_start_window env XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=zembra-test-no-compositor \
    "$root/bin/zembra-gui"

  # The window's class is the one the menu entry names.
  local class
  class=$(xprop -id "$window" WM_CLASS | sed -n 's/.*", "\(.*\)"$/\1/p')
  [ -n "$class" ] && [ "$class" = "$(entry_value StartupWMClass)" ] ||
    fail "WM_CLASS class '$class', StartupWMClass '$(entry_value StartupWMClass)'"
  # The window icon holds every size shipped: _NET_WM_ICON is a list of
  # width, height, then width x height pixels, for each size.
  local icon_sizes
  icon_sizes=$(xprop -len 100000000 -id "$window" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= //' | tr ',' '\n' |
    awk 'NR == next_at { w = $1 } NR == next_at + 1 { print w; next_at += 2 + w * $1 }
         BEGIN { next_at = 1 }' | sort -n | paste -sd ' ')
  [ "$icon_sizes" = "${sizes[*]}" ] || fail "window icon sizes: '$icon_sizes'"

  xdotool windowactivate --sync "$window" 2>/dev/null
  sleep 0.3
  xdotool key alt+F4
  x11_expect_exit_0
  local expected=$'[Zembra]\nVersion=1.1b\n[OPTION]\nOPT_01=1\nOPT_02=0\nOPT_03=1'
  [ "$(cat "$root/bin/zembra.ini" 2>/dev/null)" = "$expected" ] ||
    fail "settings file beside the program: $(cat "$root/bin/zembra.ini" 2>&1)"
}

case $mode in
  install)
    root="$work/a prefix"
    cmake --install "$build" --prefix "$root" --component zembra >"$work/install.log" ||
      fail "cmake --install: $(cat "$work/install.log")"
    check_tree
    # The menu entry starts the installed program by its full path, quoted
    # because of the blank.
    [ "$(entry_value Exec)" = "\"$root/bin/zembra-gui\"" ] || fail "Exec=$(entry_value Exec)"
    ;;
  archive)
    name=zembra-$version-Linux-$(uname -m)
    (cd "$build" && cpack -G TGZ -B "$work/package") >"$work/cpack.log" 2>&1 ||
      fail "cpack: $(cat "$work/cpack.log")"
    archive=$work/package/$name.tar.gz
    [ -f "$archive" ] || fail "no $name.tar.gz: $(ls "$work/package")"
    echo "archive: $name.tar.gz, $(stat -c %s "$archive") bytes"
    mkdir "$work/un packed"
    tar -xzf "$archive" -C "$work/un packed" || fail "tar"
    [ "$(ls "$work/un packed")" = "$name" ] || fail "the archive's top folder is not $name"
    root="$work/un packed/$name"
    check_tree
    # Unpacked anywhere, the menu entry finds the program on PATH.
    [ "$(entry_value Exec)" = zembra-gui ] || fail "Exec=$(entry_value Exec)"
    ;;
  *) fail "unknown mode $mode" ;;
esac
check_cli
check_gui
echo PASS
