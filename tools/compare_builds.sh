#!/usr/bin/env bash
# Converts every JSON file Debian ships (under /usr, /etc and /var) and our Samples/ with two converters,
# in both layouts, to standard output and to files, and compares what each wrote and said: a change
# that should not change the output shows here if it does.
#   tools/compare_builds.sh OLD_CONVERTER NEW_CONVERTER [LIST_OF_FILES]
#   ZENTAVO_COMPARE_DIR   where the outputs go (default /tmp/zentavo-compare)
set -uo pipefail
cd "$(dirname "$0")/.."

old=$1
new=$2
work=${ZENTAVO_COMPARE_DIR:-/tmp/zentavo-compare}
rm -rf "$work"
mkdir -p "$work"
list=${3:-$work/files}
if [ -z "${3:-}" ]; then
    { find /usr /etc /var -xdev -name '*.json' \( -type f -o -type l \) 2>/dev/null; find Samples -name '*.json' -type f; } \
        | sort > "$list"
fi

# convert WHICH LAYOUT WAY FILE: the output and what was said, in $work/WHICH.
convert() {
    local bin=${!1} layout=$2 way=$3 file=$4 out=$work/$1
    local options=()
    [ "$layout" = table ] && options=(--table)
    rm -rf "$out"
    mkdir -p "$out"
    if [ "$way" = stream ]; then
        "$bin" "${options[@]}" - < "$file" > "$out/out.csv" 2> "$out/said"
    else
        "$bin" "${options[@]}" --output-dir "$out" "$file" > /dev/null 2> "$out/said"
    fi
    echo $? > "$out/status"
    sed -i "s|^[^:]*zentavo-convert: ||; s|$out|OUT|g" "$out/said"
}

files=0
differences=0
while IFS= read -r file; do
    files=$((files + 1))
    for layout in two-lines table; do
        for way in stream file; do
            convert old "$layout" "$way" "$file"
            convert new "$layout" "$way" "$file"
            if ! diff -r -q "$work/old" "$work/new" > /dev/null; then
                differences=$((differences + 1))
                echo "differs: $layout, $way: $file"
                diff -r "$work/old" "$work/new" | head -4
            fi
        done
    done
done < "$list"
echo "$files files, $differences differences"
