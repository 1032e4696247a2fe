#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Velmora need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

PACKAGES=(
  cmake g++ make pkg-config clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  fonts-dejavu-core
  nlohmann-json3-dev libcurl4-openssl-dev libssl-dev libicu-dev
  libsqlite3-dev libpq-dev libcpp-httplib-dev
  postgresql
)
# Extra packages a subsystem asks for are listed one per line in scripts/packages.d/*.
if compgen -G "$(dirname "$0")/packages.d/*" >/dev/null; then
  while read -r p; do
    [[ -n "$p" && "$p" != \#* ]] && PACKAGES+=("$p")
  done < <(cat "$(dirname "$0")"/packages.d/*)
fi

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${PACKAGES[@]}"
