#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo pass their own validators (exit 77: a validator is missing),
# and the files that ship with the game agree with each other: one version, one licence, real screenshots.
# Usage: validate.sh <source dir>
set -uo pipefail
src=$1
dist=$src/dist
status=0
fail() { echo "$*"; status=1; }

# --- What no validator knows: the files agree ---------------------------------------------------
version=$(sed -n 's/^project(Zorvigil VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
[ -n "$version" ] || fail "no project version in CMakeLists.txt"
release=$(grep -m1 -o '<release version="[^"]*" date="[^"]*"' "$dist"/*.metainfo.xml)
[[ $release == "<release version=\"$version\" "* ]] || fail "the metainfo's latest release is not $version: $release"
release_date=${release##*date=\"}
release_date=${release_date%\"}
changelog=$(head -n1 "$dist/debian/changelog")
[[ $changelog == "zorvigil ($version) "* ]] || fail "dist/debian/changelog does not start with version $version: $changelog"
manual=$(grep -m1 '^\.TH ' "$dist/zorvigil.6")
[ "$manual" = ".TH ZORVIGIL 6 \"$release_date\" \"Zorvigil $version\" \"Games\"" ] ||
  fail "the manual page's .TH is not version $version of $release_date: $manual"
licence=$(sed -n 's|.*<project_license>\(.*\)</project_license>.*|\1|p' "$dist"/*.metainfo.xml)
grep -qx "License: $licence" "$dist/debian/copyright" ||
  fail "dist/debian/copyright does not state the metainfo's licence $licence"
# Each screenshot is one of docs/screenshots, at the size the metainfo gives (from the PNG header).
while read -r width height name; do
  png=$src/docs/screenshots/$name
  if [ ! -f "$png" ]; then
    fail "the metainfo shows $name, which is not in docs/screenshots"
    continue
  fi
  size=$(od -An -tu1 -j16 -N8 "$png" | awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
  [ "$size" = "$width $height" ] || fail "docs/screenshots/$name is $size, the metainfo says $width $height"
done < <(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">.*/\([^/]*\)</image>.*|\1 \2 \3|p' "$dist"/*.metainfo.xml)
grep -q '<screenshot type="default">' "$dist"/*.metainfo.xml || fail "the metainfo has no default screenshot"

# --- The validators ------------------------------------------------------------------------------
for tool in desktop-file-validate appstreamcli; do
  if ! command -v "$tool" >/dev/null; then
    [ $status -ne 0 ] && exit $status
    echo "SKIP: $tool is not installed (scripts/deps.sh test)"
    exit 77
  fi
done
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
