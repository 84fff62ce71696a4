#!/bin/bash
# Starts an installed Kovalin (the Debian package or the self-updating folder) the way
# scripts/launch.sh starts a checkout: the offline Bibles are imported on a user's first start, the
# bundled local account service runs while the app does (unless KOVALIN_API_BASE_URL names a
# service), and the arguments (a kovalin: link) go on to the app.
set -euo pipefail
# The data folders hold password hashes and private notes: nothing made from here on is for other
# users, including the folders and files the service creates.
umask 077
lib_dir="$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")"

case "${1:-}" in
  -h | --help)
    cat <<'USAGE'
Usage: kovalin [kovalin://app/#/plans/ID]

Opens Kovalin: read the Bible offline, follow reading plans, keep verse notes and present
Scripture and songs. A kovalin: link opens that plan, in the running window when there is one.

Settings (environment): KOVALIN_API_BASE_URL names a church's account service instead of the
local one Kovalin starts; KOVALIN_BIBLE_API_BASE_URL, KOVALIN_SONG_PACK_API_BASE_URL,
KOVALIN_SONG_PACK_RAW_BASE_URL and KOVALIN_SONG_PACK_REPOSITORY name the other services.
Data: $XDG_DATA_HOME/app.kovalin.desktop (default ~/.local/share/app.kovalin.desktop).
See kovalin(1).
USAGE
    exit 0
    ;;
esac

data_home="${XDG_DATA_HOME:-$HOME/.local/share}/app.kovalin.desktop"
mkdir -p -m 700 "$data_home"
chmod 700 "$data_home"

bible_help="Kovalin starts without its offline Bibles (King James Version and World English Bible).
To add them, install the SWORD text packages and start Kovalin again:
    sudo apt install sword-text-kjv sword-text-web"

# Tells the user both in the terminal and, when a desktop session listens, as a notification,
# since a launch from the application menu has no terminal.
say_bibles_missing() {
  echo "$bible_help" >&2
  command -v gdbus >/dev/null || return 0
  gdbus call --session --dest org.freedesktop.Notifications --object-path /org/freedesktop/Notifications \
    --method org.freedesktop.Notifications.Notify Kovalin 0 app.kovalin.desktop \
    "Offline Bibles not installed" "$bible_help" '[]' '{}' 10000 >/dev/null 2>&1 || true
}

# The import takes several seconds once; later starts find the Bibles current and skip it.
if ! "$lib_dir/kovalin-bible-import" --if-missing >/dev/null 2>"$data_home/bible-import.log"; then
  say_bibles_missing
fi

if [[ -z ${KOVALIN_API_BASE_URL:-} ]]; then
  if [[ -z ${KOVALIN_BIBLE_DB:-} && -f $data_home/kovalin_local.db ]]; then
    export KOVALIN_BIBLE_DB="$data_home/kovalin_local.db"
  fi
  export KOVALIN_SONGPACK_DIR="${KOVALIN_SONGPACK_DIR:-$lib_dir/account-service/songpacks/sample}"
  export KOVALIN_SONGPACK_REPOSITORY="${KOVALIN_SONGPACK_REPOSITORY:-kovalin/song-packs}"
  account_service_dist="$lib_dir/account-service/dist/src"
  source "$lib_dir/account-service.sh"
  use_or_start_account_service
  export KOVALIN_API_BASE_URL="$account_service_url"
  export KOVALIN_BIBLE_API_BASE_URL="${KOVALIN_BIBLE_API_BASE_URL:-$account_service_url/bible}"
  export KOVALIN_SONG_PACK_API_BASE_URL="${KOVALIN_SONG_PACK_API_BASE_URL:-$account_service_url/songpacks/api}"
  export KOVALIN_SONG_PACK_RAW_BASE_URL="${KOVALIN_SONG_PACK_RAW_BASE_URL:-$account_service_url/songpacks/raw}"
  export KOVALIN_SONG_PACK_REPOSITORY="${KOVALIN_SONG_PACK_REPOSITORY:-$KOVALIN_SONGPACK_REPOSITORY}"
fi

# Not exec: a service started here ends when the app does (account-service.sh's exit trap).
"$lib_dir/kovalin" "$@"
