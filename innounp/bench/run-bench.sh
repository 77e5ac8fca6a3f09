#!/usr/bin/env bash
# Side-by-side timings of innounp against innoextract run directly, on the
# big and many-files fixtures. Not a test: numbers depend on the machine, so
# compare the ratios hyperfine prints, all taken in one run.
#   innounp/bench/run-bench.sh [build dir] [fixtures dir]
# Needs hyperfine (apt-get install hyperfine). Runs niced on one core.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
fixtures=${2:-$here/../../../shared/fixtures}
tool=$build/innounp
big=$fixtures/5.5.6/big-5.5.6.exe
many=$fixtures/6.2.0/manyfiles-6.2.0.exe
runs=${BENCH_RUNS:-10}

command -v hyperfine >/dev/null || { echo "hyperfine is missing: apt-get install hyperfine" >&2; exit 3; }
[ -x "$tool" ] || { echo "no innounp in $build; build it first" >&2; exit 3; }
for f in "$big" "$many"; do [ -f "$f" ] || { echo "fixture missing: $f" >&2; exit 3; }; done

out=$(mktemp -d "${TMPDIR:-/tmp}/innounp-bench.XXXXXX")
trap 'rm -rf "$out"' EXIT
cpu=${BENCH_CPU:-1}
run() { nice -n 19 taskset -c "$cpu" hyperfine -N --style basic "$@"; }
clean="rm -rf $out/a $out/b"

echo "== start: the usage text vs innoextract's version (program load, no installer)"
run -w 5 -r "$((runs * 10))" \
  "$tool -?" \
  "innoextract --version"

echo "== full extraction, big (64 MiB text + 16 MiB random)"
run -w 1 -r "$runs" --prepare "$clean" \
  "$tool -x -d$out/a $big" \
  "innoextract -e -q -d $out/b $big"

echo "== full extraction, manyfiles (2000 files)"
run -w 2 -r "$runs" --prepare "$clean" \
  "$tool -x -d$out/a $many" \
  "innoextract -e -q -d $out/b $many"

echo "== listing, manyfiles"
run -w 3 -r "$((runs * 3))" \
  "$tool -v $many" \
  "innoextract -l $many"

echo "== listing, big"
run -w 3 -r "$((runs * 3))" \
  "$tool -v $big" \
  "innoextract -l $big"

echo "== one file by mask from big vs everything"
run -w 1 -r "$runs" --prepare "$clean" \
  "$tool -x -d$out/a $big random16m.bin" \
  "$tool -x -d$out/a $big"
