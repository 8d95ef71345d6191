#pragma once

#include "ConversionHost.h"

#include "table/JsonScanner.h"
#include "json/TextPlace.h"

#include <QList>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Main {

// Reads a text as strict JSON (RFC 8259, one or more values, with the table layout's reader) while the
// two-line layout converts it leniently, and says what a user should know of it: where it is malformed,
// where its bytes are not UTF-8, that it holds no values. It changes nothing in the conversion. The bytes
// come a block at a time as they are read, each block cut between characters.
class JsonCheck
{
public:
    // `utf8`: the bytes are read as UTF-8 (else as the system's code page, which any bytes are).
    explicit JsonCheck(bool utf8);

    void take(std::string_view bytes);
    void finish();
    // A UTF-16 file held a unit that is not UTF-16 at `place`.
    void noteBadUtf16(const TextPlace& place) { m_badUtf16 = place; }

    // Whether the text is strict JSON (known after finish()).
    bool isStrict() const { return !m_fault; }
    QList<FileNote> notes() const;

private:
    struct Fault
    {
        TextPlace place;
        std::string what;
        std::string atFault; // the bytes there, explained once the first bytes are all known
    };
    TextPlace placeIn(std::string_view bytes, size_t offset) const;
    void advancePlace(std::string_view bytes);

    bool m_utf8;
    bool m_first = true;
    bool m_hasContent = false;
    Table::JsonScanner m_scanner;
    TextPlace m_place; // where the next block starts
    std::string m_firstBytes;
    std::optional<Fault> m_fault;
    std::optional<TextPlace> m_notUtf8;
    std::optional<TextPlace> m_badUtf16;
    // The last bytes taken, with their places: as many as a UTF-8 character has before its last.
    struct RecentByte
    {
        char byte;
        TextPlace place;
    };
    static constexpr size_t maxRecent = 3;
    std::vector<RecentByte> m_recent;
};

} // namespace Main
