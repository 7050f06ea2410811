#!/usr/bin/env bash
# Builds the Debian package from a build folder (default: build) in which
# morvad has been built, checks what it holds, and runs the packaged program
# from an extracted copy: --version, a conversion of the bundled example
# that must equal the build's own, the user definition files under -T, and
# the batch script morvad-many on the examples.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

rm -f "$build"/morvad_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(echo "$build"/morvad_*_"$(dpkg --print-architecture)".deb)
[ -f "$deb" ] || { echo "no package morvad_<version>_<arch>.deb in $build"; exit 1; }
echo "package: $deb"

contents=$(dpkg-deb --contents "$deb")
echo "$contents"
for f in ./usr/bin/morvad ./usr/bin/morvad-many ./usr/share/man/man1/morvad.1.gz ./usr/share/doc/morvad/copyright \
    ./usr/share/morvad/syntax4-service.txt ./usr/share/morvad/un-published.txt; do
    awk '{print $NF}' <<<"$contents" | grep -qxF "$f" || { echo "$deb lacks $f"; exit 1; }
done

grep -q '^-rwxr-xr-x .* \./usr/bin/morvad-many$' <<<"$contents" || { echo "morvad-many is not executable"; exit 1; }
dpkg-deb -f "$deb" Description | grep -q "D.99B to .* under -X" || { echo "the description names no later releases"; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch"
packaged=$scratch/usr/bin/morvad
"$packaged" --version
[ "$("$packaged" --version)" = "$("$build"/morvad --version)" ] || { echo "--version differs from the build's"; exit 1; }
"$packaged" -au examples/orders.edi "$scratch/orders.txt" 2>/dev/null
"$build"/morvad -au examples/orders.edi - 2>/dev/null | cmp - "$scratch/orders.txt"
zcat "$scratch/usr/share/man/man1/morvad.1.gz" | cmp - man/morvad.1
for f in syntax4-service.txt un-published.txt; do
    cmp "$scratch/usr/share/morvad/$f" "data/user/$f"
    "$packaged" -T "$scratch/usr/share/morvad/$f" -layout default UNB >/dev/null
done
cmp "$scratch/usr/bin/morvad-many" scripts/convert-many.sh
mkdir "$scratch/edi" && cp examples/*.edi "$scratch/edi/"
MORVAD=$packaged "$scratch/usr/bin/morvad-many" "$scratch/edi" "$scratch/many" -au >"$scratch/many.out" 2>"$scratch/many.err"
n=$(find "$scratch/edi" -mindepth 1 -maxdepth 1 -type f | wc -l)
[ ! -s "$scratch/many.out" ] && [ "$(cat "$scratch/many.err")" = "$((n)) files: $((n)) clean, 0 with warnings, 0 failed" ] ||
    { echo "morvad-many on the examples: $(cat "$scratch/many.out" "$scratch/many.err")"; exit 1; }
cmp "$scratch/many/orders.edi" "$scratch/orders.txt"
echo "package ok"
