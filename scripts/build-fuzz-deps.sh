#!/usr/bin/env bash
# Builds the C libraries whose parsing the readers hand their input to
# (libcdio, libwmf, pxlib) from Debian's source packages of the
# versions installed, with the fuzz build's instrumentation (libFuzzer's
# coverage, AddressSanitizer, UBSan), as static libraries into PREFIX:
#
#   scripts/build-fuzz-deps.sh PREFIX
#
# Only the fuzz build (TESSALY_FUZZ) links them, so that the fuzzer is guided
# inside them and a bad read there is a finding; the normal build keeps
# Debian's own. The sources come through apt-get source with a private list
# of deb-src entries made from the system's deb entries, so the system's apt
# configuration is left as it is. A library is built again when its installed
# version or this script changes.
set -euo pipefail

prefix=$(realpath -m "${1:?usage: $0 PREFIX}")

src="$prefix/src"
mkdir -p "$src" "$prefix/lib" "$prefix/include"

export CC=clang CXX=clang++
# UBSan's reports inside them can be suppressed by function (the fuzz folders'
# ubsan.supp): a library's harmless undefined behaviour at every call would
# stop the fuzzer before it gets anywhere. Any other report stops the run.
flags="-g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fsanitize-recover=undefined"
export CFLAGS="$flags" CXXFLAGS="$flags" LDFLAGS="-fsanitize=address,undefined"
# libwmf finds FreeType's headers only through the preprocessor's flags.
CPPFLAGS=$(pkg-config --cflags freetype2)
export CPPFLAGS
# configure's test programs link without libFuzzer's main and must not stop on
# a report of their own.
export ASAN_OPTIONS=detect_leaks=0

# <binary package>|<configure options> (libwmf finds its fonts where Debian's does)
libraries=(
  "libcdio-dev|--disable-cxx --disable-cpp-progs --disable-example-progs --without-cd-drive --without-cd-info --without-cdda-player --without-cd-read --without-iso-info --without-iso-read --disable-vcd-info"
  "pxlib-dev|--without-gsf --disable-nls"
  "libwmf-dev|--without-x --with-fontdir=/non-existent --with-gsfontdir=/usr/share/fonts/type1/urw-base35 --with-sysfontmap=/non-existent --with-gsfontmap=/var/lib/ghostscript/fonts/Fontmap --with-xtrafontmap=/etc/libwmf.fontmap"
)

apt_dir="$src/apt"
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir/parts"
          -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" -o APT::Sandbox::User=root
          -o Debug::NoLocking=1)
apt_ready=0
prepare_apt() {
  ((apt_ready == 0)) || return 0
  mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  rm -f "$apt_dir/parts/"*
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -e "$f" ]] || continue
    sed 's/^Types:.*\bdeb\b.*$/Types: deb-src/' "$f" >"$apt_dir/parts/$(basename "$f")"
  done
  if [[ -f /etc/apt/sources.list ]]; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$apt_dir/parts/sources.list"
  fi
  # The next release's sources too, for what the installed release's no
  # longer has; the main archive's entry with its suites renamed.
  release=$(. /etc/os-release && echo "$VERSION_CODENAME")
  awk -v suite="$fallback_suite" -v release="$release" 'BEGIN { RS = ""; ORS = "\n\n" }
      $0 ~ ("Suites:[^\n]*" release "( |\n|$)") && !/security/ {
      sub(/Suites:[^\n]*/, "Suites: " suite); print; exit }' "$apt_dir/parts/"*.sources >"$apt_dir/parts/next.sources"
  apt-get "${apt_opts[@]}" update -q >"$apt_dir/update.txt" 2>&1 || { cat "$apt_dir/update.txt" >&2; exit 1; }
  apt_ready=1
}

# The installed version's source package; when the archive no longer serves
# all of its files, its upstream tarball alone; when not even that, the
# source package of the next release (same library, a later version).
fallback_suite=${FUZZ_DEPS_FALLBACK_SUITE:-trixie}
fetch() {
  local package=$1 version=$2 into=$3
  cd "$into"
  if apt-get "${apt_opts[@]}" source -q "$package=$version"; then
    echo "$version, Debian's source package" >used
    return 0
  fi
  local orig
  orig=$(find . -maxdepth 1 -name "${package}_*.orig.tar.*" | head -1)
  if [[ -n "$orig" ]]; then
    tar xf "$orig"
    echo "$version, its upstream tarball (the archive served no Debian diff)" >used
    return 0
  fi
  rm -f ./*
  apt-get "${apt_opts[@]}" -t "$fallback_suite" source -q "$package/$fallback_suite" || return 1
  echo "$(find . -maxdepth 1 -name '*.dsc' | sed 's/.*_//; s/\.dsc$//'), from $fallback_suite (the archive served no source of $version)" >used
}

script_stamp=$(sha1sum "$0" | cut -d' ' -f1)
for entry in "${libraries[@]}"; do
  package=${entry%%|*}
  read -ra options <<<"${entry#*|}"
  source_package=$(dpkg-query -W -f='${source:Package}' "$package")
  version=$(dpkg-query -W -f='${source:Version}' "$package")
  stamp="$source_package $version $script_stamp"
  [[ "$(cat "$src/$source_package.made" 2>/dev/null)" == "$stamp" ]] && continue

  echo "building $source_package $version with the fuzz build's instrumentation"
  prepare_apt
  rm -rf "${src:?}/$source_package"
  mkdir -p "$src/$source_package"
  fetch "$source_package" "$version" "$src/$source_package" >"$src/$source_package.log" 2>&1 ||
    { cat "$src/$source_package.log" >&2; exit 1; }
  tree=$(find "$src/$source_package" -mindepth 1 -maxdepth 1 -type d | head -1)
  echo "$source_package: $(cat "$src/$source_package/used")"
  (
    cd "$tree"
    # Debian's patches to configure.ac mean a configure made anew, as its own build does.
    if [[ ! -x configure ]] || [[ configure.ac -nt configure ]] || [[ configure.in -nt configure ]]; then
      autoreconf -fi
    fi
    ./configure --prefix="$prefix" --libdir="$prefix/lib" --disable-shared --enable-static --with-pic \
      "${options[@]}"
    make -j4
    make install
  ) >>"$src/$source_package.log" 2>&1 || { tail -40 "$src/$source_package.log" >&2; echo "building $source_package failed" >&2; exit 1; }
  echo "$stamp" >"$src/$source_package.made"
done
