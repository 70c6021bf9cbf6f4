#!/usr/bin/env bash
# Builds the libraries the web build links (SDL2, SDL2_mixer, Bullet, SQLite, zlib,
# mbedtls, FreeType, HarfBuzz) with emscripten, from Debian's source packages at pinned versions, into a
# sysroot outside the checkout. Emscripten's own "ports" would download from the
# internet; Debian's sources come through apt like every other package we use.
#
#   web/deps/build.sh [LINK]   prints the sysroot's path; LINK becomes a symlink to it
#
# The sysroot is named after a key of this script and the compiler's version, so any
# change to a pin or a flag here builds a new one and an old checkout keeps its own.
# It is built in a scratch folder and renamed into place only when complete, so an
# interrupted build is never taken for a finished one. BUSLINE_WEB_CACHE moves the
# cache (default ~/.cache/busline/web); JOBS sets the parallelism (default: nproc).
set -euo pipefail

SELF="$(readlink -f "${BASH_SOURCE[0]}")"
CACHE="${BUSLINE_WEB_CACHE:-$HOME/.cache/busline/web}"
JOBS="${JOBS:-$(nproc)}"
LINK="${1:-}"

# Source package versions (Debian bookworm, with its security updates).
PKGS=(
  "libsdl2=2.26.5+dfsg-1"
  "libsdl2-mixer=2.6.2+dfsg-2"
  "bullet=3.24+dfsg-2"
  "sqlite3=3.40.1-2+deb12u2"
  "zlib=1:1.2.13.dfsg-1+deb12u1"
  "mbedtls=2.28.3-1"
  "freetype=2.12.1+dfsg-5+deb12u4"
  "harfbuzz=6.0.0+dfsg-3"
)

# Header-only libraries come from the host's Debian packages (make deps installs
# them; they are the same on both builds), copied so the web build sees no host header.
HEADER_PKGS=(nlohmann-json3-dev libglm-dev libspdlog-dev libfmt-dev libcli11-dev libstb-dev)
HEADER_DIRS=(nlohmann glm spdlog fmt CLI stb)

export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
command -v emcc >/dev/null || { echo "web/deps: emcc not found (make web installs emscripten)" >&2; exit 1; }
HEADER_VERSIONS="$(dpkg-query -W "${HEADER_PKGS[@]}")" ||
  { echo "web/deps: missing header packages (make deps installs them)" >&2; exit 1; }
KEY="$( (cat "$SELF"; emcc --version | head -1; echo "$HEADER_VERSIONS") | sha256sum | cut -c1-12)"
DEST="$CACHE/deps-$KEY"

link() {
  if [ -n "$LINK" ]; then
    mkdir -p "$(dirname "$LINK")"
    ln -sfn "$DEST" "$LINK"
  fi
  echo "$DEST"
}

if [ -f "$DEST/.complete" ]; then
  link
  exit 0
fi

mkdir -p "$CACHE"
WORK="$(mktemp -d "$CACHE/deps-$KEY.tmp.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
PREFIX="$WORK/sysroot"
mkdir -p "$PREFIX/include" "$PREFIX/lib" "$WORK/src" "$WORK/log"
START=$(date +%s)

# --- sources: apt-get source with a private list, the system's apt config untouched
APT="$WORK/apt"
mkdir -p "$APT/parts" "$APT/lists/partial"
SYSTEM_SOURCES=/etc/apt/sources.list.d/debian.sources
[ -f "$SYSTEM_SOURCES" ] || { echo "web/deps: no $SYSTEM_SOURCES to take the package mirrors from" >&2; exit 1; }
sed 's/^Types: deb$/Types: deb deb-src/' "$SYSTEM_SOURCES" >"$APT/parts/debian.sources"
APTOPT=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$APT/parts" -o "Dir::State::Lists=$APT/lists"
  -q)
apt-get "${APTOPT[@]}" update >"$WORK/log/apt-update.log" 2>&1 ||
  { cat "$WORK/log/apt-update.log" >&2; exit 1; }
(cd "$WORK/src" && apt-get "${APTOPT[@]}" source --download-only "${PKGS[@]}") >"$WORK/log/apt-source.log" 2>&1 ||
  { cat "$WORK/log/apt-source.log" >&2; exit 1; }
