#!/usr/bin/env bash
# Extracts the marked texts into po/<domain>/<domain>.pot: sources under
# dialogs/ form the "dialogs" domain, the unpack tool's (innounp/, base/ and
# innosetup/, with its own keywords) the "innounp" domain, all others the
# default one; the built-in message texts (LoadResString, N_BUILTIN) of every
# source but the tool's form "toolkit10", the second catalog LoadResString
# searches.
#   po/update-pot.sh          templates only
#   po/update-pot.sh --merge  also merge the templates into every <lang>.po
set -euo pipefail
cd "$(dirname "$0")/.."

keywords=(--keyword= --keyword=_ --keyword=DGettext:2 --keyword=N_
  --keyword=NGettext:1,2 --keyword=DNGettext:2,3)
builtin_keywords=(--keyword= --keyword=LoadResString --keyword=N_BUILTIN)
tool_keywords=(--keyword= --keyword=Tr --keyword=TrN:1,2 --keyword=Counted:1,2 --keyword=N_)
common=(--language=C++ --from-code=UTF-8 --add-comments=TRANSLATORS: --sort-by-file
        --package-name=Crateview --msgid-bugs-address=crateview@users.noreply.codeberg.org)

sources() {
  find app driver contents settings i18n versioninfo util "$@" -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | LC_ALL=C sort
}

extract() {
  local domain=$1; shift
  local -a marks=("${keywords[@]}")
  [ "$domain" = toolkit10 ] && marks=("${builtin_keywords[@]}")
  [ "$domain" = innounp ] && marks=("${tool_keywords[@]}")
  local pot=po/$domain/$domain.pot
  local list
  list=$(mktemp)
  "$@" >"$list"
  # --force-po: a domain without marked texts yet still gets its template.
  xgettext "${marks[@]}" "${common[@]}" --force-po --files-from="$list" --output="$pot" \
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
builtin_sources() { sources dialogs; }
innounp_sources() { find innounp base innosetup -type f \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort; }

extract default default_sources
extract dialogs dialogs_sources
extract toolkit10 builtin_sources
extract innounp innounp_sources
