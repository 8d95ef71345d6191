#include "ConvertText.h"

#include "FlattenFragment.h"
#include "JsonCheck.h"

#include "json/JsonReader.h"
#include "json/JsonWriter.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace Main {

std::optional<size_t> convertText(const std::u16string& text, std::u16string_view delimiter, OutputLine& header,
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
    while (auto value = reader.ReadJsonText(position)) {
        fragment.clear();
        JSON::WriteJson(*value, fragment);
        value.reset(); // the fragment says it all now; a long value need not be held twice
        FlattenFragment(fragment, delimiter, header.text(), data.text(), openArray);
        header.settle();
        data.settle();
        keepPace();
    }
    if (pace && position > 1)
        pace(position);
    header.finish();
    data.finish();
    if (const auto tooLarge = reader.firstNumberTooLarge())
        return static_cast<size_t>(*tooLarge - 1);
    return std::nullopt;
}

QList<FileNote> layOutTwoLines(const std::u16string& text, const JsonCheck& check, const QString& delimiter,
    OutputLine& header, OutputLine& data, const PaceFunction& pace, int32_t paceInterval)
{
    // constData(), unlike utf16(), never reallocates: the delimiter is shared by files converted at once.
    const std::u16string_view delimiterText(
        reinterpret_cast<const char16_t*>(delimiter.constData()), static_cast<size_t>(delimiter.size()));
    header.countDelimiters(delimiterText);
    data.countDelimiters(delimiterText);
    const std::optional<size_t> tooLarge = convertText(text, delimiterText, header, data, pace, paceInterval);
    QList<FileNote> notes = check.notes();
    if (tooLarge) {
        notes << FileNote { FileNote::Kind::NumberLeftOut,
            QString::fromStdString(TextPlace::of(text, *tooLarge).describe())
                + QStringLiteral(": a number too large for the two-line layout was left out") };
    }
    // Said of a malformed file too: each true statement is.
    const uint64_t names = header.delimiterCount();
    const uint64_t values = data.delimiterCount();
    if (!delimiter.isEmpty() && names != values) {
        notes << FileNote { check.isStrict() ? FileNote::Kind::ColumnsApart : FileNote::Kind::ColumnsApartMalformed,
            QStringLiteral("the columns do not line up (%1 names, %2 values)").arg(names).arg(values) };
    }
    return notes;
}

CsvLines convertText(const std::u16string& text, std::u16string_view delimiter)
{
    OutputLine header;
    OutputLine data;
    convertText(text, delimiter, header, data);
    return CsvLines { header.toBytes(), data.toBytes() };
}

} // namespace Main
