#!/usr/bin/env python3
"""Writes the seeded benchmark inputs: an array of flat records, NDJSON, and an array of nested records,
each of about the size asked for (default 100 MB)."""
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


def nested_record(rng, number):
    return {
        "id": number,
        "user": {
            "name": rng.choice(WORDS),
            "address": {"city": rng.choice(CITIES), "zip": f"{rng.randint(1000, 99999)}"},
        },
        "tags": rng.choices(WORDS, k=rng.randint(1, 4)),
        "scores": [rng.randint(0, 100) for _ in range(rng.randint(1, 5))],
        "ratio": round(rng.random(), 4),
    }


def write_records(path, size, make, as_array):
    rng = random.Random(20261213)
    written = 0
    number = 0
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        if as_array:
            out.write("[\n")
        while written < size:
            number += 1
            text = json.dumps(make(rng, number), separators=(",", ":"))
            if as_array and number > 1:
                text = ",\n" + text
            elif not as_array:
                text += "\n"
            out.write(text)
            written += len(text)
        if as_array:
            out.write("\n]\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("folder")
    parser.add_argument("--megabytes", type=int, default=100)
    args = parser.parse_args()
    size = args.megabytes * 1000 * 1000
    os.makedirs(args.folder, exist_ok=True)
    inputs = {
        "flat-array.json": (flat_record, True),
        "records.ndjson": (flat_record, False),
        "nested-array.json": (nested_record, True),
    }
    for name, (make, as_array) in inputs.items():
        path = os.path.join(args.folder, name)
        if not os.path.exists(path) or os.path.getsize(path) < size:
            write_records(path, size, make, as_array)
        print(path)


if __name__ == "__main__":
    main()
