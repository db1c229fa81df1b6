#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the benchmarks and the Debian package
# (cpack with dpkg-shlibdeps and file; lintian, desktop-file-validate, appstreamcli) need.
# qt6-l10n-tools: lrelease, which makes the window's English (.qm) at build time (the Qt 6
# translation tools alone; qt6-tools-dev would add Designer's libraries for CMake functions
# that a custom command does as well). xclip sets the X clipboard in the clipboard tests,
# imagemagick's import takes their screenshots; libxcb1-dev for the window start benchmark,
# which watches windows being mapped.
# Idempotent: packages already present are skipped, and `apt-get update` runs
# only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format ccache
  libicu-dev libpcre2-dev libcurl4-openssl-dev libssl-dev qt6-base-dev
  qt6-l10n-tools
  nlohmann-json3-dev libcli11-dev libsqlite3-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  nginx tinyproxy openssl curl hyperfine time
  xvfb xauth xdotool x11-utils fonts-wqy-microhei xclip imagemagick libxcb1-dev
  clang libclang-rt-14-dev llvm
  dpkg-dev file lintian desktop-file-utils appstream
)

# shellcheck source=scripts/install-missing.sh
source "$(dirname "$0")/install-missing.sh"
install_missing_packages "${packages[@]}"
if [ ${#installed_packages[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  sudo=sudo
else
  sudo=
fi
# Debian starts the packaged services on install; the tests run their own
# instances on loopback ports, so the system-wide ones are not needed.
for service in nginx tinyproxy; do
  if command -v systemctl >/dev/null 2>&1; then $sudo systemctl stop "$service" >/dev/null 2>&1 || true; fi
  $sudo service "$service" stop >/dev/null 2>&1 || true
done
