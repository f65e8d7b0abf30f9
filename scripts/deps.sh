# Sourced by run.sh and test.sh: installs the Debian packages the build needs.
# As root it installs what is missing with apt; otherwise it prints the one apt line and stops.
PP_PACKAGES_BUILD="cmake ninja-build ccache g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev libsdl2-dev libsdl2-mixer-dev libgles-dev libegl-dev libglm-dev libbullet-dev nlohmann-json3-dev libimgui-dev libstb-dev libfmt-dev fonts-dejavu-core"
PP_PACKAGES_DISPLAY="xvfb xauth libgl1-mesa-dri mesa-utils"
PP_PACKAGES_CHECK="clang libclang-rt-14-dev python3"
# The browser build: Debian's emscripten (with the Node modules its JS passes need), the tools to
# unpack Debian's source packages, and Debian's chromium for the browser test.
PP_PACKAGES_WEB="emscripten binaryen node-acorn dpkg-dev python3 python3-fonttools"
PP_PACKAGES_BROWSER="chromium"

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

# Node and npm for the browser test: any Node 18 or newer on PATH will do (a machine may bring its
# own); Debian's packages otherwise.
pp_install_node() {
  if command -v node >/dev/null && command -v npm >/dev/null; then return 0; fi
  pp_install nodejs npm
}

# apt-get source needs source entries for the archives the binary packages come from. As root,
# adds them (one file) when there are none; otherwise prints what to do and stops.
pp_enable_deb_src() {
  if grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then return 0; fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "apt-get source needs deb-src entries. Add them for the archives in /etc/apt/sources.list.d/ (as root), then run this command again."
    exit 1
  fi
  local f out=/etc/apt/sources.list.d/piggyback-deb-src.sources
  : >"$out.tmp"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && grep -q '^Types: deb$' "$f" && { sed 's/^Types: deb$/Types: deb-src/' "$f"; echo; } >>"$out.tmp"
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list >"/etc/apt/sources.list.d/piggyback-deb-src.list"
  fi
  mv "$out.tmp" "$out"
  echo "== added source entries ($out); apt-get update"
  apt-get update -qq || { echo "apt-get update failed"; exit 1; }
}
