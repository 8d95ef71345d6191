/*
 * Turns JSON text into two CSV lines, one of names and one of values. A value reader passes each
 * value to a fragment writer, which feeds a flattener that appends to the header and data lines.
 * The layout entry point also counts delimiters in both lines so it can note columns that do not
 * line up, and notes any number left out. The string overload follows the same path without pacing
 * and returns the lines as bytes.
 */
#include "ConvertText.h"

#include "FlattenFragment.h"
#include "FragmentWriter.h"
#include "JsonCheck.h"

#include "json/ValueReader.h"

#include <limits>

namespace Main {

std::optional<TextPlace> convertText(JSON::TextWindow& window, std::u16string_view delimiter, OutputLine& header,
    OutputLine& data, const Table::ScratchFactory& scratch, const PaceFunction& pace, int64_t paceInterval)
{
    // Each file starts with the array flag clear, so its lines depend on its own text alone.
    FragmentFlattener flattener(
        delimiter, { header.text(), [&] { header.settle(); } }, { data.text(), [&] { data.settle(); } }, scratch);
    FragmentWriter writer(flattener, scratch);
    JSON::ValueReader<FragmentWriter> reader(window, writer);
    int64_t position = 1;
    // With no pace function, the next pace point is the largest int64, so keepPace never calls it.
    int64_t nextPace = pace ? 1 : std::numeric_limits<int64_t>::max();
    const auto keepPace = [&] {
        if (position >= nextPace) {
            pace(position);
            // Reports come at most once per interval: with an interval of 1000, a report at
            // position 1 holds off the next until position 1001.
            nextPace = position + paceInterval;
        }
    };
    if (pace)
        reader.setPacer(paceInterval, pace);
    keepPace();
    // The flattening moves each line on as it grows long.
    while (reader.readValue(position)) {
        writer.endValue();
        keepPace();
    }
    // One last report for the final position, skipped when reading never went past the start.
    if (pace && position > 1)
        pace(position);
    header.finish();
    data.finish();
    // Only the place of the first number too large is returned; none when every number fit.
    return reader.firstNumberTooLargePlace();
}

QList<FileNote> layOutTwoLines(JSON::TextWindow& window, const JsonCheck& check, const QString& delimiter,
    OutputLine& header, OutputLine& data, const Table::ScratchFactory& scratch, const PaceFunction& pace,
    int64_t paceInterval)
{
    // constData(), unlike utf16(), never reallocates: the delimiter is shared by files converted at once.
    const std::u16string_view delimiterText(
        reinterpret_cast<const char16_t*>(delimiter.constData()), static_cast<size_t>(delimiter.size()));
    header.countDelimiters(delimiterText);
    data.countDelimiters(delimiterText);
    const std::optional<TextPlace> tooLarge
        = convertText(window, delimiterText, header, data, scratch, pace, paceInterval);
    QList<FileNote> notes = check.notes();
    if (tooLarge) {
        notes << FileNote { FileNote::Kind::NumberLeftOut,
            QString::fromStdString(tooLarge->describe())
                + QStringLiteral(": a number too large for the two-line layout was left out") };
    }
    // Said of a malformed file too: each true statement is.
    const uint64_t names = header.delimiterCount();
    const uint64_t values = data.delimiterCount();
    // An empty delimiter leaves nothing to compare, so the column check is skipped.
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
    JSON::TextWindow window(text);
    convertText(window, delimiter, header, data);
    return CsvLines { header.toBytes(), data.toBytes() };
}

} // namespace Main
