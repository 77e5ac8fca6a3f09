#!/usr/bin/env bash
# Extracts the marked texts into po/<domain>/<domain>.pot: sources under
# dialogs/ form the "dialogs" domain, the unpack tool's (innounp/, with its
# own keywords) the "innounp" domain, all others the default one.
#   po/update-pot.sh          templates only
#   po/update-pot.sh --merge  also merge the templates into every <lang>.po
set -euo pipefail
cd "$(dirname "$0")/.."

keywords=(--keyword= --keyword=_ --keyword=DGettext:2 --keyword=N_ --keyword=LoadResString)
tool_keywords=(--keyword= --keyword=Tr --keyword=TrN:1,2 --keyword=Counted:1,2 --keyword=N_)
common=(--language=C++ --from-code=UTF-8 --add-comments=TRANSLATORS: --sort-by-file
        --package-name=Crateview --msgid-bugs-address=crateview@users.noreply.codeberg.org)

sources() {
  find app driver contents settings i18n versioninfo util "$@" -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | LC_ALL=C sort
}

extract() {
  local domain=$1; shift
  local keywords=("${keywords[@]}")
  [ "$domain" = innounp ] && keywords=("${tool_keywords[@]}")
  local pot=po/$domain/$domain.pot
  local list
  list=$(mktemp)
  "$@" >"$list"
  # --force-po: a domain without marked texts yet still gets its template.
  xgettext "${keywords[@]}" "${common[@]}" --force-po --files-from="$list" --output="$pot" \
    || { rm -f "$list"; echo "xgettext failed for $domain" >&2; exit 1; }
  rm -f "$list"
  echo "wrote $pot"
  if [ "${merge:-}" = 1 ]; then
    for po in po/"$domain"/*.po; do
      [ -e "$po" ] || continue
      msgmerge --quiet --update --backup=none "$po" "$pot"
      echo "merged $po"
    done
  fi
}

merge=
[ "${1:-}" = --merge ] && merge=1

dialogs_sources() { find dialogs -type f \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort; }
default_sources() { sources; }
innounp_sources() { find innounp base innosetup -type f \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort; }

extract default default_sources
extract dialogs dialogs_sources
extract innounp innounp_sources
