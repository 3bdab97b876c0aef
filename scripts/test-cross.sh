#!/usr/bin/env bash
# Builds the conversion core, the settings library, their tests and zembra-cli
# for Windows x86-64 (MinGW-w64, run under Wine) and for AArch64 Linux (run
# under qemu-user), runs the tests there, and checks that each target's
# zembra-cli writes the same output as the native one for the same random
# lines of every mode.
# Prints a summary per target; exits non-zero when anything fails.
#
# Everything lands in build-cross/: one build per target (windows/,
# aarch64/, with bin/zembra-cli[.exe]), the native zembra-cli for the
# comparison (native/), the libraries built for the targets (deps/: GMP and
# MPFR for Windows from Debian's source packages, GoogleTest for both from
# /usr/src/googletest; built once, so reruns are quick), the Wine prefix and
# the generated input lines.
#
# Each target is also built a second time with ZEMBRA_PORTABLE_UINT128, the
# core on the two-halves 128-bit integer throughout, and its table and
# differential tests run on that build too. The Windows comparison runs under
# a German locale (decimal comma) where one can be compiled, to show that the
# separator stays "." unless --locale-separator asks for the locale's.
#
#   ZEMBRA_CROSS_TARGETS="windows aarch64"   the targets to build and test
#   ZEMBRA_CROSS_LINES=1000000               input lines per mode compared
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-cross
targets=${ZEMBRA_CROSS_TARGETS:-windows aarch64}
lines=${ZEMBRA_CROSS_LINES:-1000000}
seed=20261215
. scripts/deps.sh

sudo=
[ "$(id -u)" -eq 0 ] || sudo=sudo
started=$SECONDS
elapsed() { printf '%dm%02ds' $((($1) / 60)) $((($1) % 60)); }

# ---- Packages --------------------------------------------------------------
packages=("${ZEMBRA_CROSS_PACKAGES[@]}")
for target in $targets; do
  case $target in
    windows) packages+=("${ZEMBRA_CROSS_WINDOWS_PACKAGES[@]}") ;;
    aarch64)
      # GMP and MPFR for AArch64 are Debian's own, through multiarch.
      if ! dpkg --print-foreign-architectures | grep -qx arm64; then
        echo "Adding the arm64 architecture to dpkg (multiarch)"
        $sudo dpkg --add-architecture arm64
      fi
      packages+=("${ZEMBRA_CROSS_AARCH64_PACKAGES[@]}")
      ;;
    *) echo "unknown target '$target': use windows or aarch64" >&2; exit 2 ;;
  esac
done
zembra_install_missing "${packages[@]}"

werror=OFF
[ "${CI:-}" = true ] && werror=ON
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
mkdir -p "$out"

# ---- Libraries for the targets ---------------------------------------------
# GMP and MPFR for Windows: Debian ships no MinGW build, so they are built
# from Debian's source packages, fetched with apt-get through a private
# source list (the system's own lists stay as they are).
build_gmp_mpfr_for_windows() {
  local prefix=$1
  [ -f "$prefix/.gmp-mpfr-built" ] && return 0
  echo "Building GMP and MPFR for Windows from Debian's sources (once)"
  local work=$out/deps/src
  local apt_dir=$out/deps/apt
  rm -rf "$work" && mkdir -p "$work" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  local codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]" \
    "http://deb.debian.org/debian $codename main" >"$apt_dir/sources.list"
  local apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o Dir::Etc::SourceParts=/nonexistent -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache" -o APT::Sandbox::User=root -qq)
  apt-get "${apt_options[@]}" update || return 1
  (cd "$work" && apt-get "${apt_options[@]}" source --download-only gmp mpfr4 >/dev/null &&
    dpkg-source -x gmp_*.dsc gmp >/dev/null && dpkg-source -x mpfr4_*.dsc mpfr >/dev/null) ||
    return 1
  # Debian's GMP sources leave out the manual, and its configure script
  # still names the manual's makefile: give it one that does nothing.
  mkdir -p "$work/gmp/doc"
  printf '.DEFAULT:\n\t@:\nall:\n\t@:\n' >"$work/gmp/doc/Makefile.in"
  local host=x86_64-w64-mingw32
  local common=(--host=$host --build="$(gcc -dumpmachine)" --prefix="$prefix"
    --enable-static --disable-shared CC=$host-gcc-posix CFLAGS=-O2)
  (cd "$work/gmp" && ./configure "${common[@]}" >configure.log 2>&1 && make -j2 >make.log 2>&1 &&
    make install >install.log 2>&1) || {
    echo "GMP build failed: see $work/gmp/*.log" >&2
    return 1
  }
  (cd "$work/mpfr" && ./configure "${common[@]}" --with-gmp="$prefix" >configure.log 2>&1 &&
    make -j2 >make.log 2>&1 && make install >install.log 2>&1) || {
    echo "MPFR build failed: see $work/mpfr/*.log" >&2
    return 1
  }
  touch "$prefix/.gmp-mpfr-built"
  rm -rf "$work"
}

