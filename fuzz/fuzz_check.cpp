// Feeds the input to the two-line layout's strict check in blocks cut as the file reader cuts them, and
// checks that it says what reading the whole text at once says: the strict scanner's first fault and
// place, the first byte that is not UTF-8, no values where there is nothing but whitespace.
#include "conversion/FileText.h"
#include "conversion/JsonCheck.h"
#include "table/JsonScanner.h"
#include "table/TextEncoding.h"
#include "json/TextPlace.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

QString describe(const TextPlace& place)
{
    return QString::fromStdString(place.describe());
}

// What the check should say of `text`, read whole.
QStringList expectedNotes(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    QStringList notes;
    using Table::JsonScanner;
    // Bytes that are not UTF-8 are a fault of the JSON; said apart only where an earlier fault came first.
    const auto fault = JsonScanner::findFault(text, true, JsonScanner::Context::Values, JsonScanner::Strings::Utf8);
    if (fault) {
        notes << QStringLiteral("the JSON is malformed at %1: %2 (converted leniently)")
                     .arg(describe(TextPlace::of(text, fault->offset)),
                         QString::fromStdString(Table::explainFault(
                             fault->what, text.substr(fault->offset, 4), text.substr(0, Table::firstBytesKept))));
    }
    const size_t bad = Table::firstInvalidUtf8(text);
    if (bad != std::string_view::npos
        && !(fault && TextPlace::of(text, fault->offset).describe() == TextPlace::of(text, bad).describe()))
        notes << QStringLiteral("%1 is not UTF-8 (read as U+FFFD)").arg(describe(TextPlace::of(text, bad)));
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        notes << QStringLiteral("no JSON values");
    return notes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t block = 1 + data[0] % 32;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    Main::JsonCheck check(true);
    // As the file reader does: each read joins what the last one left, and is cut after its last whole
    // character.
    std::string held;
    for (size_t at = 0; at < text.size(); at += block) {
        held.append(text.substr(at, block));
        const bool last = at + block >= text.size();
        const auto cut = last ? held.size()
                              : static_cast<size_t>(Main::decodableLength(
                                  QByteArrayView(held.data(), static_cast<qsizetype>(held.size()))));
        if (cut > 0)
            check.take(std::string_view(held).substr(0, cut));
        held.erase(0, cut);
    }
    check.finish();
    QStringList notes;
    for (const Main::FileNote& note : check.notes())
        notes << note.text;
    if (notes != expectedNotes(text))
        __builtin_trap();
    return 0;
}