for dsc in "$WORK"/src/*.dsc; do
  (cd "$WORK/src" && dpkg-source -x "$dsc") >>"$WORK/log/unpack.log" 2>&1 ||
    { cat "$WORK/log/unpack.log" >&2; exit 1; }
done
srcdir() { find "$WORK/src" -maxdepth 1 -type d -name "$1-[0-9]*" | head -1; }

CFLAGS_WEB="-O2"
EMCMAKE=(emcmake cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX"
  -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS="$CFLAGS_WEB" -DCMAKE_CXX_FLAGS="$CFLAGS_WEB")

# Compiles C files into one static library (for the libraries whose own build would
# mostly make things we do not link).
compile_lib() {
  local name="$1" flags="$2"
  shift 2
  local obj="$WORK/obj/$name"
  mkdir -p "$obj"
  printf '%s\n' "$@" | xargs -P "$JOBS" -I{} sh -c \
    'f="{}"; o="'"$obj"'/$(echo "$f" | md5sum | cut -c1-8)-$(basename "$f" .c).o"; exec emcc '"$CFLAGS_WEB $flags"' -c "$f" -o "$o"'
  emar rcs "$PREFIX/lib/lib$name.a" "$obj"/*.o
}

build_sdl2() {
  local s b
  s="$(srcdir libsdl2)"
  b="$WORK/b/sdl2"
  "${EMCMAKE[@]}" -S "$s" -B "$b" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF \
    -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
  cmake --build "$b" -j "$JOBS"
  cmake --install "$b"
}

build_mixer() {
  # Every codec is off: the game plays raw clips (and the loader still reads WAV).
  local s
  s="$(srcdir libsdl2-mixer)"
  compile_lib SDL2_mixer "-I$s/include -I$s/src -I$s/src/codecs -I$PREFIX/include/SDL2" \
    "$s"/src/*.c "$s"/src/codecs/*.c
  cp "$s/include/SDL_mixer.h" "$PREFIX/include/SDL2/"
}

build_bullet() {
  local s b
  s="$(srcdir bullet)"
  b="$WORK/b/bullet"
  "${EMCMAKE[@]}" -S "$s" -B "$b" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
    -DUSE_GRAPHICAL_BENCHMARK=OFF -DUSE_DOUBLE_PRECISION=OFF -DINSTALL_LIBS=OFF
  cmake --build "$b" -j "$JOBS" --target BulletDynamics BulletCollision LinearMath
  find "$b" -name 'libBulletDynamics.a' -o -name 'libBulletCollision.a' -o -name 'libLinearMath.a' |
    xargs -I{} cp {} "$PREFIX/lib/"
  # The headers as Debian installs them (include/bullet/...).
  mkdir -p "$PREFIX/include/bullet"
  (cd "$s/src" && find . -name '*.h' | tar -cf - -T -) | tar -xf - -C "$PREFIX/include/bullet"
}

build_sqlite() {
  # The amalgamation is generated by the source tree's own tools (host cc and tclsh).
  local s b
  s="$(srcdir sqlite3)"
  b="$WORK/b/sqlite"
  mkdir -p "$b"
  (cd "$b" && "$s/configure" --disable-tcl -q && make -j "$JOBS" sqlite3.c)
  # No threads on the web and no extension loading; WAL needs shared memory the
  # browser's file system has not, so the store chooses a rollback journal there.
  compile_lib sqlite3 "-DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0" "$b/sqlite3.c"
  cp "$b/sqlite3.h" "$PREFIX/include/"
}

build_zlib() {
  local s
  s="$(srcdir zlib)"
  compile_lib z "-I$s -DHAVE_UNISTD_H -DHAVE_STDARG_H" \
    "$s"/adler32.c "$s"/compress.c "$s"/crc32.c "$s"/deflate.c "$s"/gzclose.c "$s"/gzlib.c "$s"/gzread.c \
    "$s"/gzwrite.c "$s"/infback.c "$s"/inffast.c "$s"/inflate.c "$s"/inftrees.c "$s"/trees.c "$s"/uncompr.c "$s"/zutil.c
  cp "$s/zlib.h" "$s/zconf.h" "$PREFIX/include/"
}

build_mbedtls() {
  # Only message digests with HMAC over SHA-256 (the analytics upload's signature):
  # a configuration of our own replaces the full default one.
  local s
  s="$(srcdir mbedtls)"
  mkdir -p "$PREFIX/include/mbedtls"
  cp "$s"/include/mbedtls/*.h "$PREFIX/include/mbedtls/"
  cat >"$PREFIX/include/mbedtls/config.h" <<'EOF'
/* Busline's web build: message digests and HMAC over SHA-256 only. */
#ifndef MBEDTLS_CONFIG_H
#define MBEDTLS_CONFIG_H
#define MBEDTLS_MD_C
#define MBEDTLS_SHA256_C
#define MBEDTLS_PLATFORM_C
#include "mbedtls/check_config.h"
#endif
EOF
  compile_lib mbedcrypto "-I$PREFIX/include -I$s/library" \
    "$s"/library/md.c "$s"/library/sha256.c "$s"/library/platform.c "$s"/library/platform_util.c
}

