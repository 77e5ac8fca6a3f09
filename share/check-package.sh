#!/usr/bin/env bash
# The checks a Debian maintainer runs on the package, each of which must
# report no error: lintian on the .deb, desktop-file-validate on every desktop
# file, appstreamcli on the metainfo and man on the manual pages, all as the
# package holds them.
#   share/check-package.sh build/crateview_<version>_<arch>.deb
set -euo pipefail
deb=$(realpath "$1")
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
failed=0

echo "== lintian"
# Tags at warning level and above; the README lists those that stay and why.
if ! lintian --fail-on error --display-level '>=warning' "$deb"; then
  failed=1
fi

echo "== desktop-file-validate"
while IFS= read -r -d '' file; do
  if desktop-file-validate "$file"; then echo "${file#"$root"}: ok"; else failed=1; fi
done < <(find "$root" -name '*.desktop' -print0)

echo "== appstreamcli validate --no-net"
for file in "$root"/usr/share/metainfo/*.xml; do
  appstreamcli validate --no-net "$file" || failed=1
done

echo "== man --warnings"
for page in "$root"/usr/share/man/man1/*.1.gz; do
  # Any warning groff gives goes to standard error.
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then echo "$warnings"; failed=1; else echo "${page#"$root"}: ok"; fi
done

echo "== contents"
dpkg-deb -f "$deb" Package Version Architecture Depends Recommends
if [ $failed -ne 0 ]; then
  echo "Package checks failed." >&2
  exit 1
fi
echo "Package checks passed: $deb"
