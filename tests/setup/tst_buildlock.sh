#!/usr/bin/env bash
# setup.sh's build lock: silent when free; one line, then a wait that ends
# when the other build lets go, when it is held.
set -euo pipefail
. "$1/cmake/build-lock.sh"
export TMPDIR
TMPDIR=$(mktemp -d)
trap 'rm -rf "$TMPDIR"' EXIT
lock="$TMPDIR/crateview-build.lock"

out=$( (take_build_lock; release_build_lock) )
[ -z "$out" ] || { echo "FAIL: a free lock printed: $out"; exit 1; }

flock "$lock" sleep 2 &
holder=$!
sleep 0.3
start=$(date +%s%N)
out=$( (take_build_lock; release_build_lock) )
waited=$(( ($(date +%s%N) - start) / 1000000 ))
wait "$holder"
lines=$(printf '%s\n' "$out" | wc -l)
[ "$lines" -eq 1 ] || { echo "FAIL: $lines lines: $out"; exit 1; }
case "$out" in
  "Waiting for another build to finish"*) ;;
  *) echo "FAIL: said: $out"; exit 1 ;;
esac
[ "$waited" -ge 1200 ] || { echo "FAIL: waited only $waited ms"; exit 1; }
[ "$waited" -lt 6000 ] || { echo "FAIL: waited $waited ms after the holder ended"; exit 1; }
echo "1 passed, 0 failed"
