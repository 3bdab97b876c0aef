#!/usr/bin/env bash
# Builds everything and runs every test. Extra arguments go to ctest.
#   ZEMBRA_SANITIZE=1 bash scripts/test.sh   the same suite built with
#                                            -fsanitize=address,undefined, in build-asan/
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
zembra_install_missing "${ZEMBRA_BUILD_PACKAGES[@]}" "${ZEMBRA_TEST_PACKAGES[@]}" \
  "${ZEMBRA_PACKAGING_PACKAGES[@]}"

werror=OFF
[ "${CI:-}" = true ] && werror=ON
dir=build
flags=()
if [ "${ZEMBRA_SANITIZE:-0}" = 1 ]; then
  dir=build-asan
  flags=(-DZEMBRA_SANITIZE=ON -DZEMBRA_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
  flags=(-DZEMBRA_BENCH=ON)
fi
cmake -S . -B "$dir" -G Ninja -DZEMBRA_GUI=ON -DZEMBRA_TESTS=ON -DZEMBRA_WERROR=$werror \
  "${flags[@]}" >/dev/null
cmake --build "$dir" -j2
cd "$dir"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 "$@"
