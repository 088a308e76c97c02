#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
# With --fuzz, also clang and its sanitizer and fuzzer runtimes (for scripts/fuzz.sh and CI's
# build: a clang that takes C++20's parenthesised aggregate initialisation, as GCC does, and the
# linker of its own release, which CI's build links with); with
# --bench, also the physics library the collision benchmark measures itself against (for
# scripts/bench.sh; the engine never links it).
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  zlib1g-dev libpng-dev libboost-dev libvorbis-dev libogg-dev
  libopenal-dev
  libsdl2-dev libepoxy-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  glslang-tools libmeshoptimizer-dev
  libenet-dev
  xvfb
  # The multiplayer tests' faults between network namespaces: loss by nftables, delay, jitter and
  # duplicates by a hub switch and a wire filter (the kernel has no delay queue of its own here).
  iproute2 nftables vde-switch vde-wirefilter
)

case "${1:-}" in
  --fuzz) packages+=(clang-19 libclang-rt-19-dev lld-19) ;;
  --bench) packages+=(libbullet-dev) ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
