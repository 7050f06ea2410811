#!/usr/bin/env bash
# Fails when a file under src/ includes from a layer above its own. The layers,
# lowest first: io, directory, convert and levels (one layer), driver. Every
# quoted include names its folder ("io/byteio.hpp").
set -u
src=${1:-$(dirname "$0")/../../src}
rank() {
    case $1 in
        io) echo 0 ;;
        directory) echo 1 ;;
        convert | levels) echo 2 ;;
        driver) echo 3 ;;
        *) echo -1 ;;
    esac
}
bad=0
checked=0
while IFS= read -r file; do
    layer=${file#"$src"/}
    layer=${layer%%/*}
    own=$(rank "$layer")
    if [ "$own" -lt 0 ]; then
        echo "$file: folder '$layer' is no layer"
        bad=1
        continue
    fi
    while IFS=: read -r lineno target; do
        to=$(rank "${target%%/*}")
        if [ "$to" -lt 0 ]; then
            echo "$file:$lineno: includes \"$target\", which names no layer"
            bad=1
        elif [ "$to" -gt "$own" ]; then
            echo "$file:$lineno: $layer includes \"$target\" from a layer above it"
            bad=1
        fi
        checked=$((checked + 1))
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
             sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2/')
done < <(find "$src" -type f \( -name '*.cpp' -o -name '*.hpp' \) | sort)
if [ "$checked" -eq 0 ]; then
    echo "no include read under $src"
    exit 1
fi
[ "$bad" -eq 0 ] && echo "layers: $checked includes, every one pointing down or sideways"
exit "$bad"
