#!/usr/bin/env bash
# What the Windows build needs, once per machine: installs the MinGW-w64 cross compiler, wine
# and the tools to unpack Debian sources (only what is missing), then cross-builds the
# libraries the Windows build links, static, from Debian's own sources:
#   PCRE2 (16-bit, JIT), libcurl (HTTP only, over Schannel, Windows' own TLS), SQLite and
#   GoogleTest, and copies the header-only nlohmann-json and CLI11 beside them.
# Each goes into a folder of its own in a cache outside the checkout, named for the Debian
# version of its source and a hash of its recipe below:
#   ${QUORVANE_WINDOWS_DEPS:-/var/cache/quorvane/windows-deps}/<name>-<version>-<recipe>/
# so every clone on the machine shares them and a new version or recipe builds anew. A build
# goes into a temporary folder renamed into place when complete: an interrupted build is
# never taken for a finished one. One line per library says whether it was cached or built.
#
#   scripts/windows-deps.sh [--cmake-cache FILE]
# With --cmake-cache, writes FILE for `cmake -C FILE`: CMAKE_PREFIX_PATH set to the folders.
#
# Sources come through a private apt list of deb-src lines (the machine's own Debian mirrors,
# see debian_mirrors), kept in the cache: the machine's apt configuration is not touched.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

cmake_cache_file=
while [ $# -gt 0 ]; do
  case $1 in
    --cmake-cache)
      cmake_cache_file=$2
      shift 2
      ;;
    *)
      echo "usage: $0 [--cmake-cache FILE]" >&2
      exit 2
      ;;
  esac
done

# shellcheck source=scripts/install-missing.sh
source scripts/install-missing.sh
# tcl: SQLite's build makes its single-file source with tclsh. zip: the program's zip
# (quorvane-<version>-windows-x64.zip), which the build packs. librsvg2-bin and icoutils: the
# program's icon, drawn from its SVG in every size. wixl and msitools: the installer (.msi) and
# its checks. locales: see below. The window's tests: xvfb (the display wine draws on),
# fonts-wqy-microhei (the Chinese font the test prefix puts in place of Windows' UI fonts),
# fonts-wine (Marlett, the caption buttons' font) and imagemagick (the window's picture made a
# PNG).
install_missing_packages g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 wine dpkg-dev \
  cmake ninja-build tcl googletest nlohmann-json3-dev libcli11-dev zip librsvg2-bin icoutils \
  wixl msitools locales xvfb fonts-wqy-microhei fonts-wine imagemagick

# Wine takes a Windows program's display language and the names of files from the Unix locale,
# and only from one the C library has: the tests run the program in Chinese, as most of its
# users do, with CJK file names, so zh_CN.UTF-8 is made when it is missing (a second or two).
if ! locale -a 2>/dev/null | grep -qx 'zh_CN.utf8'; then
  sudo=
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi

if [ -n "${QUORVANE_WINDOWS_DEPS:-}" ]; then
  cache=$QUORVANE_WINDOWS_DEPS
elif [ "$(id -u)" -eq 0 ] || [ -w /var/cache/quorvane ]; then
  cache=/var/cache/quorvane/windows-deps
else
  cache=${XDG_CACHE_HOME:-$HOME/.cache}/quorvane/windows-deps
fi
mkdir -p "$cache/logs"
toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=$(nproc)

# One run at a time per cache: another checkout's run building the same library is waited for.
exec 8>"$cache/.lock"
flock 8

# ---- the private apt list of Debian sources ----

apt_dir=$cache/apt
apt_options=(
  -o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o Dir::Etc::sourceparts=-
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
  -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=
  -o APT::Sandbox::User=root -o Acquire::Languages=none
)

# The machine's Debian archives as "URI SUITE" lines (main, Debian's own origin only), as apt
# itself reads its configuration; the deb-src lines use the same mirrors.
debian_mirrors() {
  apt-cache policy 2>/dev/null | awk '
    $1 ~ /^[0-9]+$/ && $3 ~ /\/main$/ && $4 != "" { uri = $2; suite = $3; sub(/\/main$/, "", suite); next }
    uri != "" && /release/ { if ($0 ~ /o=Debian/) print uri, suite; uri = "" }
  ' | sort -u
}

