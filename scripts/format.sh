#!/usr/bin/env bash
# Formats every C++ file of the tree with the root .clang-format.
# --check: change nothing, list the files that are not formatted, fail if any.
set -euo pipefail
cd "$(dirname "$0")/.."

CLANG_FORMAT="${CLANG_FORMAT:-clang-format}"
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | while read -r f; do [ -f "$f" ] && echo "$f"; done)

if [ "${1:-}" = "--check" ]; then
  bad=0
  for f in "${files[@]}"; do
    if ! "$CLANG_FORMAT" --dry-run --Werror "$f" >/dev/null 2>&1; then
      echo "format: $f is not formatted (bash scripts/format.sh)"
      bad=1
    fi
  done
  exit $bad
fi
printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 20 "$CLANG_FORMAT" -i
