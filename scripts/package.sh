#!/usr/bin/env bash
# Builds the Debian package, installs it, checks the installed programs, and removes it again.
# Usage: scripts/package.sh [--keep]   (--keep leaves the package installed)
set -euo pipefail
cd "$(dirname "$0")/.."
[ -d build ] || bash scripts/setup.sh
cmake --build build -j"$(nproc)"
(cd build && cpack -G DEB > /dev/null)
deb=$(ls -t build/daljice_*.deb | head -n 1)
echo "package: $deb"
dpkg-deb --info "$deb" | grep -E 'Depends|Version'

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get install -y -q "./$deb" > /dev/null
trap '[ "${1:-}" = --keep ] || "${sudo_cmd[@]}" apt-get remove -y -q daljice > /dev/null' EXIT

/usr/bin/razpoznaj --version
expected=$'a=90, b=-184\nZ: X=184,Y=30\nK: X=184,Y= 257'
got=$(/usr/bin/razpoznaj)
if [ "$got" != "$expected" ]; then
  echo "package: the installed razpoznaj gave:"; echo "$got"; exit 1
fi
for f in /usr/bin/Project1 /usr/share/applications/daljice.desktop \
         /usr/share/icons/hicolor/scalable/apps/daljice.svg /usr/share/man/man1/razpoznaj.1.gz; do
  [ -e "$f" ] || { echo "package: $f is missing"; exit 1; }
done
if command -v desktop-file-validate > /dev/null; then desktop-file-validate /usr/share/applications/daljice.desktop; fi
echo "package: installed, checked and removed"
