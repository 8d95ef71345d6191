#pragma once

#include "OutputLine.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Main {

// The two lines of a CSV file, encoded, each ending in CR LF.
struct CsvLines
{
    QByteArray header;
    QByteArray data;
};

// The first problem the lenient reader met in a text (the text was still converted, as the reader
// read it): the reader's description, and where reading stood, as a line and a column counted from 1
// (a column counts characters; CR LF, LF and CR each end a line).
struct ReadComplaint
{
    QString text;
    int64_t line = 0;
    int64_t column = 0;
};

// "the JSON is malformed at line L, column C: TEXT"
QString describeComplaint(const ReadComplaint& complaint);

// Called with the read position as reading moves through a text.
using PaceFunction = std::function<void(int32_t position)>;

// Appends the CSV lines of one JSON text to `header` and `data` and finishes them: every value read
// from the text, one after another, written back as compact JSON and flattened into a header line of
// names and a data line of values, each field followed by the delimiter. `pace`, when given, is called
// before reading starts, at least once for every `paceInterval` code units read after that (inside long
// values too), and once at the end. Returns the first problem the reader met, if any. Throws FileError
// when a long line cannot be kept on disk.
std::optional<ReadComplaint> convertText(const std::u16string& text, std::u16string_view delimiter, OutputLine& header,
    OutputLine& data, const PaceFunction& pace = {}, int32_t paceInterval = 65536);

// The same, giving the encoded lines.
CsvLines convertText(const std::u16string& text, std::u16string_view delimiter);

} // namespace Main
