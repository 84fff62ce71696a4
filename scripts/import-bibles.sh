#!/usr/bin/env bash
# First-setup step: fills the per-user Kovalin database with the offline KJV and WEB Bibles when it
# lacks them or holds text imported under older text rules of the tool (the import takes several
# seconds, so later runs with an up-to-date database skip it). Builds nothing.
# Usage: scripts/import-bibles.sh [TOOL [TOOL OPTIONS...]]
#   TOOL defaults to build/tools/bible_import/kovalin-bible-import; further options go to the tool
#   (e.g. --database PATH instead of $XDG_DATA_HOME or ~/.local/share/app.kovalin.desktop/kovalin_local.db).
set -euo pipefail

repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tool="${1:-$repo_root/build/tools/bible_import/kovalin-bible-import}"
shift $(($# > 0 ? 1 : 0))

if [[ ! -x $tool ]]; then
  echo "import-bibles: $tool is missing or not executable; build the target kovalin-bible-import first" >&2
  exit 1
fi

exec "$tool" --if-missing "$@"
