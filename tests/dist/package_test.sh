#!/usr/bin/env bash
# The installed tree and the portable archive, tried as a user would:
#   install: cmake --install into a temporary prefix (with a blank in its
#            path), then the tree is checked and both programs are run there;
#   archive: cpack writes the portable archive, which is unpacked into a
#            temporary folder and checked and run the same way, in a mount
#            namespace where the system's Qt libraries and plugins (and the
#            other libraries the archive carries) are hidden; its menu entry
#            is installed and removed with install-menu-entry.sh.
# The window program runs in place under Xvfb with a window manager, in a
# pretend Wayland session with XWayland; it converts a typed number, is
# closed with Alt+F4 and must leave its settings file beside itself.
# Usage: package_test.sh install|archive <build folder> <version text> <AppStream id>
# Exits 77 (skipped) when Xvfb, openbox, xdotool, xprop, xclip,
# desktop-file-validate or appstreamcli is missing, or (archive) when a mount
# namespace cannot be made.
set -uo pipefail
mode=$1
build=$2
version=$3
appstream_id=$4
. "$(dirname "$0")/../x11_session.sh"
x11_require Xvfb openbox xdotool xprop xclip desktop-file-validate appstreamcli
if [ "$mode" = archive ] && [ -z "${ZEMBRA_IN_NAMESPACE:-}" ]; then
  unshare -m --propagation private true 2>/dev/null ||
    { echo "SKIP: cannot make a mount namespace (unshare -m) to hide the system's Qt"; exit 77; }
  exec unshare -m --propagation private env ZEMBRA_IN_NAMESPACE=1 bash "$0" "$@"
fi
x11_work_folder

# Everything every install holds, and nothing else: no tests, benchmarks or
# fuzz targets.
sizes=(16 24 32 48 64 128 256)
expected_tree() {
  printf '%s\n' bin/zembra-cli bin/zembra-gui share/applications/zembra.desktop \
    share/bash-completion/completions/zembra-cli share/doc/zembra/LICENSE \
    share/doc/zembra/README.md share/icons/hicolor/scalable/apps/zembra.svg \
    share/man/man1/zembra-cli.1 share/man/man1/zembra-gui.1 \
    "share/metainfo/$appstream_id.metainfo.xml"
  if [ "$mode" = archive ]; then
    # The launcher, the menu-entry script, Qt's paths and plugins; the
    # libraries (lib/) are checked apart.
    printf '%s\n' zembra install-menu-entry.sh bin/qt.conf plugins/platforms/libqxcb.so \
      plugins/platforminputcontexts/libcomposeplatforminputcontextplugin.so \
      plugins/platforminputcontexts/libibusplatforminputcontextplugin.so
  fi
  local size
  for size in "${sizes[@]}"; do echo "share/icons/hicolor/${size}x$size/apps/zembra.png"; done
}

# The value of KEY in the main group of the installed desktop entry.
entry_value() { sed -n "s/^$1=//p" "$root/share/applications/zembra.desktop"; }

check_tree() {
  local got
  got=$(cd "$root" && find . ! -type d ! -path './lib/*' | sed 's|^\./||' | sort)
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
  # X11 by itself and never try Wayland. The archive's window is started by
  # its launcher.
  rm -f "$root/bin/zembra.ini"
  local start=$root/bin/zembra-gui
  [ "$mode" = archive ] && start=$root/zembra
  x11_start_window env XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=zembra-test-no-compositor "$start"
  if [ "$mode" = archive ]; then
    # Every Qt library the window has loaded is the archive's own.
    local foreign
    foreign=$(awk '{print $6}' "/proc/$gui/maps" | grep -E '/libQt6|/qt6/plugins/' |
      grep -vF "$root/" | sort -u)
    [ -z "$foreign" ] || fail "the window loaded Qt from outside the archive: $foreign"
    grep -qF "$root/lib/libQt6Widgets.so.6" "/proc/$gui/maps" ||
      fail "the window did not load the archive's Qt"
  fi

  # It converts: 1.5 typed into 10進数 gives 3FC00000 in 16進数.
  xdotool type --delay 40 '1.5'
  xdotool key Tab ctrl+c
  sleep 0.3
  local hex
  hex=$(clipboard)
  [ "$hex" = 3FC00000 ] || fail "16進数 holds '$hex' after typing 1.5"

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
  local expected=$'[Zembra]\nVersion='"$version"$'\n[OPTION]\nOPT_01=1\nOPT_02=0\nOPT_03=1'
  [ "$(cat "$root/bin/zembra.ini" 2>/dev/null)" = "$expected" ] ||
    fail "settings file beside the program: $(cat "$root/bin/zembra.ini" 2>&1)"
}

