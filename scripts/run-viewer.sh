#!/usr/bin/env bash
# Starts the viewer (used by `make run`).
set -euo pipefail
build_dir=$1
card=$2
viewer="$build_dir/app/korvel-viewer"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: the demo card is ready in $card/; start $viewer in a desktop session."
  exit 1
fi
echo "Starting the viewer; choose \"Open Folder\" and pick $(cd "$card" && pwd) to play the demo card."
exec "$viewer"
