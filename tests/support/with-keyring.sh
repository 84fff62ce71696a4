#!/bin/sh
# Runs a command against a real Secret Service: a private gnome-keyring on this D-Bus session
# (start it under dbus-run-session), with an unlocked login keyring and an empty password.
set -eu
export HOME="$(mktemp -d)"
export XDG_DATA_HOME="$HOME/.local/share"
printf 'kovalin-test' | gnome-keyring-daemon --unlock --components=secrets >/dev/null
"$@"
status=$?
rm -rf "$HOME"
exit $status
