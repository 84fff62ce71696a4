#!/usr/bin/env bash
# Puts this self-updating Kovalin (the folder this script is in, normally ~/.local/lib/kovalin) in
# the desktop's application launcher as the handler of kovalin: links, and links `kovalin` into
# ~/.local/bin. Running it again rewrites the same files; moving the folder needs a new run.
set -euo pipefail
folder="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
app_id="app.kovalin.desktop"
entry="$data_home/applications/$app_id.desktop"

install -D -m 644 "$folder/$app_id.svg" "$data_home/icons/hicolor/scalable/apps/$app_id.svg"
mkdir -p "$(dirname "$entry")"
# The packaged entry, run from this folder instead of the PATH.
sed "s|^Exec=kovalin |Exec=\"$folder/kovalin-launcher\" |" "$folder/kovalin.desktop" >"$entry"
mkdir -p "$HOME/.local/bin"
ln -sfn "$folder/kovalin-launcher" "$HOME/.local/bin/kovalin"

command -v update-desktop-database >/dev/null && update-desktop-database "$data_home/applications" 2>/dev/null || true
command -v gtk-update-icon-cache >/dev/null && gtk-update-icon-cache -q -t "$data_home/icons/hicolor" 2>/dev/null || true
command -v xdg-mime >/dev/null && xdg-mime default "$app_id.desktop" x-scheme-handler/kovalin || true
echo "Kovalin is in the application launcher ($entry); run it with: $HOME/.local/bin/kovalin"
