#!/usr/bin/env bash
# Re-vendors the Leaflet map library into resources/map/leaflet/ at the pinned
# version: the built script, its style sheet and its licence, taken from the
# npm registry's package. The map page inlines these files at build time, so
# neither the build nor the program fetches Leaflet from the network.
#
#   scripts/vendor-leaflet.sh            # the pinned version
#   LEAFLET_VERSION=1.9.4 scripts/vendor-leaflet.sh
set -euo pipefail

VERSION="${LEAFLET_VERSION:-1.9.4}"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
DEST="$HERE/resources/map/leaflet"

command -v npm >/dev/null || { echo "npm is needed to vendor Leaflet" >&2; exit 1; }

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

(cd "$WORK" && npm pack --silent "leaflet@$VERSION" >/dev/null)
tar -xzf "$WORK/leaflet-$VERSION.tgz" -C "$WORK"

PKG="$WORK/package"
actual="$(node -p "require('$PKG/package.json').version")"
if [ "$actual" != "$VERSION" ]; then
  echo "expected leaflet $VERSION, got $actual" >&2
  exit 1
fi

mkdir -p "$DEST"
cp "$PKG/dist/leaflet.js" "$PKG/dist/leaflet.css" "$DEST/"
cp "$PKG/LICENSE" "$DEST/LICENSE"
echo "$VERSION" >"$DEST/VERSION"
echo "Leaflet $VERSION vendored into ${DEST#"$HERE"/}"
