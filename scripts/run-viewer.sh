#!/usr/bin/env bash
# Starts the viewer on a card folder (used by `make run`).
set -euo pipefail
build_dir=$1
card=$2
viewer="$build_dir/app/korvel-viewer"
if [ ! -x "$viewer" ]; then
  echo "The demo card is ready in $card/; the viewer program is not part of this build yet."
  exit 0
fi
exec "$viewer"
