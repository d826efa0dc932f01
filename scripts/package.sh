#!/usr/bin/env bash
# Builds Cuebrow in Release and makes its Debian package (CPack), then checks it: the library
# dependencies computed by dpkg-shlibdeps are listed, and the files are exactly what
# `cmake --install` lays out. Prints the package's path last. JOBS limits the build's parallelism.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh >/dev/null
build="$root/build-release"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCUEBROW_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" >/dev/null

fail() { echo "package check failed: $*" >&2; exit 1; }
rm -f "$build"/cuebrow_*.deb
(cd "$build" && cpack -G DEB >"$build/cpack.log" 2>&1) || { cat "$build/cpack.log" >&2; fail "cpack"; }
package=$(ls "$build"/cuebrow_*.deb)

depends=$(dpkg-deb --field "$package" Depends)
for library in libqt6core6 libqt6widgets6 libicu72 libc6; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
layout=$(mktemp -d)
trap 'rm -rf "$layout"' EXIT
DESTDIR="$layout" cmake --install "$build" --prefix /usr >/dev/null
diff <(cd "$layout" && find . ! -type d | sort) \
  <(dpkg-deb --fsys-tarfile "$package" | tar -t | grep -v '/$' | sort) \
  || fail "the package's files differ from the install layout (left: install, right: package)"

echo "$package"
