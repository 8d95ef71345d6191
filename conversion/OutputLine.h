#pragma once

#include <QByteArray>
#include <QStringEncoder>

#include <string>

namespace Main {

// One line of a CSV file. Fields are appended to text() in UTF-16 and moved on into the system's
// encoding in large runs, so a long line is held once, encoded. A code unit that cannot be encoded
// (a lone surrogate) becomes U+FFFD.
class OutputLine
{
public:
    OutputLine();

    // Where fields are appended.
    std::u16string& text() { return m_text; }
    // Encodes what was appended, once enough of it has gathered.
    void settle()
    {
        if (m_text.size() >= settleLength)
            encodeText();
    }
    // Ends the line with CR LF and encodes the rest.
    void finish();
    // The encoded line; complete once finish() was called.
    const QByteArray& bytes() const { return m_bytes; }

private:
    static constexpr size_t settleLength = 32768;
    void encodeText();

    QStringEncoder m_encoder;
    std::u16string m_text;
    QByteArray m_bytes;
};

} // namespace Main
