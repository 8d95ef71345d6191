#include "OutputLine.h"

#include "FileWrite.h"
#include "TableDevices.h"

#include <QBuffer>

namespace Main {
namespace {

constexpr qint64 copyBlock = 1 << 20;
constexpr size_t encodeSlice = 1 << 20;

} // namespace

OutputLine::OutputLine(QString spillFolder)
    : m_spillFolder(std::move(spillFolder))
    , m_encoder(QStringEncoder::System)
{
}

OutputLine::~OutputLine() = default;

void OutputLine::finish()
{
    // Encoded with the rest, the line end also settles a high surrogate the encoder still holds.
    m_text.append(u"\r\n");
    encodeText();
}

void OutputLine::encodeText()
{
    // A slice at a time, so that a long line needs no more than a spill's worth of encoded bytes in
    // memory. The encoder keeps a high surrogate that ends one slice for the next.
    const std::u16string_view text = m_text.view();
    for (size_t start = 0; start < text.size(); start += encodeSlice) {
        const std::u16string_view slice = text.substr(start, encodeSlice);
        const qsizetype used = m_bytes.size();
        m_bytes.resize(used + m_encoder.requiredSpace(static_cast<qsizetype>(slice.size())));
        const char* end = m_encoder.appendToBuffer(
            m_bytes.data() + used, QStringView(slice.data(), static_cast<qsizetype>(slice.size())));
        m_bytes.resize(end - m_bytes.constData());
        if (m_bytes.size() >= spillLength)
            spill();
    }
    m_text.clear();
}

void OutputLine::spill()
{
    if (!m_spill)
        m_spill = temporaryScratch(m_spillFolder)();
    m_spill->write(std::string_view(m_bytes.constData(), static_cast<size_t>(m_bytes.size())));
    m_bytes.resize(0); // keeps its room for what comes next
}

void OutputLine::writeTo(QIODevice& device, const QString& target) const
{
    if (m_spill) {
        m_spill->rewind();
        QByteArray block(copyBlock, Qt::Uninitialized);
        while (const size_t got = m_spill->read(block.data(), static_cast<size_t>(block.size())))
            writeAll(device, QByteArrayView(block.constData(), static_cast<qsizetype>(got)), target);
    }
    writeAll(device, m_bytes, target);
}

QByteArray OutputLine::toBytes() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeTo(buffer, QString());
    return bytes;
}

} // namespace Main
