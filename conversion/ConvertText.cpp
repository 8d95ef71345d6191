#include "ConvertText.h"

#include "FlattenFragment.h"

#include "json/JsonReader.h"
#include "json/JsonWriter.h"
#include "json/TextPlace.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace Main {

std::optional<ReadComplaint> convertText(const std::u16string& text, std::u16string_view delimiter, OutputLine& header,
    OutputLine& data, const PaceFunction& pace, int32_t paceInterval)
{
    // Each file starts with the array flag clear, so its lines depend on its own text alone.
    bool openArray = false;

    JSON::Reader reader(text);
    int32_t position = 1;
    int64_t nextPace = pace ? 1 : std::numeric_limits<int64_t>::max();
    const auto keepPace = [&] {
        if (position >= nextPace) {
            pace(position);
            nextPace = static_cast<int64_t>(position) + paceInterval;
        }
    };
    if (pace)
        reader.setPacer(paceInterval, pace);
    keepPace();
    std::u16string fragment;
    std::optional<JSON::Reader::Complaint> complaint;
    const auto noteComplaint = [&] {
        if (!complaint)
            complaint = reader.firstComplaint();
    };
    while (auto value = reader.ReadJsonText(position)) {
        noteComplaint();
        fragment.clear();
        JSON::WriteJson(*value, fragment);
        value.reset(); // the fragment says it all now; a long value need not be held twice
        FlattenFragment(fragment, delimiter, header.text(), data.text(), openArray);
        header.settle();
        data.settle();
        keepPace();
    }
    noteComplaint(); // the call that found no value may still have met a problem
    if (pace && position > 1)
        pace(position);
    header.finish();
    data.finish();
    if (!complaint)
        return std::nullopt;
    const TextPlace place = TextPlace::of(text, static_cast<size_t>(std::max(complaint->position, 1) - 1));
    return ReadComplaint { QString::fromStdU16String(complaint->text), static_cast<int64_t>(place.line()),
        static_cast<int64_t>(place.column()) };
}

CsvLines convertText(const std::u16string& text, std::u16string_view delimiter)
{
    OutputLine header;
    OutputLine data;
    convertText(text, delimiter, header, data);
    return CsvLines { header.toBytes(), data.toBytes() };
}

QString describeComplaint(const ReadComplaint& complaint)
{
    return QStringLiteral("the JSON is malformed at line %1, column %2: %3")
        .arg(complaint.line)
        .arg(complaint.column)
        .arg(complaint.text);
}

} // namespace Main
