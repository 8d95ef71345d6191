#pragma once

#include "ConversionHost.h"
#include "OutputLine.h"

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

// Called with the read position as reading moves through a text.
using PaceFunction = std::function<void(int32_t position)>;

// Appends the CSV lines of one JSON text to `header` and `data` and finishes them: every value read
// from the text, one after another, written back as compact JSON and flattened into a header line of
// names and a data line of values, each field followed by the delimiter. `pace`, when given, is called
// before reading starts, at least once for every `paceInterval` code units read after that (inside long
// values too), and once at the end. The reader reads leniently: whatever the text, it gives lines (its
// own log says what it met). Throws FileError when a long line cannot be kept on disk. Returns where the
// first number too large for the layout stood (a 0-based offset in the text), which the layout left out
// with its name and what followed it in its container.
std::optional<size_t> convertText(const std::u16string& text, std::u16string_view delimiter, OutputLine& header,
    OutputLine& data, const PaceFunction& pace = {}, int32_t paceInterval = 65536);

// The two-line layout of a file's `text`: its lines in `header` and `data` (see convertText), and what is
// true of the file: what `check` met while the text was read, where a number too large for the layout
// was left out, fields that a CSV reader puts under other names.
QList<FileNote> layOutTwoLines(const std::u16string& text, const JsonCheck& check, const QString& delimiter,
    OutputLine& header, OutputLine& data, const PaceFunction& pace = {}, int32_t paceInterval = 65536);

// The same, giving the encoded lines.
CsvLines convertText(const std::u16string& text, std::u16string_view delimiter);

} // namespace Main
