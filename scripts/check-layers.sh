#!/usr/bin/env bash
# Checks the include layering of the sources. Every project include names its
# folder from the top of the repository ("engine/MVOXAdap.h"), and no folder
# includes a folder above it in this order, from low to high:
#
#   common engine telemetry recordings config playback platform resources module ui app
#
# tools/ may include common/ and engine/ (and tools/), tools/export/ also the Qt-free
# telemetry/, recordings/ and config/; tests/, bench/ and fuzz/
# may include anything. Prints each violation and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

ORDER=(common engine telemetry recordings config playback platform resources module ui app)
declare -A rank
for i in "${!ORDER[@]}"; do
  rank[${ORDER[$i]}]=$i
done

violations=0
report() {
  echo "$1: $2" >&2
  violations=$((violations + 1))
}

folders=()
for f in "${ORDER[@]}" tools tests bench fuzz; do
  [ -d "$f" ] && folders+=("$f")
done

while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  where="$file:${rest%%:*}"
  [[ ${rest#*:} =~ \"([^\"]*)\" ]] && path=${BASH_REMATCH[1]}
  top=${file%%/*}
  if [[ $path != */* ]]; then
    report "$where" "unqualified project include \"$path\" (name its folder from the top)"
    continue
  fi
  first=${path%%/*}
  if [[ $first == "." || $first == ".." ]]; then
    report "$where" "relative include \"$path\" (name its folder from the top)"
    continue
  fi
  if [ ! -d "$first" ]; then
    continue # not a folder of this repository: a library's header
  fi
  case $top in
  tests | bench | fuzz) ;;
  tools)
    if [[ $file == tools/export/* && ($first == telemetry || $first == recordings || $first == config) ]]; then
      : # the export tool reads cards with the Qt-free readers above the engine
    elif [[ $first != common && $first != engine && $first != tools ]]; then
      report "$where" "tools/ includes $first/ (only common/ and engine/)"
    fi
    ;;
  *)
    if [ -z "${rank[$first]+set}" ]; then
      report "$where" "$top/ includes $first/, which is outside the layers"
    elif [ "${rank[$first]}" -gt "${rank[$top]}" ]; then
      report "$where" "$top/ includes $first/, which is above it"
    fi
    ;;
  esac
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' \
  --include='*.h' --include='*.hpp' --include='*.c' --include='*.cpp' "${folders[@]}")

if [ "$violations" -gt 0 ]; then
  echo "check-layers: $violations violation(s)" >&2
  exit 1
fi
echo "check-layers: every project include is folder-qualified and points down the layers"
