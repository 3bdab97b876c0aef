#!/usr/bin/env bash
# zembra-cli when a file it writes cannot grow: its standard output past a
# file-size limit, and the scratch file of a long JSON line or "-" text on a
# full or read-only /tmp. Each must end with a message and exit status 1,
# never with a result made from part of the text and marked good.
#
#   scratch_failures.sh CLI size-limit   the file-size limit (ulimit -f)
#   scratch_failures.sh CLI scratch      /tmp full or read-only: a tmpfs of
#                                        1 MiB, then a read-only one, mounted
#                                        in a mount namespace of its own
#                                        (exit 77, skipped, where the system
#                                        does not permit one)
#
# A real file system that is full or read-only, rather than a stand-in
# preloaded in place of the C library's tmpfile, so that every step the
# program takes (the file made, the writes, the flush, the read back) meets
# the failure as it would on a user's machine.
set -u
cli=$1
what=$2
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A decimal text of 3,000,003 bytes: far past the 64 KiB held in memory.
{
  head -c 3000000 /dev/zero | tr '\0' ' '
  printf '1.5\n'
} >"$work/long"

# expect NAME STATUS ERR-PREFIX: checks the last run's status, standard
# error, and that no object was marked good.
expect() {
  local name=$1 status=$2 prefix=$3
  [ "$got_status" = "$status" ] || fail "$name: status $got_status, expected $status"
  case $(cat "$work/err") in
    "zembra-cli: $prefix"*) ;;
    *) fail "$name: standard error '$(head -c 300 "$work/err")'" ;;
  esac
  if grep -q '"ok":true' "$work/out"; then fail "$name: a result marked good"; fi
}

case $what in
size-limit)
  # Batch output past the limit: EFBIG, not the signal that would end the
  # program halfway through a line (status 153).
  seq 1 200000 >"$work/lines"
  (
    ulimit -f 64
    "$cli" decimal <"$work/lines" >"$work/out" 2>"$work/err"
  )
  got_status=$?
  expect "output past the file-size limit" 1 "cannot write the output: File too large"
  # The scratch file of a long JSON line past the limit (the output is a
  # pipe, which has no such limit).
  (
    ulimit -f 1024
    "$cli" --json decimal <"$work/long" 2>"$work/err" | tail -c 1000 >"$work/out"
    exit "${PIPESTATUS[0]}"
  )
  got_status=$?
  expect "scratch file past the file-size limit" 1 \
    "cannot write the scratch file for a long text: File too large"
  ;;
scratch)
  if ! unshare -m true 2>/dev/null; then
    echo "SKIP: no mount namespace may be made here (unshare -m needs CAP_SYS_ADMIN)"
    exit 77
  fi
  # in_namespace MOUNT-OPTIONS ARGS...: zembra-cli with ARGS on the long
  # text, with a tmpfs mounted on /tmp with MOUNT-OPTIONS.
  in_namespace() {
    local options=$1
    shift
    # The program is opened before the mount hides it (the build tree may
    # lie under /tmp) and started through that descriptor.
    unshare -m sh -c 'exec 3<"$2" && mount -t tmpfs -o "$1" zembra-test /tmp && shift 2 &&
                      exec /proc/self/fd/3 "$@"' \
      sh "$options" "$cli" "$@" <"$work/long" 2>"$work/err" | tail -c 1000 >"$work/out"
    got_status=${PIPESTATUS[0]}
  }
  in_namespace size=1m --json decimal
  expect "JSON line, /tmp of 1 MiB" 1 \
    "cannot write the scratch file for a long text: No space left on device"
  in_namespace size=1m decimal -
  expect "'-', /tmp of 1 MiB" 1 \
    "cannot write the scratch file for a long text: No space left on device"
  in_namespace ro --json decimal
  expect "JSON line, read-only /tmp" 1 "cannot make a scratch file for a long text: "
  in_namespace ro -j hex -
  expect "'-' with --json, read-only /tmp" 1 "cannot make a scratch file for a long text: "
  # The same runs with room to spare convert.
  in_namespace size=16m --json decimal
  [ "$got_status" = 0 ] && grep -q '"ok":true' "$work/out" ||
    fail "JSON line, /tmp of 16 MiB: status $got_status, $(cat "$work/err")"
  ;;
*)
  echo "usage: $0 CLI size-limit|scratch" >&2
  exit 2
  ;;
esac
if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "passed"
