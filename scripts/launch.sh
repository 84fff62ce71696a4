#!/usr/bin/env bash
# Opens an already built Kovalin with the bundled local account service: this user's own service
# when one already runs, else one started here. The desktop launcher entry runs this, with a
# kovalin: invite link as the argument when one was opened; the arguments go on to the app.
set -euo pipefail
# The data folders hold password hashes and private notes: nothing made from here on is for other
# users, including the folders and files the service creates.
umask 077
repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo_root"

data_home="${XDG_DATA_HOME:-$HOME/.local/share}/app.kovalin.desktop"
mkdir -p -m 700 "$data_home"
chmod 700 "$data_home"
# The offline Bibles once imported (scripts/import-bibles.sh); until then the service's small set.
if [[ -z ${KOVALIN_BIBLE_DB:-} && -f $data_home/kovalin_local.db ]]; then
  export KOVALIN_BIBLE_DB="$data_home/kovalin_local.db"
fi
# The service stands in for the song-pack repository with a small sample pack (no internet needed).
export KOVALIN_SONGPACK_DIR="${KOVALIN_SONGPACK_DIR:-$repo_root/services/account/songpacks/sample}"
export KOVALIN_SONGPACK_REPOSITORY="${KOVALIN_SONGPACK_REPOSITORY:-kovalin/song-packs}"

source scripts/account-service.sh
use_or_start_account_service

# The app reaches the service where it really is; song packs come from its stand-in unless the
# caller names the real hosts.
export KOVALIN_API_BASE_URL="$account_service_url"
export KOVALIN_BIBLE_API_BASE_URL="$account_service_url/bible"
export KOVALIN_SONG_PACK_API_BASE_URL="${KOVALIN_SONG_PACK_API_BASE_URL:-$account_service_url/songpacks/api}"
export KOVALIN_SONG_PACK_RAW_BASE_URL="${KOVALIN_SONG_PACK_RAW_BASE_URL:-$account_service_url/songpacks/raw}"
export KOVALIN_SONG_PACK_REPOSITORY="${KOVALIN_SONG_PACK_REPOSITORY:-$KOVALIN_SONGPACK_REPOSITORY}"

echo "== Starting Kovalin"
bash scripts/with-display.sh "${KOVALIN_BINARY:-build/src/kovalin}" "$@"
