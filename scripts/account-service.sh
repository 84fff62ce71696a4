# Finds this user's local account service or starts one. Sourced by scripts/launch.sh (and its
# tests) after `repo_root` is set; the service takes its data folder and port from the same
# settings as when it is started alone.

# An installed Kovalin names its own copy of the service before sourcing this.
account_service_dist="${account_service_dist:-$repo_root/services/account/dist/src}"

# Starts the service on port $1 (0: a free one) and sets account_service_url from its listening
# line; the service ends when the calling shell exits.
start_account_service() {
  local line=''
  exec {account_service_output}< <(KOVALIN_ACCOUNT_PORT="$1" exec node "$account_service_dist/main.js")
  account_service_pid=$!
  trap 'kill "$account_service_pid" 2>/dev/null || true' EXIT
  if ! read -r -t 60 -u "$account_service_output" line || [[ $line != *'listening on http'* ]]; then
    echo "The local account service did not start${line:+: $line}" >&2
    return 1
  fi
  account_service_url="${line##*listening on }"
  # Whatever it says later goes on to the terminal, so it never waits on a full pipe.
  cat <&"$account_service_output" &
  echo "== Started the local account service on $account_service_url"
}

# Sets account_service_url. A service already on the usual address is used only when it proves it
# holds this user's identity key (kept in the private data folder), since another user of the
# machine could listen there and collect passwords; otherwise this launch starts its own, on the
# usual port when nothing answers there, on a free one when a stranger does.
use_or_start_account_service() {
  local usual="http://${KOVALIN_ACCOUNT_HOST:-127.0.0.1}:${KOVALIN_ACCOUNT_PORT:-5757}"
  local outcome=0
  node "$account_service_dist/checkService.js" "$usual" || outcome=$?
  case $outcome in
    0)
      echo "== Using this user's local account service on $usual"
      account_service_url=$usual
      ;;
    3) start_account_service "${KOVALIN_ACCOUNT_PORT:-5757}" ;;
    4)
      echo "== Something on $usual is not this user's account service: starting a private one on a free port" >&2
      start_account_service 0
      ;;
    *)
      echo "Could not check for a running account service; is it built? (npm --prefix services/account run build)" >&2
      return 1
      ;;
  esac
}
