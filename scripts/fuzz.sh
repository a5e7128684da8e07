#!/usr/bin/env bash
# Runs every fuzz target of a PLANORA_FUZZ build for a set time and reports,
# per target, the run length, the inputs run and executions per second, and
# whether it found a failing input.
#
#   scripts/fuzz.sh [BUILD_DIR] [SECONDS]     (defaults: build-fuzz, 60)
#
# Each target starts from its seed corpus (tests/fuzz/corpus/<target>/, left
# as it is) and keeps what it learns in BUILD_DIR/fuzz-corpus/<target>/. A
# failing input is saved as BUILD_DIR/fuzz-findings/<target>-crash-...; the
# script then ends with status 1.
set -uo pipefail

build=${1:-build-fuzz}
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
targets=(command_line line_text remote_text remote_stream store_load time_text timeline)

mkdir -p "$build/fuzz-findings" "$build/fuzz-logs"
found=0
printf '%-14s %8s %12s %10s  %s\n' target seconds runs exec/s result
for target in "${targets[@]}"; do
  program="$build/tests/fuzz/${target}_fuzz"
  if [ ! -x "$program" ]; then
    echo "missing $program: build it with make fuzz" >&2
    exit 2
  fi
  corpus="$build/fuzz-corpus/$target"
  log="$build/fuzz-logs/$target.log"
  mkdir -p "$corpus"
  start=$(date +%s)
  "$program" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-findings/$target-" \
    "$corpus" "$root/tests/fuzz/corpus/$target" >"$log" 2>&1
  status=$?
  took=$(($(date +%s) - start))
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  if [ -z "$rate" ]; then
    # No final statistics (a crash): the last status line has them.
    line=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
    runs=$(sed -E 's/^#([0-9]+).*/\1/' <<<"$line")
    rate=$(sed -nE 's/.*exec\/s: ([0-9]+).*/\1/p' <<<"$line")
  fi
  if [ "$status" -eq 0 ]; then
    result="nothing found"
  else
    found=1
    artifact=$(sed -n 's/.*Test unit written to //p' "$log" | tail -n 1)
    result="FOUND (status $status): ${artifact:-see $log}"
  fi
  printf '%-14s %8s %12s %10s  %s\n' "$target" "$took" "${runs:-?}" "${rate:-?}" "$result"
done
exit $found
