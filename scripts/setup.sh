#!/usr/bin/env bash
# Installs what the build needs (Debian 12 packages, only those missing) and configures and builds
# into build/.
# Usage: scripts/setup.sh [--programs | --bench] [extra cmake arguments...]
#   --programs  only what the window and razpoznaj need, and only those two and their manual pages
#               are built (the main job)
#   --bench     that, and Google Benchmark and the Python modules the benchmark scripts use
#               (OpenCV, scikit-image, ezdxf, SciPy); builds daljice-bench too
#   without either: everything, the tests, benchmarks, fuzzing and packaging tools included (not
#               OpenCV, which only the comparison script needs)
set -euo pipefail
cd "$(dirname "$0")/.."

programs=(
  cmake g++ make pkg-config
  qt6-base-dev libgl-dev
  libcli11-dev nlohmann-json3-dev libspng-dev libtiff-dev libjpeg62-turbo-dev
  python3-dev python3-pybind11 python3-numpy
  fonts-wine fonts-liberation2
)
checks=(
  libgtest-dev libgmock-dev libbenchmark-dev libpng-dev libtiff-tools libjpeg-turbo-progs
  xvfb xauth openbox xdotool
  clang libclang-rt-14-dev dpkg-dev
  lintian desktop-file-utils
  python3-pytest python3-ezdxf python3-pil librsvg2-bin
  python3-dask python3-distributed
)
bench=(libbenchmark-dev python3-opencv python3-skimage python3-ezdxf python3-scipy python3-numpy)
mode=all
case "${1:-}" in
  --programs) mode=programs; shift ;;
  --bench) mode=bench; shift ;;
esac
packages=("${programs[@]}")
case "$mode" in
  bench) packages+=("${bench[@]}") ;;
  all) packages+=("${checks[@]}") ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [ "$mode" != all ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDALJICE_REQUIRE_TESTS=OFF "$@"
  targets=(--target razpoznaj manual)
  [ "$mode" = programs ] || targets+=(daljice-bench)
  # Without Qt there is no window to build (the configure step said so). The list is read whole:
  # grep -q would stop reading early and, under pipefail, fail the pipe.
  known=$(cmake --build build --target help)
  if grep -qw Project1 <<< "$known"; then targets+=(Project1); fi
  cmake --build build -j"$(nproc)" "${targets[@]}"
else
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDALJICE_REQUIRE_TESTS=ON "$@"
  cmake --build build -j"$(nproc)"
fi
