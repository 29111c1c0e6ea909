#!/usr/bin/env bash
# The Debian package of the program, made as the README makes it, unpacked and run:
#
#   deb_package_test.sh BUILD_DIR PREFIX VERSION windows|headless
#
# cpack packs BUILD_DIR into a scratch folder; the package is named zembro, of
# VERSION, has a maintainer and depends on the runtime libraries it links (Qt 6
# and QCustomPlot with the windows) and the layout's fonts; dpkg-deb unpacks it
# into another scratch folder, where every program finds its libraries and the
# unpacked zembro-batch designs the README's example. Exits 77 (skipped)
# without dpkg-deb and dpkg-shlibdeps (Debian package dpkg-dev).
set -euo pipefail
build=$1 prefix=$2 version=$3 kind=$4

skip() {
  echo "SKIP: $*"
  exit 77
}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
command -v dpkg-deb >/dev/null || skip "no dpkg-deb (Debian package dpkg)"
command -v dpkg-shlibdeps >/dev/null || skip "no dpkg-shlibdeps (Debian package dpkg-dev): cpack cannot find the dependencies"

packages="$(mktemp -d)"
unpacked="$(mktemp -d)"
work="$(mktemp -d)"
trap 'rm -rf "$packages" "$unpacked" "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$packages" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
shopt -s nullglob
debs=("$packages"/*.deb)
[ ${#debs[@]} -eq 1 ] || fail "cpack made ${#debs[@]} packages: ${debs[*]}"
deb=${debs[0]}
[ "$(basename "$deb")" = "zembro_${version}_$(dpkg --print-architecture).deb" ] || fail "the package is named $(basename "$deb")"

# The control fields.
info="$(dpkg-deb -I "$deb")"
echo "$info"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zembro ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), the project's is $version"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^\>]+@[^\>]+\>$ ]] || fail "Maintainer: \"$(field Maintainer)\" is not \"name <address>\""
depends="$(field Depends)"
needed=(libc6 libstdc++6)
[ "$kind" = windows ] && needed+=(libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libqt6svg6
                                  libqcustomplot2.1-qt6 fonts-liberation fonts-kaushanscript)
for package in "${needed[@]}"; do
  [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] || fail "Depends lacks $package: $depends"
done

# The files, under the prefix the About window names.
contents="$(dpkg-deb -c "$deb" | awk '{ print $NF }')"
files=(bin/zembro-batch share/doc/zembro/README.md share/doc/zembro/docs/main_window.png share/zembro/laminates.txt share/zembro/part_parasitics.txt)
[ "$kind" = windows ] && files+=(bin/zembro share/applications/zembro.desktop share/pixmaps/zembro.xpm)
for file in "${files[@]}"; do
  grep -qx "\.$prefix/$file" <<<"$contents" || fail "the package holds no $prefix/$file"
done

dpkg-deb -x "$deb" "$unpacked"
programs=("$unpacked$prefix/bin/zembro-batch")
[ "$kind" = windows ] && programs+=("$unpacked$prefix/bin/zembro")
for program in "${programs[@]}"; do
  [ -x "$program" ] || fail "$program is not a program"
  ! ldd "$program" | grep -q "not found" || fail "$program lacks a library: $(ldd "$program" | grep "not found")"
done

# The unpacked zembro-batch designs the README's example.
listing="$("$unpacked$prefix/bin/zembro-batch" --f1 2 --f2 4 --zhigh 50 --zlow 12.5 --order 4 --dir "$work")" ||
  fail "the unpacked zembro-batch exited $?"
expected="% Bandwidth =66.67 %
Lower Stopband Loss =1.9382 dB
Passband Ripple Loss =.1161 dB
Passband Ripple VSWR =1.388:1


*** QUASI-LOWPASS  MATCH ***
----------------------------
R=12.5 Ohm
L=0.833 Nano-Henry
C=2.9083 Pico-Farad
L=1.8177 Nano-Henry
C=1.3328 Pico-Farad
R=50 Ohm"
[ "$listing" = "$expected" ] || fail "the unpacked zembro-batch lists:
$listing"
grep -q "L=0.833 Nano-Henry" "$work/zembro.prt" || fail "the report file holds no L=0.833 Nano-Henry"
# It finds the table of the parts' parasitics it was installed with, beside its bin/.
parts="$("$unpacked$prefix/bin/zembro-batch" --f1 2 --f2 4 --zhigh 50 --zlow 12.5 --order 4 --dir "$work" \
  --series-l E24 --series-c E24 --parts-case 0402)" || fail "the unpacked zembro-batch with --parts-case exited $?"
grep -q "^With parasitics: worst return loss " <<<"$parts" || fail "the unpacked zembro-batch shows no parasitics:
$parts"
echo "$(basename "$deb"): $(wc -c <"$deb") bytes, unpacked and run"
