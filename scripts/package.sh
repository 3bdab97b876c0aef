#!/usr/bin/env bash
# Builds the packages people install, into build-package/:
#   zembra_VERSION_ARCH.deb (and its -dbgsym), with dpkg-buildpackage from
#     debian/, checked by lintian (any error or warning fails the script);
#   zembra-VERSION-linux-x86_64.tar.gz, the portable archive with its Qt;
#   zembra-VERSION-windows-x86_64.zip, when this tree builds the Windows
#     program.
# The Debian build runs on a copy of the sources in build-package/source/,
# so the other build folders and the source tree stay as they are; the
# portable archive is made from the same compiled (hardened, stripped)
# programs. Last, tests/dist/deb_root_test.sh installs the package into a
# throwaway root, runs both programs there and removes it again. Installs
# the Debian packages it needs when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
zembra_install_missing "${ZEMBRA_BUILD_PACKAGES[@]}" "${ZEMBRA_PACKAGING_PACKAGES[@]}" \
  "${ZEMBRA_DEB_PACKAGES[@]}"

started=$SECONDS
version=$(sed -n 's/^set(ZEMBRA_VERSION_TEXT \(.*\))$/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package.sh: no ZEMBRA_VERSION_TEXT in CMakeLists.txt" >&2; exit 1; }
arch=$(dpkg --print-architecture)
out=$PWD/build-package
source_copy=$out/source/zembra-$version
rm -rf "$out"
mkdir -p "$source_copy"

# The sources as git knows them (tracked and new files, not ignored ones),
# or, outside a git work tree, everything but build folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf - | tar -xf - -C "$source_copy"
else
  tar --exclude='./build*' --exclude=./.git -cf - . | tar -xf - -C "$source_copy"
fi

# The package's version is the program's: a version set in CMakeLists.txt
# that debian/changelog does not have yet gets an entry of its own.
if [ "$(cd "$source_copy" && dpkg-parsechangelog -SVersion)" != "$version" ]; then
  maintainer=$(sed -n 's/^Maintainer: //p' debian/control)
  {
    printf 'zembra (%s) unstable; urgency=medium\n\n  * Release %s.\n\n -- %s  %s\n\n' \
      "$version" "$version" "$maintainer" "$(date -R)"
    cat debian/changelog
  } >"$source_copy/debian/changelog"
fi

echo "== Debian package"
(cd "$source_copy" &&
  DEB_BUILD_OPTIONS="parallel=2 ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc -b) \
  >"$out/dpkg-buildpackage.log" 2>&1 ||
  { tail -n 40 "$out/dpkg-buildpackage.log"; echo "package.sh: dpkg-buildpackage failed" >&2; exit 1; }
mv "$out"/source/*.deb "$out"/source/*.changes "$out"/source/*.buildinfo "$out/"
deb=$out/zembra_${version}_$arch.deb
[ -f "$deb" ] || { echo "package.sh: $deb was not made" >&2; exit 1; }

echo "== lintian"
lintian_status=0
lintian --info --display-info --pedantic --tag-display-limit 0 \
  "$out/zembra_${version}_$arch.changes" >"$out/lintian.txt" 2>&1 || lintian_status=$?
cat "$out/lintian.txt"
if [ "$lintian_status" -ne 0 ] || grep -qE '^[EW]: ' "$out/lintian.txt"; then
  echo "package.sh: lintian reports errors or warnings" >&2
  exit 1
fi

echo "== portable archive"
# The objects dh built; cpack installs them again, stripped, and bundles Qt.
build_dir=$(find "$source_copy" -maxdepth 2 -name CMakeCache.txt -printf '%h\n' | head -n 1)
[ -n "$build_dir" ] || { echo "package.sh: the Debian build folder is missing" >&2; exit 1; }
(cd "$build_dir" && cpack -G TGZ -B "$out/cpack") >"$out/cpack.log" 2>&1 ||
  { tail -n 40 "$out/cpack.log"; echo "package.sh: cpack failed" >&2; exit 1; }
mv "$out/cpack/zembra-$version-linux-$(uname -m).tar.gz" "$out/"
rm -rf "$out/cpack"

echo "== install, run and remove in a throwaway root"
root_status=0
bash tests/dist/deb_root_test.sh "$deb" >"$out/root-test.log" 2>&1 || root_status=$?
cat "$out/root-test.log"
case $root_status in
  0) ;;
  77) echo "package.sh: the throwaway-root test was skipped" ;;
  *) echo "package.sh: the package did not install, run and remove cleanly" >&2; exit 1 ;;
esac

# The Windows program, when this tree builds it.
if [ -f scripts/package-windows.sh ]; then
  echo "== Windows archive"
  bash scripts/package-windows.sh "$out"
fi

echo "== made in $((SECONDS - started)) s:"
(cd "$out" && ls -l -- *.deb *.tar.gz $(ls -- *.zip 2>/dev/null) | awk '{ print $5, $NF }')
