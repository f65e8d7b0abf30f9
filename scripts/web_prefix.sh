#!/usr/bin/env bash
# Builds the platform libraries of the browser build for WebAssembly from Debian's own source
# packages (apt-get source: SDL2, Bullet, Dear ImGui) with Debian's emscripten, into a prefix in
# the user's cache folder, and prints that prefix's path as its last line of output.
#
#   bash scripts/web_prefix.sh            build when missing (about 5 minutes on 2 cores), else reuse
#   bash scripts/web_prefix.sh --path     print the path the prefix has (or would have) and stop
#
# The prefix is keyed by the source package versions, the emscripten version and the hash of
# this script and of the ImGui build file, so a new Debian upload or an edit here builds a fresh
# one; older keys are removed. Nothing is written into the repository.
# Environment: PP_WASM_CACHE (default ${XDG_CACHE_HOME:-$HOME/.cache}/piggyback-payday/wasm-prefix),
# PP_WEB_JOBS (default: the number of cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${PP_WASM_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/piggyback-payday/wasm-prefix}
jobs=${PP_WEB_JOBS:-$(nproc)}
only_path=0
[ "${1:-}" = --path ] && only_path=1

. "$root/scripts/deps.sh"
pp_install $PP_PACKAGES_BUILD $PP_PACKAGES_WEB >&2
pp_install_node >&2
pp_enable_deb_src >&2

# Debian's emscripten runs Node for its JS passes and finds Debian's acorn only on this path (a
# Node from another repository does not search it).
export NODE_PATH=/usr/share/nodejs
# emcmake's default emulator adds a flag that Node 20 refuses; Node 18+ also needs fetch off for
# emscripten 3.1.6's loader to read files.
emulator="-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch"

src_version() {  # source package -> the version apt-get source fetches
  apt-cache showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -n 1
}
sdl_v=$(src_version libsdl2)
bullet_v=$(src_version bullet)
imgui_v=$(src_version imgui)
for v in sdl_v bullet_v imgui_v; do
  [ -n "${!v}" ] || { echo "web_prefix: no source package for ${v%_v} (apt-get update, deb-src entries?)" >&2; exit 1; }
done
emcc_v=$(emcc --version 2>/dev/null | head -n 1 | sed 's/.* \([0-9][0-9.]*\).*/\1/')
recipe=$(cat "$0" "$root/cmake/web/imgui/CMakeLists.txt" | sha256sum | cut -c1-12)
key="sdl2-$sdl_v.bullet-$bullet_v.imgui-$imgui_v.emcc-$emcc_v.$recipe"
key=${key//[^A-Za-z0-9._-]/_}
prefix="$cache/$key"
if [ "$only_path" = 1 ]; then echo "$prefix"; exit 0; fi

mkdir -p "$cache"
# One build at a time: the web script and the test script may start together.
exec 9>"$cache/.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

t0=$SECONDS
work=$(mktemp -d "$cache/.build-XXXXXX")
trap 'rm -rf "$work"' EXIT
log="$work/log"
mkdir -p "$log"
run() {  # name command... : quiet unless it fails
  if ! "${@:2}" >"$log/$1.log" 2>&1; then
    echo "web_prefix: $1 failed; the end of its log:" >&2
    tail -n 40 "$log/$1.log" >&2
    exit 1
  fi
}
echo "== wasm prefix: SDL2 $sdl_v, Bullet $bullet_v, ImGui $imgui_v with emscripten $emcc_v -> $prefix" >&2
rm -rf "$prefix"
mkdir -p "$work/src" "$prefix/lib" "$prefix/include"
(cd "$work/src" && run apt-source apt-get source -qq libsdl2="$sdl_v" bullet="$bullet_v" imgui="$imgui_v")
sdl_src=$(ls -d "$work"/src/libsdl2-*/ | head -n 1)
bullet_src=$(ls -d "$work"/src/bullet-*/ | head -n 1)
imgui_src=$(ls -d "$work"/src/imgui-*/ | head -n 1)

# SDL2: static, no threads (the page runs one thread). Its configure runs many compile checks,
# each one an emcc start: most of this script's time.
echo "   SDL2 (configure takes a few minutes)" >&2
run sdl2-configure emcmake cmake -S "$sdl_src" -B "$work/sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release "$emulator" \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF
run sdl2-build cmake --build "$work/sdl2" -j "$jobs"
run sdl2-install cmake --install "$work/sdl2"

# Bullet: the three libraries the game uses, single precision. Its install rules want every
# library of the package, so the three are installed by hand.
echo "   Bullet" >&2
run bullet-configure emcmake cmake -S "$bullet_src" -B "$work/bullet" -G Ninja -DCMAKE_BUILD_TYPE=Release "$emulator" \
  -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF -DBUILD_BULLET3=OFF -DBUILD_EXTRAS=OFF \
  -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF \
  -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF
run bullet-build cmake --build "$work/bullet" -j "$jobs" --target LinearMath BulletCollision BulletDynamics
(cd "$bullet_src/src" && find LinearMath BulletCollision BulletDynamics -name '*.h' \
  -exec install -D -m644 {} "$prefix/include/bullet/{}" \;)
install -m644 "$bullet_src/src/btBulletCollisionCommon.h" "$bullet_src/src/btBulletDynamicsCommon.h" "$prefix/include/bullet/"
cp "$work"/bullet/src/LinearMath/libLinearMath.a "$work"/bullet/src/BulletCollision/libBulletCollision.a \
  "$work"/bullet/src/BulletDynamics/libBulletDynamics.a "$prefix/lib/"

echo "   Dear ImGui" >&2
run imgui-configure emcmake cmake -S "$root/cmake/web/imgui" -B "$work/imgui" -G Ninja -DCMAKE_BUILD_TYPE=Release "$emulator" \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DIMGUI_SRC="$imgui_src"
run imgui-build cmake --build "$work/imgui" -j "$jobs"
run imgui-install cmake --install "$work/imgui"

# Header-only libraries: Debian's own headers, linked into the prefix. Never -I/usr/include,
# which would put the host's C library headers in front of emscripten's.
for d in glm nlohmann fmt stb; do ln -sfn "/usr/include/$d" "$prefix/include/$d"; done

printf 'SDL2 %s\nBullet %s\nImGui %s\nemscripten %s\n' "$sdl_v" "$bullet_v" "$imgui_v" "$emcc_v" >"$prefix/.complete"
# Older keys are of no further use.
find "$cache" -mindepth 1 -maxdepth 1 -type d ! -name "$key" ! -name '.build-*' -exec rm -rf {} +
echo "== wasm prefix built in $((SECONDS - t0)) s" >&2
echo "$prefix"
