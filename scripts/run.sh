#!/usr/bin/env bash
# Builds the window program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
zembra_install_missing "${ZEMBRA_BUILD_PACKAGES[@]}"
cmake -S . -B build -G Ninja -DZEMBRA_GUI=ON -DZEMBRA_TESTS=OFF -DZEMBRA_BENCH=OFF >/dev/null
cmake --build build -j2
if [ -x build/bin/zembra-gui ]; then
  exec build/bin/zembra-gui "$@"
else
  exec build/bin/zembra-cli --help
fi
