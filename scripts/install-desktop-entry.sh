#!/usr/bin/env bash
# Puts Kovalin in the desktop's application launcher: a .desktop entry that runs scripts/launch.sh
# from this checkout, and the app icon, both in the user's XDG data directory. The entry also makes
# Kovalin the handler of kovalin: links (plan invites), which reach launch.sh as its argument.
# Running it again rewrites the same files.
set -euo pipefail
repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
app_id="app.kovalin.desktop"

install -D -m 644 "$repo_root/ui/assets/icon/kovalin-icon.svg" "$data_home/icons/hicolor/scalable/apps/$app_id.svg"
install -D -m 644 /dev/stdin "$data_home/applications/$app_id.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Kovalin
Comment=Read the Bible, follow reading plans and present Scripture and songs
Exec=bash "$repo_root/scripts/launch.sh" %u
Icon=$app_id
Terminal=false
Categories=Education;Office;
StartupWMClass=Kovalin
MimeType=x-scheme-handler/kovalin;
ENTRY
# Launchers pick the entry up at once where the cache tools are present; elsewhere at next login.
command -v update-desktop-database >/dev/null && update-desktop-database "$data_home/applications" 2>/dev/null || true
command -v gtk-update-icon-cache >/dev/null && gtk-update-icon-cache -q -t "$data_home/icons/hicolor" 2>/dev/null || true
# Another handler of the scheme may already be the default; the user's choice goes to Kovalin.
command -v xdg-mime >/dev/null && xdg-mime default "$app_id.desktop" x-scheme-handler/kovalin || true
echo "== Kovalin is in the application launcher ($data_home/applications/$app_id.desktop)"
