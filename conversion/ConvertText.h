#pragma once

#include "ConversionHost.h"
#include "OutputLine.h"

#include "table/TableStreams.h"
#include "json/TextWindow.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Main {

class JsonCheck;

// The two lines of a CSV file, encoded, each ending in CR LF.
struct CsvLines
{
    QByteArray header;
    QByteArray data;
};

// Called with the read position (1-based, in code units) as reading moves through a text.
using PaceFunction = std::function<void(int64_t position)>;

// Appends the CSV lines of the JSON text in `window` to `header` and `data` and finishes them: every
// value read from the text, one after another, written as compact JSON and flattened into a header line
// of names and a data line of values, each field followed by the delimiter. Nothing is held whole but a
// number: a long part of the flattening waits in a scratch file of `scratch` (in memory without it).
// `pace`, when given, is called before reading starts, at least once for every `paceInterval` code units
// read after that (inside long values too), and once at the end. The reader reads leniently: whatever the
// text, it gives lines. Throws FileError when the text cannot be read or a long line cannot be kept on
// disk. Returns where the first number too large for the layout stood, which the layout left out with its
// name and what followed it in its container.
std::optional<TextPlace> convertText(JSON::TextWindow& window, std::u16string_view delimiter, OutputLine& header,
    OutputLine& data, const Table::ScratchFactory& scratch = {}, const PaceFunction& pace = {},
    int64_t paceInterval = 65536);

// The two-line layout of a file's text: its lines in `header` and `data` (see convertText), and what is
// true of the file: what `check` met while the text was read, where a number too large for the layout
// was left out, fields that a CSV reader puts under other names.
QList<FileNote> layOutTwoLines(JSON::TextWindow& window, const JsonCheck& check, const QString& delimiter,
    OutputLine& header, OutputLine& data, const Table::ScratchFactory& scratch = {}, const PaceFunction& pace = {},
    int64_t paceInterval = 65536);

// The encoded lines of a text held whole.
CsvLines convertText(const std::u16string& text, std::u16string_view delimiter);

} // namespace Main
