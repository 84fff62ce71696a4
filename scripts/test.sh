#!/usr/bin/env bash
# Sets up and runs every test: native (gtest via CTest, including the Bible import on the real
# SWORD modules and the keyring), the desktop end-to-end suite, the account service and the UI.
set -euo pipefail
repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo_root"

bash scripts/build.sh

echo "== Checking C++ formatting"
git ls-files '*.cpp' '*.hpp' | xargs clang-format --dry-run --Werror

echo "== Native tests"
ctest --test-dir build --output-on-failure

echo "== Desktop end-to-end tests (real binary, Xvfb, WebKitWebDriver)"
# On a private session bus with an unlocked keyring, so no keyring prompt can stall the app.
KOVALIN_BINARY="$repo_root/build/src/kovalin" dbus-run-session -- tests/support/with-keyring.sh node --test tests/desktop/*.test.mjs

echo "== Two-monitor display tests (real binary, Xorg dummy driver + openbox as root, WebKitWebDriver)"
KOVALIN_BINARY="$repo_root/build/src/kovalin" dbus-run-session -- tests/support/with-keyring.sh node --test tests/desktop/two_monitors/

echo "== Local account service tests"
npm --prefix services/account test

echo "== Local account service tests on PostgreSQL (a throw-away cluster)"
npm --prefix services/account run test:postgres

echo "== UI tests (type check, lint, unit, Chromium end to end)"
npm --prefix ui test

echo "== Debian package and self-updating tarball (lintian, apt install, installed app, purge, tarball update)"
bash tests/package/run.sh build
