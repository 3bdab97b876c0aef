#!/usr/bin/env bash
# Builds the Windows programs (zembra.exe, the window, and zembra-cli.exe)
# with MinGW-w64 in Release form and packs them with the licence and a short
# README.txt into <output folder>/zembra-<version>-windows-x86_64.zip.
#
#   bash scripts/package-windows.sh [output folder]     (default: build-cross)
#
# The programs are linked statically: the archive needs no installer and
# no runtime DLL; unpack it anywhere and start zembra.exe.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$(mkdir -p "${1:-build-cross}" && cd "${1:-build-cross}" && pwd)
build=$root/build-cross/windows-release
. scripts/deps.sh
zembra_install_missing cmake ninja-build g++-mingw-w64-x86-64-posix python3 zip

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/x86_64-w64-mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DZEMBRA_GUI=OFF -DZEMBRA_TESTS=OFF -DZEMBRA_BENCH=OFF \
  "${launcher[@]}" >/dev/null
cmake --build "$build" -j2 --target zembra zembra-cli >/dev/null

version=$(sed -n 's/^#define ZEMBRA_VERSION_TEXT "\(.*\)"$/\1/p' "$build/generated/zembra/version.h")
[ -n "$version" ] || { echo "no version in $build/generated/zembra/version.h" >&2; exit 1; }
name=zembra-$version-windows-x86_64
stage=$build/$name
rm -rf "$stage" && mkdir -p "$stage"
for program in zembra zembra-cli; do
  x86_64-w64-mingw32-strip -o "$stage/$program.exe" "$build/bin/$program.exe"
done
# Windows text files: CR LF line ends.
sed 's/$/\r/' LICENSE >"$stage/LICENSE"
sed 's/$/\r/' >"$stage/README.txt" <<TEXT
Zembra $version for Windows (x86-64)

Zembra shows how a floating-point number is stored: its decimal text, its
IEEE 754 bit pattern in hexadecimal, and the pattern's bytes in the order a
little-endian machine keeps them in memory, for 32-bit and 64-bit patterns.

zembra.exe      the window. Unpack this folder anywhere and start it; no
                installation and no other files are needed. Its options
                are kept in zembra.ini beside zembra.exe, or in
                %APPDATA%\\Zembra\\zembra.ini where that folder cannot be
                written (for example under Program Files).
zembra-cli.exe  the command-line companion: zembra-cli --help

Windows 7 or later, 64-bit. Licence: LICENSE (MIT).
TEXT
rm -f "$out/$name.zip"
(cd "$build" && zip -q -X -r "$out/$name.zip" "$name")
echo "$out/$name.zip"