build_freetype() {
  # The rasteriser only: no compressed fonts, no PNG glyphs, no shaping of its own.
  local s b
  s="$(srcdir freetype)"
  b="$WORK/b/freetype"
  # Without this its gzip module compiles FreeType's own copy of zlib, which clashes
  # with the zlib the game links.
  sed -i 's|^#define FT_CONFIG_OPTION_USE_ZLIB|/* #undef FT_CONFIG_OPTION_USE_ZLIB */|' \
    "$s/include/freetype/config/ftoption.h"
  # The game's fonts are TrueType and CFF outlines drawn anti-aliased: the drivers of
  # older formats and the other renderers are left out of the download.
  sed -i -E '/(t1|t1cid|pfr|t42|winfnt|pcf|bdf)_driver_class|ft_(raster1|sdf|bitmap_sdf)_renderer_class/d' \
    "$s/include/freetype/config/ftmodule.h"
  "${EMCMAKE[@]}" -S "$s" -B "$b" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  cmake --build "$b" -j "$JOBS"
  cmake --install "$b"
}

build_harfbuzz() {
  # One amalgamated source; without threads (the page has one), without the glue to
  # other libraries (the engine hands HarfBuzz the font's bytes itself) and without
  # the parts of its API that shaping does not use (drawing, colour and bitmap
  # glyphs, math, names, files, debugging output).
  local s
  s="$(srcdir harfbuzz)"
  compile_lib harfbuzz "-std=c++17 -fno-exceptions -fno-rtti -DHB_NO_MT -DHB_NDEBUG -DHB_NO_BUFFER_SERIALIZE \
    -DHB_NO_BUFFER_VERIFY -DHB_NO_BUFFER_MESSAGE -DHB_NO_BITMAP -DHB_NO_COLOR -DHB_NO_DRAW -DHB_NO_PAINT -DHB_NO_MATH \
    -DHB_NO_META -DHB_NO_NAME -DHB_NO_OPEN -DHB_NO_MMAP -DHB_NO_GETENV -DHB_NO_SETLOCALE -DHB_NO_STYLE \
    -DHB_NO_OT_FONT_GLYPH_NAMES -DHB_NO_FACE_COLLECT_UNICODES -DHB_NO_ERRNO -I$s/src" "$s/src/harfbuzz.cc"
  mkdir -p "$PREFIX/include/harfbuzz"
  cp "$s"/src/hb.h "$s"/src/hb-*.h "$PREFIX/include/harfbuzz/"
}

build_headers() {
  local d
  for d in "${HEADER_DIRS[@]}"; do cp -r "/usr/include/$d" "$PREFIX/include/"; done
  # Debian ships stb as a compiled library; the web build compiles the parts we use.
  cat >"$WORK/stb.c" <<'EOF'
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>
EOF
  compile_lib stb "-I$PREFIX/include" "$WORK/stb.c"
}

run() {
  local name="$1"
  shift
  local t0=$(date +%s)
  if "$@" >"$WORK/log/$name.log" 2>&1; then
    echo "web/deps: $name built in $(($(date +%s) - t0)) s" >&2
  else
    echo "web/deps: $name failed; the end of its log:" >&2
    tail -40 "$WORK/log/$name.log" >&2
    return 1
  fi
}

# SDL's configure step is the long one: it runs beside the others; the mixer needs SDL's headers.
pids=()
run sdl2 build_sdl2 & pids+=($!)
run bullet build_bullet & pids+=($!)
run freetype build_freetype & pids+=($!)
run harfbuzz build_harfbuzz & pids+=($!)
(run headers build_headers && run zlib build_zlib && run sqlite build_sqlite && run mbedtls build_mbedtls) & pids+=($!)
failed=0
for p in "${pids[@]}"; do wait "$p" || failed=1; done
[ "$failed" = 0 ] || exit 1
run mixer build_mixer

cat >"$PREFIX/VERSIONS" <<EOF
# Debian source packages built with $(emcc --version | head -1)
$(printf '%s\n' "${PKGS[@]}")
# Header-only, from the host's packages
$HEADER_VERSIONS
EOF
touch "$PREFIX/.complete"
# Another build may have finished the same key meanwhile: keep the first.
if mv -T "$PREFIX" "$DEST" 2>/dev/null; then
  echo "web/deps: sysroot built in $(($(date +%s) - START)) s: $DEST" >&2
fi
link
