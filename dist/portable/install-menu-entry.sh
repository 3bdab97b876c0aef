#!/bin/sh
# Puts Zembra, as unpacked in this folder, into your desktop's menu (under
# Development, with its icon): the menu entry and the icons go to
# ${XDG_DATA_HOME:-~/.local/share}. Run it again after moving the folder.
#   ./install-menu-entry.sh            add the entry
#   ./install-menu-entry.sh --remove   take it away again
set -eu
here=$(cd "$(dirname "$0")" && pwd -P)
data=${XDG_DATA_HOME:-$HOME/.local/share}
entry=$data/applications/zembra.desktop
sizes="16 24 32 48 64 128 256"

# The launcher's path as the Exec key wants it: quoted when it holds a
# blank or another reserved character (inside the quotes ", `, $ and \
# take a backslash), then every backslash doubled for the file; a per cent
# sign is always doubled.
exec_value() {
  case $1 in
    *[!-A-Za-z0-9_./+]*)
      quoted=$(printf '%s' "$1" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g')
      value="\"$quoted\""
      ;;
    *) value=$1 ;;
  esac
  printf '%s' "$value" | sed 's/%/%%/g'
}

refresh() {
  command -v update-desktop-database >/dev/null 2>&1 &&
    update-desktop-database -q "$data/applications" 2>/dev/null || true
  command -v gtk-update-icon-cache >/dev/null 2>&1 &&
    gtk-update-icon-cache -q -t "$data/icons/hicolor" 2>/dev/null || true
}

case ${1:-} in
  --remove)
    rm -f "$entry"
    for size in $sizes; do rm -f "$data/icons/hicolor/${size}x$size/apps/zembra.png"; done
    rm -f "$data/icons/hicolor/scalable/apps/zembra.svg"
    refresh
    echo "Removed the menu entry $entry"
    ;;
  "")
    mkdir -p "$data/applications"
    exec_line=$(exec_value "$here/zembra")
    # printf keeps backslashes as they are; sed's replacement would not.
    {
      grep -v '^Exec=' "$here/share/applications/zembra.desktop" | sed -n '1p'
      printf 'Exec=%s\n' "$exec_line"
      grep -v '^Exec=' "$here/share/applications/zembra.desktop" | sed '1d'
    } >"$entry.new"
    mv "$entry.new" "$entry"
    for size in $sizes; do
      mkdir -p "$data/icons/hicolor/${size}x$size/apps"
      cp "$here/share/icons/hicolor/${size}x$size/apps/zembra.png" \
        "$data/icons/hicolor/${size}x$size/apps/zembra.png"
    done
    mkdir -p "$data/icons/hicolor/scalable/apps"
    cp "$here/share/icons/hicolor/scalable/apps/zembra.svg" "$data/icons/hicolor/scalable/apps/"
    refresh
    echo "Added the menu entry $entry"
    ;;
  *)
    echo "Usage: $0 [--remove]" >&2
    exit 2
    ;;
esac
