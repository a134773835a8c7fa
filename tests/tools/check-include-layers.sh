#!/usr/bin/env bash
# Folders of app/ are layers: a folder includes only its own layer and those below it, a screen folder
# never includes another screen folder (what two screens share moves down a layer), and no folders
# include each other through a chain. Fails on any include that breaks one of these rules.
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

# The layer of every folder, lowest first; a new folder must be placed here. Folders of one layer
# may include each other (without loops), except screens.
declare -A layer=(
  [base]=1
  [storage]=2 [catalog]=2 [epg]=2
  [text]=3 [library]=3 [account]=3 [settings]=3 [ui]=3 [playback]=3
  [parts]=4 [guide]=4
  [player]=5 [livetv]=5 [browse]=5 [home]=5
  [desktop]=6
  [core]=7
)
screens=5
bad=0
for folder in */; do
  folder=${folder%/}
  if [[ -z "${layer[$folder]:-}" ]]; then
    echo "app/$folder/ has no layer: add it to the table in $(basename "$0") and docs/ARCHITECTURE.md"
    bad=1
  fi
done
while read -r from to file; do
  [[ -n "${layer[$from]:-}" && -n "${layer[$to]:-}" ]] || continue
  if (( layer[$to] > layer[$from] )); then
    echo "  $file includes $to/, a layer above its own"
    bad=1
  elif (( layer[$to] == screens && layer[$from] == screens )); then
    echo "  $file includes $to/: a screen never includes another screen"
    bad=1
  fi
done < "$edges"
(( bad == 0 )) || exit 1

# tsort prints the folders of a loop on stderr and exits non-zero.
if loop=$(awk '{print $1, $2}' "$edges" | tsort 2>&1 >/dev/null); then
  echo "layers kept, no folder include loops ($(awk '{print $1 "->" $2}' "$edges" | sort -u | wc -l) folder edges)"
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
