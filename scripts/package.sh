#!/usr/bin/env bash
# Builds the Debian package from a release build in build-release/ (optimised, no debug
# information, programs stripped), installs it, checks the installed files and programs, and
# removes it again. The build must give no compiler warning, and lintian (when installed:
# scripts/setup.sh installs it) nothing above informational.
# Usage: scripts/package.sh [--keep] [extra cmake arguments...]
#   --keep  leaves the package installed
#   e.g.    scripts/package.sh -DDALJICE_MAINTAINER="Ana Novak <ana@example.org>"
set -euo pipefail
cd "$(dirname "$0")/.."
keep=no
if [ "${1:-}" = --keep ]; then keep=yes; shift; fi
[ -d build ] || bash scripts/setup.sh --programs

# Only what the package holds is built: the install step would otherwise build every test and
# benchmark first.
# The package installs under /usr, where the Python module goes to lib/python3/dist-packages.
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DDALJICE_REQUIRE_TESTS=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DCMAKE_INSTALL_PREFIX=/usr "$@" > /dev/null
targets=(razpoznaj manual)
# The target list is read whole first: grep -q would close the pipe early and fail it.
available=$(cmake --build build-release --target help)
if grep -qw Project1 <<< "$available"; then targets+=(Project1); fi
if grep -qw _daljice <<< "$available"; then targets+=(_daljice); fi
log=build-release/build.log
if ! cmake --build build-release -j"$(nproc)" --target "${targets[@]}" > "$log" 2>&1; then
  cat "$log"; exit 1
fi
# Only what was compiled in this call shows in the log; an unchanged tree compiles nothing.
if grep -q 'warning:' "$log"; then
  grep -A3 'warning:' "$log"; echo "package: the release build gave compiler warnings"; exit 1
fi
(cd build-release && cpack -G DEB > /dev/null)
deb=$(ls -t build-release/daljice_*.deb | head -n 1)
echo "package: $deb ($(du -k "$deb" | cut -f1) KiB)"
dpkg-deb --info "$deb" | grep -E 'Depends|Version|Maintainer'
if command -v lintian > /dev/null; then
  lintian --fail-on error,warning "$deb"
  echo "package: lintian found nothing above informational"
  # The informational and pedantic tags, shown; each one left is explained in docs/development.md.
  lintian -I --pedantic "$deb" | sed 's/^/package: lintian: /' || true
else
  echo "package: lintian is not installed (bash scripts/setup.sh installs it); not checked"
fi

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get install -y -q "./$deb" > /dev/null
installed_files=$(dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$')
finish() {
  if [ "$keep" = yes ]; then
    echo "package: left installed (--keep); remove it with: apt-get remove daljice"
  else
    "${sudo_cmd[@]}" apt-get remove -y -q daljice > /dev/null
    # Removing it leaves nothing behind: no file of it, no folder of its own, no configuration.
    local left=""
    for f in $installed_files /usr/share/doc/daljice /usr/lib/python3/dist-packages/daljice; do
      [ -e "$f" ] && left+=" $f"
    done
    if [ -n "$left" ] || dpkg-query -W -f='${Status}' daljice 2>/dev/null | grep -q config-files; then
      echo "package: apt-get remove left behind:$left"; exit 1
    fi
    echo "package: removed, nothing left behind"
  fi
}
trap finish EXIT

/usr/bin/razpoznaj --version
# The installed README's quick start, with the installed example.
[ "$(/usr/bin/razpoznaj --drawing /usr/share/doc/daljice/examples/office-plan.png | wc -l)" -gt 1000 ] ||
  { echo "package: the installed example gave few segments"; exit 1; }
expected=$'a=90, b=-184\nZ: X=184,Y=30\nK: X=184,Y= 257'
got=$(/usr/bin/razpoznaj < /dev/null)
if [ "$got" != "$expected" ]; then
  echo "package: the installed razpoznaj gave:"; echo "$got"; exit 1
fi
for f in /usr/bin/Project1 /usr/share/applications/daljice.desktop \
         /usr/share/icons/hicolor/scalable/apps/daljice.svg /usr/share/man/man1/razpoznaj.1.gz \
         /usr/share/man/man1/Project1.1.gz /usr/share/doc/daljice/copyright \
         /usr/share/doc/daljice/changelog.gz /usr/share/doc/daljice/README.md \
         /usr/share/doc/daljice/examples/office-plan.png; do
  [ -e "$f" ] || { echo "package: $f is missing"; exit 1; }
done
module=/usr/lib/python3/dist-packages/daljice
if [[ " ${targets[*]} " == *" _daljice "* ]]; then
  got=$(cd / && /usr/bin/python3 -c 'import daljice, numpy as np
p = np.full((300, 400), 255, np.uint8); p[30:259, 184] = 0
print(daljice.detect(p).segments.tolist())')
  if [ "$got" != "[[184.0, 30.0, 184.0, 257.0]]" ]; then echo "package: the installed module gave: $got"; exit 1; fi
  echo "package: the Python module in $module imports and detects"
fi
for f in /usr/bin/razpoznaj /usr/bin/Project1 $module/_daljice*.so; do
  [ -e "$f" ] || continue
  if readelf -S "$f" | grep -qE '\.symtab|\.debug_|\.comment'; then echo "package: $f is not stripped"; exit 1; fi
  if ! readelf -h "$f" | grep -q 'Type: *DYN'; then echo "package: $f is not position-independent"; exit 1; fi
  echo "package: $f $(du -k "$f" | cut -f1) KiB, stripped, position-independent"
done
if command -v desktop-file-validate > /dev/null; then desktop-file-validate /usr/share/applications/daljice.desktop; fi
echo "package: installed and checked"
