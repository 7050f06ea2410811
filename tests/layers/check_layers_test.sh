#!/usr/bin/env bash
# The layer check on small trees: what it passes and what it refuses.
set -u
check=$(dirname "$0")/check_layers.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
# expect STATUS NAME FILE=INCLUDE... : a tree of those files, each with its include.
expect() {
    local want=$1 name=$2
    shift 2
    rm -rf "$tmp/src"
    mkdir -p "$tmp/src"
    for entry in "$@"; do
        local file=${entry%%=*} include=${entry#*=}
        mkdir -p "$tmp/src/$(dirname "$file")"
        printf '#include "%s"\n' "$include" >>"$tmp/src/$file"
    done
    bash "$check" "$tmp/src" >"$tmp/out" 2>&1
    local got=$?
    if [ "$got" -ne "$want" ]; then
        echo "$name: status $got, not $want"
        cat "$tmp/out"
        failed=1
    fi
}
expect 0 "down and sideways" io/a.cpp=io/a.hpp io/a.cpp=io/b.hpp convert/c.cpp=io/a.hpp convert/c.cpp=levels/d.hpp
expect 1 "up" io/a.cpp=directory/b.hpp
expect 1 "two modules of a folder" io/a.cpp=io/b.hpp io/b.hpp=io/a.hpp
expect 1 "through their sources" driver/a.cpp=driver/b.hpp driver/b.cpp=driver/a.hpp
expect 1 "a circle of three" levels/a.hpp=levels/b.hpp levels/b.cpp=levels/c.hpp levels/c.hpp=levels/a.hpp
expect 0 "one module's own files" io/a.cpp=io/a.hpp io/a.hpp=io/b.hpp
exit "$failed"
