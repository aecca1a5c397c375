#!/usr/bin/env bash
# Runs every fuzzer of a fuzz build (build-san/, or $SOLVANE_FUZZ_DIR, made by
# scripts/sanitize.sh) for SECONDS each (default 60), all at once. Each starts from its corpus
# (fuzz/corpus/<name>) and the shipped assets of its kind; new inputs go to a temp folder, so the
# checkout only changes when you copy a finding in. A finding fails the run and is kept as
# <build>/fuzz-findings/<name>/crash-*: add it to fuzz/corpus/<name> with the fix.
#   bash scripts/fuzz.sh 600          # ten minutes each
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
dir="${SOLVANE_FUZZ_DIR:-build-san}"
list="$dir/fuzzers.txt"
[ -f "$list" ] || { echo "no fuzzers in $dir (run scripts/sanitize.sh first)" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export SOLVANE_ASSETS="$PWD/assets"
pids=()
names=()
while IFS='|' read -r binary corpus seeds; do
  [ -n "$binary" ] || continue
  name="$(basename "$binary")"
  name="${name#fuzz_}"
  mkdir -p "$work/$name" "$dir/fuzz-findings/$name"
  IFS=',' read -r -a seed_dirs <<< "$seeds"
  "$binary" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=1024 -print_final_stats=1 \
    -artifact_prefix="$dir/fuzz-findings/$name/" "$work/$name" "$corpus" "${seed_dirs[@]}" \
    > "$work/$name.log" 2>&1 &
  pids+=("$!")
  names+=("$name")
done < "$list"
failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz ${names[$i]}: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/${names[$i]}.log" | grep -o '[0-9]*$') runs, no finding"
  else
    failed=1
    echo "fuzz ${names[$i]}: FINDING (kept in $dir/fuzz-findings/${names[$i]}/)" >&2
    tail -n 60 "$work/${names[$i]}.log" >&2
  fi
done
exit "$failed"
