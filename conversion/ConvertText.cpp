#include "ConvertText.h"

#include "FlattenFragment.h"
#include "OutputLine.h"

#include "json/JsonReader.h"
#include "json/JsonWriter.h"

namespace Main {

CsvLines convertText(const std::u16string& text, std::u16string_view delimiter, const PaceFunction& pace,
                     int32_t paceInterval)
{
    OutputLine header;
    OutputLine data;
    // Each file starts with the array flag clear, so its lines depend on its own text alone.
    bool openArray = false;

    JSON::Reader reader(text);
    if (pace) {
        reader.setPacer(paceInterval, pace);
        pace(1);
    }
    int32_t position = 1;
    std::u16string fragment;
    while (auto value = reader.ReadJsonText(position)) {
        fragment.clear();
        JSON::WriteJson(*value, fragment);
        FlattenFragment(fragment, delimiter, header.text(), data.text(), openArray);
        header.settle();
        data.settle();
        if (pace)
            pace(position);
    }
    header.finish();
    data.finish();
    return CsvLines { header.bytes(), data.bytes() };
}

} // namespace Main
