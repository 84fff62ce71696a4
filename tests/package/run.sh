#!/usr/bin/env bash
# The Debian package and the self-updating tarball as a user gets them, on a test machine as root:
# builds the package from an existing build, checks it with lintian (no errors), installs it with
# apt, runs the installed Kovalin with a fresh home (tests/package/installed.test.mjs), purges it
# and checks that nothing of it is left outside the user's data; then the tarball's install and
# update (tests/package/tarball.test.mjs).
# Usage: tests/package/run.sh [BUILD_DIR]   (default build/, as scripts/build.sh leaves it)
set -euo pipefail
repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$repo_root"
build_dir="$(realpath "${1:-build}")"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# What the package could leave behind: every path under the system folders it installs into.
system_files() { find /usr /etc /opt -xdev 2>/dev/null | sort; }

echo "== Building the Debian package from $build_dir"
bash packaging/make-deb.sh "$build_dir" "$out"
deb="$(echo "$out"/kovalin_*.deb)"

echo "== lintian (errors fail; warnings listed)"
lintian --fail-on error --tag-display-limit 0 "$deb"

echo "== Installing $deb with apt"
system_files >"$out/before"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$out/apt-install.log" 2>&1 || {
  cat "$out/apt-install.log" >&2
  exit 1
}
dpkg-query -L kovalin >"$out/installed"

echo "== The installed Kovalin with a fresh home (Xvfb, WebKitWebDriver, xdg-open)"
dbus-run-session -- tests/support/with-keyring.sh node --test tests/package/installed.test.mjs

echo "== Purging the package"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq kovalin >"$out/apt-purge.log" 2>&1 || {
  cat "$out/apt-purge.log" >&2
  exit 1
}
system_files >"$out/after"
if ! diff "$out/before" "$out/after"; then
  echo "Purging kovalin left the files above changed" >&2
  exit 1
fi
if dpkg-query -W kovalin >/dev/null 2>&1 || compgen -G '/var/lib/dpkg/info/kovalin.*' >/dev/null; then
  echo "dpkg still knows kovalin after the purge" >&2
  exit 1
fi

echo "== The self-updating tarball: install, run, update from the local update host"
bash packaging/make-tarball.sh "$build_dir" "$out"
KOVALIN_TARBALL="$(echo "$out"/kovalin-*-linux-x86_64.tar.gz)" \
  dbus-run-session -- tests/support/with-keyring.sh node --test tests/package/tarball.test.mjs
