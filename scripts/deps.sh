#!/bin/sh
# Install what building and testing morvad needs on Debian, if missing
# (GnuCOBOL for the tests that read the output with a COBOL program, Python 3
# for the tests that run the README's Python examples, pandas for the test of
# examples/read_pandas.py).
# The Debian package (packaging/check_deb.sh) needs cpack, which comes with
# cmake, and dpkg, dpkg-deb and gzip, which every Debian system has (they are
# Essential); it asks neither dpkg-shlibdeps (dpkg-dev) nor file.
set -e
need=""
for p in g++ cmake ninja-build libgtest-dev python3 python3-pandas; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need="$need $p"
done
# The COBOL reader tests need cobc: GnuCOBOL 3, unless a GnuCOBOL is there.
dpkg-query -W -f='${Status}\n' gnucobol3 gnucobol4 2>/dev/null | grep -q "install ok installed" || need="$need gnucobol3"
[ -z "$need" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
echo "installing:$need" >&2
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $need >/dev/null
