#!/usr/bin/env bash
# Measures the speed of the whole program and prints every figure of the
# README's "Speed" section: start-up and peak memory against a minimal Qt
# window, one keystroke through the window, growth with input size, and the
# batch mode of zembra-cli against a strtod loop.
# Builds a Release tree in build-release/. Takes a few minutes and about
# 1 GB of memory (fields holding 64 MiB of text) and 500 MB in /tmp.
# Usage: scripts/measure.sh [RUNS]   (start-up runs per program, default 21)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-21}
. scripts/deps.sh
zembra_install_missing "${ZEMBRA_BUILD_PACKAGES[@]}" libbenchmark-dev libgtest-dev xvfb xauth \
  hyperfine python3

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEMBRA_TESTS=OFF \
  -DZEMBRA_BENCH=ON >/dev/null
cmake --build build-release -j2 --target zembra-gui zembra-cli zembra-floor zembra-startup \
  zembra-first-paint zembra-keystroke-bench zembra-growth-bench zembra-paste-bench strtod-batch
bin=$PWD/build-release/bin

work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

echo
echo "== Start-up to the first painted window and peak memory (Xvfb, no window manager)"
# A copy of the window program in a folder of its own, so it starts with the
# default options and never touches the build's settings file.
cp "$bin/zembra-gui" "$bin/zembra-floor" "$work/"
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 10 -u "$fd" display || { echo "Xvfb did not start"; exit 1; }
# The two programs in turns, so that both meet the same load.
DISPLAY=:$display QT_QPA_PLATFORM=xcb "$bin/zembra-startup" "$runs" "$work/zembra-floor" "$work/zembra-gui"
echo "(goal: zembra-gui within 1.3 times zembra-floor on first paint and on peak RSS)"
kill "$xvfb_pid"
xvfb_pid=

echo
echo "== One keystroke through the window (offscreen; each iteration is two keys)"
QT_QPA_PLATFORM=offscreen "$bin/zembra-keystroke-bench" -minimumtotal 500 2>&1 |
  grep -E '^RESULT|msecs per iteration|FAIL' | paste - - | sed 's/ \+/ /g'

echo
echo "== Growth with input size (offscreen)"
QT_QPA_PLATFORM=offscreen "$bin/zembra-growth-bench" 2>&1 | grep -v '^QStandardPaths'

echo
echo "== Large clipboard texts through the window (offscreen; one process a run)"
# Ctrl+V of a memory dump into 10進数 and its reversed paste into 16進数; then
# one long decimal number, every digit of which the conversion reads, and a
# key typed at its end.
for size in 1024 1048576 10485760 67108864; do
  for road in decimal reversed; do
    QT_QPA_PLATFORM=offscreen "$bin/zembra-paste-bench" "$road" "$size" 2>&1 | grep -v '^QStandardPaths'
  done
done
for size in 10485760 67108864; do
  QT_QPA_PLATFORM=offscreen "$bin/zembra-paste-bench" number "$size" 2>&1 | grep -v '^QStandardPaths'
done
echo "(goals: a key within 16 ms and the paste within 1 s at 64 MiB, idle 0 %, peak growth at most 4 x text)"

echo
echo "== zembra-cli batch (decimal, 64-bit) against strtod-batch, same lines"
# Random decimal texts of every magnitude, one a line.
awk -v n=10000000 'BEGIN { srand(1); for (i = 0; i < n; i++)
  printf "%.17g\n", (rand() - 0.5) * 10 ^ int(rand() * 40 - 20) }' >"$work/10M.txt"
