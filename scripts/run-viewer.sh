#!/usr/bin/env bash
# Starts the viewer (used by `make run`). On the first run, the viewer's
# stored configuration is made to remember the demo card, so the viewer opens
# with the demo card's recordings in its playlist.
set -euo pipefail
build_dir=$1
card=$(cd "$2" && pwd)
viewer="$build_dir/app/korvel-viewer"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: the demo card is ready in $card/; start $viewer in a desktop session."
  exit 1
fi
config_file="${XDG_CONFIG_HOME:-$HOME/.config}/Brontel/Pellumo.conf"
if [ ! -e "$config_file" ]; then
  mkdir -p "$(dirname "$config_file")"
  printf '[General]\nconfig="2?21?0?0???%s/?%s/EventMovie/?67?"\n' "$card" "$card" > "$config_file"
  echo "The viewer will open on the demo card in $card/."
else
  echo "The viewer opens on the card it remembers; \"Open Folder\" chooses $card/."
fi
exec "$viewer"
