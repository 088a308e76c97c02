#!/usr/bin/env bash
# Every class that registers a builder in the engine's libraries must have that builder in the
# game executable or in an engine library it loads: nothing refers to the builder objects, so a
# plain static link would drop them (and a shared library left out of the link would take them
# along), and the class could never be built from data. Test-only classes (tests, bench, fuzz)
# are not the game's.
# Usage: check_builders.sh <source-root> <executable>
set -euo pipefail
root=$1
exe=$2
# The fuzz folder is left out by path: --exclude-dir would also skip a checkout named "fuzz".
classes=$(grep -roE 'PQ_REGISTER_BUILDER\(\s*[A-Za-z_][A-Za-z0-9_]*' \
    --include='*.cpp' --exclude-dir=tests --exclude-dir=bench --exclude-dir='build*' "$root" |
    grep -v "^$root/fuzz/" | sed -E 's/^[^:]*://; s/PQ_REGISTER_BUILDER\(\s*//' | sort -u || true)
# The engine's own shared libraries that the executable loads: those in its build folder.
build=$(cd "$(dirname "$exe")" && pwd)
libraries=$(ldd "$exe" | awk '$2 == "=>" && index($3, "/") == 1 { print $3 }' | grep "^$build/" || true)
symbols=$(for file in "$exe" $libraries; do nm -C "$file"; done | grep -oE 's_Builder_[A-Za-z0-9_]+' | sort -u || true)
count=0
missing=0
for c in $classes; do
    count=$((count + 1))
    if ! grep -qx "s_Builder_$c" <<<"$symbols"; then
        echo "missing builder in the game executable: $c"
        missing=$((missing + 1))
    fi
done
echo "$count registered classes checked, $missing missing"
[ "$missing" -eq 0 ]
