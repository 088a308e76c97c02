#!/usr/bin/env bash
# Every class that registers a builder in the engine's libraries must have that builder in the
# game executable: the libraries are static, and nothing refers to the builder objects, so a
# plain link would drop them and the class could never be built from data. Test-only classes
# (tests, bench, fuzz) are not the game's.
# Usage: check_builders.sh <source-root> <executable>
set -euo pipefail
root=$1
exe=$2
# The fuzz folder is left out by path: --exclude-dir would also skip a checkout named "fuzz".
classes=$(grep -roE 'PQ_REGISTER_BUILDER\(\s*[A-Za-z_][A-Za-z0-9_]*' \
    --include='*.cpp' --exclude-dir=tests --exclude-dir=bench --exclude-dir='build*' "$root" |
    grep -v "^$root/fuzz/" | sed -E 's/^[^:]*://; s/PQ_REGISTER_BUILDER\(\s*//' | sort -u || true)
symbols=$(nm -C "$exe" | grep -oE 's_Builder_[A-Za-z0-9_]+' | sort -u || true)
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
