# shellcheck shell=bash
# Sourced by the scripts that need Debian packages.
#   install_missing_packages PACKAGE...
# installs through apt-get those of the packages that are not installed, and nothing else.
install_missing_packages() {
  local p status missing=()
  for p in "$@"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  # sudo leaves the caller's environment behind: the front end is set on its far side
  local apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
  [ "$(id -u)" -eq 0 ] || apt=(sudo "${apt[@]}")
  "${apt[@]}" update -qq
  "${apt[@]}" install -y -qq --no-install-recommends --no-upgrade "${missing[@]}" >/dev/null
}
