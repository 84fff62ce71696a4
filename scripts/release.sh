#!/usr/bin/env bash
# Builds a release of Kovalin with the updater's public key compiled in, signs it with minisign
# and writes the signed update manifest, ready to upload to the update host.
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
  -DKOVALIN_BUILD_TESTS=OFF -DKOVALIN_BUILD_BIBLE_IMPORT=OFF -DKOVALIN_BUILD_FUZZERS=OFF
if [[ "$configure_only" == true ]]; then
  exit 0
fi

flock /tmp/kovalin-ui-dist.lock npm --prefix ui run build
flock /tmp/kovalin-ui-dist.lock cmake --build "$build_dir" --target kovalin -j"$(nproc)"

node scripts/update-manifest.mjs --package "$build_dir/src/kovalin" --version "$version" \
  --secret-key "$secret_key" --out "$out_dir"
