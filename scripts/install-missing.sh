# shellcheck shell=bash
# Sourced by the dependency scripts: install_missing_packages PACKAGE... installs, through
# apt-get, those of the Debian packages that are not installed yet (as root or with sudo);
# `apt-get update` runs only when something is missing. Sets installed_packages to what it
# installed (empty when everything was there).
install_missing_packages() {
  installed_packages=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$'; then
      installed_packages+=("$package")
    fi
  done
  if [ ${#installed_packages[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${installed_packages[*]}"
  local sudo=
  if [ "$(id -u)" -ne 0 ]; then
    sudo=sudo
  fi
  # Another apt run on the machine (another checkout's script) is waited for, not failed on.
  local wait_for_lock=(-o DPkg::Lock::Timeout=600)
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get "${wait_for_lock[@]}" update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get "${wait_for_lock[@]}" install -y -qq \
    --no-install-recommends "${installed_packages[@]}" >/dev/null
}
