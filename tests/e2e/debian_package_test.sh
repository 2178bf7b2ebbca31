#!/usr/bin/env bash
# Installed like a Debian game: scripts/package.sh builds the .deb from this build tree, lintian
# finds no error or warning, `dpkg -i` installs it on this machine, /usr/games/zorvigil started from
# another folder with a temporary HOME reaches the main menu, and `dpkg -r` leaves none of its files
# behind. Needs root or passwordless sudo (exit 77 otherwise); a zorvigil package already installed
# is never touched.
source "$(dirname "$0")/harness.sh"

# dpkg waits for nobody: another installation holding its lock is waited out.
dpkg_locked() {
  local i out
  for i in $(seq 1 60); do
    out=$($root dpkg "$@" 2>&1) && { echo "$out" >>"$E2E_WORK/dpkg.log"; return 0; }
    echo "$out" >>"$E2E_WORK/dpkg.log"
    grep -q 'lock' <<<"$out" || return 1
    sleep 2
  done
  return 1
}
# Not installed, not even its configuration: dpkg has no record or a "not-installed" one.
package_gone() {
  local status
  status=$(dpkg-query -W -f='${Status}' zorvigil 2>/dev/null)
  [ -z "$status" ] || [ "$status" = "unknown ok not-installed" ]
}

root=""
if [ "$(id -u)" -ne 0 ]; then
  sudo -n true 2>/dev/null || { echo "[e2e] SKIP: installing a package needs root or passwordless sudo" >&2; exit 77; }
  root="sudo -n"
fi
e2e_init "$@"
for tool in lintian dpkg-deb dpkg-shlibdeps file cpack man desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { e2e_fail "$tool is not installed (scripts/deps.sh test)"; e2e_finish; }
done

if ! package_gone; then
  e2e_fail "a zorvigil package is already on this machine ($(dpkg-query -W -f='${Version} ${Status}' zorvigil)); remove it first"
  e2e_finish
fi

build=$(cd "$(dirname "$E2E_EXE")/../.." && pwd)
deb=$("$E2E_SRC/scripts/package.sh" "$build" "$E2E_WORK/deb") || { e2e_fail "scripts/package.sh"; e2e_finish; }
version=$("$E2E_EXE" --version | sed -n 's/^Zorvigil //p')
e2e_check "the package is named zorvigil_${version}_amd64.deb ($(basename "$deb"))" \
  test "$(basename "$deb")" = "zorvigil_${version}_$(dpkg --print-architecture).deb"
e2e_check "section games" test "$(dpkg-deb -f "$deb" Section)" = games
depends=$(dpkg-deb -f "$deb" Depends)
for library in libglfw3 libvulkan1 libportaudio2 libvorbisfile3 libc6; do
  e2e_check "depends on $library, found from the linked libraries" grep -qE "(^|, )$library( |,|$)" <<<"$depends"
done
e2e_check "recommends a Vulkan driver" test "$(dpkg-deb -f "$deb" Recommends)" = "mesa-vulkan-drivers | vulkan-icd"

# Lintian's verdict, all of it kept with the work files.
lintian --info --pedantic "$deb" >"$E2E_WORK/lintian.txt" 2>&1
e2e_check "lintian: no error or warning ($(grep -cE '^[EW]: ' "$E2E_WORK/lintian.txt"))" \
  bash -c "! grep -E '^[EW]: ' '$E2E_WORK/lintian.txt' >&2"

# Every path the package holds, for the check after removal; directories the system already has stay.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^/\?$' | sort >"$E2E_WORK/contents"
while read -r path; do
  [ -e "$path" ] && echo "$path"
done <"$E2E_WORK/contents" >"$E2E_WORK/existing-before"
installed=0
remove_package() { [ "$installed" = 1 ] && dpkg_locked -r zorvigil && installed=0; }
# A failed run never leaves the package on the machine; a game still running is stopped first.
finish_removed() {
  if e2e_app_running; then
    kill -9 "$E2E_APP_PID" 2>/dev/null
    wait "$E2E_APP_PID" 2>/dev/null
  fi
  remove_package
  e2e_cleanup
}
trap finish_removed EXIT

if dpkg_locked -i "$deb"; then
  installed=1
else
  cat "$E2E_WORK/dpkg.log" >&2
  e2e_fail "dpkg -i"
  e2e_finish
fi
game=/usr/games/zorvigil
for f in "$game" /usr/share/games/zorvigil/data/Models/gate_complex.obj /usr/share/games/zorvigil/data/Audio/GameOver.ogg \
  /usr/share/games/zorvigil/shaders/Scene.vert.spv /usr/share/applications/org.zorvigil.Zorvigil.desktop \
  /usr/share/metainfo/org.zorvigil.Zorvigil.metainfo.xml /usr/share/icons/hicolor/256x256/apps/zorvigil.png \
  /usr/share/man/man6/zorvigil.6.gz /usr/share/doc/zorvigil/copyright /usr/share/doc/zorvigil/changelog.gz; do
  e2e_check "installed $f" test -f "$f"
done
e2e_check "the installed desktop entry validates" desktop-file-validate /usr/share/applications/org.zorvigil.Zorvigil.desktop
e2e_check "the installed desktop entry starts zorvigil" grep -qx 'Exec=zorvigil' /usr/share/applications/org.zorvigil.Zorvigil.desktop
e2e_check "the installed metainfo validates and provides zorvigil" bash -c \
  "appstreamcli validate --no-net /usr/share/metainfo/org.zorvigil.Zorvigil.metainfo.xml >&2 &&
   grep -q '<binary>zorvigil</binary>' /usr/share/metainfo/org.zorvigil.Zorvigil.metainfo.xml"
e2e_check "man finds the manual page" test "$(man -w zorvigil 2>/dev/null)" = /usr/share/man/man6/zorvigil.6.gz

# The installed game, from another folder, as a player with a home of their own.
home=$E2E_WORK/home
elsewhere=$E2E_WORK/elsewhere
mkdir -p "$home" "$elsewhere"
export HOME=$home
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
(cd "$elsewhere" && exec stdbuf -oL -eL "$game") >>"$E2E_LOG" 2>&1 &
E2E_APP_PID=$!
e2e_wait_window 120 || e2e_finish
e2e_check "/usr/games/zorvigil reaches the main menu" e2e_wait_line '^Switched to MainMenuLayer$' 120
sleep 1
e2e_close_app
e2e_wait_exit 60
e2e_check "the game exits 0 (got ${E2E_EXIT:-none})" test "${E2E_EXIT:-none}" = 0
e2e_check "nothing in the working directory" test -z "$(ls -A "$elsewhere")"

# Removed, nothing of it is left: no file, no directory it brought, no dpkg record.
if remove_package; then
  e2e_log "ok: dpkg -r zorvigil"
else
  cat "$E2E_WORK/dpkg.log" >&2
  e2e_fail "dpkg -r zorvigil"
fi
left=$(while read -r path; do
  [ -e "$path" ] && ! grep -qxF "$path" "$E2E_WORK/existing-before" && echo "$path"
done <"$E2E_WORK/contents")
e2e_check "no installed file left after dpkg -r (left: $(echo $left))" test -z "$left"
e2e_check "dpkg keeps no record of the package" package_gone
e2e_finish
