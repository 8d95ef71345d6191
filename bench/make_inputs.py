#!/usr/bin/env python3
"""Writes the seeded benchmark inputs, each of about the size asked for (default 100 MB). The table set: an
array of flat records, NDJSON, an array of nested records, and one of nested records without lists. The dump set: flat records inside an object
with members around them, as an API dump is written (one line), and the same records as a bare array, also
on one line."""
import argparse
import json
import os
import random

CITIES = ["Oslo", "Lima", "Kyoto", "Quito", "Perth", "Cork", "Sfax", "Brno", "Turku", "Ghent"]
WORDS = ["alpha", "bravo", "delta", "gamma", "omega", "sigma", "kappa", "theta", "lambda", "zeta"]


def flat_record(rng, number):
    return {
        "id": number,
        "name": f"{rng.choice(WORDS)} {rng.choice(WORDS)}",
        "city": rng.choice(CITIES),
        "score": round(rng.uniform(0, 1000), 2),
        "active": rng.random() < 0.5,
        "note": None if rng.random() < 0.2 else " ".join(rng.choices(WORDS, k=rng.randint(1, 6))),
    }


def user(rng):
    return {
        "name": rng.choice(WORDS),
        "address": {"city": rng.choice(CITIES), "zip": f"{rng.randint(1000, 99999)}"},
    }


def nested_record(rng, number):
    return {
        "id": number,
        "user": user(rng),
        "tags": rng.choices(WORDS, k=rng.randint(1, 4)),
        "scores": [rng.randint(0, 100) for _ in range(rng.randint(1, 5))],
        "ratio": round(rng.random(), 4),
    }


def nested_objects_record(rng, number):
    """A nested record without lists: objects only."""
    return {
        "id": number,
        "user": user(rng),
        "stats": {"score": rng.randint(0, 100), "rank": rng.randint(1, 500), "tag": rng.choice(WORDS)},
        "ratio": round(rng.random(), 4),
    }


DUMP_META = {"source": "zentavo bench", "generated": "2026-12-13T08:00:00Z", "fields": ["id", "name", "city"]}


def write_records(path, size, make, shape):
    """shape: "array" (one record a line), "lines" (NDJSON), "dump" or "bare" (one line)."""
    rng = random.Random(20261213)
    written = 0
    number = 0
    separator = {"array": ",\n", "lines": "", "dump": ",", "bare": ","}[shape]
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write({"array": "[\n", "lines": "", "dump": '{"meta":' + json.dumps(DUMP_META) + ',"data":[',
                   "bare": "["}[shape])
        while written < size:
            number += 1
            text = json.dumps(make(rng, number), separators=(",", ":"))
            if number > 1:
                text = separator + text
            if shape == "lines":
                text += "\n"
            out.write(text)
            written += len(text)
        out.write({"array": "\n]\n", "lines": "", "dump": '],"next":null}', "bare": "]"}[shape])


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("folder")
    parser.add_argument("--megabytes", type=int, default=100)
    parser.add_argument("--set", choices=["table", "dump"], default="table")
    args = parser.parse_args()
    size = args.megabytes * 1000 * 1000
    os.makedirs(args.folder, exist_ok=True)
    inputs = {
        "table": {
            "flat-array.json": (flat_record, "array"),
            "records.ndjson": (flat_record, "lines"),
            "nested-array.json": (nested_record, "array"),
            "nested-objects.json": (nested_objects_record, "array"),
        },
        "dump": {
            "dump.json": (flat_record, "dump"),
            "dump-bare.json": (flat_record, "bare"),
        },
    }[args.set]
    for name, (make, shape) in inputs.items():
        path = os.path.join(args.folder, name)
        if not os.path.exists(path) or os.path.getsize(path) < size:
            write_records(path, size, make, shape)
        print(path)


if __name__ == "__main__":
    main()
