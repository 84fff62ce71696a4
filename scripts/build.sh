#!/usr/bin/env bash
# Installs what is missing, then builds the UI, the local account service and the native host.
# Usage: scripts/build.sh [extra cmake options]
set -euo pipefail
repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo_root"

bash scripts/install-deps.sh

# better-sqlite3 builds from source here (no prebuilt download is reachable): use Debian's Node headers.
if [[ -z ${npm_config_nodedir:-} && -d /usr/include/node ]]; then
  export npm_config_nodedir=/usr
fi

echo "== Building the UI (ui/dist)"
npm --prefix ui ci --no-audit --no-fund --loglevel=error
npm --prefix ui run build --silent

echo "== Building the local account service"
npm --prefix services/account ci --no-audit --no-fund --loglevel=error
npm --prefix services/account run build --silent

echo "== Building the native host"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build build -j"$(nproc)"
