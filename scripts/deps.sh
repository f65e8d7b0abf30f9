# Sourced by run.sh and test.sh: installs the Debian packages the build needs.
# As root it installs what is missing with apt; otherwise it prints the one apt line and stops.
PP_PACKAGES_BUILD="cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev libsdl2-dev libsdl2-mixer-dev libgles-dev libegl-dev libglm-dev libbullet-dev nlohmann-json3-dev libimgui-dev libstb-dev libfmt-dev fonts-dejavu-core"
PP_PACKAGES_DISPLAY="xvfb xauth libgl1-mesa-dri mesa-utils"
PP_PACKAGES_CHECK="clang libclang-rt-14-dev"

pp_install() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "== installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null || {
      echo "apt-get failed"; exit 1; }
  else
    echo "Missing Debian packages. Run this once, then run this command again:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
}
