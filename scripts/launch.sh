#!/usr/bin/env bash
# Opens an already built Kovalin with the bundled local account service (started here unless one
# already answers on its address). The desktop launcher entry runs this, with a kovalin: invite
# link as the argument when one was opened; the arguments go on to the app.
set -euo pipefail
repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo_root"

data_home="${XDG_DATA_HOME:-$HOME/.local/share}/app.kovalin.desktop"
export KOVALIN_ACCOUNT_DATA_DIR="${KOVALIN_ACCOUNT_DATA_DIR:-$data_home/account-service}"
export KOVALIN_BIBLE_DB="${KOVALIN_BIBLE_DB:-$data_home/kovalin_local.db}"
# The service stands in for the song-pack repository with a small sample pack (no internet needed).
export KOVALIN_SONGPACK_DIR="${KOVALIN_SONGPACK_DIR:-$repo_root/services/account/songpacks/sample}"
export KOVALIN_SONGPACK_REPOSITORY="${KOVALIN_SONGPACK_REPOSITORY:-kovalin/song-packs}"
service_address="http://${KOVALIN_ACCOUNT_HOST:-127.0.0.1}:${KOVALIN_ACCOUNT_PORT:-5757}"
mkdir -p "$KOVALIN_ACCOUNT_DATA_DIR"

# The app takes its song packs from that stand-in unless the caller names the real hosts.
export KOVALIN_SONG_PACK_API_BASE_URL="${KOVALIN_SONG_PACK_API_BASE_URL:-$service_address/songpacks/api}"
export KOVALIN_SONG_PACK_RAW_BASE_URL="${KOVALIN_SONG_PACK_RAW_BASE_URL:-$service_address/songpacks/raw}"
export KOVALIN_SONG_PACK_REPOSITORY="${KOVALIN_SONG_PACK_REPOSITORY:-$KOVALIN_SONGPACK_REPOSITORY}"

if curl --silent --max-time 2 --output /dev/null "$service_address/bible/"; then
  echo "== The local account service already answers on $service_address"
else
  echo "== Starting the local account service on $service_address (data in $KOVALIN_ACCOUNT_DATA_DIR)"
  npm --prefix services/account start --silent &
  service_pid=$!
  trap 'kill $service_pid 2>/dev/null || true' EXIT
fi

echo "== Starting Kovalin"
bash scripts/with-display.sh build/src/kovalin "$@"
