#!/usr/bin/env bash
# Makes kovalin_<version>_<arch>.deb in OUT_DIR from an existing CMake build (CPack's DEB generator;
# the account service's built JavaScript must be current) and prints its sizes.
# Usage: packaging/make-deb.sh BUILD_DIR OUT_DIR
set -euo pipefail
build_dir="$(realpath "$1")"
out_dir="$(realpath "$2")"
cmake --build "$build_dir" --target kovalin kovalin-bible-import kovalin-package-documents >/dev/null
cpack --config "$build_dir/CPackConfig.cmake" -B "$out_dir/cpack" >"$out_dir/cpack.log" 2>&1 || {
  cat "$out_dir/cpack.log" >&2
  exit 1
}
mv "$out_dir"/cpack/kovalin_*.deb "$out_dir/"
rm -rf "$out_dir/cpack"
deb="$(echo "$out_dir"/kovalin_*.deb)"
echo "Package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB; installed size $(dpkg-deb -f "$deb" Installed-Size) KiB"
