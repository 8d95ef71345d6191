#!/usr/bin/env python3
"""Runs the converter's examples as the README and the manual pages give them, so that none goes stale:
    doc_examples.py CONVERTER_FOLDER SOURCE_FOLDER
Each example runs in a folder of its own holding the files the examples name, with the converter first on
PATH, and must exit 0. Steps on other machines run on this one (GNU parallel's --sshlogin :); an example
that needs the network is left out, and said so."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

# What the examples read: orders with lines, pages of an API, JSON Lines, folders of exports.
FIXTURES = {
    "orders.json": '[{"id":1,"items":[{"sku":"A","qty":2}],"total":3},{"id":2,"items":[],"total":0}]',
    "customers.json": '[{"name":"Ann"},{"name":"Bo"}]',
    "records.ndjson": '{"a":1}\n{"a":2}\n',
    "page.json": '{"data":{"items":[{"n":1},{"n":2}]}}',
    "page1.json": '{"results":[{"n":1}]}',
    "page2.json": '{"results":[]}',
    "pages/p1.json": '{"results":[{"n":1}]}',
    "pages/p2.json": '{"results":[{"n":2}]}',
    "exports/a/package.json": '{"x":1}',
    "exports/b/package.json": '{"x":2}',
    "data/a/package.json": '{"x":1}',
    "data/b/deep/package.json": '{"x":2}',
    # What the recipe for many machines lists first, for its later steps.
    "folders.txt": "data/a\ndata/b\n",
}
EXEMPT = {"https://": "it downloads from the network"}


def readme_examples(text):
    """The indented blocks that run the converter, less the synopsis."""
    examples, block = [], []
    for line in text.splitlines() + [""]:
        if line.startswith("    "):
            block.append(line[4:])
            continue
        joined = "\n".join(block)
        if "zentavo-convert" in joined and "[--" not in joined:
            examples.append(joined)
        block = []
    return examples


def manual_examples(text):
    """The lines of each .EX block, unescaped."""
    examples = []
    for block in re.findall(r"^\.EX\n(.*?)^\.EE$", text, re.S | re.M):
        examples.extend(line.replace("\\-", "-").replace("\\e", "\\") for line in block.splitlines())
    return [example for example in examples if "zentavo-convert" in example]


def run(example, converter_folder):
    work = tempfile.mkdtemp(prefix="zentavo-example-")
    try:
        for name, text in FIXTURES.items():
            path = os.path.join(work, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as out:
                out.write(text)
        script = (example.replace("--sshlogin host1,host2", "--sshlogin :").replace("/srv/exports", work))
        if "parallel " in script and not shutil.which("parallel"):
            return "skipped: GNU parallel is not installed"
        env = dict(os.environ, PATH=converter_folder + os.pathsep + os.environ["PATH"])
        done = subprocess.run(["bash", "-euo", "pipefail", "-c", script], cwd=work, env=env,
                              capture_output=True, text=True, timeout=120)
        if done.returncode != 0:
            return f"failed with exit status {done.returncode}: {done.stderr.strip()}"
        return None
    finally:
        shutil.rmtree(work)


def main():
    converter_folder, source = os.path.abspath(sys.argv[1]), sys.argv[2]
    examples = []
    with open(os.path.join(source, "README.md"), encoding="utf-8") as readme:
        examples += [("README.md", example) for example in readme_examples(readme.read())]
    for page in ("zentavo-convert.1", "zentavo.1"):
        with open(os.path.join(source, "packaging", page), encoding="utf-8") as manual:
            examples += [(page, example) for example in manual_examples(manual.read())]
    failures = 0
    for where, example in examples:
        reason = next((why for mark, why in EXEMPT.items() if mark in example), None)
        if reason:
            print(f"exempt ({where}, {reason}): {example}")
            continue
        problem = run(example, converter_folder)
        print(f"{problem or 'ran'} ({where}): {example}")
        failures += problem is not None and not problem.startswith("skipped")
    if len(examples) < 10:
        print(f"only {len(examples)} examples found: the documents changed shape")
        failures += 1
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