# Fresh lists at most a week old; the versions they name key the cache.
refresh_source_lists() {
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  local wanted
  wanted=$(debian_mirrors | while read -r uri suite; do
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $suite main"
  done)
  if [ -z "$wanted" ]; then
    echo "No Debian archive in the machine's apt configuration to fetch sources from." >&2
    exit 1
  fi
  if [ "$wanted" != "$(cat "$apt_dir/sources.list" 2>/dev/null)" ] ||
    [ -z "$(find "$apt_dir/lists" -maxdepth 1 -name '*Sources*' -mtime -7 -print -quit)" ]; then
    echo "$wanted" >"$apt_dir/sources.list"
    rm -f "$apt_dir/unfetchable"
    apt-get "${apt_options[@]}" update -qq >"$cache/logs/apt-update.log" 2>&1 || {
      tail -n 20 "$cache/logs/apt-update.log" >&2
      exit 1
    }
  fi
}

# The versions of a source package the lists name, newest first. Not every mirror holds every
# version the lists name (a security update may be missing), so the newest one that can be
# fetched is used.
source_versions() {  # <source package>
  local -a versions
  mapfile -t versions < <(apt-cache "${apt_options[@]}" showsrc "$1" 2>/dev/null |
    sed -n 's/^Version: //p' | sort -u)
  while [ ${#versions[@]} -gt 0 ]; do
    local newest=0 i
    for i in "${!versions[@]}"; do
      if dpkg --compare-versions "${versions[$i]}" gt "${versions[$newest]}"; then newest=$i; fi
    done
    if ! grep -qxF "$1=${versions[$newest]}" "$apt_dir/unfetchable" 2>/dev/null; then
      echo "${versions[$newest]}"
    fi
    versions=("${versions[@]:0:$newest}" "${versions[@]:$((newest + 1))}")
  done
}

installed_version() {  # <package>
  dpkg-query -W -f='${Version}' "$1"
}

cmake_cross() {  # <source dir> <build dir> <prefix> [cmake args...]
  local source=$1 build=$2 prefix=$3
  shift 3
  cmake -S "$source" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build "$build" -j "$jobs"
  DESTDIR=$staging cmake --install "$build"
}

# ---- the recipes ----

# Each recipe runs in an empty work folder and installs under $1 (staged under $staging); a
# recipe of a Debian source package finds the unpacked tree at $2.

recipe_pcre2() {
  cmake_cross "$2" build "$1" -DPCRE2_BUILD_PCRE2_8=OFF -DPCRE2_BUILD_PCRE2_16=ON \
    -DPCRE2_BUILD_PCRE2_32=OFF -DPCRE2_SUPPORT_JIT=ON -DPCRE2_BUILD_PCRE2GREP=OFF \
    -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SUPPORT_LIBBZ2=OFF -DPCRE2_SUPPORT_LIBZ=OFF \
    -DPCRE2_SUPPORT_LIBEDIT=OFF -DPCRE2_SUPPORT_LIBREADLINE=OFF
  # The static library's users must say so, or pcre2.h declares its functions as DLL imports.
  sed -i 's/^Cflags: .*/& -DPCRE2_STATIC/' "$staging$1/lib/pkgconfig/libpcre2-16.pc"
}

recipe_curl() {
  # No bundle path of the build machine compiled in: Schannel uses the Windows store, and
  # tests give their authority as a blob.
  cmake_cross "$2" build "$1" -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DHTTP_ONLY=ON \
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none \
    -DCURL_USE_LIBPSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF -DUSE_LIBIDN2=OFF \
    -DCURL_DISABLE_LDAP=ON -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF \
    -DUSE_NGHTTP3=OFF -DUSE_QUICHE=OFF -DENABLE_MANUAL=OFF -DCURL_USE_GSSAPI=OFF
}

recipe_sqlite3() {
  # The single-file source, made by the tree's own tools on the build machine (tclsh).
  mkdir amalgamation
  (cd amalgamation && "$2/configure" && make sqlite3.c)
  # Loadable extensions are left out: nothing of ours loads one, and it keeps the DLL loader out.
  x86_64-w64-mingw32-gcc-posix -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION \
    -c amalgamation/sqlite3.c -o sqlite3.o
  mkdir -p "$staging$1/include" "$staging$1/lib"
  x86_64-w64-mingw32-ar rcs "$staging$1/lib/libsqlite3.a" sqlite3.o
  cp amalgamation/sqlite3.h amalgamation/sqlite3ext.h "$staging$1/include/"
}

recipe_googletest() {
  cmake_cross /usr/src/googletest build "$1" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
}

# Header-only: copied as Debian installs them, with their CMake package files.
recipe_nlohmann_json() {
  mkdir -p "$staging$1/include" "$staging$1/share/cmake"
  cp -r /usr/include/nlohmann "$staging$1/include/"
  cp -r /usr/share/cmake/nlohmann_json "$staging$1/share/cmake/"
}

recipe_cli11() {
  mkdir -p "$staging$1/include" "$staging$1/share/cmake"
  cp -r /usr/include/CLI "$staging$1/include/"
  cp -r /usr/share/cmake/CLI11 "$staging$1/share/cmake/"
}

# ---- the cache ----

prefixes=()

# The folder of <name> <version> built by recipe_<recipe>: the recipe, the helpers it calls and
# the toolchain are hashed into the name, so a changed recipe builds anew.
folder_of() {  # <name> <version> <recipe>
  local recipe_hash
  recipe_hash=$(declare -f "recipe_$3" cmake_cross | cat - "$toolchain" | sha256sum | cut -c1-8)
  echo "$cache/$1-$2-$recipe_hash"
}

# Builds <name> <version> with recipe_<recipe> into its folder, from the Debian source package
# when one is named. Returns 3 when that source cannot be fetched; exits when the build fails.
build() {  # <name> <version> <recipe> [<source package>]
  local name=$1 version=$2 recipe=$3 package=${4:-}
  local folder started=$SECONDS work
  folder=$(folder_of "$name" "$version" "$recipe")
  work=$(mktemp -d "$cache/.work-$name.XXXXXX")
  # Removed however the build ends; nothing in it is ever taken for a finished build.
  # shellcheck disable=SC2064 # the folder of this build, fixed now
  trap "rm -rf '$work'" EXIT
  local staging=$work/staging
  local log=$cache/logs/$name.log source=
  if [ -n "$package" ]; then
    if ! (cd "$work" && apt-get "${apt_options[@]}" source -qq "$package=$version") >"$log" 2>&1; then
      echo "$package=$version" >>"$apt_dir/unfetchable"
      rm -rf "$work"
      trap - EXIT
      return 3
    fi
    source=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -n 1)
  fi
  # A shell of its own, so that its first failing command stops the recipe.
  if ! staging=$staging bash -euo pipefail -c 'cd "$1" && "recipe_$2" "$3" "$4"' recipe \
    "$work" "$recipe" "$folder" "$source" >>"$log" 2>&1; then
    echo "$name $version: build failed; the end of $log:" >&2
    tail -n 30 "$log" >&2
    exit 1
  fi
  mv "$staging$folder" "$folder"
  rm -rf "$work"
  trap - EXIT
  echo "$name $version: built in $((SECONDS - started)) s"
}

# <name> from the newest version of its Debian source package that is cached or can be fetched.
provide_from_source() {  # <name> <source package> <recipe>
  local name=$1 package=$2 recipe=$3 version folder
  for version in $(source_versions "$package"); do
    folder=$(folder_of "$name" "$version" "$recipe")
    if [ -d "$folder" ]; then
      echo "$name $version: cached"
    elif ! build "$name" "$version" "$recipe" "$package"; then
      echo "$name $version: not on the mirror, trying an older version"
      continue
    fi
    prefixes+=("$folder")
    return 0
  done
  echo "$name: no version of the source package $package could be fetched" >&2
  exit 1
}

# <name> from what is installed on the machine, keyed by that package's version.
provide_installed() {  # <name> <package> <recipe>
  local name=$1 version folder
  version=$(installed_version "$2")
  folder=$(folder_of "$name" "$version" "$3")
  if [ -d "$folder" ]; then
    echo "$name $version: cached"
  else
    build "$name" "$version" "$3"
  fi
  prefixes+=("$folder")
}

export root toolchain jobs
export -f cmake_cross recipe_pcre2 recipe_curl recipe_sqlite3 recipe_googletest \
  recipe_nlohmann_json recipe_cli11

refresh_source_lists
provide_from_source pcre2 pcre2 pcre2
provide_from_source curl curl curl
provide_from_source sqlite3 sqlite3 sqlite3
provide_installed googletest googletest googletest
provide_installed nlohmann-json nlohmann-json3-dev nlohmann_json
provide_installed cli11 libcli11-dev cli11

if [ -n "$cmake_cache_file" ]; then
  mkdir -p "$(dirname "$cmake_cache_file")"
  prefix_path=$(IFS=';' && echo "${prefixes[*]}")
  cat >"$cmake_cache_file" <<CMAKE
# Written by scripts/windows-deps.sh: the cross-built libraries of the Windows build.
set(CMAKE_PREFIX_PATH "$prefix_path" CACHE STRING "The Windows build's libraries" FORCE)
# Found anew at every configure, so that a library built into a new folder replaces the old.
foreach(found CURL_DIR GTest_DIR nlohmann_json_DIR CLI11_DIR SQLite3_INCLUDE_DIR SQLite3_LIBRARY
              __pkg_config_checked_PCRE2_16)
  unset(\${found} CACHE)
endforeach()
CMAKE
fi