# Hides, in this mount namespace, the system's Qt libraries and plugins and
# every other library the archive carries, but for those the test's own
# tools (the X server, the window manager, xdotool) load: an empty file is
# mounted over each.
hide_system_qt() {
  local keep name path real hidden=0
  keep=$(for tool in Xvfb openbox xdotool xprop xclip; do ldd "$(command -v "$tool")"; done |
    awk '$2 == "=>" { print $1 }' | sort -u)
  while read -r name path; do
    if [[ $name != libQt6* ]]; then
      [ -e "$root/lib/$name" ] || continue
      grep -qxF "$name" <<<"$keep" && continue
    fi
    real=$(readlink -f "$path")
    [ -f "$real" ] && [ -s "$real" ] || continue
    mount --bind /dev/null "$real" || fail "cannot hide $real"
    hidden=$((hidden + 1))
  done < <(ldconfig -p | awk '$NF ~ /^\// { print $1, $NF }')
  local plugins
  for plugins in /usr/lib/*/qt6/plugins /usr/lib/qt6/plugins; do
    [ -d "$plugins" ] && { mount -t tmpfs tmpfs "$plugins" || fail "cannot hide $plugins"; }
  done
  [ "$hidden" -gt 0 ] || fail "no system library was hidden"
  [ ! -s "$(readlink -f "$(ldconfig -p | awk '/libQt6Core\.so\.6 / { print $NF; exit }')")" ] ||
    fail "the system's Qt is still visible"
  echo "hidden: $hidden system libraries and Qt's plugin folder"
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
    name=zembra-$version-linux-$(uname -m)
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
    # The archive's own entry names the program; install-menu-entry.sh
    # writes one that starts this copy's launcher, quoted for the blank.
    [ "$(entry_value Exec)" = zembra-gui ] || fail "Exec=$(entry_value Exec)"
    data="$work/data home"
    XDG_DATA_HOME=$data "$root/install-menu-entry.sh" >/dev/null || fail "install-menu-entry.sh"
    [ "$(sed -n 's/^Exec=//p' "$data/applications/zembra.desktop")" = "\"$root/zembra\"" ] ||
      fail "installed menu entry: $(grep '^Exec=' "$data/applications/zembra.desktop")"
    desktop-file-validate "$data/applications/zembra.desktop" || fail "desktop-file-validate"
    [ -f "$data/icons/hicolor/48x48/apps/zembra.png" ] || fail "no icon in $data"
    XDG_DATA_HOME=$data "$root/install-menu-entry.sh" --remove >/dev/null ||
      fail "install-menu-entry.sh --remove"
    left=$(find "$data" ! -type d ! -name '*.cache' ! -name 'mimeinfo.cache')
    [ -z "$left" ] || fail "install-menu-entry.sh --remove left $left"
    # The archive's libraries: Qt's among them, each with a run path of its
    # own folder.
    for lib in libQt6Core.so.6 libQt6Gui.so.6 libQt6Widgets.so.6 libQt6XcbQpa.so.6; do
      [ -f "$root/lib/$lib" ] || fail "the archive lacks lib/$lib"
    done
    for lib in "$root"/lib/*; do
      [ "$(patchelf --print-rpath "$lib")" = '$ORIGIN' ] || fail "run path of $lib"
    done
    hide_system_qt
    ;;
  *) fail "unknown mode $mode" ;;
esac
check_cli
check_gui
echo PASS
