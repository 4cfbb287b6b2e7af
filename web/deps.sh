#!/usr/bin/env bash
# Builds static WebAssembly versions of the game's C/C++ libraries from Debian's
# own source packages, with Debian's emscripten, into OUT/prefix.
#
#   web/deps.sh OUT
#
# OUT/apt     private apt configuration (deb-src lists, cache, state); the system's
#             apt configuration is only read, never changed
# OUT/src     unpacked Debian sources (fetched once)
# OUT/build   per-library build trees (made afresh for each build, removed once it is done)
# OUT/logs    full output of each build step
# OUT/prefix  include/, lib/*.a, lib/pkgconfig, lib/cmake: what the web build uses
#
# A library is built once: OUT/prefix/.stamp-NAME.RECIPE marks it done. Remove the stamp
# (or all of OUT) to rebuild it; a change to the build options below raises RECIPE, so that
# folders made with the older options are rebuilt.
set -Eeuo pipefail

RECIPE=r3

log() { printf 'web-deps: %s\n' "$*"; }
die() { printf 'web-deps: error: %s\n' "$*" >&2; exit 1; }

if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: $0 OUT" >&2
  exit 2
fi

CURRENT_STEP="start"
# -E hands this trap on to functions and to the build chains that run in subshells.
# shellcheck disable=SC2154  # rc is assigned inside the trap string
trap 'rc=$?; printf "web-deps: error: step \"%s\" failed (exit %s)\n" "$CURRENT_STEP" "$rc" >&2; exit "$rc"' ERR

