# Sourced by the scripts that install Debian packages (setup, web, fuzz, icons, web/deps.sh):
#   . scripts/lib/packages.sh; ensure_packages NAME PACKAGE...
# ensure_packages installs those of the PACKAGEs that dpkg does not list as installed, with
# apt-get as root or through sudo, and says so under NAME (the calling script's). With every
# package present it only asks dpkg and returns; without root or sudo it names the missing
# packages and fails.

# Prints the PACKAGEs that are not installed, one a line.
missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

ensure_packages() {
  local name=$1
  shift
  local missing
  mapfile -t missing < <(missing_packages "$@")
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "$name: not root and no sudo; install these packages: ${missing[*]}" >&2
      return 1
    fi
    sudo=(sudo)
  fi
  echo "$name: installing ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
