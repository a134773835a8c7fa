#!/usr/bin/env bash
# Sets up and builds Pelmox, then runs it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
exec "$root/build/bin/pelmox" "$@"
