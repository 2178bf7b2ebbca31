#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo pass their own validators (exit 77: a validator is missing).
# Usage: validate.sh <source dir>
set -uo pipefail
dist=$1/dist
for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/deps.sh test)"; exit 77; }
done
status=0
desktop-file-validate "$dist"/*.desktop || status=1
# --no-net: the test machine has no network; the checks of the file itself all run.
appstreamcli validate --no-net --pedantic "$dist"/*.metainfo.xml || status=1
# The metainfo launches the desktop entry that ships beside it.
launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$dist"/*.metainfo.xml)
[ -f "$dist/$launchable" ] || { echo "metainfo names $launchable, which is not in dist/"; status=1; }
# The icon the entry names is the one installed.
icon=$(sed -n 's/^Icon=//p' "$dist"/*.desktop)
[ "$icon" = zorvigil ] || { echo "desktop entry names icon '$icon', the install rules give 'zorvigil'"; status=1; }
exit $status
