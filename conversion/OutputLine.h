#pragma once

#include "TextLine.h"

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class QIODevice;

namespace Table {
class ScratchFile;
}

namespace Main {

// One line of a CSV file. Fields are appended to text() in UTF-16 and moved on into the system's
// encoding in large runs; a code unit that cannot be encoded (a lone surrogate) becomes U+FFFD.
// A long line goes on in a temporary file, so that memory holds little more than the input's text.
class OutputLine
{
public:
    // `spillFolder`: where a long line goes on; the system's temporary folder when empty.
    explicit OutputLine(QString spillFolder = {});
    ~OutputLine();
    OutputLine(const OutputLine&) = delete;
    OutputLine& operator=(const OutputLine&) = delete;

    // Where fields are appended.
    TextLine& text() { return m_text; }
    // Encodes what was appended, once enough of it has gathered. Throws FileError when the temporary
    // file cannot be written.
    void settle()
    {
        if (m_text.size() >= settleLength)
            encodeText();
    }
    // Ends the line with CR LF and encodes the rest.
    void finish();
    // Writes the whole encoded line to `device`, which messages call `target` (see writeAll). Throws
    // FileError when a write falls short or the temporary file cannot be read back.
    void writeTo(QIODevice& device, const QString& target) const;
    // The whole encoded line.
    QByteArray toBytes() const;

    // Counts the times `delimiter` stands in the line (values hold some too), as a CSV reader splitting
    // the line at it finds them: left to right, none overlapping. Asked for before anything is appended.
    void countDelimiters(std::u16string_view delimiter) { m_delimiter = delimiter; }
    uint64_t delimiterCount() const { return m_delimiterCount; }

    static constexpr qsizetype spillLength = 128 << 10;

private:
    static constexpr size_t settleLength = 32768;
    void encodeText(bool countDelimiters = true);
    void countDelimitersIn(std::u16string_view text);
    void spill();

    QString m_spillFolder;
    QStringEncoder m_encoder;
    TextLine m_text;
    QByteArray m_bytes;
    std::unique_ptr<Table::ScratchFile> m_spill;
    std::u16string m_delimiter;
    uint64_t m_delimiterCount = 0;
    std::u16string m_unmatched; // the end of the text counted so far that a delimiter may start in
};

} // namespace Main
