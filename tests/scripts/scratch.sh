# What the shell tests share, read in with `. "${0%/*}/scratch.sh"`: a
# scratch folder of their own in `tmp`, removed when the test ends, and
# `fail MESSAGE`, which says a failure and counts it in `fails`.
tmp=$(mktemp -d) || exit 1
trap 'rm -rf -- "$tmp"' EXIT
fails=0
fail() {
    echo "FAIL: $*" >&2
    fails=$((fails + 1))
}
