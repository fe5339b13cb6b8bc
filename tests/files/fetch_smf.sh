#!/bin/sh
# Fetches MIDI files made by others into DEST, from Debian packages: the
# openmsx music set for openttd and timidity's example file. They are
# unpacked for the tests and benchmarks and never committed. Prints nothing
# on success; exits 1 when the packages cannot be had.
set -u
dest=${1:?usage: fetch_smf.sh DEST}
# Tests run in parallel and share DEST: one fetches, the others wait for it.
mkdir -p "$(dirname "$dest")" || exit 1
exec 9>"$dest.lock"
flock 9 || exit 1
[ -f "$dest/.complete" ] && exit 0
rm -rf "$dest"
mkdir -p "$dest/debs" "$dest/files" || exit 1
cd "$dest/debs" || exit 1
fetch() { apt-get download openttd-openmsx timidity >/dev/null 2>&1; }
if ! fetch; then
  # A machine whose package lists were never read: read them once (root only).
  [ "$(id -u)" -eq 0 ] && apt-get update -qq >/dev/null 2>&1 && fetch || exit 1
fi
for deb in *.deb; do
  dpkg-deb -x "$deb" ../root || exit 1
done
cd .. || exit 1
find root -iname '*.mid.gz' -exec gunzip -f {} \;
find root -iname '*.mid' -exec cp {} files/ \;
ls files/*.mid >/dev/null 2>&1 || exit 1
touch .complete