mkdir -p -- "$1" || die "cannot create output folder '$1'"
OUT=$(cd -- "$1" && pwd -P)
case "$OUT" in
  *[[:space:]]*|*[\"\'\\\$\`]*)
    die "output folder '$OUT' must not contain spaces, quotes, '\\', '\$' or '\`' (build tools split on them)";;
esac
APT_DIR="$OUT/apt"
SRC_DIR="$OUT/src"
BUILD_DIR="$OUT/build"
LOG_DIR="$OUT/logs"
PREFIX="$OUT/prefix"
JOBS=$(nproc 2>/dev/null || echo 2)
mkdir -p "$APT_DIR" "$SRC_DIR" "$BUILD_DIR" "$LOG_DIR" "$PREFIX/include" "$PREFIX/lib/pkgconfig"

# One run at a time per OUT: two runs would unpack and build into the same trees.
exec 9>"$OUT/.lock"
if ! flock -n 9; then
  log "another run holds $OUT/.lock; waiting for it"
  flock 9
fi

# Debian source package -> library name used for stamps, build folders and logs.
SOURCES=(libsdl2 freetype libsdl2-ttf libsdl2-image libogg libvorbis libsdl2-mixer box2d sqlite3 pugixml)
LIBS=(sdl2 freetype sdl2-ttf sdl2-image ogg vorbis sdl2-mixer box2d sqlite3 pugixml)

all_built() {
  local lib
  for lib in "${LIBS[@]}"; do
    [ -e "$PREFIX/.stamp-$lib.$RECIPE" ] || return 1
  done
}

if all_built; then
  log "all libraries already built"
  log "prefix: $PREFIX"
  exit 0
fi

# ---------------------------------------------------------------------------
# 1. Host packages
# ---------------------------------------------------------------------------
CURRENT_STEP="install host packages"
# emscripten: emcc/em++/emcmake (pulls clang, lld, binaryen, nodejs, node-acorn)
# dpkg-dev: dpkg-source for apt-get source; cmake + ninja-build: the libraries' builds
# tcl, gcc, libc6-dev, make: generating SQLite's amalgamation (host tools + tclsh)
PACKAGES=(emscripten dpkg-dev cmake ninja-build make gcc libc6-dev tcl)
# shellcheck source=../scripts/lib/packages.sh
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib/packages.sh"
ensure_packages web-deps "${PACKAGES[@]}"
for tool in emcc em++ emar emcmake cmake ninja cc make tclsh apt-get dpkg-source; do
  command -v "$tool" >/dev/null 2>&1 || die "'$tool' not found after installing packages"
done

# emscripten's JS tools load acorn from Debian's node module folder.
acorn_pkg=$(dpkg -L node-acorn 2>/dev/null | grep -m1 '/acorn/package.json$' || true)
NODE_MODULES=/usr/share/nodejs
if [ -n "$acorn_pkg" ]; then NODE_MODULES=$(dirname "$(dirname "$acorn_pkg")"); fi
export NODE_PATH="$NODE_MODULES${NODE_PATH:+:$NODE_PATH}"
# Debian's emcc wrappers run "${EMSDK_PYTHON:-python3}": pin Debian's interpreter so a
# python3 shim earlier in PATH (pyenv and the like) neither changes nor slows each call.
if [ -z "${EMSDK_PYTHON:-}" ] && [ -x /usr/bin/python3 ]; then export EMSDK_PYTHON=/usr/bin/python3; fi

# ---------------------------------------------------------------------------
# 2. Debian sources through a private apt configuration
# ---------------------------------------------------------------------------
APT_OPTS=(
  -o "Dir::Etc::sourcelist=$APT_DIR/sources.list"
  -o "Dir::Etc::sourceparts=$APT_DIR/sources.list.d"
  -o "Dir::State=$APT_DIR/state"
  -o "Dir::Cache=$APT_DIR/cache"
)
# Files in a folder that _apt cannot read make apt warn and fetch as root anyway.
if [ "$(id -u)" -eq 0 ]; then APT_OPTS+=(-o "APT::Sandbox::User=root"); fi

# Writes deb-src twins of the system's Debian entries (one-line and deb822 formats).
# Only entries whose URIs name a Debian archive are taken: third-party repositories
# often publish no sources, and a missing index would fail the private update.
write_private_sources() {
  mkdir -p "$APT_DIR/sources.list.d" "$APT_DIR/state/lists/partial" "$APT_DIR/cache/archives/partial"
  local list="$APT_DIR/sources.list" parts="$APT_DIR/sources.list.d/debian-src.sources"
  : >"$list"
  : >"$parts"
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    # "deb [opts] URI suite comps" -> "deb-src [opts] URI suite comps"
    sed -n -E 's/^[[:space:]]*deb([[:space:]]+)(.*debian.*)$/deb-src\1\2/p' "$f" >>"$list"
  done
  sort -u -o "$list" "$list"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # deb822 stanzas are separated by blank lines; keep Debian stanzas that carry
    # "deb" in Types, rewritten to Types: deb-src.
    awk '
      function flush() {
        if (n > 0 && types ~ /(^|[[:space:]])deb([[:space:]]|$)/ && uris ~ /debian/) {
          for (i = 1; i <= n; i++) print lines[i]
          print ""
        }
        n = 0; types = ""; uris = ""
      }
      /^[[:space:]]*$/ { flush(); next }
      /^#/ { next }
      /^Types:/ { types = substr($0, 7); lines[++n] = "Types: deb-src"; next }
      /^URIs:/ { uris = $0 }
      { lines[++n] = $0 }
      END { flush() }
    ' "$f" >>"$parts"
  done
  if [ ! -s "$list" ] && [ ! -s "$parts" ]; then
    die "no Debian 'deb' entry found in /etc/apt/sources.list or /etc/apt/sources.list.d/"
  fi
}

# Unpacked source folder of a source package, from its stamp ("" when not fetched).
source_dir() {
  local stamp="$SRC_DIR/.fetched-$1" dir
  [ -f "$stamp" ] || return 0
  dir=$(head -n1 "$stamp")
  if [ -n "$dir" ] && [ -d "$SRC_DIR/$dir" ]; then printf '%s\n' "$SRC_DIR/$dir"; fi
}

# Like source_dir, for a build step: the source must have been fetched.
need_source() {
  local dir; dir=$(source_dir "$1")
  [ -n "$dir" ] || die "no unpacked source of $1 in $SRC_DIR"
  printf '%s\n' "$dir"
}

APT_UPDATED=0
fetch_source() {
  local pkg=$1 dir
  dir=$(source_dir "$pkg")
  if [ -n "$dir" ]; then return 0; fi
  CURRENT_STEP="fetch source $pkg"
  if [ "$APT_UPDATED" -eq 0 ]; then
    write_private_sources
    log "updating the private source lists ($APT_DIR)"
    apt-get "${APT_OPTS[@]}" -qq update >"$LOG_DIR/apt-update.log" 2>&1 \
      || { tail -n 20 "$LOG_DIR/apt-update.log" >&2; die "apt-get update with the private configuration failed"; }
    APT_UPDATED=1
  fi
  log "fetching Debian source $pkg"
  # A folder left by an interrupted unpack makes dpkg-source refuse to unpack again.
  (cd "$SRC_DIR" && for d in "$pkg"-[0-9]*/; do [ -d "$d" ] && rm -rf -- "$d"; done; true)
  (cd "$SRC_DIR" && apt-get "${APT_OPTS[@]}" source "$pkg") >"$LOG_DIR/source-$pkg.log" 2>&1 \
    || { tail -n 20 "$LOG_DIR/source-$pkg.log" >&2; die "apt-get source $pkg failed"; }
  dir=$(cd "$SRC_DIR" && for d in "$pkg"-[0-9]*/; do [ -d "$d" ] && printf '%s\n' "${d%/}"; done | sort -V | tail -n1)
  [ -n "$dir" ] || die "apt-get source $pkg left no $pkg-VERSION folder in $SRC_DIR"
  printf '%s\n' "$dir" >"$SRC_DIR/.fetched-$pkg"
}

for i in "${!SOURCES[@]}"; do
  [ -e "$PREFIX/.stamp-${LIBS[$i]}.$RECIPE" ] || fetch_source "${SOURCES[$i]}"
done

# ---------------------------------------------------------------------------
# 3. Builds
# ---------------------------------------------------------------------------
CURRENT_STEP="check emscripten"
# A one-line compile catches a broken toolchain before the long builds start.
probe="$BUILD_DIR/probe"
mkdir -p "$probe"
printf 'int probe(void) { return 42; }\n' >"$probe/probe.c"
emcc -O2 -c "$probe/probe.c" -o "$probe/probe.o" >"$LOG_DIR/probe.log" 2>&1 \
  || { cat "$LOG_DIR/probe.log" >&2; die "emcc cannot compile a trivial file"; }
rm -rf "$probe"

# Every CMake check (SDL2 runs about 300) configures a small project, and emscripten's
# toolchain file then asks "em-config CACHE" and "emcc -v" again each time. The answers
# do not change within a run: a shim answers the first from a value read once, and the
# variables the toolchain file derives from the second are handed on to the checks
# (CMAKE_TRY_COMPILE_PLATFORM_VARIABLES in cmake_build).
REAL_EM_CONFIG=$(command -v em-config)
EM_CACHE_DIR=$("$REAL_EM_CONFIG" CACHE)
case "$EM_CACHE_DIR" in
  /*) [ -d "$EM_CACHE_DIR" ] || die "emscripten cache folder '$EM_CACHE_DIR' does not exist";;
  *) die "em-config CACHE gave '$EM_CACHE_DIR', not an absolute folder";;
esac
case "$EM_CACHE_DIR$REAL_EM_CONFIG" in
  *\'*) die "emscripten paths containing a single quote are not supported";;
esac
mkdir -p "$BUILD_DIR/bin"
{
  echo '#!/bin/sh'
  echo "if [ \"\$#\" -eq 1 ] && [ \"\$1\" = CACHE ]; then echo '$EM_CACHE_DIR'; exit 0; fi"
  echo "exec '$REAL_EM_CONFIG' \"\$@\""
} >"$BUILD_DIR/bin/em-config"
chmod +x "$BUILD_DIR/bin/em-config"
export PATH="$BUILD_DIR/bin:$PATH"

# -ffile-prefix-map keeps this machine's build paths out of the libraries (assert
# messages carry __FILE__).
OPT="-O2 -ffile-prefix-map=$OUT/="
# Same exception mode as the game (WebAssembly's own, -fwasm-exceptions): objects of the
# two modes cannot be linked together, and exceptions must unwind through library frames.
CXX_EXC="-fwasm-exceptions"

# run_logged LOG WHAT CMD...: runs CMD with its output appended to LOG; on failure
# shows the end of LOG and stops with "WHAT failed".
run_logged() {
  local logf=$1 what=$2; shift 2
  printf '\n$ %s\n' "$*" >>"$logf"
  if ! "$@" >>"$logf" 2>&1; then
    tail -n 40 "$logf" >&2
    die "$what failed; full log: $logf"
  fi
}

# emcmake configure + build + install of one CMake project into PREFIX.
cmake_build() {
  local lib=$1 src=$2; shift 2
  local bdir="$BUILD_DIR/$lib" logf="$LOG_DIR/$lib.log"
  rm -rf "$bdir"
  : >"$logf"
  # EM_PKG_CONFIG_PATH: emscripten's pkg-config wrapper searches the sysroot plus this.
  run_logged "$logf" "$lib: configure" env EM_PKG_CONFIG_PATH="$PREFIX/lib/pkgconfig" emcmake cmake -S "$src" -B "$bdir" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="$OPT -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELEASE="$OPT -DNDEBUG" \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DCMAKE_INSTALL_LIBDIR=lib \
    -DCMAKE_PREFIX_PATH="$PREFIX" \
    -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POSITION_INDEPENDENT_CODE=OFF \
    -DCMAKE_TRY_COMPILE_PLATFORM_VARIABLES="EMSCRIPTEN_VERSION;CMAKE_C_COMPILER_VERSION;CMAKE_CXX_COMPILER_VERSION" \
    "$@"
  run_logged "$logf" "$lib: build" cmake --build "$bdir" -j "$JOBS"
  run_logged "$logf" "$lib: install" cmake --install "$bdir"
}

# Fails unless every named file exists under PREFIX.
expect_files() {
  local f
  for f in "$@"; do
    [ -e "$PREFIX/$f" ] || die "build finished but $PREFIX/$f is missing"
  done
}

stamp() { printf '%s\n' "$2" >"$PREFIX/.stamp-$1.$RECIPE"; }

build_sdl2() {
  local src; src=$(need_source libsdl2)
  # No threads: the page must run without SharedArrayBuffer / cross-origin isolation.
  cmake_build sdl2 "$src" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF \
    -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF \
    -DSDL_AUDIO=ON -DSDL_VIDEO=ON -DSDL_EVENTS=ON -DSDL_TIMERS=ON
  expect_files lib/libSDL2.a include/SDL2/SDL.h lib/cmake/SDL2/SDL2Config.cmake
}

build_freetype() {
  local src; src=$(need_source freetype)
  cmake_build freetype "$src" \
    -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  expect_files lib/libfreetype.a include/freetype2/ft2build.h
}

build_sdl2_ttf() {
  local src; src=$(need_source libsdl2-ttf)
  cmake_build sdl2-ttf "$src" \
    -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
  expect_files lib/libSDL2_ttf.a include/SDL2/SDL_ttf.h
}

build_sdl2_image() {
  local src; src=$(need_source libsdl2-image)
  # SVG through the bundled nanosvg, PNG through the bundled stb_image; nothing else.
  cmake_build sdl2-image "$src" \
    -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON \
    -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=OFF \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF \
    -DSDL2IMAGE_JPG_SAVE=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
    -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF \
    -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
  expect_files lib/libSDL2_image.a include/SDL2/SDL_image.h
}

build_ogg() {
  local src; src=$(need_source libogg)
  # CMake's type size checks cannot read a WebAssembly object: the sizes are given.
  local sizes=() v
  for v in INT16_SIZE=2 UINT16_SIZE=2 INT32_SIZE=4 UINT32_SIZE=4 INT64_SIZE=8 SHORT_SIZE=2 \
           INT_SIZE=4 LONG_SIZE=4 LONG_LONG_SIZE=8; do
    sizes+=("-DHAVE_${v%%=*}=TRUE" "-D$v")
  done
  cmake_build ogg "$src" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF "${sizes[@]}"
  expect_files lib/libogg.a include/ogg/ogg.h
}

build_vorbis() {
  local src; src=$(need_source libvorbis)
  # The decoder and vorbisfile are what SDL2_mixer uses; the encoder is built but never linked.
  cmake_build vorbis "$src" -DINSTALL_CMAKE_PACKAGE_MODULE=ON -DBUILD_TESTING=OFF
  expect_files lib/libvorbis.a lib/libvorbisfile.a include/vorbis/vorbisfile.h
}

build_sdl2_mixer() {
  local src; src=$(need_source libsdl2-mixer)
  # WAV (built in) and Ogg Vorbis through libvorbisfile (the music loop); nothing else.
  cmake_build sdl2-mixer "$src" \
    -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=VORBISFILE \
    -DSDL2MIXER_WAVE=ON
  expect_files lib/libSDL2_mixer.a include/SDL2/SDL_mixer.h
}

build_box2d() {
  local src; src=$(need_source box2d)
  cmake_build box2d "$src" \
    -DCMAKE_CXX_FLAGS="$CXX_EXC" \
    -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
  expect_files lib/libbox2d.a include/box2d/box2d.h
}

build_pugixml() {
  local src; src=$(need_source pugixml)
  cmake_build pugixml "$src" \
    -DCMAKE_CXX_FLAGS="$CXX_EXC" -DPUGIXML_BUILD_TESTS=OFF
  expect_files lib/libpugixml.a include/pugixml.hpp
}

build_sqlite3() {
  local src; src=$(need_source sqlite3)
  local bdir="$BUILD_DIR/sqlite3" logf="$LOG_DIR/sqlite3.log"
  rm -rf "$bdir"
  mkdir -p "$bdir/gen"
  : >"$logf"
  # Debian ships the full source tree; its amalgamation generator needs host tools
  # (lemon, mkkeywordhash) and tclsh, so run it with the native compiler.
  (cd "$bdir/gen" && run_logged "$logf" "sqlite3: configure (amalgamation)" env -u CFLAGS -u CPPFLAGS -u LDFLAGS CC=cc \
    "$src/configure" --disable-tcl --disable-readline --disable-editline)
  (cd "$bdir/gen" && run_logged "$logf" "sqlite3: generate sqlite3.c" make -j "$JOBS" sqlite3.c)
  local defs=(-DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0)
  run_logged "$logf" "sqlite3: compile" emcc $OPT -DNDEBUG "${defs[@]}" -c "$bdir/gen/sqlite3.c" -o "$bdir/sqlite3.o"
  rm -f "$PREFIX/lib/libsqlite3.a"
  run_logged "$logf" "sqlite3: archive" emar rcs "$PREFIX/lib/libsqlite3.a" "$bdir/sqlite3.o"
  install -m 644 "$bdir/gen/sqlite3.h" "$bdir/gen/sqlite3ext.h" "$PREFIX/include/"
  local version
  version=$(sed -n -E 's/^#define SQLITE_VERSION[[:space:]]+"([^"]+)".*/\1/p' "$bdir/gen/sqlite3.h")
  cat >"$PREFIX/lib/pkgconfig/sqlite3.pc" <<EOF
prefix=$PREFIX
exec_prefix=\${prefix}
libdir=\${exec_prefix}/lib
includedir=\${prefix}/include

Name: SQLite
Description: SQL database engine (WebAssembly, no threads, no extension loading)
Version: ${version:-unknown}
Libs: -L\${libdir} -lsqlite3
Cflags: -I\${includedir}
EOF
  expect_files lib/libsqlite3.a include/sqlite3.h
}

