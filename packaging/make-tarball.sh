#!/usr/bin/env bash
# Makes the self-updating build, kovalin-<version>-linux-x86_64.tar.gz in OUT_DIR, from an existing
# CMake build: one folder `kovalin/` (the app, the Bible import tool, the launcher, the local account
# service) that unpacks into ~/.local/lib and updates itself in place, plus its install-desktop-entry.sh.
# Usage: packaging/make-tarball.sh BUILD_DIR OUT_DIR
set -euo pipefail
repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$(realpath "$1")"
out_dir="$(realpath "$2")"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT

cmake --install "$build_dir" --component app --prefix "$stage" --strip >/dev/null
folder="$stage/lib/kovalin"
install -m 755 "$repo_root/packaging/install-desktop-entry.sh" "$folder/install-desktop-entry.sh"
install -m 644 "$repo_root/packaging/kovalin.desktop" "$folder/kovalin.desktop"
install -m 644 "$repo_root/ui/assets/icon/kovalin-icon.svg" "$folder/app.kovalin.desktop.svg"

tarball="$out_dir/kovalin-$version-linux-x86_64.tar.gz"
tar -C "$stage/lib" --owner=0 --group=0 --numeric-owner --sort=name -czf "$tarball" kovalin
echo "Self-updating build: $(basename "$tarball"), $(du -k "$tarball" | cut -f1) KiB; unpacked $(du -sk "$folder" | cut -f1) KiB"
