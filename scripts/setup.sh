#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
set -euo pipefail
# ninja-build and lld: the build tool and the linker the builds use where they are there.
# xvfb and libx11-dev: the test of the program's windows at a real X server.
packages=(cmake g++ make ninja-build lld python3 libgtest-dev qt6-base-dev libqcustomplot-dev nlohmann-json3-dev libgl-dev xvfb libx11-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
