#!/usr/bin/env bash
# Makes an installed tree (bin/, share/) run where Qt is not installed: it
# copies in the Qt libraries, the X11 platform plugin, the input-method
# plugins and every library they need that a Linux desktop does not bring
# itself, gives each an $ORIGIN-relative run path, and adds qt.conf, the
# launcher `zembra` and `install-menu-entry.sh` at the top of the tree.
#
# Taken from the system, never copied (every desktop has them, and several
# must match the running system): glibc, the compiler's C++ and GCC runtime
# (libstdc++, libgcc_s), the OpenGL/EGL driver libraries, the X11 and xcb
# client libraries (libX11, libxcb and its extensions, libXau, libXdmcp,
# libSM, libICE), fontconfig, FreeType, libpng, zlib, expat, GLib, D-Bus
# and what those need. Everything else the programs and plugins need is
# copied: Qt, ICU, HarfBuzz, xkbcommon, the xcb utility libraries and so on.
#
# Usage: bundle.sh <tree> <Qt plugin folder>
set -euo pipefail
tree=$1
qt_plugins=$2
here=$(cd "$(dirname "$0")" && pwd)

command -v patchelf >/dev/null ||
  { echo "bundle.sh: patchelf is needed (Debian package patchelf)" >&2; exit 1; }
[ -x "$tree/bin/zembra-gui" ] || { echo "bundle.sh: no $tree/bin/zembra-gui" >&2; exit 1; }

from_system='^(ld-linux.*|libc|libm|libdl|libpthread|librt|libresolv|libutil|libanl|libstdc\+\+|libgcc_s|libGL|libEGL|libGLX|libOpenGL|libGLdispatch|libdrm|libgbm|libX11|libX11-xcb|libXau|libXdmcp|libXext|libXrender|libSM|libICE|libxcb|libxcb-(dri2|dri3|glx|present|randr|render|shape|shm|sync|xfixes|xinerama|xinput|xkb)|libfontconfig|libfreetype|libpng16|libz|libexpat|libglib-2\.0|libgthread-2\.0|libgobject-2\.0|libdbus-1)\.so'

plugins=(platforms/libqxcb.so
         platforminputcontexts/libcomposeplatforminputcontextplugin.so
         platforminputcontexts/libibusplatforminputcontextplugin.so)

mkdir -p "$tree/lib"
declare -A seen=()

# bundle_needs FILE: copies into lib/ each library FILE needs that the
# system does not provide, and what those need in turn.
bundle_needs() {
  local file=$1 soname path
  while read -r soname path; do
    [ -n "$soname" ] || continue
    [[ $soname =~ $from_system ]] && continue
    [ -n "${seen[$soname]:-}" ] && continue
    seen[$soname]=1
    [ -f "$path" ] || { echo "bundle.sh: $soname (needed by $file) not found" >&2; exit 1; }
    cp -L "$path" "$tree/lib/$soname"
    chmod 644 "$tree/lib/$soname"
    patchelf --set-rpath '$ORIGIN' "$tree/lib/$soname"
    bundle_needs "$tree/lib/$soname"
  done < <(
    # The libraries FILE names itself, each with where the loader finds it.
    needed=$(patchelf --print-needed "$file")
    ldd "$file" | awk -v needed="$needed" '
      BEGIN { n = split(needed, list, "\n"); for (i = 1; i <= n; i++) want[list[i]] = 1 }
      $2 == "=>" && ($1 in want) { print $1, $3 }')
}

for program in zembra-gui zembra-cli; do
  patchelf --set-rpath '$ORIGIN/../lib' "$tree/bin/$program"
  bundle_needs "$tree/bin/$program"
done
for plugin in "${plugins[@]}"; do
  mkdir -p "$tree/plugins/$(dirname "$plugin")"
  cp -L "$qt_plugins/$plugin" "$tree/plugins/$plugin"
  chmod 644 "$tree/plugins/$plugin"
  patchelf --set-rpath '$ORIGIN/../../lib' "$tree/plugins/$plugin"
  bundle_needs "$tree/plugins/$plugin"
done

# Qt looks for its plugins beside the program, not where it was built.
printf '[Paths]\nPrefix = ..\nLibraries = lib\nPlugins = plugins\n' >"$tree/bin/qt.conf"
install -m 755 "$here/zembra" "$here/install-menu-entry.sh" "$tree/"
