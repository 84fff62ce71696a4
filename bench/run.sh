#!/usr/bin/env bash
# Builds and runs the benchmarks; they print figures and never fail on a slow machine.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/build.sh
echo "== Database queries"
build/bench/db_queries_bench
echo "== Backup and restore of 200 MB of pictures (in a scratch folder on this disk)"
(cd build && bench/backup_bench)
echo "== Verse search on the real Bibles (plain scan before, trigram index after)"
build/bench/verse_search_bench
echo "== Desktop"
keyring="dbus-run-session -- tests/support/with-keyring.sh"  # no keyring prompt may stall the app
$keyring node bench/desktop.bench.mjs
echo "== Bridge round trip (against a bare WebKitGTK echo)"
$keyring node bench/bridge.bench.mjs
echo "== Bible reader"
$keyring node bench/bible_reader.bench.mjs
echo "== Presenter display link (the app on two monitors: Xorg with the dummy driver, as root)"
$keyring node bench/presenter-display.bench.mjs
echo "== Remote control (a control client's next to the audience display, 50 event clients; idle CPU)"
$keyring node bench/remote-control.bench.mjs
echo "== Song import (1,000 OpenLyrics and 1,000 ChordPro files) and the song search over 5,000 songs"
$keyring node bench/song-import.bench.mjs
if [[ -f bench/account-load.mjs ]]; then
  echo "== Local account service load"
  node bench/account-load.mjs
  echo "== A church of 2,000 members on one reading plan"
  node bench/plan-members.bench.mjs
fi
