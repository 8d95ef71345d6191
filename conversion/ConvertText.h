#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Main {

// The two lines of a CSV file, encoded, each ending in CR LF.
struct CsvLines {
    QByteArray header;
    QByteArray data;
};

// Called with the read position as reading moves through a text.
using PaceFunction = std::function<void(int32_t position)>;

// The CSV lines of one JSON text: every value read from it, one after another, written back as compact
// JSON and flattened into a header line of names and a data line of values, each field followed by the
// delimiter. `pace`, when given, is called before reading starts, after every value and now and then
// inside long values, at least once per `paceInterval` code units read.
CsvLines convertText(const std::u16string& text, std::u16string_view delimiter, const PaceFunction& pace = {},
                     int32_t paceInterval = 65536);

} // namespace Main
