#!/usr/bin/env python3
"""The Python peer of the benchmark: json and csv from the standard library. Reads a JSON array or
NDJSON, flattens every record's nested members into dotted columns and writes one CSV row per record."""
import csv
import json
import sys


def flatten(value, prefix, row):
    if isinstance(value, dict):
        for key, item in value.items():
            flatten(item, f"{prefix}.{key}" if prefix else key, row)
    elif isinstance(value, list):
        for index, item in enumerate(value):
            flatten(item, f"{prefix}.{index}", row)
    else:
        row[prefix] = value


def records(path):
    with open(path, encoding="utf-8") as source:
        first = source.read(1)
        source.seek(0)
        if first == "[":
            yield from json.load(source)
        else:
            for line in source:
                if line.strip():
                    yield json.loads(line)


def table(source):
    """Every record flattened, and the union of their columns in the order first seen."""
    rows = []
    columns = {}
    for record in records(source):
        row = {}
        flatten(record, "", row)
        rows.append(row)
        for key in row:
            columns.setdefault(key, None)
    return rows, list(columns)


def main():
    source, target = sys.argv[1], sys.argv[2]
    rows, columns = table(source)
    with open(target, "w", encoding="utf-8", newline="") as out:
        writer = csv.DictWriter(out, fieldnames=columns)
        writer.writeheader()
        writer.writerows(rows)


if __name__ == "__main__":
    main()
