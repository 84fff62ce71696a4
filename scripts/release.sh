#!/usr/bin/env bash
# Builds a release of Kovalin with the updater's public key compiled in: the Debian package, the
# self-updating tarball, its executable signed with minisign under the signed update manifest, and
# SHA256SUMS of what is published, ready to upload. Prints the package's sizes and the time from a
# fresh install to the first screen.
# Usage: scripts/release.sh [--configure-only] SECRET_KEY_FILE PUBLIC_KEY_FILE OUT_DIR [MANIFEST_URL]
#   SECRET_KEY_FILE, PUBLIC_KEY_FILE  a minisign key pair (minisign -G)
#   MANIFEST_URL                      https URL where latest.json will be served
#   --configure-only                  check the release configuration and stop before building
# KOVALIN_RELEASE_BUILD_DIR names the build folder (default build-release/). Its cache is discarded:
# every security-relevant option is set here, and CMake refuses a release build with any unsafe one.
set -euo pipefail
repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo_root"

configure_only=false
if [[ "${1:-}" == "--configure-only" ]]; then
  configure_only=true
  shift
fi
if (($# < 3)); then
  echo "usage: scripts/release.sh [--configure-only] SECRET_KEY_FILE PUBLIC_KEY_FILE OUT_DIR [MANIFEST_URL]" >&2
  exit 2
fi
secret_key="$1"
public_key="$2"
out_dir="$3"
endpoint="${4:-https://updates.kovalin.app/latest.json}"
build_dir="${KOVALIN_RELEASE_BUILD_DIR:-$repo_root/build-release}"

version="$(node --input-type=module -e "import { projectVersion } from './scripts/project-version.mjs'; console.log(projectVersion())")"
pubkey_setting="$(base64 -w0 "$public_key")"

cmake --fresh -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DKOVALIN_RELEASE=ON \
  -DKOVALIN_DEV_SERVER=OFF -DKOVALIN_UPDATER_TEST_HOOKS=OFF \
  -DKOVALIN_UPDATER_PUBKEY="$pubkey_setting" -DKOVALIN_UPDATER_ENDPOINT="$endpoint" \
  -DKOVALIN_UI_DIST="$repo_root/ui/dist" \
  -DKOVALIN_BUILD_TESTS=OFF -DKOVALIN_BUILD_BIBLE_IMPORT=ON -DKOVALIN_BUILD_FUZZERS=OFF
if [[ "$configure_only" == true ]]; then
  exit 0
fi

flock /tmp/kovalin-ui-dist.lock npm --prefix ui run build
npm --prefix services/account run build --silent
flock /tmp/kovalin-ui-dist.lock cmake --build "$build_dir" -j"$(nproc)"

mkdir -p "$out_dir"
bash packaging/make-deb.sh "$build_dir" "$out_dir"
bash packaging/make-tarball.sh "$build_dir" "$out_dir"
tarball="$out_dir/kovalin-$version-linux-x86_64.tar.gz"

# The update is the executable the tarball holds, so an updated folder matches a fresh download.
unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
tar -xzf "$tarball" -C "$unpacked"
node scripts/update-manifest.mjs --package "$unpacked/kovalin/kovalin" --version "$version" \
  --secret-key "$secret_key" --out "$out_dir"
(cd "$out_dir" && sha256sum kovalin_*.deb "$(basename "$tarball")" "kovalin-$version-linux-x86_64" >SHA256SUMS)

# A fresh install: the unpacked build (the package's lib/kovalin) in a home that never ran Kovalin,
# to the first screen, the offline Bible import and the local service's start included. Three homes.
first_screen_seconds() {
  local home="$unpacked/home-$1" started
  started=$(date +%s%N)
  if ! HOME="$home" XDG_DATA_HOME="$home/.local/share" KOVALIN_ACCOUNT_PORT=0 \
    bash scripts/with-display.sh "$unpacked/kovalin/kovalin-launcher" --exit-after-first-screen >"$home.log" 2>&1; then
    echo "The fresh install did not reach its first screen:" >&2
    cat "$home.log" >&2
    return 1
  fi
  echo "$(($(date +%s%N) - started))" | awk '{ printf "%.1f", $1 / 1e9 }'
}
times="$(for run in 1 2 3; do first_screen_seconds "$run"; echo; done | sort -n | tr '\n' ' ')"
echo "Fresh install to first screen (s, three fresh homes, sorted): $times"
