#!/usr/bin/env bash
# Installs every Debian package that the build, the application, the tests and the demo need.
# Idempotent: when everything is present it returns at once.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ninja-build
  clang libclang-rt-14-dev llvm
  qtbase5-dev qtbase5-dev-tools qtdeclarative5-dev qtquickcontrols2-5-dev
  libqt5xmlpatterns5-dev libqt5svg5-dev libqt5sql5-sqlite
  qml-module-qtquick2 qml-module-qtquick-window2 qml-module-qtquick-layouts
  qml-module-qtquick-controls qml-module-qtquick-controls2 qml-module-qtquick-templates2
  qml-module-qtquick-dialogs qml-module-qtquick-privatewidgets qml-module-qt-labs-folderlistmodel
  qml-module-qt-labs-settings qml-module-qtquick-particles2 qml-module-qtgraphicaleffects
  qml-module-qtqml-statemachine qml-module-qtqml-models2 qml-module-qtquick-extras
  qt5-qmltooling-plugins qtdeclarative5-dev-tools
  libcurl4-openssl-dev
  libbenchmark-dev
  python3 python3-pyftpdlib python3-pil
  iproute2 util-linux procps
  xvfb xauth imagemagick
  fonts-dejavu-core fonts-roboto
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
