#!/usr/bin/env python3
"""The Python peer of the workbook benchmark: json from the standard library and openpyxl's write-only
mode. Reads a JSON array or NDJSON, flattens every record's nested members into dotted columns and writes
one row per record under the union of the keys, numbers as numbers, into one sheet."""
import sys

from openpyxl import Workbook

from peer_convert import table


def main():
    source, target = sys.argv[1], sys.argv[2]
    rows, names = table(source)
    book = Workbook(write_only=True)
    sheet = book.create_sheet("Records")
    sheet.append(names)
    for row in rows:
        sheet.append([row.get(name) for name in names])
    book.save(target)


if __name__ == "__main__":
    main()
