#!/usr/bin/env bash
# Fails, listing them, when tracked C++ files differ from what clang-format
# makes of them with the repository's .clang-format.
#   bash scripts/check-format.sh        check
#   bash scripts/check-format.sh --fix  rewrite the files in place
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
zembra_install_missing clang-format

fix=0
[ "${1:-}" = --fix ] && fix=1
bad=()
while IFS= read -r -d '' file; do
  if [ $fix = 1 ]; then
    clang-format -i "$file"
  elif ! clang-format "$file" | cmp -s - "$file"; then
    bad+=("$file")
  fi
done < <(git ls-files -z -- '*.cpp' '*.h')

if [ ${#bad[@]} -gt 0 ]; then
  echo "Not formatted by clang-format (bash scripts/check-format.sh --fix):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "Formatting: every C++ file as clang-format writes it"
