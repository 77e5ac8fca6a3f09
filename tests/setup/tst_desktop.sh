#!/usr/bin/env bash
# Crateview as a file manager meets it: installed into a scratch prefix, its
# desktop entry registered in a scratch XDG_DATA_HOME and made the handler of
# the .exe type there, under Xvfb with a window manager.
#  - `gio open` on a setup: exactly one window, the Contents window, which
#    ends the program when it is closed;
#  - the entry's "Extract here" action on two setups: two folders holding
#    exactly the manifests' files, the one beside an existing folder named
#    "name (2)", and the window closing by itself.
#   tst_desktop.sh <source dir> <build dir>
set -euo pipefail
src=$(realpath "$1")
build=$(realpath "$2")
skip() { echo "SKIP: $*"; exit 77; }

for tool in Xvfb openbox gio xprop wmctrl update-desktop-database python3; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (./setup.sh test installs it)"
done

full=${CRATEVIEW_FIXTURES:-$src/../shared/fixtures}
if [ -d "$full" ]; then fixtures=$(realpath "$full"); else fixtures=$src/tests/fixtures; fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The program as `cmake --install` lays it out.
cmake --install "$build" --prefix "$work/prefix" >/dev/null

# A desktop of its own: display, window manager, scratch home and XDG folders.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
export XDG_DATA_DIRS=/usr/share XDG_RUNTIME_DIR=$work/runtime
export PATH=$work/prefix/bin:$PATH
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/applications" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

entry=$work/prefix/share/applications/crateview.desktop
cp "$entry" "$XDG_DATA_HOME/applications/"
update-desktop-database "$XDG_DATA_HOME/applications"
exe_type=$(gio info -a standard::content-type "$fixtures/6.3.1/basic-6.3.1.exe" | sed -n 's/^ *standard::content-type: //p')
grep -q "MimeType=.*$exe_type;" "$entry" || { echo "the entry does not offer itself for $exe_type"; exit 1; }
gio mime "$exe_type" crateview.desktop >/dev/null
[ "$(gio mime "$exe_type" | head -n1)" = "Default application for “$exe_type”: crateview.desktop" ] ||
  { gio mime "$exe_type"; echo "crateview.desktop is not the handler"; exit 1; }

clients() {
  xprop -root _NET_CLIENT_LIST | sed -n 's/.*# //p' | tr ',' '\n' | sed 's/ //g' | grep . || true
}
title() {
  xprop -id "$1" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'
}
# Waits until `count` client windows are mapped; prints their ids.
wait_windows() {
  local count=$1
  for _ in $(seq 300); do
    [ "$(clients | wc -l)" -ge "$count" ] && { clients; return 0; }
    sleep 0.1
  done
  return 1
}
# Waits for the process to end by itself.
wait_gone() {
  for _ in $(seq "$2"); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}

# --- Opened from the file manager -------------------------------------------
mkdir "$work/files"
cp "$fixtures/6.3.1/basic-6.3.1.exe" "$work/files/"
gio open "$work/files/basic-6.3.1.exe"
ids=$(wait_windows 1) || { echo "no window appeared"; exit 1; }
# Anything else that would come up has had its time.
sleep 2
ids=$(clients)
[ "$(echo "$ids" | wc -l)" -eq 1 ] || {
  for id in $ids; do echo "window: $(title "$id")"; done
  echo "expected exactly one window"; exit 1; }
shown=$(title "$ids")
[ "$shown" = "basic-6.3.1.exe – Contents" ] || { echo "the window is \"$shown\", not the Contents window"; exit 1; }
pid=$(xprop -id "$ids" _NET_WM_PID | sed -n 's/.* = //p')
if [ -n "${CRATEVIEW_DESKTOP_SHOTS:-}" ] && command -v import >/dev/null; then
  sleep 1; import -window root "$CRATEVIEW_DESKTOP_SHOTS/desktop-open.png"
fi
# Closing its only window ends the program.
wmctrl -i -c "$ids"
wait_gone "$pid" 100 || { echo "the program went on after its last window closed"; exit 1; }
echo "gio open: one window, \"$shown\"; closing it ended the program"

# --- Extract here ---------------------------------------------------------------
cp "$fixtures/5.5.1/basic-5.5.1.exe" "$fixtures/6.6.1/features-6.6.1.exe" "$work/files/"
mkdir "$work/files/basic-5.5.1"
echo mine >"$work/files/basic-5.5.1/mine.txt"
action=$(sed -n '/^\[Desktop Action extract-here\]/,/^\[/s/^Exec=//p' "$entry")
[ -n "$action" ] || { echo "no Extract here action in the entry"; exit 1; }
# The launcher's own expansion of %F: one argument per file.
read -r -a command <<<"${action% %F}"
"${command[@]}" "$work/files/basic-5.5.1.exe" "$work/files/features-6.6.1.exe" &
pid=$!
ids=$(wait_windows 1) || { echo "no Extract here window"; exit 1; }
[ "$(echo "$ids" | wc -l)" -eq 1 ] || { echo "expected one window"; exit 1; }
echo "Extract here: \"$(title "$ids")\""
if [ -n "${CRATEVIEW_DESKTOP_SHOTS:-}" ] && command -v import >/dev/null; then
  import -window root "$CRATEVIEW_DESKTOP_SHOTS/desktop-extract.png"
fi
wait_gone "$pid" 1200 || { echo "the Extract here window did not close after its success"; exit 1; }
wait "$pid"

python3 - "$work/files" "$fixtures/manifest" <<'EOF'
import hashlib, json, os, sys
files, manifests = sys.argv[1], sys.argv[2]
def tree(folder):
    found = set()
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, 'rb') as f:
                found.add((os.path.relpath(path, folder), hashlib.sha256(f.read()).hexdigest()))
    return found
def manifest(script):
    with open(os.path.join(manifests, script + '.json'), encoding='utf-8') as f:
        return {(e['install_path'].replace('\\', '/'), e['sha256']) for e in json.load(f)['files']}
assert sorted(os.listdir(files)) == ['basic-5.5.1', 'basic-5.5.1 (2)', 'basic-5.5.1.exe', 'basic-6.3.1.exe',
                                     'features-6.6.1', 'features-6.6.1.exe'], os.listdir(files)
assert tree(os.path.join(files, 'basic-5.5.1')) == {('mine.txt', hashlib.sha256(b'mine\n').hexdigest())}
for folder, script in (('basic-5.5.1 (2)', 'basic'), ('features-6.6.1', 'features')):
    got, want = tree(os.path.join(files, folder)), manifest(script)
    assert got == want, (folder, sorted(got ^ want)[:5])
    print(f'Extract here: "{folder}" holds the {len(want)} files of the {script} manifest')
EOF
