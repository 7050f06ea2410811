#!/usr/bin/env bash
# The install line of README's "Debian package" as it stands, run with
# stand-ins for id, sudo and dpkg: as root it calls dpkg itself, as another
# user through sudo, and either way installs the package cpack names.
#   readme_install_line.sh README
set -u
readme=$1
line=$(awk '/^### Debian package/{g=1} g&&/^```sh$/{f=1; next} f&&/^```$/{exit} f&&/dpkg -i/' "$readme")
[ -n "$line" ] || { echo "no dpkg -i line in README's Debian package section"; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin"
printf '#!/bin/sh\n[ "$1" = -u ] && echo "$FAKE_UID"\n' >"$scratch/bin/id"
printf '#!/bin/sh\necho sudo >>"$CALLS"\nexec "$@"\n' >"$scratch/bin/sudo"
printf '#!/bin/sh\necho "dpkg $*" >>"$CALLS"\n' >"$scratch/bin/dpkg"
chmod +x "$scratch/bin/"*
fail=0
for uid in 0 1000; do
    calls=$scratch/calls.$uid
    : >"$calls"
    (cd "$scratch" && PATH="$scratch/bin:$PATH" FAKE_UID=$uid CALLS=$calls sh -c "$line") ||
        { echo "uid $uid: the line failed"; fail=1; }
    if [ "$uid" -eq 0 ]; then want="dpkg -i build/morvad_"; else want="sudo dpkg -i build/morvad_"; fi
    got=$(tr '\n' ' ' <"$calls")
    case "$got" in
        "$want"*_*.deb" ") ;;
        *) echo "uid $uid: called '$got', not '$want<version>_<arch>.deb'"; fail=1 ;;
    esac
done
[ "$fail" -eq 0 ] && echo "README's install line works as root and with sudo"
exit "$fail"
