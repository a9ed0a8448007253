#!/usr/bin/env bash
# Installs what Korvan needs to build, test and run on Debian 12. Skips apt when all is there.
set -euo pipefail

# qt6-translations-l10n: Qt's own Russian texts for the standard dialogs and buttons.
PACKAGES=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools
          qt6-serialport-dev qt6-translations-l10n libftdi1-dev libfontconfig-dev xvfb xauth
          fonts-dejavu-core clang libclang-rt-14-dev ccache)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
echo "Korvan: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
