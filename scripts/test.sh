#!/usr/bin/env bash
# Builds everything and runs every test. Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
zembra_install_missing "${ZEMBRA_BUILD_PACKAGES[@]}" "${ZEMBRA_TEST_PACKAGES[@]}"
werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S . -B build -G Ninja -DZEMBRA_GUI=ON -DZEMBRA_TESTS=ON -DZEMBRA_BENCH=ON -DZEMBRA_WERROR=$werror >/dev/null
cmake --build build -j2
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 "$@"
