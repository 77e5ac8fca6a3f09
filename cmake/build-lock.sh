# Sourced by setup.sh: builds from several checkouts on one machine take
# turns through one lock file. take_build_lock holds it on descriptor 9 and
# says in one line when it has to wait for another build.
take_build_lock() {
  local lock="${TMPDIR:-/tmp}/crateview-build.lock"
  exec 9>"$lock"
  if ! flock -n 9; then
    echo "Waiting for another build to finish (it holds $lock) ..."
    flock 9
  fi
}

release_build_lock() {
  flock -u 9
}
