#include "JsonCheck.h"

#include "table/TextEncoding.h"

#include <algorithm>

namespace Main {

using Table::firstBytesKept;

JsonCheck::JsonCheck(bool utf8)
    : m_utf8(utf8)
    // Judged on the bytes as they are, as the table's reader judges them: bytes that are not UTF-8 are a
    // fault of the JSON. In a code page any bytes are characters.
    , m_scanner(Table::JsonScanner::Context::Values,
          utf8 ? Table::JsonScanner::Strings::Utf8 : Table::JsonScanner::Strings::AnyBytes)
{
}

TextPlace JsonCheck::placeIn(std::string_view bytes, size_t offset) const
{
    TextPlace place = m_place;
    place.advance(bytes.substr(0, offset));
    return place;
}

void JsonCheck::take(std::string_view bytes)
{
    if (m_first) {
        m_first = false;
        // Not a character of the text, as for the reader.
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
            bytes.remove_prefix(3);
    }
    if (!m_hasContent)
        m_hasContent = bytes.find_first_not_of(" \t\r\n") != std::string_view::npos;
    if (m_firstBytes.size() < firstBytesKept)
        m_firstBytes.append(bytes.substr(0, firstBytesKept - m_firstBytes.size()));
    // The character at a fault, which may say more of it, can go on in the next block.
    if (m_fault && m_fault->atFault.size() < 4)
        m_fault->atFault.append(bytes.substr(0, 4 - m_fault->atFault.size()));
    if (!m_fault) {
        const auto stop = m_scanner.scan(bytes.data(), bytes.size(), false);
        if (stop.kind == Table::JsonScanner::Stop::Fault && stop.offset <= bytes.size()) {
            m_fault
                = Fault { placeIn(bytes, stop.offset), m_scanner.fault(), std::string(bytes.substr(stop.offset, 4)) };
        } else if (stop.kind == Table::JsonScanner::Stop::Fault) {
            // The character at fault began in the blocks before, `back` bytes before this one.
            const size_t back = std::min(size_t(0) - stop.offset, m_recent.size());
            const RecentByte& start = m_recent[m_recent.size() - back];
            std::string atFault;
            for (size_t at = m_recent.size() - back; at < m_recent.size(); ++at)
                atFault += m_recent[at].byte;
            atFault.append(bytes.substr(0, 4 - atFault.size()));
            m_fault = Fault { start.place, m_scanner.fault(), atFault };
        } else {
            m_scanner.rebase(bytes.size());
        }
    }
    if (m_utf8 && !m_notUtf8) {
        const size_t bad = Table::firstInvalidUtf8(bytes);
        if (bad != std::string_view::npos)
            m_notUtf8 = placeIn(bytes, bad);
    }
    // Places are wanted until both are known.
    if (!m_fault || (m_utf8 && !m_notUtf8))
        advancePlace(bytes);
}

void JsonCheck::advancePlace(std::string_view bytes)
{
    // The last few bytes keep their places: a character the scanner finds at fault in the next block
    // may have begun among them.
    const size_t recent = std::min(bytes.size(), maxRecent);
    m_place.advance(bytes.substr(0, bytes.size() - recent));
    for (size_t at = bytes.size() - recent; at < bytes.size(); ++at) {
        if (m_recent.size() == maxRecent)
            m_recent.erase(m_recent.begin());
        m_recent.push_back(RecentByte { bytes[at], m_place });
        m_place.advance(bytes.substr(at, 1));
    }
}

void JsonCheck::finish()
{
    if (m_fault)
        return;
    const auto stop = m_scanner.scan("", 0, true);
    if (stop.kind == Table::JsonScanner::Stop::Fault)
        m_fault = Fault { m_place, m_scanner.fault(), {} };
}

QList<FileNote> JsonCheck::notes() const
{
    QList<FileNote> notes;
    if (m_fault) {
        notes << FileNote { FileNote::Kind::Malformed,
            QStringLiteral("the JSON is malformed at %1: %2 (converted leniently)")
                .arg(QString::fromStdString(m_fault->place.describe()),
                    QString::fromStdString(Table::explainFault(m_fault->what, m_fault->atFault, m_firstBytes))) };
    }
    // Said once: where the bytes that are not UTF-8 are the fault, the fault's note says it.
    if (m_notUtf8
        && !(m_fault && m_fault->place.line() == m_notUtf8->line() && m_fault->place.column() == m_notUtf8->column())) {
        notes << FileNote { FileNote::Kind::Encoding,
            QStringLiteral("%1 is not UTF-8 (read as U+FFFD)").arg(QString::fromStdString(m_notUtf8->describe())) };
    }
    if (m_badUtf16) {
        notes << FileNote { FileNote::Kind::Encoding,
            QStringLiteral("%1 is not UTF-16 (read as U+FFFD)").arg(QString::fromStdString(m_badUtf16->describe())) };
    }
    if (!m_hasContent)
        notes << FileNote { FileNote::Kind::NoValues, QStringLiteral("no JSON values") };
    return notes;
}

} // namespace Main
