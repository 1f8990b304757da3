#!/usr/bin/env bash
# Sums up a build's compile times from its .ninja_log: the ten most expensive objects, the share of
# the test programs, and the total. Run it after a cold build (the log keeps the last run of each
# output). Usage: bash scripts/build-budget.sh [build folder]   (default: build/)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-$root/build}"
log="$build_dir/.ninja_log"
[ -f "$log" ] || { echo "no $log: build first" >&2; exit 1; }

# Each line after the header: start end mtime output hash (milliseconds). A later line for the same
# output replaces an earlier one.
awk -F'\t' '
  /^#/ { next }
  { ms[$4] = $2 - $1 }
  END {
    for (out in ms) {
      if (out ~ /\.gch$/ || out ~ /\.o$/) {
        kind = (out ~ /\.gch$/) ? "pch" : "object"
        area = (out ~ /^tests\//) ? "tests" : (out ~ /^bench\//) ? "bench" : "program"
        printf "%d\t%s\t%s\t%s\n", ms[out], kind, area, out
      } else {
        printf "%d\tlink\tother\t%s\n", ms[out], out
      }
    }
  }' "$log" | sort -rn > "$build_dir/.build-budget.tsv"

echo "Ten most expensive compile steps (seconds):"
awk -F'\t' '$2 != "link" { printf "  %7.1f  %s\n", $1 / 1000, $4; if (++n == 10) exit }' "$build_dir/.build-budget.tsv"
awk -F'\t' '
  $2 != "link" { compile += $1; area[$3] += $1; count++ }
  $2 == "link" { other += $1 }
  END {
    printf "Compile steps: %d, %.1f s of compiler time (%.1f min)\n", count, compile / 1000, compile / 60000
    for (a in area) printf "  %-8s %7.1f s  %4.1f%%\n", a, area[a] / 1000, 100 * area[a] / compile
    printf "Links and other steps: %.1f s\n", other / 1000
  }' "$build_dir/.build-budget.tsv"
