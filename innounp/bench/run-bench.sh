#!/usr/bin/env bash
# Side by side: innounp (native engine) against innoextract run directly, on
# the big and many-files fixtures. Not a test: numbers depend on the machine,
# so read the ratios (innounp / innoextract), all taken in one run.
#   innounp/bench/run-bench.sh [build dir] [fixtures dir]
# Each case runs both tools BENCH_RUNS times (default 11), interleaved, after
# one warm-up each, niced; prints medians of CPU time (user+sys, the measure
# that matters on a shared machine), wall time, peak RSS and minor page faults
# (each costs about 14 us on the shared VMs). Short cases run three times as
# often. Cases run on one
# core (BENCH_CPU, default 1); extraction and testing also on two
# (BENCH_CPUS, default 0,1), where chunks are decoded on two threads.
# BENCH_CASES: a regular expression picking cases by name (default all).
# Needs cc (builds measure.c, which reads the cost of each run with wait4:
# /usr/bin/time rounds to 10 ms), taskset and innoextract
# (apt-get install innoextract).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
fixtures=${2:-$here/../../../shared/fixtures}
tool=$build/innounp
big=$fixtures/5.5.6/big-5.5.6.exe
many=$fixtures/5.5.6/manyfiles-5.5.6.exe
runs=${BENCH_RUNS:-11}
one=${BENCH_CPU:-1}
two=${BENCH_CPUS:-0,1}
pick=${BENCH_CASES:-.}

command -v innoextract >/dev/null || { echo "innoextract is missing: apt-get install innoextract" >&2; exit 3; }
command -v cc >/dev/null || { echo "cc is missing" >&2; exit 3; }
[ -x "$tool" ] || { echo "no innounp in $build; build it first" >&2; exit 3; }
for f in "$big" "$many"; do [ -f "$f" ] || { echo "fixture missing: $f" >&2; exit 3; }; done

out=$(mktemp -d "${TMPDIR:-/tmp}/innounp-bench.XXXXXX")
trap 'rm -rf "$out"' EXIT
cc -O2 -o "$out/measure" "$here/measure.c"
dest=$out/dest

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One timed run; a fresh empty destination first when the case writes.
# Appends "wall cpu rss_kib faults" to $2.
measure() {
  local cpus=$1 log=$2; shift 2
  rm -rf "$dest"; mkdir "$dest"
  local line
  if ! line=$(nice -n 19 taskset -c "$cpus" "$out/measure" "$@"); then
    echo "failed: $*" >&2; exit 4
  fi
  echo "$line" | awk '{ printf "%.6f %.6f %d %d\n", $1, $2 + $3, $4, $5 }' >>"$log"
}

# bench NAME CPUS RUNS -- innounp args -- innoextract args
bench() {
  local name=$1 cpus=$2 n=$3; shift 4
  [[ $name =~ $pick ]] || return 0
  local a=() b=()
  while [ "$1" != -- ]; do a+=("$1"); shift; done
  shift; b=("$@")
  local la=$out/a.log lb=$out/b.log
  measure "$cpus" /dev/null "$tool" "${a[@]}"
  measure "$cpus" /dev/null innoextract "${b[@]}"
  : >"$la"; : >"$lb"
  for ((i = 0; i < n; i++)); do
    # Alternate who goes first, so neither always runs after the other's writes.
    if ((i % 2)); then
      measure "$cpus" "$lb" innoextract "${b[@]}"; measure "$cpus" "$la" "$tool" "${a[@]}"
    else
      measure "$cpus" "$la" "$tool" "${a[@]}"; measure "$cpus" "$lb" innoextract "${b[@]}"
    fi
  done
  local k ma mb row="| $name | $cpus |"
  for k in 2 1 3 4; do # CPU, wall, peak RSS, faults
    ma=$(cut -d' ' -f$k "$la" | median); mb=$(cut -d' ' -f$k "$lb" | median)
    if [ "$k" = 3 ]; then
      row+=$(awk -v a="$ma" -v b="$mb" 'BEGIN { printf " %.2f (%.1f / %.1f MiB) |", a / b, a / 1024, b / 1024 }')
    elif [ "$k" = 4 ]; then
      row+=$(awk -v a="$ma" -v b="$mb" 'BEGIN { printf " %.2f (%d / %d) |", a / b, a, b }')
    elif awk -v b="$mb" 'BEGIN { exit !(b < 0.1) }'; then
      row+=$(awk -v a="$ma" -v b="$mb" 'BEGIN { printf " %.2f (%.1f / %.1f ms) |", a / b, a * 1000, b * 1000 }')
    else
      row+=$(awk -v a="$ma" -v b="$mb" 'BEGIN { printf " %.2f (%.3f / %.3f s) |", a / b, a, b }')
    fi
  done
  echo "$row"
}

echo "innounp: $tool"
echo "innoextract: $(innoextract --version | head -1)"
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $runs runs each (start and listings $((runs * 3))), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| case | cores | CPU ratio (innounp / innoextract) | wall ratio | peak RSS ratio | page faults ratio |"
echo "|---|---|---|---|---|---|"
bench "start (-? vs --version)" "$one" "$((runs * 3))" -- '-?' -- --version
bench "list manyfiles" "$one" "$((runs * 3))" -- -v "$many" -- -l "$many"
bench "list big" "$one" "$((runs * 3))" -- -v "$big" -- -l "$big"
# Typical small installers: the setup program is most of their 0.5-1.7 MB.
for small in 5.5.6/basic-5.5.6 5.5.6/features-5.5.6 6.2.0/basic-6.2.0 6.2.0/features-6.2.0; do
  setup=$fixtures/$small.exe
  [ -f "$setup" ] || { echo "fixture missing: $setup" >&2; exit 3; }
  name=${small#*/}
  bench "list $name" "$one" "$((runs * 3))" -- -v "$setup" -- -l "$setup"
  bench "test $name" "$one" "$((runs * 3))" -- -t "$setup" -- -t "$setup"
  bench "extract $name" "$one" "$((runs * 3))" -- -x -d"$dest" "$setup" -- -e -d "$dest" "$setup"
done
# innounp takes its folder as -dDIR, in one argument.
for cpus in "$one" "$two"; do
  bench "extract big" "$cpus" "$runs" -- -x -d"$dest" "$big" -- -e -d "$dest" "$big"
  bench "extract manyfiles" "$cpus" "$runs" -- -x -d"$dest" "$many" -- -e -d "$dest" "$many"
  bench "test big" "$cpus" "$runs" -- -t "$big" -- -t "$big"
  bench "test manyfiles" "$cpus" "$runs" -- -t "$many" -- -t "$many"
  bench "extract random16m.bin from big" "$cpus" "$runs" -- -x -d"$dest" "$big" '*random16m.bin' \
    -- -e -d "$dest" -I random16m.bin "$big"
done
