#!/usr/bin/env bash
# Builds the readers' libFuzzer programs with clang under the address and undefined-behaviour
# sanitizers (build-fuzz/, CARTEVA_FUZZ), seeds each from tests/fixtures and runs it for a while.
# Not part of CI; the normal build needs no clang.
#
#   bash scripts/fuzz.sh [seconds per reader (600)] [reader ...]
#
# FUZZ_JOBS readers run at a time (3: the machine is shared). Each reader's corpus grows in
# build-fuzz/corpus/<reader>; what crashes, hangs or blows memory lands in
# build-fuzz/findings/<reader>/ (crash-*, timeout-*, oom-*, leak-*) and is listed at the end. A
# finding, once mended, goes to tests/fixtures/fuzz/<reader>/, which the ordinary suite reads.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-600}"
shift || true
jobs="${FUZZ_JOBS:-3}"
build="$root/build-fuzz"
fixtures="$root/tests/fixtures"
separator=$'\n#next-file#\n'
bash "$root/scripts/deps.sh" >&2

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-16 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCARTEVA_SANITIZE=ON -DCARTEVA_FUZZ=ON -DCARTEVA_TESTS=OFF \
  -DCARTEVA_BENCH=OFF >/dev/null
readers=("$@")
if [ ${#readers[@]} -eq 0 ]; then
  mapfile -t readers < <(sed -n 's/^ *{"\([a-z]*\)", read[A-Za-z]*},$/\1/p' "$root/tests/fuzz/FuzzReaders.cpp")
fi
cmake --build "$build" -j "$jobs" --target "${readers[@]/#/fuzz_}"

# Seeds: the fixtures of each reader's format (below 256 kB), as data.
declare -A seed_patterns=(
  [rtree]="*.rtree *.rtx"
  [geojson]="*.geojson"
  [gml]="*.gml"
  [gdo]="*.gdo"
  [json]="*.json"
  [xml]="*.xml *.qml *.sld"
  [svg]="*.svg"
  [cgm]="*.cgm"
  [linesymbol]="*.lin"
  [jpeg]="*.jpg *.jpeg"
  [picture]="*.png *.gif"
  [gif]="*.gif"
  [world]="*.pgw *.jgw *.tfw *.gfw *.wld"
  [tab]="*.tab"
  [trn]="*.trn *.ini"
  [surfergrid]="*.grd"
  [asciigrid]="*.asc"
  [wmscapabilities]="*.xml"
  [connector]="*.divez *.dudiz *.ini"
  [project]="*.dezed *.ttkproject *.ini"
)

seed() {
  local reader="$1" corpus="$build/corpus/$1"
  mkdir -p "$corpus"
  local pattern
  for pattern in ${seed_patterns[$reader]:-}; do
    find "$fixtures" -iname "$pattern" -size -256k -type f -exec cp -t "$corpus" {} + 2>/dev/null || true
  done
  case "$reader" in
    shapefile)
      # The three files of a shapefile joined as the reader splits them.
      find "$fixtures" -iname '*.shp' -size -256k -type f | while read -r shp; do
        base="${shp%.*}"
        { cat "$shp"; printf '%s' "$separator"; cat "$base".[sS][hH][xX] 2>/dev/null || true
          printf '%s' "$separator"; cat "$base".[dD][bB][fF] 2>/dev/null || true; } \
          > "$corpus/$(basename "$base")-$(echo "$shp" | md5sum | cut -c1-8)"
      done ;;
    wkt)
      sed -n 's/^\(input\|iso_wkt\|wkt\|ours_wkt\) //p' "$fixtures/wellknown/"*.txt | sort -u | split -l 1 - "$corpus/wkt-" ;;
    linesymbol)
      # The programs of the line symbols' tests, one a file.
      sed -n 's/.*Run(QStringLiteral("\(&[^"]*\)").*/\1/p' "$root/tests/gis/render/SymbolLineExTest.cpp" |
        split -l 1 - "$corpus/program-" ;;
    wkb)
      sed -n 's/^\(iso_wkb\|flag_wkb\|ours_wkb\) //p' "$fixtures/wellknown/"*.txt | sort -u | while read -r hex; do
        printf '%s' "$hex" | xxd -r -p > "$corpus/wkb-$(printf '%s' "$hex" | md5sum | cut -c1-8)"
      done ;;
  esac
}

run() {
  local reader="$1"
  local findings="$build/findings/$reader"
  mkdir -p "$findings"
  seed "$reader"
  local started=$SECONDS
  QT_QPA_PLATFORM=offscreen ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1" \
  LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "$build/fuzz/fuzz_$reader" "$build/corpus/$reader" -max_total_time="$seconds" -timeout=20 \
    -rss_limit_mb=2048 -malloc_limit_mb=1024 -max_len=262144 -print_final_stats=1 \
    -artifact_prefix="$findings/" >"$build/findings/$reader.log" 2>&1 || true
  echo "$reader: ran $((SECONDS - started)) s, $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' \
    "$build/findings/$reader.log" | grep -o '[0-9]*$' || echo '?') inputs, findings: $(ls "$findings" | wc -l)"
}
export -f seed run
export build fixtures seconds separator root
export seed_patterns_text="$(declare -p seed_patterns)"

printf '%s\n' "${readers[@]}" |
  xargs -P "$jobs" -I{} bash -c 'eval "$seed_patterns_text"; run "$1"' _ {}
echo "Findings:"
find "$build/findings" -mindepth 2 -type f | sort