# GoogleTest for a target, from the sources Debian ships.
build_googletest() {
  local toolchain=$1 prefix=$2
  [ -f "$prefix/lib/libgtest.a" ] && return 0
  echo "Building GoogleTest for $(basename "$toolchain" .cmake) (once)"
  local dir=$out/deps/googletest-$(basename "$prefix")
  cmake -S /usr/src/googletest -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=OFF \
    "${launcher[@]}" >/dev/null && cmake --build "$dir" -j2 >/dev/null &&
    cmake --install "$dir" >/dev/null || return 1
  rm -rf "$dir"
}

# ---- The native zembra-cli and the input lines ------------------------------
echo "Building the native zembra-cli"
cmake -S . -B "$out/native" -G Ninja -DZEMBRA_GUI=OFF -DZEMBRA_TESTS=OFF -DZEMBRA_BENCH=OFF \
  -DZEMBRA_WERROR=$werror "${launcher[@]}" >/dev/null
cmake --build "$out/native" -j2 --target zembra-cli >/dev/null

mkdir -p "$out/compare"
modes=(decimal hex memory)
for mode in "${modes[@]}"; do
  file=$out/compare/$mode-$lines-$seed.txt
  if [ ! -f "$file" ]; then
    echo "Writing $lines random $mode lines"
    perl scripts/cli-lines.pl "$mode" "$lines" "$seed" >"$file.part" && mv "$file.part" "$file"
  fi
done
# The runs compared: every mode at both widths, with and without spaces.
runs=("decimal --width 32" "decimal --width 64" "hex --width 32" "hex --width 64 --spaces"
  "memory --width 32 --spaces" "memory --width 64")
run_name() { echo "$1" | tr -d '-' | tr ' ' '_'; }
for run in "${runs[@]}"; do
  read -r -a words <<<"$run"
  status=0
  LC_ALL=C "$out/native/bin/zembra-cli" "${words[@]}" \
    <"$out/compare/${words[0]}-$lines-$seed.txt" >"$out/compare/$(run_name "$run").native" ||
    status=$?
  echo $status >"$out/compare/$(run_name "$run").native-status"
done

# A German locale (decimal comma), compiled here, for the Windows runs.
german=()
german_note="no de_DE locale could be compiled here (localedef); the runs use the C locale"
if command -v localedef >/dev/null &&
  { [ -f "$out/locale/de_DE.UTF-8/LC_NUMERIC" ] ||
    { mkdir -p "$out/locale" && localedef -i de_DE -f UTF-8 "$out/locale/de_DE.UTF-8" >/dev/null 2>&1; }; }; then
  german=(LOCPATH="$out/locale" LC_ALL=de_DE.UTF-8)
fi

# ---- Test runs and their counts ---------------------------------------------
# run_tests DIR LOG [CTEST ARGS]: runs the tests of a build under its
# emulator (CMAKE_CROSSCOMPILING_EMULATOR), every output into LOG.
# A program that fails runs once more: now and then a program dies under the
# emulator with no failed case of its own. The second run hides no fault of
# ours: a failed GoogleTest case anywhere in LOG, the first run's included,
# fails the target, and the summary names every program that ran twice.
run_tests() {
  local dir=$1 log=$2
  shift 2
  (cd "$dir" && ctest -j2 -V --repeat until-pass:2 "$@" >"$log" 2>&1)
}

