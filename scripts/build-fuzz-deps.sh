#!/usr/bin/env bash
# Builds the C libraries whose parsing the readers hand their input to
# (libcdio, libwmf, pxlib) from Debian's source packages of the
# versions installed, with the fuzz build's instrumentation (libFuzzer's
# coverage, AddressSanitizer, UBSan), as static libraries into PREFIX, and
# Qt's own image readers (those built into Qt Gui and its image plugins) from
# the installed Qt's source package as one instrumented image plugin
# (accessories/fuzz/image-plugin) in PREFIX/qt-plugins/imageformats:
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
here=$(cd "$(dirname "$0")" && pwd)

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

# Qt's image readers, from the source of the Qt installed: only the readers'
# files are taken from it, with the plugin of the fuzz folder around them.
plugin_src="$here/../accessories/fuzz/image-plugin"
qt_version=$(dpkg-query -W -f='${source:Version}' libqt6gui6)
stamp="qt6-base $qt_version $script_stamp $(cat "$plugin_src"/* | sha1sum | cut -d' ' -f1)"
if [[ "$(cat "$src/qt-image-plugin.made" 2>/dev/null)" != "$stamp" ]]; then
  echo "building Qt's image readers $qt_version with the fuzz build's instrumentation"
  prepare_apt
  qt="$src/qt6-base"
  rm -rf "$qt"
  mkdir -p "$qt"
  (cd "$qt" && apt-get "${apt_opts[@]}" source -q --download-only "qt6-base=$qt_version") >"$src/qt6-base.log" 2>&1 ||
    { cat "$src/qt6-base.log" >&2; exit 1; }
  orig=$(find "$qt" -maxdepth 1 -name 'qt6-base_*.orig.tar.*' | head -1)
  top=$( (tar tf "$orig" || true) | head -1 | cut -d/ -f1)
  tar xf "$orig" -C "$qt" "$top/src/gui/image" "$top/src/plugins/imageformats"
  image="$qt/$top/src/gui/image"
  formats="$qt/$top/src/plugins/imageformats"
  mkdir -p "$qt/include/private" "$prefix/qt-plugins/imageformats"
  cp "$image"/q{bmp,ppm,xbm}handler_p.h "$qt/include/private/"
  qt_include=$(pkg-config --variable=includedir Qt6Gui)
  qt_private=(-I"$qt_include/QtGui/${qt_version%%+*}" -I"$qt_include/QtGui/${qt_version%%+*}/QtGui"
              -I"$qt_include/QtCore/${qt_version%%+*}" -I"$qt_include/QtCore/${qt_version%%+*}/QtCore")
  /usr/lib/qt6/libexec/moc -I"$plugin_src" "$plugin_src/FuzzImagePlugin.cpp" -o "$qt/FuzzImagePlugin.moc"
  # Hidden symbols, so that the plugin's readers are its own and not the
  # ones Qt Gui exports under the same names.
  (cd "$qt" && clang++ -std=c++17 $flags -fPIC -shared -fvisibility=hidden -fvisibility-inlines-hidden \
      -DQT_PLUGIN -DQT_SHARED -I"$qt" -I"$qt/include" "${qt_private[@]}" \
      -I"$formats/gif" -I"$formats/ico" -I"$formats/jpeg" $(pkg-config --cflags Qt6Gui libjpeg) \
      "$plugin_src/FuzzImagePlugin.cpp" "$image"/q{bmp,ppm,xbm}handler.cpp "$formats/gif/qgifhandler.cpp" \
      "$formats/ico/qicohandler.cpp" "$formats/jpeg/qjpeghandler.cpp" \
      $(pkg-config --libs Qt6Gui libjpeg) -o "$prefix/qt-plugins/imageformats/libtessalyfuzzimages.so") \
    >>"$src/qt6-base.log" 2>&1 || { tail -40 "$src/qt6-base.log" >&2; echo "building Qt's image readers failed" >&2; exit 1; }
  echo "$stamp" >"$src/qt-image-plugin.made"
fi
