#!/usr/bin/env bash
# Fails when the folders of app/ include each other, directly or through a chain: folders are layers,
# and a layer includes only itself and those below it.
# Usage: check-include-layers.sh <app folder>
set -euo pipefail
app="${1:?app folder}"
cd "$app"

edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
# One line "from to file" per #include "folder/File.h" that crosses folders.
grep -rEo --include='*.h' --include='*.cpp' '^#include "[A-Za-z_]+/[^"]+"' . |
  sed -E 's#^\./([^/]+)/([^:]+):\#include "([^/]+)/.*#\1 \3 \1/\2#' |
  awk '$1 != $2' | sort -u > "$edges"

# tsort prints the folders of a loop on stderr and exits non-zero.
if loop=$(awk '{print $1, $2}' "$edges" | tsort 2>&1 >/dev/null); then
  echo "no folder include loops ($(awk '{print $1 "->" $2}' "$edges" | sort -u | wc -l) folder edges)"
  exit 0
fi
folders=$(echo "$loop" | grep -v 'input contains a loop' | sed 's/^tsort: //' | sort -u)
echo "folders in an include loop:" $folders
echo "includes between those folders:"
while read -r from to file; do
  if grep -qx "$from" <<<"$folders" && grep -qx "$to" <<<"$folders"; then
    echo "  $file -> $to/"
  fi
done < "$edges"
exit 1
