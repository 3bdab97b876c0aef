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
                       fonts-ipafont-gothic)
ZEMBRA_TEST_PACKAGES=(libgtest-dev libbenchmark-dev libmpfr-dev libgmp-dev xvfb xauth
                      openbox x11-utils xdotool xclip python3
                      imagemagick)
# The manual page is made with help2man; the tests of the installed tree
# validate the menu entry and the software-centre metadata.
ZEMBRA_PACKAGING_PACKAGES=(help2man desktop-file-utils appstream)
