#!/usr/bin/env bash
# Sets up and runs Kovalin with the bundled local account service on 127.0.0.1:5757 and the
# offline KJV and WEB Bibles.
set -euo pipefail
repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo_root"

bash scripts/build.sh
bash scripts/import-bibles.sh
bash scripts/install-desktop-entry.sh
exec bash scripts/launch.sh
