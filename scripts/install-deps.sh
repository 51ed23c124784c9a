#!/usr/bin/env bash
# Installs every Debian package the viewer needs to build, run and test.
# Does nothing when all of them are already present. With --fuzz, also clang
# and its libFuzzer runtime for `make fuzz`.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config make
  # Qt 6: widgets, multimedia (sounds), print support, web engine (map), network, test
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-webengine-dev libqt6webenginecore6-bin
  libgl-dev
  # player module
  libmpv-dev
  # card generator (H.264 + AAC in MP4)
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev ffmpeg xvfb xauth fonts-wine
  # the player module benchmark sets the module beside the mpv player
  mpv
  # JPEG decoding in the capture tests
  libjpeg-dev
  # export tests (GPX schema check), install and package checks
  libxml2-utils desktop-file-utils appstream dpkg-dev x11-utils
  # print tests read the PDF files back (pdfinfo, pdfimages, pdftoppm)
  poppler-utils
  # faster rebuilds; formatting (InsertBraces needs clang-format 15 or later)
  ccache
  clang-format-16
)
if [ "${1:-}" = "--fuzz" ]; then
  PACKAGES+=(clang-14 libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