# failed_runs LOG: a line for each failed run of a program in a verbose ctest
# log: its name, how it ended and the last lines it wrote before.
failed_runs() {
  awk '
    match($0, /^[0-9]+: /) {
      tag = substr($0, 1, RLENGTH - 2); line = substr($0, RLENGTH + 1)
      if (line !~ /^(Test command|Working Directory|Test timeout computed)/) {
        last3[tag] = last2[tag]; last2[tag] = last1[tag]; last1[tag] = line
      }
      next
    }
    match($0, /Test +#[0-9]+: [^ ]+ \.+\*\*\*/) {
      split(substr($0, RSTART), w, /[#: ]+/); tag = w[2]; name = w[3]
      how = $0; sub(/.*\*\*\*/, "", how); sub(/ +[0-9.]+ sec$/, "", how)
      tail = ""
      if (last3[tag] != "") tail = tail " | " last3[tag]
      if (last2[tag] != "") tail = tail " | " last2[tag]
      if (last1[tag] != "") tail = tail " | " last1[tag]
      if (tail == "") tail = " | (nothing)"
      print name ": " how "; its last lines: " substr(tail, 4)
      last1[tag] = last2[tag] = last3[tag] = ""
    }
  ' "$1"
}

# test_counts LOG: "programs failed-programs cases passed skipped differential
# mismatches failed-cases" from a verbose ctest log of GoogleTest programs.
test_counts() {
  awk '
    /tests passed, [0-9]+ tests? failed out of [0-9]+/ {
      programs = $NF; failed_programs = $4
    }
    /\[==========\] [0-9]+ tests? from .* ran/ { for (i = 1; i < NF; i++) if ($i == "[==========]") cases += $(i + 1) }
    /\[  PASSED  \] [0-9]+ tests?\./ { for (i = 1; i < NF; i++) if ($i == "PASSED") passed += $(i + 2) }
    /\[  SKIPPED \] [0-9]+ tests?, listed below/ { for (i = 1; i < NF; i++) if ($i == "SKIPPED") skipped += $(i + 2) }
    /\[  FAILED  \] [0-9]+ tests?, listed below/ { for (i = 1; i < NF; i++) if ($i == "FAILED") failed += $(i + 2) }
    /[0-9]+ (cases|patterns|texts), [0-9]+ mismatches/ {
      for (i = 2; i < NF; i++) if ($(i + 1) == "mismatches" || $(i + 1) == "mismatches,") {
        diff += $(i - 2); mismatches += $i
      }
    }
    END { printf "%d %d %d %d %d %d %d %d\n", programs, failed_programs, cases, passed, skipped, diff, mismatches, failed }
  ' "$1"
}

# skipped_cases LOG: each skipped GoogleTest case with the reason it gave.
skipped_cases() {
  awk '
    { tag = $1; rest = $0; sub(/^[0-9]+: /, "", rest) }
    rest ~ /: Skipped$/ { want[tag] = 1; next }
    want[tag] == 1 { reason[tag] = rest; want[tag] = 0; next }
    rest ~ /^\[  SKIPPED \] [^ ]+ \([0-9]+ ms\)$/ {
      split(rest, w, " "); print w[4] ": " reason[tag]; reason[tag] = ""
    }
  ' "$1" | sort -u
}

# ---- One target --------------------------------------------------------------
summary=()
failed=0

# run_target NAME TOOLCHAIN EMULATOR...: builds, runs the tests and compares;
# adds the target's lines to the summary and fails when anything failed.
# Called in a condition, where errexit does not apply, so every step checks.
run_target() {
  local name=$1 toolchain=$2
  shift 2
  local emulator=("$@")
  local dir=$out/$name prefix=$out/deps/$name
  local t0=$SECONDS status=ok
  mkdir -p "$prefix"
  stop() {
    summary+=("== $name: FAILED: $1")
    return 1
  }
  if [ "$name" = windows ]; then
    build_gmp_mpfr_for_windows "$prefix" || { stop "building GMP and MPFR"; return 1; }
  fi
  build_googletest "$toolchain" "$prefix" || { stop "building GoogleTest"; return 1; }

  echo "Building for $name"
  local t1=$SECONDS
  cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DZEMBRA_GUI=OFF -DZEMBRA_BENCH=OFF -DZEMBRA_TESTS=ON \
    -DZEMBRA_WERROR=$werror \
    "${launcher[@]}" >"$out/$name-configure.log" 2>&1 || {
    cat "$out/$name-configure.log" >&2
    stop "configuring"
    return 1
  }
  cmake --build "$dir" -j2 || { stop "building"; return 1; }
  local build_time=$((SECONDS - t1))

  echo "Running the tests for $name under ${emulator[0]##*/}"
  local t2=$SECONDS log=$dir/tests.log
  run_tests "$dir" "$log" || status=failed
  local test_time=$((SECONDS - t2))

  # The core and its tests once more on the two-halves 128-bit integer.
  echo "Building and testing the core for $name on the two-halves 128-bit integer"
  local t4=$SECONDS portable_log=$dir-portable/tests.log
  if cmake -S . -B "$dir-portable" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DZEMBRA_GUI=OFF -DZEMBRA_BENCH=OFF -DZEMBRA_TESTS=ON \
    -DZEMBRA_WERROR=$werror -DCMAKE_CXX_FLAGS=-DZEMBRA_PORTABLE_UINT128 \
    "${launcher[@]}" >"$out/$name-portable-configure.log" 2>&1 &&
    cmake --build "$dir-portable" -j2 --target core_test core_differential_test; then
    run_tests "$dir-portable" "$portable_log" -R '^core_(test|differential_test)$' ||
      status=failed
  else
    status=failed
    : >"$portable_log"
    echo "building the two-halves form failed" >>"$portable_log"
  fi
  local portable_time=$((SECONDS - t4))

  local x87="used"
  if grep -q 'long double is not the x87 80-bit format here' "$log"; then
    x87="not used: long double is not the x87 80-bit format on this target;"
    x87+=" the core is compared with MPFR alone"
  fi

  echo "Comparing the output of $name's zembra-cli with the native one's"
  local t3=$SECONDS same=0 differing=() retried=() code cli=$dir/bin/zembra-cli locale_env=(LC_ALL=C)
  # run_cli IN OUT EXPECTED ARGS...: zembra-cli under the emulator with IN
  # for its input and its output into OUT; sets code to its exit status.
  # A status other than EXPECTED gets a second run, as the test programs
  # do: a death under the emulator is not the program's answer. The
  # summary names each such run.
  run_cli() {
    local in=$1 to=$2 expected=$3 attempt
    shift 3
    for attempt in 1 2; do
      code=0
      env "${locale_env[@]}" "${emulator[@]}" "$cli" "$@" <"$in" >"$to" || code=$?
      [ "$code" = "$expected" ] && return 0
      [ $attempt = 2 ] || retried+=("zembra-cli $*: exit status $code, not $expected")
    done
  }
  local locale_note="the C locale"
  if [ "$name" = windows ]; then
    cli+=.exe
    if [ ${#german[@]} -gt 0 ]; then
      locale_env=("${german[@]}")
      locale_note="a German locale (decimal comma) under Wine"
      # The locale must reach the program, or the runs would show nothing.
      local asked
      run_cli /dev/null "$out/compare/locale.$name" 0 --locale-separator decimal 1,5
      asked=$(tr -d '\r' <"$out/compare/locale.$name")
      if [ "$asked" != $'decimal: 1,5\nhex: 3FC00000\nmemory: 0000C03F' ]; then
        differing+=("the German locale does not reach the program: --locale-separator gives '$asked'")
      fi
    else
      locale_note=$german_note
    fi
  fi
  local run
  for run in "${runs[@]}"; do
    local words
    read -r -a words <<<"$run"
    local input=$out/compare/${words[0]}-$lines-$seed.txt
    local native=$out/compare/$(run_name "$run").native
    local got=$out/compare/$(run_name "$run").$name
    local expected_code
    expected_code=$(cat "$native-status")
    run_cli "$input" "$got" "$expected_code" "${words[@]}"
    if [ "$code" != "$expected_code" ]; then
      differing+=("$run: exit status $code, the native one's $expected_code")
      continue
    fi
    if [ "$name" = windows ]; then
      # Windows text ends every line in CR LF; the native output never has a
      # CR before a line feed, so taking one away gives its bytes back.
      local crlf all
      crlf=$(grep -c $'\r$' "$got")
      all=$(wc -l <"$got")
      if [ "$crlf" != "$all" ]; then
        differing+=("$run: $crlf of $all lines end in CR LF")
        continue
      fi
      sed -i 's/\r$//' "$got"
    fi
    if cmp -s "$native" "$got"; then
      same=$((same + 1))
      rm -f "$got"
    else
      differing+=("$run: $(cmp "$native" "$got" 2>&1 | head -1)")
    fi
  done
  # The exit status of a usage error, as on Linux.
  run_cli /dev/null /dev/null 2 --width 33 decimal 1 2>/dev/null
  [ "$code" = 2 ] || differing+=("a usage error exits with $code, not 2")
  local compare_time=$((SECONDS - t3))
  [ ${#differing[@]} -eq 0 ] || status=failed

  local counts portable_counts
  counts=$(test_counts "$log")
  portable_counts=$(test_counts "$portable_log")
  local -a c=($counts) p=($portable_counts)
  # ctest programs run/failed, cases run/passed/skipped/failed, differential cases/mismatches
  [ "${c[5]}" -gt 0 ] && [ "${c[6]}" = 0 ] || status=failed
  [ "${p[5]}" -gt 0 ] && [ "${p[6]}" = 0 ] || status=failed
  # A case that failed fails the target, even where its program passed when
  # run again.
  [ "${c[7]}" = 0 ] && [ "${p[7]}" = 0 ] || status=failed

  summary+=("== $name: $([ $status = ok ] && echo passed || echo FAILED)" \
    "   time: build $(elapsed $build_time), tests $(elapsed $test_time)," \
    "         two-halves build and tests $(elapsed $portable_time)," \
    "         comparison $(elapsed $compare_time), in all $(elapsed $((SECONDS - t0)))" \
    "   tests under ${emulator[0]##*/}: ${c[0]} programs, ${c[1]} failed; GoogleTest cases:" \
    "         ${c[2]} run, ${c[3]} passed, ${c[4]} skipped, ${c[7]} failed" \
    "         (the core's table tests on the compiler's 128-bit integer and on the two-halves" \
    "         form, the differential tests, the command line's tests, the fuzz corpus replays)" \
    "   differential cases (MPFR, and the x87 where there is one): ${c[5]}, ${c[6]} mismatches" \
    "   x87 long double reference: $x87" \
    "   core built on the two-halves 128-bit integer (ZEMBRA_PORTABLE_UINT128): ${p[0]} programs," \
    "         ${p[1]} failed; ${p[2]} cases run, ${p[3]} passed, ${p[4]} skipped, ${p[7]} failed;" \
    "         differential cases ${p[5]}, ${p[6]} mismatches" \
    "   zembra-cli against the native one, $lines lines a run, in $locale_note:" \
    "         $same of ${#runs[@]} runs the same (output and exit status)")
  local line
  for line in "${differing[@]}"; do summary+=("   DIFFERS: $line"); done
  while read -r line; do
    [ -n "$line" ] && summary+=("   a failed run: $line")
  done < <(failed_runs "$log"; failed_runs "$portable_log")
  for line in "${retried[@]}"; do summary+=("   a failed run: $line"); done
  while read -r line; do
    [ -n "$line" ] && summary+=("   skipped: $line")
  done < <(skipped_cases "$log")
  [ "$status" = ok ]
}

for target in $targets; do
  case $target in
    windows)
      # Console programs need no display; the prefix lives in build-cross/.
      export WINEPREFIX=$out/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
      unset DISPLAY WAYLAND_DISPLAY
      if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "Creating the Wine prefix"
        /usr/lib/wine/wine64 wineboot --init >"$out/wineboot.log" 2>&1 || true
        # The first start goes on in the background (services, the
        # registry's files): the tests begin once it has ended.
        /usr/lib/wine/wineserver64 -w >/dev/null 2>&1 || true
      fi
      # One Wine server for the whole run instead of one per program.
      wineserver=/usr/lib/wine/wineserver64
      # (A server left running for this prefix, as by an interrupted run, serves as well.)
      [ -x "$wineserver" ] && { "$wineserver" -p >/dev/null 2>&1 || true; }
      # Wine's own services start with the first program and outlive it,
      # holding on to its output: started here, they hold /dev/null, and
      # CTest does not wait for them to close its pipes.
      /usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1 || true
      run_target windows "$root/cmake/toolchains/x86_64-w64-mingw32.cmake" /usr/lib/wine/wine64 ||
        failed=1
      [ -x "$wineserver" ] && { "$wineserver" -k >/dev/null 2>&1 || true; }
      # The window program, end to end under Wine in Xvfb with openbox, in a
      # prefix of its own (the one above has no display).
      echo "Running zembra.exe end to end under Wine"
      t_window=$SECONDS
      window_log=$out/windows-window.log
      window_status=0
      WINEPREFIX=$out/wine-window bash tests/win32/wine_window_test.sh \
        "$out/windows/bin/zembra.exe" "${ZEMBRA_WINE_SCREENSHOT:-}" >"$window_log" 2>&1 ||
        window_status=$?
      window_rows="$(grep -c '^ok: ' "$window_log" || true) passed,"
      window_rows+=" $(grep -c '^FAIL: ' "$window_log" || true) failed"
      case $window_status in
        0) summary+=("== windows window (zembra.exe under Wine): passed, rows $window_rows," \
             "         in $(elapsed $((SECONDS - t_window))); log $window_log") ;;
        77) summary+=("== windows window (zembra.exe under Wine): skipped: $(tail -1 "$window_log")") ;;
        *) summary+=("== windows window (zembra.exe under Wine): FAILED, rows $window_rows; log $window_log")
          while read -r line; do summary+=("   $line"); done < <(grep -E '^FAIL' "$window_log" || true)
          failed=1 ;;
      esac
      ;;
    aarch64)
      run_target aarch64 "$root/cmake/toolchains/aarch64-linux-gnu.cmake" qemu-aarch64 || failed=1
      ;;
  esac
done

echo
printf '%s\n' "${summary[@]}"
echo "== cross run $( [ $failed = 0 ] && echo passed || echo FAILED ) in $(elapsed $((SECONDS - started)))"
exit $failed
