#!/usr/bin/env bash
# Builds Cuebrow in Release with Debian's hardening flags and makes its Debian package (CPack),
# then checks it: the library dependencies computed by dpkg-shlibdeps are listed, so are the
# voice's speech model and espeak-ng among the recommended packages, the files are
# exactly what `cmake --install` lays out, the changelog names the package's version, lintian
# finds no error and no warning (its informational tags are listed), the desktop entry and the
# AppStream data validate. Prints the package's path last. JOBS limits the build's parallelism.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh >/dev/null
build="$root/build-release"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCUEBROW_BUILD_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_MODULE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_STRIP="$root/scripts/strip-for-package.sh" >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" >/dev/null

fail() { echo "package check failed: $*" >&2; exit 1; }
rm -f "$build"/cuebrow_*.deb
(cd "$build" && cpack -G DEB >"$build/cpack.log" 2>&1) || { cat "$build/cpack.log" >&2; fail "cpack"; }
package=$(ls "$build"/cuebrow_*.deb)

depends=$(dpkg-deb --field "$package" Depends)
for library in libqt6core6 libqt6widgets6 libicu72 libc6; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
# Following the voice runs the speech model and espeak-ng, which no linker record names.
recommends=$(dpkg-deb --field "$package" Recommends)
for helper in pocketsphinx-en-us espeak-ng; do
  grep -qw "$helper" <<<"$recommends" || fail "Recommends lacks $helper: $recommends"
done
layout=$(mktemp -d)
trap 'rm -rf "$layout"' EXIT
DESTDIR="$layout" cmake --install "$build" --prefix /usr >/dev/null
diff <(cd "$layout" && find . ! -type d | sort) \
  <(dpkg-deb --fsys-tarfile "$package" | tar -t | grep -v '/$' | sort) \
  || fail "the package's files differ from the install layout (left: install, right: package)"

version=$(dpkg-deb --field "$package" Version)
changelog=$(zcat "$layout/usr/share/doc/cuebrow/changelog.gz" | head -1)
[[ $changelog == "cuebrow ($version) "* ]] || fail "the changelog's newest entry is not $version: $changelog"
while IFS= read -r line; do
  ((${#line} <= 80)) || fail "a description line is longer than 80 columns: $line"
done < <(dpkg-deb --field "$package" Description)

report=$(lintian --pedantic "$package" 2>&1) || true
if grep -E '^[EW]: ' <<<"$report" >&2; then fail "lintian reports errors or warnings"; fi
grep -E '^[IP]: ' <<<"$report" | sed 's/^/lintian /' >&2 || true
entry_report=$(desktop-file-validate "$layout/usr/share/applications/app.cuebrow.Cuebrow.desktop" 2>&1) \
  || fail "desktop-file-validate: $entry_report"
[[ -z $entry_report ]] || fail "desktop-file-validate: $entry_report"
appstreamcli validate --no-net "$layout/usr/share/metainfo/app.cuebrow.Cuebrow.metainfo.xml" >&2 \
  || fail "appstreamcli validate"

echo "$package"
