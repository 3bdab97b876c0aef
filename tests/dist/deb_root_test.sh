#!/usr/bin/env bash
# The Debian package installed, used and removed in a throwaway root: an
# overlay over this system's / (so the package's dependencies are met as
# they are here) in a private mount namespace, every write going to a
# temporary folder. In that root, as root: dpkg -i; as an ordinary user:
# both programs run from /usr/bin by name, the window under Xvfb converts a
# typed number and, closed with Alt+F4, saves its options in
# ~/.config/zembra/zembra.ini (it cannot write /usr/bin); as root again:
# dpkg --purge. Then no file of the package may remain, and of all the
# writes the root received only dpkg's own records, the caches the desktop
# keeps (rebuilt by other packages' triggers), the test user and that
# user's ~/.config/zembra/ and desktop caches may be left.
# Usage: deb_root_test.sh <zembra_VERSION_ARCH.deb>
# Exits 77 (skipped) when a mount namespace or an overlay cannot be made,
# or Xvfb, openbox, xdotool or xclip is missing.
set -uo pipefail
deb=$(readlink -f "$1")
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIP: $*"; exit 77; }
for tool in Xvfb openbox xdotool xclip useradd runuser; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
if [ -z "${ZEMBRA_IN_NAMESPACE:-}" ]; then
  unshare -m --propagation private true 2>/dev/null || skip "cannot make a mount namespace"
  exec unshare -m --propagation private env ZEMBRA_IN_NAMESPACE=1 bash "$0" "$@"
fi

work=$(mktemp -d)
root=$work/root
cleanup() {
  # Unmount first: the root holds the system's /dev.
  umount -R "$root" 2>/dev/null
  umount -R "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

mount -t tmpfs tmpfs "$work" || skip "cannot mount a tmpfs"
mkdir -p "$work/upper" "$work/overlay-work" "$root"
mount -t overlay overlay -o "lowerdir=/,upperdir=$work/upper,workdir=$work/overlay-work" "$root" ||
  skip "cannot mount an overlay over /"
mount -t proc proc "$root/proc" || fail "mount /proc"
mount --rbind /dev "$root/dev" || fail "mount /dev"
mount -t tmpfs tmpfs "$root/tmp" || fail "mount /tmp"
mount -t tmpfs tmpfs "$root/run" || fail "mount /run"
cp "$deb" "$root/tmp/"
cp "$here/../x11_session.sh" "$here/deb_root_user.sh" "$root/tmp/"
chmod 755 "$root/tmp/deb_root_user.sh"

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }

echo "== install"
in_root dpkg -i "/tmp/$(basename "$deb")" || fail "dpkg -i"
files=$(in_root dpkg -L zembra | while read -r path; do [ -d "$root$path" ] || echo "$path"; done)
echo "installed $(wc -l <<<"$files") files"
[ -x "$root/usr/bin/zembra-gui" ] && [ -x "$root/usr/bin/zembra-cli" ] || fail "programs missing"

echo "== use, as an ordinary user"
in_root useradd -m -s /bin/bash zembra-tester || fail "useradd"
in_root runuser -u zembra-tester -- env HOME=/home/zembra-tester bash /tmp/deb_root_user.sh ||
  fail "the programs did not run as they should"

echo "== remove"
in_root dpkg --purge zembra || fail "dpkg --purge"
left=$(while read -r path; do [ -e "$root$path" ] && echo "$path"; done <<<"$files")
[ -z "$left" ] || fail "files of the package left after purge: $left"

# Every file the root received (besides /tmp and /run), but for the
# records and caches named above.
written=$(cd "$work/upper" && find . ! -type d | sed 's|^\.||' | sort)
kept=(
  '^/var/lib/dpkg/' '^/var/log/' '^/var/cache/(man|debconf|ldconfig)/' '^/var/mail/'
  '^/etc/(passwd|shadow|group|gshadow|subuid|subgid)-?$' '^/etc/\.pwd\.lock$' '^/etc/ld\.so\.cache$'
  '^/usr/share/icons/hicolor/icon-theme\.cache$' '^/usr/share/applications/mimeinfo\.cache$'
  '^/home/zembra-tester/\.(bashrc|profile|bash_logout|cache/.*)$'
  '^/home/zembra-tester/\.config/zembra/zembra\.ini$'
)
unexpected=$(grep -vE "$(IFS='|' && echo "${kept[*]}")" <<<"$written")
echo "written to the root and kept by design:"
grep -vxF -- "$unexpected" <<<"$written" |
  sed -E 's#^(/home/zembra-tester/\.cache|/var/cache/man|/var/lib/dpkg)/.*#\1/...#' | sort -u |
  sed 's/^/  /'
[ -z "$unexpected" ] || fail "left in the root after purge:"$'\n'"$unexpected"
[ -f "$work/upper/home/zembra-tester/.config/zembra/zembra.ini" ] ||
  fail "the user's settings file is missing"
echo PASS
