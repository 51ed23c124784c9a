#!/usr/bin/env bash
# Builds the Debian package from a finished build folder, unpacks it into a
# scratch root and checks what a user installing it gets: the programs, the
# icons, a valid desktop entry and AppStream file, dependencies that are real
# Debian packages, and a viewer that starts from the installed path.
#
#   PackageTest.sh BUILD_DIR APP_ID
set -euo pipefail

build=$1
id=$2
scratch=$(mktemp -d)
viewer_pid=""
cleanup() {
  if [ -n "$viewer_pid" ]; then kill "$viewer_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The package, as CI builds it.
(cd "$build" && cpack -G DEB -B "$scratch/pkg") >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$scratch"/pkg/*.deb)
root=$scratch/root
dpkg-deb -x "$deb" "$root"

for f in usr/bin/korvel-viewer usr/bin/kv-cardgen usr/bin/kv-export \
         "usr/share/applications/$id.desktop" "usr/share/metainfo/$id.metainfo.xml" \
         "usr/share/icons/hicolor/scalable/apps/$id.svg"; do
  [ -f "$root/$f" ] || fail "missing /$f"
done
# PNG icons of the named size: the width and height words of the IHDR chunk.
for size in 16 22 24 32 48 64 128 256; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png
  [ -f "$png" ] || fail "missing ${size}x${size} icon"
  read -r -a b <<<"$(od -An -tu1 -j16 -N8 "$png")"
  width=$(( (b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3] ))
  height=$(( (b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7] ))
  [ "$width $height" = "$size $size" ] || fail "${size}x${size} icon is $width x $height"
done

# Every dependency is a Debian package (installed here), and the ones the
# viewer loads without linking to them are among them.
depends=$(dpkg-deb -f "$deb" Depends)
needed=(libmpv2 libqt6widgets6 libavformat)
if objdump -p "$root/usr/bin/korvel-viewer" | grep -q 'NEEDED *libQt6WebEngineCore'; then
  needed+=(libqt6webenginecore6-bin)
fi
for dep in "${needed[@]}"; do
  grep -q "$dep" <<<"$depends" || fail "Depends lacks $dep: $depends"
done
for pkg in $(tr ',' '\n' <<<"$depends" | sed 's/(.*)//; s/|.*//' | tr -d ' '); do
  dpkg-query -W "$pkg" >/dev/null 2>&1 || fail "Depends names $pkg, which is no installed package"
done

desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" || fail "AppStream file"

# The installed tools run.
"$root/usr/bin/kv-export" --help | grep -q "exit codes" || fail "kv-export --help"
"$root/usr/bin/kv-cardgen" --help | grep -q "usage" || fail "kv-cardgen --help"

# The installed viewer starts on an X display: its window appears and it has
# written its player module into the user's data folder.
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config \
       XDG_DATA_HOME=$scratch/home/.local/share XDG_RUNTIME_DIR=$scratch/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
cat >"$scratch/start.sh" <<'SCRIPT'
#!/usr/bin/env bash
"$1" >"$2" 2>&1 &
pid=$!
# Waits for the window (or the viewer's end) for at most a minute.
for _ in $(seq 600); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"Korvel Viewer"'; then
    kill "$pid"; wait "$pid" 2>/dev/null; exit 0
  fi
  kill -0 "$pid" 2>/dev/null || { echo "the viewer ended"; exit 1; }
  sleep 0.1
done
kill "$pid"; echo "no viewer window"; exit 1
SCRIPT
chmod +x "$scratch/start.sh"
xvfb-run -a -s "-screen 0 1280x1024x24" "$scratch/start.sh" "$root/usr/bin/korvel-viewer" \
  "$scratch/viewer.log" || { cat "$scratch/viewer.log" >&2; fail "viewer start"; }
[ -s "$XDG_DATA_HOME/korvel-viewer/vidplay2.so" ] || fail "no player module written"
echo "package $(basename "$deb") checked"
