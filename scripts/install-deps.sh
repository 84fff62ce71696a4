#!/usr/bin/env bash
# Installs every Debian package Kovalin needs to build, run and test. Idempotent; run as root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang-format
  libwebkit2gtk-4.1-dev libgtk-3-dev
  sqlite3 libsqlite3-dev nlohmann-json3-dev libbrotli-dev libsoup-3.0-dev glib-networking libsodium-dev libsecret-1-dev libzip-dev
  libgtest-dev googletest
  libsword-dev sword-text-kjv sword-text-web
  xvfb xauth webkit2gtk-driver dbus dbus-x11 gnome-keyring
  python3-dbus python3-gi
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils openbox x11-utils xdotool wmctrl
  chromium fonts-dejavu-core
  minisign curl openssl
  lintian desktop-file-utils xdg-utils
  nodejs npm
  postgresql
)
# Fuzzing only (fuzz/run.sh): a clang whose libFuzzer and feature set build this code.
if [[ ${1:-} == --fuzz ]]; then packages+=(clang-16 libclang-rt-16-dev); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# The machine image may bring node/npm from elsewhere; keep it rather than replace it.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do [[ $p == nodejs || $p == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]}")
fi

if ((${#missing[@]})); then
  echo "Installing Debian packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
