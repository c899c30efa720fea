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
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  # sudo leaves the caller's environment behind: the front end is set on its far side
  local apt=($sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
  "${apt[@]}" update -qq
  "${apt[@]}" install -y -qq --no-install-recommends --no-upgrade "${missing[@]}" >/dev/null
}
