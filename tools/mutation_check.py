#!/usr/bin/env python3
"""Makes deliberate mistakes in the reader's rules, one at a time, and checks that the test suite fails
for each: a mistake the tests let through is a rule they do not hold. Each mistake is made in the source
tree, built in BUILD (default: build), tested with ctest, and undone.
    tools/mutation_check.py [BUILD] [--only TEXT]   (--only: the mistakes whose description holds TEXT)"""
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# (what the mistake is, file, text, mistaken text): the text must stand once in the file.
MISTAKES = [
    ("record arrays: a tie goes to the later array (both finding paths share the rule)",
     "table/RecordArrayChoice.cpp", "m_arrays[*m_best].bytes >= bytes", "m_arrays[*m_best].bytes > bytes"),
    ("scanner: 0x1F passes as a plain string byte, eight at a time",
     "table/JsonScanner.cpp", "bytesBelow(word, 0x20)", "bytesBelow(word, 0x1F)"),
    ("scanner: 0x1F passes as a plain string byte, one at a time",
     "table/JsonScanner.cpp", "if (b == '\"' || b == '\\\\' || b < 0x20 || b > highest)",
     "if (b == '\"' || b == '\\\\' || b < 0x1F || b > highest)"),
    ("scanner: a leading zero may have digits after it",
     "table/JsonScanner.cpp", "        case NumberPart::Zero:\n            if (isDigit(c))",
     "        case NumberPart::Zero:\n            if (false && isDigit(c))"),
    ("scanner: top-level values glued together pass",
     "table/JsonScanner.cpp", "if (m_glued && !isJsonSpace(c))", "if (false && m_glued && !isJsonSpace(c))"),
    ("scanner: a surrogate pair in a name makes the wrong character",
     "table/JsonScanner.cpp", "(unit - 0xDC00)", "(unit - 0xDC01)"),
    ("UTF-8: an overlong three-byte form is accepted",
     "json/Utf8Lead.h", "lead == 0xE0 ? 0xA0 : 0x80", "lead == 0xE0 ? 0x80 : 0x80"),
    ("places: a CR LF ends two lines",
     "json/TextPlace.cpp", "if (at + 1 < end && at[1] == '\\n')\n                    --lines;",
     "if (at + 1 < end && at[1] == '\\n')\n                    lines += 0;"),
    ("places: a CR LF cut between two pieces ends two lines",
     "json/TextPlace.cpp", "if (afterCarriageReturn && text.front() == '\\n')",
     "if (false && afterCarriageReturn && text.front() == '\\n')"),
    ("pointers: ~0 and ~1 read the wrong way round",
     "table/JsonPointer.cpp", "pointer[++at] == '0' ? '~' : '/'", "pointer[++at] == '1' ? '~' : '/'"),
    ("pointers: a '~' in a name written unescaped",
     "table/JsonPointer.cpp", 'pointer += "~0";', 'pointer += "~";'),
    ("flattener: a lone surrogate escape kept as it is",
     "table/RecordFlattener.cpp", "            code = 0xFFFD;", "            code = code;"),
    ("batches: an escaped quote ends a string where a value's end is looked for",
     "table/ValueBatches.cpp", "            if (c == '\\\\')\n                ++at;", "            if (c == '\\\\')\n                at += 0;"),
    ("window: a byte-order mark skipped after the start",
     "table/InputWindow.cpp", "    if (!m_atStart)\n        return;\n", ""),
    ("table: a record that is one empty field is written \"\" under a wider header",
     "table/TableBuilder.cpp", '(width == 1 && row == "\\"\\"" && headerWidth > 1)', "(false)"),
    ("CSV: a delimiter in a field's eight-byte steps goes unquoted",
     "table/CsvField.cpp", "| bytesEqual(word, delimiter))", "| bytesEqual(word, '\\t'))"),
    ("CSV: a CR in a field's eight-byte steps goes unquoted",
     "table/CsvField.cpp", "| bytesEqual(word, '\\r') |", "|"),
    ("table: rows written straight stay in the output when it is given up or they move to a scratch file",
     "table/TableBuilder.cpp", "    if (m_writingStraight)\n        m_straight->restart();\n", ""),
    ("flattener: a key separator in a long name's first eight bytes is missed",
     "table/RecordFlattener.cpp", "holdsSeparator = holdsSeparator || separators != 0;", "(void)separators;"),
    ("CSV: a CR in a field goes unquoted",
     "table/CsvField.cpp", "if (c == '\"' || c == '\\r' || c == '\\n')\n            return true;",
     "if (c == '\"' || c == '\\n')\n            return true;"),
    ("check: a fault in a character begun in the block before is placed in this one",
     "conversion/JsonCheck.cpp", "const size_t back = std::min(size_t(0) - stop.offset, m_recent.size());",
     "const size_t back = std::min(size_t(0) - stop.offset, m_recent.size()) - 1;"),
    ("two lines: a comma in a part opening an object goes unnoticed",
     "conversion/FlattenFragment.cpp", "objectPartChars(u\"\\\"{}\", u',', true);", "objectPartChars(u\"\\\"{}\", u'|', true);"),
    ("two lines: a member named twice keeps its name",
     "conversion/FragmentWriter.cpp", "    else\n        m_text.truncate(m_keyMark);", "    else\n        (void)m_keyMark;"),
    ("two lines: a piece is dropped from the window while the reader is at its last character",
     "json/TextWindow.cpp", "m_pieces[1].start <= keepFrom", "m_pieces[1].start <= keepFrom + 1"),
    ("two lines: a number too large is placed from the window's start, not its piece's",
     "json/TextWindow.cpp", "std::u16string_view(m_data + from,", "std::u16string_view(m_data + 0 * from,"),
]


def run(command):
    return subprocess.run(command, cwd=ROOT, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def main():
    arguments = sys.argv[1:]
    only = ""
    if "--only" in arguments:
        at = arguments.index("--only")
        only = arguments[at + 1]
        del arguments[at:at + 2]
    build = arguments[0] if arguments else "build"
    mistakes = [mistake for mistake in MISTAKES if only in mistake[0]]
    missed = 0
    for what, name, text, mistaken in mistakes:
        path = ROOT / name
        original = path.read_text()
        if original.count(text) != 1:
            print(f"NOT FOUND  {what} ({name})")
            missed += 1
            continue
        path.write_text(original.replace(text, mistaken))
        try:
            built = run(["cmake", "--build", build, "--parallel", "2"])
            if built.returncode != 0:
                print(f"NO BUILD   {what}")
                missed += 1
                continue
            tested = run(["ctest", "--test-dir", build, "--parallel", "2"])
            if tested.returncode != 0:
                listed = tested.stdout.split("The following tests FAILED:")[-1].splitlines()
                caught = ", ".join(line.split(" - ", 1)[1].split(" (")[0] for line in listed if " - " in line)
                print(f"caught     {what}: {caught}")
            else:
                print(f"MISSED     {what}")
                missed += 1
        finally:
            path.write_text(original)
    run(["cmake", "--build", build, "--parallel", "2"])
    print(f"{len(mistakes) - missed} of {len(mistakes)} mistakes caught")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
