#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages the build and the tests need,
# and only those that are missing. Sourced by run.sh and test.sh.
zembra_install_missing() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

ZEMBRA_BUILD_PACKAGES=(cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools libgl-dev
                       libxcb1-dev fonts-ipafont-gothic)
ZEMBRA_TEST_PACKAGES=(libgtest-dev libbenchmark-dev libmpfr-dev libgmp-dev xvfb xauth
                      openbox x11-utils xdotool xclip python3
                      imagemagick groff-base man-db libsm-dev)
# The tests of the installed tree validate the menu entry and the
# software-centre metadata; the portable archive's libraries get their run
# paths from patchelf; the Windows archive (scripts/package-windows.sh) is a zip.
ZEMBRA_PACKAGING_PACKAGES=(desktop-file-utils appstream patchelf zip)
# scripts/package.sh: the Debian package and its checks (the throwaway-root
# test drives the window with the X11 test tools).
ZEMBRA_DEB_PACKAGES=(debhelper dpkg-dev lintian xvfb xauth openbox xdotool xclip)
# scripts/test-cross.sh: the builds for Windows (MinGW-w64, run under Wine)
# and AArch64 (run under qemu-user), GoogleTest's sources for both, and what
# building GMP and MPFR from Debian's source packages takes.
ZEMBRA_CROSS_PACKAGES=(cmake ninja-build g++ googletest perl)
# (locales: a German locale is compiled for the Windows runs.)
# (python3: zembra.exe's icon is made at build time; Xvfb, openbox, xdotool,
# xclip, x11-utils and the IPA fonts: zembra.exe is driven end to end.)
ZEMBRA_CROSS_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine64 dpkg-dev m4 make xz-utils
                               debian-archive-keyring locales python3 xvfb xauth openbox
                               xdotool xclip x11-utils fonts-ipafont-gothic)
ZEMBRA_CROSS_AARCH64_PACKAGES=(g++-aarch64-linux-gnu qemu-user libmpfr-dev:arm64 libgmp-dev:arm64)
