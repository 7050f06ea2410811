#!/usr/bin/env bash
# Fails when a file under src/ includes from a layer above its own, or when two
# modules of one folder include each other (directly or through others of the
# folder). The layers, lowest first: io, directory, convert and levels (one
# layer), driver. Every quoted include names its folder ("io/byteio.hpp"). A
# module is a file name without its extension: a.cpp including b.hpp counts
# as module a including module b.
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
# "folder/module folder/module" for every include between two modules of one folder.
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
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
        from_module=${file#"$src"/}
        from_module=${from_module%.*}
        to_module=${target%.*}
        if [ "${target%%/*}" = "$layer" ] && [ "$to_module" != "$from_module" ]; then
            echo "$from_module $to_module" >>"$edges"
        fi
        checked=$((checked + 1))
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
             sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2/')
done < <(find "$src" -type f \( -name '*.cpp' -o -name '*.hpp' \) | sort)
if [ "$checked" -eq 0 ]; then
    echo "no include read under $src"
    exit 1
fi
refuse() {
    echo "$1"
    bad=1
}
# Two modules that include each other.
while read -r a b; do
    if [ "$a" \< "$b" ] && grep -qx "$b $a" "$edges"; then
        refuse "$a and $b include each other"
    fi
done < <(sort -u "$edges")
# Longer circles within a folder: tsort names the modules of each one.
loops=$(sort -u "$edges" | tsort 2>&1 >/dev/null |
    awk '/input contains a loop/ { if (n > 2) print line; n = 0; line = ""; next }
         { sub(/^tsort: /, ""); line = line (n ? " -> " : "") $0; ++n }
         END { if (n > 2) print line }')
while IFS= read -r loop; do
    [ -n "$loop" ] && refuse "modules that include each other in a circle: $loop"
done <<<"$loops"
[ "$bad" -eq 0 ] && echo "layers: $checked includes, every one pointing down or sideways, no circle of modules within a folder"
exit "$bad"
