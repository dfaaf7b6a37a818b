#!/bin/sh
# Installs the Debian 12 packages the build, the tests, the benchmarks and the
# fuzz targets need. Safe to run again; installs only what is missing.
set -e
PKGS="build-essential cmake ninja-build ccache git pkg-config lld
      libgtest-dev libgmock-dev googletest libbenchmark-dev
      fp-compiler fp-units-rtl fp-units-fcl
      clang-14 libclang-rt-14-dev
      python3-pil libwmf-bin gsfonts imagemagick
      python3 python3-numpy python3-scipy python3-crcmod python3-matplotlib python3-shapely
      zlib1g-dev libjpeg-dev libfftw3-dev libsqlite3-dev libftdi1-dev
      libmuparser-dev
      linuxcnc-uspace
      libbluetooth-dev python3-dbusmock dbus
      qt6-base-dev qt6-svg-dev qt6-translations-l10n libqcustomplot-dev xvfb xauth xdotool fontconfig fonts-liberation fonts-dseg libemf2svg-dev emf2svg libuemf-dev poppler-utils pxlib-dev libtiff-tools
      at-spi2-core dbus-x11 python3-gi gir1.2-atspi-2.0
      srecord python3-intelhex
      libreoffice-calc python3-uno
      libxml2-utils python3-xlrd"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""
  [ "$(id -u)" = 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
fi
