#!/usr/bin/env bash
# Installs what building, running and testing the program needs on Debian 12,
# only the packages that are missing, and generates the locales that the
# tests require.
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools
  libsqlite3-dev libjsoncpp-dev libzip-dev libxcb1-dev zlib1g-dev zipcmp zipmerge ziptool xvfb xauth
  fonts-dejavu-core fonts-liberation zip unzip python3 ccache locales tzdata
  poppler-utils unrtf desktop-file-utils shared-mime-info xdg-utils libfile-mimeinfo-perl libglib2.0-bin
  clang libclang-rt-14-dev lld
  qt6-translations-l10n libssl-dev)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The locales whose conventions the tests pin: the German one for the
# locale-independence tests, and those of the formatting tests (negative
# amounts as each locale writes them).
for loc in de_DE en_US en_GB fr_FR ru_RU pt_BR es_ES nl_NL; do
  if ! locale -a 2>/dev/null | grep -qi "^${loc}\.utf-\?8$"; then
    echo "Generating the ${loc}.UTF-8 locale"
    "${sudo_cmd[@]}" localedef -i "$loc" -f UTF-8 "${loc}.UTF-8"
  fi
done
