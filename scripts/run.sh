#!/usr/bin/env bash
# Sets up and runs Kovalin with the bundled local account service on 127.0.0.1:5757 and the
# offline KJV and WEB Bibles.
set -euo pipefail
repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo_root"

bash scripts/build.sh
bash scripts/import-bibles.sh

data_home="${XDG_DATA_HOME:-$HOME/.local/share}/app.kovalin.desktop"
export KOVALIN_ACCOUNT_DATA_DIR="${KOVALIN_ACCOUNT_DATA_DIR:-$data_home/account-service}"
export KOVALIN_BIBLE_DB="${KOVALIN_BIBLE_DB:-$data_home/kovalin_local.db}"
mkdir -p "$KOVALIN_ACCOUNT_DATA_DIR"

echo "== Starting the local account service (data in $KOVALIN_ACCOUNT_DATA_DIR)"
npm --prefix services/account start --silent &
service_pid=$!
trap 'kill $service_pid 2>/dev/null || true' EXIT

echo "== Starting Kovalin"
bash scripts/with-display.sh build/src/kovalin
