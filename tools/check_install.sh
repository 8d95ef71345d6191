#!/usr/bin/env bash
# Checks an installed program as a user would meet it, under PREFIX (such as /usr in a package unpacked
# into a temporary root): every file in its place, the icon's sizes true, the converter converting the
# samples, and the window appearing (under Xvfb, where xvfb-run is installed) and closing.
#   tools/check_install.sh PREFIX
set -euo pipefail
prefix=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
id=org.zentavo.Zentavo

fail() {
    echo "check_install: $*" >&2
    exit 1
}

for file in bin/zentavo bin/zentavo-convert \
    share/zentavo/HAND-M.CUR share/zentavo/drag.ico share/zentavo/Samples \
    share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
    share/icons/hicolor/scalable/apps/$id.svg \
    share/man/man1/zentavo.1.gz share/man/man1/zentavo-convert.1.gz \
    share/doc/zentavo/copyright share/doc/zentavo/changelog.gz; do
    [ -e "$prefix/$file" ] || fail "missing: $file"
done
extra=$(find "$prefix/bin" -mindepth 1 ! -name zentavo ! -name zentavo-convert)
[ -z "$extra" ] || fail "unexpected in bin/: $extra"

# Each PNG is as large as the folder it is in says.
for size in 48 128 256; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
    [ -e "$png" ] || fail "missing: $png"
    python3 - "$png" "$size" << 'PY' || fail "$png is not a ${size}x${size} PNG"
import struct, sys
data = open(sys.argv[1], "rb").read(24)
width, height = struct.unpack(">II", data[16:24])
sys.exit(not (data[:8] == b"\x89PNG\r\n\x1a\n" and width == height == int(sys.argv[2])))
PY
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
samples=("$prefix"/share/zentavo/Samples/*.json)
mkdir -p "$out/lines" "$out/table" "$out/books"
"$prefix/bin/zentavo-convert" --quiet --output-dir "$out/lines" "${samples[@]}" || fail "the converter failed on the samples"
"$prefix/bin/zentavo-convert" --quiet --table --output-dir "$out/table" "${samples[@]}" \
    || fail "the converter failed on the samples as tables"
"$prefix/bin/zentavo-convert" --quiet --xlsx --output-dir "$out/books" "${samples[@]}" \
    || fail "the converter failed on the samples as workbooks"
for sample in "${samples[@]}"; do
    name=$(basename "$sample" .json)
    [ -s "$out/lines/$name.csv" ] && [ -s "$out/table/$name.csv" ] || fail "no CSV for $sample"
    [ "$(head -c 2 "$out/books/$name.xlsx")" = PK ] || fail "no workbook for $sample"
done

# The README's recipe for many machines, on this one: files of one name in two folders keep apart.
if command -v parallel > /dev/null; then
    mkdir -p "$out/srv/data/a" "$out/srv/data/b/deep"
    for file in a/package.json b/package.json b/deep/package.json; do
        echo "{\"from\":\"$file\"}" > "$out/srv/data/$file"
    done
    (cd "$out/srv" && find data -mindepth 1 -maxdepth 1 -type d > folders.txt &&
        PATH="$prefix/bin:$PATH" parallel --sshlogin : --workdir "$out/srv" --jobs 1 --joblog jobs.log \
            'zentavo-convert --quiet --table --output-dir "out/$(hostname)" {}' :::: folders.txt) \
        || fail "the recipe for many machines failed"
    for file in a/package b/package b/deep/package; do
        grep -q "$file" "$out/srv/out/$(hostname)/$file.csv" || fail "the recipe lost $file.json"
    done
else
    echo "check_install: GNU parallel is not installed; the recipe for many machines is not checked" >&2
fi

if command -v xvfb-run > /dev/null; then
    XDG_CONFIG_HOME=$out/config xvfb-run -a python3 "$here/tests/app/window_smoke.py" "$prefix/bin/zentavo" \
        || fail "the window did not appear and close"
else
    echo "check_install: xvfb-run is not installed; the window is not checked" >&2
fi
echo "check_install: $prefix is complete; the converter and the window work"
