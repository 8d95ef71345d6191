/*
 * Helpers that read a FileListItems list through its 1-based interface: a text lookup, a summary
 * of the conversion marks, and the first item worth opening.
 */
#include "FileListItems.h"

#include "conversion/ConversionHost.h"

#include <QStringList>

#include <array>

bool ListContains(const FileListItems& items, const QString& sText)
{
    bool found = false;
    // Every item is visited even after a match; only the comparison is skipped once one is found.
    for (int index = 1; index <= items.count(); ++index)
        found = found || items.itemText(index) == sText;
    return found;
}

QString countMarks(const FileListItems& items)
{
    // One counter for each Result value, indexed by the enum's number; None is counted but never
    // reported.
    std::array<uint64_t, 5> counts {};
    for (int index = 1; index <= items.count(); ++index)
        ++counts.at(static_cast<size_t>(items.itemMark(index).result));
    const auto count = [&counts](ItemMark::Result result) { return counts.at(static_cast<size_t>(result)); };
    QStringList said;
    const auto say = [&said](uint64_t number, const char* what) {
        if (number > 0)
            said << Main::groupedNumber(number) + QLatin1Char(' ') + QLatin1String(what);
    };
    say(count(ItemMark::Result::Converted), "converted");
    say(count(ItemMark::Result::ConvertedWithWarning), "with warnings");
    say(count(ItemMark::Result::Failed), "failed");
    say(count(ItemMark::Result::NotConverted), "not converted");
    // Counts of zero are left out, so 3 converted and 1 failed give "3 converted, 1 failed."; a
    // list with only None marks gives the empty text.
    return said.isEmpty() ? QString() : said.join(QStringLiteral(", ")) + QLatin1Char('.');
}

int firstItemToLookAt(const FileListItems& items)
{
    for (int index = 1; index <= items.count(); ++index) {
        const ItemMark::Result result = items.itemMark(index).result;
        if (result == ItemMark::Result::Failed || result == ItemMark::Result::ConvertedWithWarning)
            return index;
    }
    return 0;
}
