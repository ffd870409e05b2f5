# Debian packages the build, the tests and the program need.
DAV_PACKAGES=(g++ cmake ninja-build make libgtest-dev libgmock-dev qt6-base-dev libregina3-dev regina-rexx clang libclang-rt-dev nlohmann-json3-dev libsqlite3-dev xvfb xdotool imagemagick x11-utils openbox)

dav_install_deps() {
  local missing=()
  for p in "${DAV_PACKAGES[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  echo "installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
}
