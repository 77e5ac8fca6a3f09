#!/usr/bin/env bash
# Installs the Debian package into a clean Debian bookworm root, letting apt
# resolve its dependencies (recommended packages left out, so the Depends
# alone must carry it), and runs there: innounp -v and -x on a fixture
# (files compared with the manifest), crateview --help, the program on the
# offscreen platform with a setup file, and "Extract here" in a real window
# on this machine's Xvfb. Whatever the package needs but the build machine
# merely happened to have shows up here.
#
#   tests/package/tst_package.sh build/crateview_<version>_<arch>.deb
#
# Needs root (chroot), mmdebstrap, Xvfb and Debian's package mirror. The
# bookworm root (made by mmdebstrap) and apt's downloads are kept in
# ${XDG_CACHE_HOME:-~/.cache}/crateview/package-test and made anew after a
# week; CRATEVIEW_PACKAGE_TEST_FRESH=1 ignores them.
set -euo pipefail
deb=$(realpath "$1")
src=$(realpath "$(dirname "$0")/../..")
started=$(date +%s)

[ "$(id -u)" -eq 0 ] || { echo "the package test needs root (chroot)" >&2; exit 1; }
for tool in mmdebstrap Xvfb python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (./setup.sh package installs it)" >&2; exit 1; }
done

full=${CRATEVIEW_FIXTURES:-$src/../shared/fixtures}
if [ -d "$full" ]; then fixtures=$(realpath "$full"); else fixtures=$src/tests/fixtures; fi

cache=${XDG_CACHE_HOME:-$HOME/.cache}/crateview/package-test
mkdir -p "$cache/archives/partial"
base=$cache/bookworm-root.tar
if [ -n "${CRATEVIEW_PACKAGE_TEST_FRESH:-}" ] || [ ! -s "$base" ] || [ -n "$(find "$base" -mtime +7)" ]; then
  echo "Making a clean bookworm root (kept in $cache)..."
  # This machine's mirrors, as its own apt uses them.
  sources=()
  [ -f /etc/apt/sources.list.d/debian.sources ] && sources+=(/etc/apt/sources.list.d/debian.sources)
  [ -s /etc/apt/sources.list ] && sources+=(/etc/apt/sources.list)
  mmdebstrap --quiet --variant=apt --format=tar \
    --aptopt='Acquire::Check-Valid-Until "false"' --aptopt='Acquire::Check-Date "false"' \
    --skip=cleanup/apt/lists \
    bookworm "$base.new" "${sources[@]}"
  mv "$base.new" "$base"
fi
made=$(date +%s)

work=$(mktemp -d)
root=$work/root
mounted=()
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
mkdir "$root"
tar -C "$root" -xf "$base"
mount_into() { mount "$@"; mounted+=("${!#}"); }
mount_into -t proc proc "$root/proc"
mount_into --rbind /dev "$root/dev"
mount_into --make-rslave "$root/dev"
mount_into --bind "$cache/archives" "$root/var/cache/apt/archives"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

echo "== apt-get install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
in_root apt-get -q update >/dev/null
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  -o Dpkg::Use-Pty=0 "/tmp/$(basename "$deb")" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; echo "the package did not install"; exit 1; }
grep -E 'newly installed' "$work/apt.log"
installed=$(date +%s)

# A setup of the newest format and its manifest.
mkdir "$root/tmp/fixture"
cp "$fixtures/6.6.1/features-6.6.1.exe" "$fixtures/manifest/features.json" "$root/tmp/fixture/"

echo "== innounp -v"
in_root innounp -v /tmp/fixture/features-6.6.1.exe >"$work/list.txt"
tail -n 2 "$work/list.txt"
grep -q 'main.exe' "$work/list.txt" || { cat "$work/list.txt"; echo "innounp -v did not list the files"; exit 1; }

echo "== innounp -x"
in_root innounp -x -q -d/tmp/out /tmp/fixture/features-6.6.1.exe | tail -n 1
python3 - "$root/tmp/out" "$root/tmp/fixture/features.json" <<'EOF'
import hashlib, json, os, sys
out, manifest = sys.argv[1], sys.argv[2]
got = set()
for folder, _, names in os.walk(out):
    for name in names:
        path = os.path.join(folder, name)
        with open(path, 'rb') as f:
            got.add((os.path.relpath(path, out), hashlib.sha256(f.read()).hexdigest()))
with open(manifest, encoding='utf-8') as f:
    want = {(e['install_path'].replace('\\', '/'), e['sha256']) for e in json.load(f)['files']}
assert got == want, sorted(got ^ want)[:5]
print(f'innounp -x: the {len(want)} files of the manifest')
EOF

echo "== crateview --help"
in_root crateview --help >"$work/help.txt"
head -n 1 "$work/help.txt"
grep -q '/extract-here' "$work/help.txt" || { cat "$work/help.txt"; exit 1; }

echo "== crateview /contents on the offscreen platform"
# Stays up with its window until it is stopped; a missing library or plugin
# ends it at once.
in_root env QT_QPA_PLATFORM=offscreen HOME=/root crateview /contents /tmp/fixture/features-6.6.1.exe \
  >"$work/offscreen.log" 2>&1 &
pid=$!
sleep 5
if ! kill -0 "$pid" 2>/dev/null; then
  cat "$work/offscreen.log"; echo "crateview ended by itself"; exit 1
fi
kill "$pid"; wait "$pid" 2>/dev/null || true
if grep -qiE 'could not|cannot|error' "$work/offscreen.log"; then cat "$work/offscreen.log"; exit 1; fi
echo "ran for 5 s with the setup's Contents window"

echo "== crateview /extract-here in a real window (Xvfb)"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=:$(head -n1 "$work/display")
# The X server's abstract socket reaches into the chroot.
cp "$root/tmp/fixture/features-6.6.1.exe" "$root/tmp/fixture/again.exe"
timeout 120 chroot "$root" env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 DISPLAY="$display" \
  crateview /extract-here /tmp/fixture/again.exe >"$work/extract.log" 2>&1 ||
  { cat "$work/extract.log"; echo "Extract here failed or did not close"; exit 1; }
cmp <(cd "$root/tmp/out" && find . -type f -exec sha256sum {} + | sort) \
    <(cd "$root/tmp/fixture/again" && find . -type f -exec sha256sum {} + | sort) ||
  { echo "Extract here wrote other files than innounp -x"; exit 1; }
echo "Extract here: /tmp/fixture/again holds the same files; the window closed itself"

done_at=$(date +%s)
echo "Package test passed: root $((made - started)) s, install $((installed - made)) s," \
     "checks $((done_at - installed)) s, in all $((done_at - started)) s"