head -n 1000000 "$work/10M.txt" >"$work/1M.txt"
# Median of five runs, in milliseconds.
time_ms() {
  local t=()
  for _ in 1 2 3 4 5; do
    local s e
    s=$(date +%s%N)
    "$@" <"$input" >/dev/null
    e=$(date +%s%N)
    t+=($(( (e - s) / 1000000 )))
  done
  printf "%s\n" "${t[@]}" | sort -n | sed -n 3p
}
declare -A ms
for lines in 1M 10M; do
  input=$work/$lines.txt
  ms[cli$lines]=$(time_ms "$bin/zembra-cli" decimal --width 64)
  ms[strtod$lines]=$(time_ms "$bin/strtod-batch")
  bytes=$(stat -c %s "$input")
  awk -v l="$lines" -v c="${ms[cli$lines]}" -v s="${ms[strtod$lines]}" -v b="$bytes" \
    'BEGIN { printf "%4s lines (%.0f MB): zembra-cli %6d ms (%.0f MB/s), strtod-batch %6d ms (%.0f MB/s), ratio %.2f\n",
             l, b / 1e6, c, b / 1e3 / c, s, b / 1e3 / s, c / s }'
done
awk -v a="${ms[cli1M]}" -v b="${ms[cli10M]}" -v c="${ms[strtod1M]}" -v d="${ms[strtod10M]}" \
  'BEGIN { printf "ratio 10M/1M lines: zembra-cli %.1f, strtod-batch %.1f\n", b / a, d / c }'

echo
echo "== zembra-cli batch (decimal, 64-bit) against the x87 program, a million 17-digit lines"
# The same reading rules on the x87's own 80-bit arithmetic (shared/bench/x87_batch.c,
# beside the repository), built with gcc -O2; its output must be the same bytes.
# hyperfine runs both in turns; its JSON gives the minimum and the median.
x87_source=${ZEMBRA_X87_BATCH:-$PWD/../shared/bench/x87_batch.c}
if [ ! -f "$x87_source" ] || ! command -v hyperfine >/dev/null || ! command -v gcc >/dev/null; then
  echo "(skipped: needs $x87_source, gcc and hyperfine)"
else
  gcc -O2 -o "$work/x87_batch" "$x87_source" -lm
  # Upper-case exponents, as zembra-cli writes the text back.
  awk -v n=1000000 'BEGIN { srand(2); for (i = 0; i < n; i++)
    printf "%.17G\n", (rand() - 0.5) * 10 ^ int(rand() * 40 - 20) }' >"$work/17.txt"
  "$bin/zembra-cli" decimal --width 64 <"$work/17.txt" >"$work/17.cli"
  "$work/x87_batch" <"$work/17.txt" >"$work/17.x87"
  cmp -s "$work/17.cli" "$work/17.x87" && echo "output: byte-identical" ||
    echo "output: DIFFERENT"
  hyperfine -w 1 -r "${ZEMBRA_BATCH_RUNS:-15}" --export-json "$work/x87.json" \
    "$bin/zembra-cli decimal --width 64 <$work/17.txt >/dev/null" \
    "$work/x87_batch <$work/17.txt >/dev/null" >/dev/null
  python3 - "$work/x87.json" <<'PY'
import json, statistics, sys
cli, x87 = json.load(open(sys.argv[1]))["results"]
def line(name, r):
    print(f"{name:10} min {min(r['times']) * 1e3:7.1f} ms  median {statistics.median(r['times']) * 1e3:7.1f} ms")
line("zembra-cli", cli)
line("x87", x87)
print("ratio zembra-cli / x87: min %.2f, median %.2f (goal: at most 0.5)" % (
    min(cli["times"]) / min(x87["times"]),
    statistics.median(cli["times"]) / statistics.median(x87["times"])))
# Processor time does not count the waits of a loaded machine.
cpu = lambda r: r["user"] + r["system"] if isinstance(r["user"], float) else statistics.mean(r["user"]) + statistics.mean(r["system"])
print("processor time (user + system, mean): zembra-cli %.1f ms, x87 %.1f ms, ratio %.2f" % (
    cpu(cli) * 1e3, cpu(x87) * 1e3, cpu(cli) / cpu(x87)))
PY
fi
