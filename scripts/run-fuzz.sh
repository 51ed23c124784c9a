#!/usr/bin/env bash
# Runs every fuzz target of a KV_FUZZ build for a set time each.
#   scripts/run-fuzz.sh BUILD_DIR SECONDS [TARGET...]
# Each target's corpus lives in BUILD_DIR/corpus/<target> and starts from the
# seeds of generated cards and the committed regression inputs; what a target
# finds is written to BUILD_DIR/artifacts/<target>/. Exits non-zero when any
# target found something.
set -uo pipefail

BUILD=${1:?build folder}
SECONDS_EACH=${2:?seconds per target}
shift 2
SOURCE=$(cd "$(dirname "$0")/.." && pwd)
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then
  TARGETS=(user_data module_index adapter_file rmc_readout settings_file config_text
           recording_names catalogue)
fi

"$BUILD/fuzz/kv-fuzz-seeds" "$BUILD/fuzz/seeds" >/dev/null || exit 1

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
failed=0
printf '%-16s %12s %8s %s\n' target executions corpus result
for target in "${TARGETS[@]}"; do
  corpus="$BUILD/corpus/$target"
  artifacts="$BUILD/artifacts/$target"
  log="$BUILD/logs/$target.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  cp -n "$BUILD/fuzz/seeds/$target"/* "$SOURCE/fuzz/regressions/$target"/* "$corpus"/ 2>/dev/null
  dict=()
  [ -f "$SOURCE/fuzz/dict/$target.dict" ] && dict=(-dict="$SOURCE/fuzz/dict/$target.dict")
  # Standard output is closed: the engine prints a line per loaded file.
  "$BUILD/fuzz/kvfuzz_$target" "$corpus" "${dict[@]}" -max_total_time="$SECONDS_EACH" \
    -timeout=10 -rss_limit_mb=2048 -close_fd_mask=1 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" >"$log" 2>&1
  status=$?
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  files=$(find "$corpus" -type f | wc -l)
  if [ $status -eq 0 ]; then
    result="nothing found"
  else
    result="FOUND (exit $status): $(ls "$artifacts" | tr '\n' ' ') see $log"
    failed=1
  fi
  printf '%-16s %12s %8s %s\n' "$target" "${executions:-?}" "$files" "$result"
done
exit $failed
