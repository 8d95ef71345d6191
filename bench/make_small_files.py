#!/usr/bin/env python3
"""Writes COUNT small seeded JSON files into FOLDER, as batches of API answers and exports come: an array of a
few flat records, a lone record, a page object with its records under "data", a nested record. Each file is a
few hundred bytes to a few kilobytes. Prints nothing; an existing set of the same count is kept."""
import argparse
import json
import os
import random

from make_inputs import CITIES, WORDS, flat_record as record


def small_document(rng, number):
    shape = number % 4
    if shape == 0:
        return [record(rng, number * 100 + i) for i in range(rng.randint(1, 20))]
    if shape == 1:
        return record(rng, number)
    if shape == 2:
        records = [record(rng, number * 100 + i) for i in range(rng.randint(1, 10))]
        return {"page": number, "total": len(records), "data": records}
    return {"id": number, "user": {"name": rng.choice(WORDS), "address": {"city": rng.choice(CITIES)}},
            "tags": rng.choices(WORDS, k=rng.randint(1, 4))}


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("folder")
    parser.add_argument("--count", type=int, default=10000)
    arguments = parser.parse_args()
    os.makedirs(arguments.folder, exist_ok=True)
    done_mark = os.path.join(arguments.folder, f".made-{arguments.count}")
    if os.path.exists(done_mark):
        return
    rng = random.Random(20261213)
    for number in range(arguments.count):
        with open(os.path.join(arguments.folder, f"f{number:06d}.json"), "w", encoding="utf-8") as out:
            json.dump(small_document(rng, number), out, indent=1)
    open(done_mark, "w").close()


if __name__ == "__main__":
    main()
