#include "OutputLine.h"

namespace Main {

OutputLine::OutputLine()
    : m_encoder(QStringEncoder::System)
{
}

void OutputLine::finish()
{
    // Encoded with the rest, the line end also settles a high surrogate the encoder still holds.
    m_text += u"\r\n";
    encodeText();
}

void OutputLine::encodeText()
{
    const qsizetype used = m_bytes.size();
    m_bytes.resize(used + m_encoder.requiredSpace(static_cast<qsizetype>(m_text.size())));
    char* end = m_encoder.appendToBuffer(m_bytes.data() + used, QStringView(m_text.data(), static_cast<qsizetype>(m_text.size())));
    m_bytes.resize(end - m_bytes.constData());
    m_text.clear();
}

} // namespace Main
