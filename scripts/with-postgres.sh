#!/usr/bin/env bash
# Runs a command next to a throw-away PostgreSQL cluster from Debian's postgresql package (installed
# when missing), on a free loopback port in a temporary folder, removed afterwards. The command
# finds it in KOVALIN_TEST_DATABASE_URL (a superuser that may create databases).
#
#   bash scripts/with-postgres.sh COMMAND [ARGUMENTS...]
set -euo pipefail

bin=/usr/lib/postgresql/15/bin
if [[ ! -x $bin/initdb ]]; then
  echo "Installing Debian's postgresql package"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends postgresql >/dev/null
fi

folder="$(mktemp -d -t kovalin-postgres-XXXXXX)"
# PostgreSQL refuses to run as root: the cluster belongs to an unprivileged account then.
as_owner=()
if [[ $(id -u) == 0 ]]; then
  chown nobody "$folder"
  as_owner=(runuser -u nobody --)
fi
port="$(node -e 'const s=require("net").createServer().listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})')"

stop() {
  "${as_owner[@]}" "$bin/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$folder"
}
trap stop EXIT

"${as_owner[@]}" "$bin/initdb" -D "$folder/data" -U kovalin --auth=trust -E UTF8 --no-sync >/dev/null
# A test cluster: durability settings off, room for several service processes' pools.
"${as_owner[@]}" "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w start -o \
  "-p $port -k $folder -c listen_addresses=127.0.0.1 -c max_connections=400 -c fsync=off -c synchronous_commit=off -c full_page_writes=off" >/dev/null

KOVALIN_TEST_DATABASE_URL="postgres://kovalin@127.0.0.1:$port/postgres" "$@"
