#!/bin/sh
# Converts a JSON file with each list layout and prints the tables written, as rows x columns, and what
# share of the records table's cells are filled:
#     shapes_report.sh CONVERTER FILE [KEY [OPTION...]]
# KEY: the list to unwind (none: that layout is left out); OPTIONs go to every conversion (--records …).
# The file is copied to a scratch folder first; nothing is written beside it.
set -eu
# Pointers hold "*": no file names are made of them.
set -f
converter=$1
file=$2
key=${3:-}
[ $# -ge 3 ] && shift 3 || shift $#
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

describe() {
    python3 - "$@" <<'PY'
import csv, sys
parts = []
for index, path in enumerate(sys.argv[1:]):
    with open(path, newline="", encoding="utf-8-sig") as f:
        rows = list(csv.reader(f))
    if not rows:
        parts.append("empty")
        continue
    header, body = rows[0], rows[1:]
    text = f"{len(body)}x{len(header)}"
    if index == 0 and body:
        filled = sum(1 for row in body for cell in row if cell != "")
        text += f" ({100 * filled / (len(body) * len(header)):.0f}% filled)"
    parts.append(text)
print(f"{len(sys.argv) - 1} file(s): " + ", ".join(parts))
PY
}

for layout in columns tables unwind; do
    case $layout in
        columns) extra="" ;;
        tables) extra="--arrays tables" ;;
        unwind) [ -n "$key" ] || continue; extra="--unwind $key" ;;
    esac
    rm -rf "$work/out" && mkdir "$work/out"
    cp "$file" "$work/out/input.json"
    # shellcheck disable=SC2086
    if "$converter" --table --quiet "$@" $extra "$work/out/input.json" 2>"$work/err"; then
        tables="$work/out/input.csv"
        set +f
        for related in "$work"/out/input.*.csv; do
            [ -e "$related" ] && tables="$tables $related"
        done
        set -f
        # shellcheck disable=SC2086
        printf '%-24s %-8s %s\n' "$(basename "$file")" "$layout" "$(describe $tables)"
    else
        printf '%-24s %-8s failed: %s\n' "$(basename "$file")" "$layout" "$(cat "$work/err")"
    fi
done
