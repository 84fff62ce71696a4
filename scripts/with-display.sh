#!/usr/bin/env bash
# Runs a command with an X display: the current one, or a private Xvfb started for it.
set -euo pipefail
if [[ -n ${DISPLAY:-} ]]; then
  exec "$@"
fi
for number in $(seq 70 120); do
  [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]] && continue
  echo "No display found: starting Xvfb on :$number (the window is not visible on a screen)." >&2
  Xvfb ":$number" -screen 0 1600x1000x24 -noreset -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
  for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$number ]] && break; sleep 0.1; done
  DISPLAY=":$number" "$@"
  exit $?
done
echo "with-display: no free display number for Xvfb" >&2
exit 1
