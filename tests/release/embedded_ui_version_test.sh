#!/usr/bin/env bash
# The asset embedder takes only a UI document built for this version: a binary never ships a UI
# left over from another one. Usage: embedded_ui_version_test.sh EMBEDDER VERSION UI_DIST
set -euo pipefail
embedder="$1"
version="$2"
ui_dist="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# embed NAME HEAD: embeds a one-file UI whose <head> holds HEAD; leaves the exit status in $status.
embed() {
  mkdir -p "$work/$1/dist"
  printf '<!doctype html><html><head>%s</head><body></body></html>\n' "$2" >"$work/$1/dist/index.html"
  status=0
  "$embedder" "$work/$1/dist" "$work/$1/out" "$version" 2>"$work/$1/stderr" || status=$?
}

cases=(
  "older|<meta name=\"kovalin-version\" content=\"0.0.1\">|was built for version 0.0.1, not $version: build the UI again (npm --prefix ui run build)"
  "unmarked|<title>Kovalin</title>|was built for no version, not $version: build the UI again (npm --prefix ui run build)"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name head message <<<"$case"
  embed "$name" "$head"
  [[ $status == 1 ]] || fail "$name: the embedder exited with $status, not 1"
  grep -qF "$work/$name/dist/index.html $message" "$work/$name/stderr" ||
    fail "$name: the embedder said: $(cat "$work/$name/stderr")"
  [[ ! -e "$work/$name/out" ]] || fail "$name: the embedder wrote $work/$name/out"
done

embed current "<meta name=\"kovalin-version\" content=\"$version\">"
[[ $status == 0 ]] || fail "a document of version $version was refused: $(cat "$work/current/stderr")"
[[ -s "$work/current/out/assets_index.cpp" ]] || fail "a document of version $version was not embedded"

# The UI build marks its document with the CMake project version.
grep -qF "<meta name=\"kovalin-version\" content=\"$version\">" "$ui_dist/index.html" ||
  fail "$ui_dist/index.html does not carry version $version"
echo "embedded UI version: all cases pass"