build_lib() {
  local lib=$1 pkg=$2 fn=$3 start
  if [ -e "$PREFIX/.stamp-$lib.$RECIPE" ]; then
    log "$lib: already built"
    return 0
  fi
  CURRENT_STEP="build $lib"
  log "$lib: building from $(basename "$(source_dir "$pkg")") (log: $LOG_DIR/$lib.log)"
  start=$SECONDS
  "$fn"
  stamp "$lib" "$(basename "$(source_dir "$pkg")")"
  # The stamp makes the build tree dead weight; the log stays in LOG_DIR.
  rm -rf "${BUILD_DIR:?}/$lib"
  log "$lib: done in $((SECONDS - start)) s"
}

# Two chains run side by side: SDL2's configure step is long and single-threaded, and
# SQLite, Box2D and pugixml do not depend on it. In the first chain SDL2 and FreeType
# come first because the SDL2_* libraries find them in PREFIX.
run_chain() {
  local spec lib pkg fn
  for spec in "$@"; do
    IFS=: read -r lib pkg fn <<<"$spec"
    build_lib "$lib" "$pkg" "$fn"
  done
}
CURRENT_STEP="build"
run_chain sdl2:libsdl2:build_sdl2 freetype:freetype:build_freetype \
  sdl2-ttf:libsdl2-ttf:build_sdl2_ttf sdl2-image:libsdl2-image:build_sdl2_image \
  ogg:libogg:build_ogg vorbis:libvorbis:build_vorbis sdl2-mixer:libsdl2-mixer:build_sdl2_mixer &
sdl_chain=$!
run_chain sqlite3:sqlite3:build_sqlite3 box2d:box2d:build_box2d pugixml:pugixml:build_pugixml &
other_chain=$!
failed=""
if ! wait "$sdl_chain"; then failed="SDL2, FreeType and the SDL2_* libraries"; fi
if ! wait "$other_chain"; then failed="${failed:+$failed; }SQLite, Box2D and pugixml"; fi
[ -z "$failed" ] || die "build failed for: $failed (logs: $LOG_DIR)"

CURRENT_STEP="finish"
all_built || die "some libraries have no stamp after the build"
log "all libraries built"
log "prefix: $PREFIX"
