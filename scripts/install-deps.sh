#!/usr/bin/env bash
# Installs every Debian/Ubuntu package the build, the program and the tests need.
# Does nothing when all of them are present; uses sudo when not run as root.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config clang-format
  qt6-base-dev qt6-declarative-dev qt6-serialport-dev qt6-positioning-dev qt6-multimedia-dev
  libqt6sql6-sqlite qt6-qpa-plugins libqt6positioning6-plugins qt6-image-formats-plugins
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-dialogs qml6-module-qtquick-layouts qml6-module-qtquick-window
  qml6-module-qtquick-shapes qml6-module-qtquick-localstorage qml6-module-qt-labs-qmlmodels qml6-module-qt-labs-folderlistmodel
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript qml6-module-qtmultimedia qml6-module-qtpositioning
  qml6-module-qttest
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-alsa gstreamer1.0-pulseaudio
  socat xvfb xauth x11-utils imagemagick fonts-liberation tzdata sqlite3 libsqlite3-dev libbenchmark-dev libzip-dev zip unzip libyaml-cpp-dev
  libgdal-dev gdal-bin libgeographiclib-dev
  dpkg-dev help2man librsvg2-bin lintian xdotool pngquant
  libpq-dev postgresql postgresql-15-postgis-3
  chromium libxml2-utils r-base-core libnova-dev
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq "${missing[@]}"
