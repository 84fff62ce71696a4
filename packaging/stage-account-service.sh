#!/usr/bin/env bash
# Puts the built local account service into DEST as an installed Kovalin runs it: its compiled
# JavaScript, the sample song pack and its production node modules. The modules are installed once
# per lock file and Node major version into CACHE_DIR (better-sqlite3 is compiled for that Node), then
# copied; a rebuilt package only pays for the copy.
# Usage: packaging/stage-account-service.sh DEST CACHE_DIR
set -euo pipefail
repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
service="$repo_root/services/account"
dest="$1"
cache_dir="$2"

if [[ ! -f $service/dist/src/main.js ]]; then
  echo "stage-account-service: $service/dist is missing; build it first (npm --prefix services/account run build)" >&2
  exit 1
fi

# better-sqlite3 builds from source here (no prebuilt download is reachable): use Debian's Node headers.
if [[ -z ${npm_config_nodedir:-} && -d /usr/include/node ]]; then
  export npm_config_nodedir=/usr
fi
node_major="$(node -p 'process.versions.node.split(".")[0]')"
lock_digest="$(sha256sum "$service/package-lock.json" | cut -c1-16)"
modules="$cache_dir/node$node_major-$lock_digest"

# Only what runs: the native module's build leftovers, its SQLite sources and the packages' own
# documentation and type declarations take most of the room and nothing loads them.
prune_modules() {
  local root="$1/node_modules"
  local native="$root/better-sqlite3"
  find "$native/build" -mindepth 1 -maxdepth 1 ! -name Release -exec rm -rf {} +
  find "$native/build/Release" -mindepth 1 ! -name better_sqlite3.node -exec rm -rf {} +
  rm -rf "$native/deps" "$native/src" "$native/binding.gyp"
  find "$root" -type f \( -name '*.md' -o -name '*.d.ts' -o -name '*.d.mts' -o -name '*.d.cts' -o -name '*.map' \
    -o -name '*.ts' -o -name '*.sh' -o -name '*.html' -o -name '.npmignore' -o -name '.eslintrc*' \
    -o -name '.editorconfig' -o -name '.travis.yml' -o -name '.gitattributes' \) -delete
  find "$root" -type d \( -name test -o -name tests -o -name '.github' -o -name example -o -name examples \
    -o -name benchmarks -o -name integration \) -prune -exec rm -rf {} +
  find "$root" -name .bin -prune -exec rm -rf {} +
  rm -f "$root/.package-lock.json"
}

if [[ ! -d $modules/node_modules ]]; then
  echo "== Installing the account service's production modules for Node $node_major"
  mkdir -p "$cache_dir"
  work="$(mktemp -d "$cache_dir/.work.XXXXXX")"
  cp "$service/package.json" "$service/package-lock.json" "$work/"
  (cd "$work" && npm ci --omit=dev --no-audit --no-fund --loglevel=error)
  rm -rf "$modules"
  mv "$work" "$modules"
fi

rm -rf "$dest"
mkdir -p "$dest/dist" "$dest/songpacks"
cp -r "$service/dist/src" "$dest/dist/src"
find "$dest/dist" -name '*.map' -delete
cp -r "$service/songpacks/sample" "$dest/songpacks/sample"
cp "$service/package.json" "$dest/"
cp -r "$modules/node_modules" "$dest/node_modules"
prune_modules "$dest"
# The native modules' symbols are for debugging node-gyp builds; the package ships them stripped.
find "$dest/node_modules" -name '*.node' -exec strip --strip-unneeded {} +
# Installed files are read by everyone and written by nobody but the package manager; node loads
# the modules, so none of their files is executable.
chmod -R u=rwX,go=rX "$dest"
find "$dest/node_modules" -type f -exec chmod 644 {} +
