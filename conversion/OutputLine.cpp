#include "OutputLine.h"

#include "FileWrite.h"
#include "TableDevices.h"

#include <QBuffer>

#include <algorithm>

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
    encodeText();
    // The encoder keeps a high surrogate that ends the text: the line end settles it.
    m_text.append(u"\r\n");
    encodeText(false);
}

void OutputLine::countDelimitersIn(std::u16string_view text)
{
    if (m_delimiter.empty() || text.empty())
        return;
    const size_t length = m_delimiter.size();
    size_t from = 0;
    // A delimiter may start in what was left unmatched before.
    if (!m_unmatched.empty()) {
        const std::u16string joined = m_unmatched + std::u16string(text.substr(0, length - 1));
        size_t end = 0;
        for (size_t at; (at = joined.find(m_delimiter, end)) != std::u16string::npos && at < m_unmatched.size();
             end = at + length)
            ++m_delimiterCount;
        from = end > m_unmatched.size() ? end - m_unmatched.size() : 0;
        m_unmatched.clear();
    }
    size_t lastEnd = from;
    if (length == 1) {
        m_delimiterCount += static_cast<uint64_t>(
            std::count(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), m_delimiter[0]));
    } else {
        for (size_t at = from; (at = text.find(m_delimiter, at)) != std::u16string_view::npos; at += length) {
            ++m_delimiterCount;
            lastEnd = at + length;
        }
        const size_t keep = std::min(text.size() - std::min(lastEnd, text.size()), length - 1);
        m_unmatched = std::u16string(text.substr(text.size() - keep));
    }
}

void OutputLine::encodeText(bool countDelimiters)
{
    // A slice at a time, so that a long line needs no more than a spill's worth of encoded bytes in
    // memory. The encoder keeps a high surrogate that ends one slice for the next.
    const std::u16string_view text = m_text.view();
    if (countDelimiters)
        countDelimitersIn(text);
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
