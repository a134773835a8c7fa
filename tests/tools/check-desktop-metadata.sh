#!/usr/bin/env bash
# The desktop entry and the AppStream metadata as software centres and desktops read them.
# Usage: check-desktop-metadata.sh <desktop file> <metainfo file>
set -euo pipefail
desktop-file-validate "$1"
appstreamcli validate --no-net --pedantic "$2"
# Both files must name the same application.
id=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$2")
[[ "$id" == "$(basename "$1")" ]] || { echo "metainfo launches \"$id\", desktop file is $(basename "$1")" >&2; exit 1; }
