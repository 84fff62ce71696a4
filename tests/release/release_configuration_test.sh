#!/usr/bin/env bash
# The release script configures a release from a stale development cache with every security option
# safe, and CMake refuses a release build whose dev server or updater test hooks are turned on.
set -euo pipefail
repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
build_dir="$work/build"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build_dir/CMakeCache.txt"; }
configure() { cmake -S "$repo_root" -B "$build_dir" "$@" >"$work/configure.log" 2>&1; }

cmake -P "$repo_root/tests/release/release_options_cases.cmake"

minisign -G -W -p "$work/release.pub" -s "$work/release.key" >/dev/null
# A development build's cache in the release folder: dev server and test hooks on.
configure -DKOVALIN_BUILD_TESTS=OFF -DKOVALIN_BUILD_BIBLE_IMPORT=OFF -DKOVALIN_DEV_SERVER=ON \
  -DKOVALIN_UPDATER_TEST_HOOKS=ON || fail "the development configuration failed: $(cat "$work/configure.log")"

KOVALIN_RELEASE_BUILD_DIR="$build_dir" "$repo_root/scripts/release.sh" --configure-only \
  "$work/release.key" "$work/release.pub" "$work/out" >"$work/release.log" 2>&1 ||
  fail "release.sh did not configure: $(cat "$work/release.log")"
for expected in KOVALIN_RELEASE=ON KOVALIN_DEV_SERVER=OFF KOVALIN_UPDATER_TEST_HOOKS=OFF CMAKE_BUILD_TYPE=Release \
  "KOVALIN_UPDATER_PUBKEY=$(base64 -w0 "$work/release.pub")"; do
  [[ "$(cache_value "${expected%%=*}")" == "${expected#*=}" ]] ||
    fail "release.sh left ${expected%%=*}=$(cache_value "${expected%%=*}"), not ${expected#*=}"
done
grep -q '^inline constexpr bool use_dev_server = false;' "$build_dir/src/generated/app/build_settings.hpp" ||
  fail "the release's build settings use the dev server"

for unsafe in KOVALIN_DEV_SERVER KOVALIN_UPDATER_TEST_HOOKS; do
  if configure "-D$unsafe=ON"; then fail "a release build with $unsafe=ON was configured"; fi
  grep -q "This release build is refused: $unsafe must be OFF" "$work/configure.log" ||
    fail "no refusal naming $unsafe: $(cat "$work/configure.log")"
  configure "-D$unsafe=OFF" || fail "the release configuration did not recover: $(cat "$work/configure.log")"
done
echo "release configuration checks passed"
