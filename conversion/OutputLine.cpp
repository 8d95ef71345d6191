#include "OutputLine.h"

#include "FileError.h"
#include "FileWrite.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryFile>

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

QString OutputLine::spillFolder() const
{
    return m_spillFolder.isEmpty() ? QDir::tempPath() : m_spillFolder;
}

QString OutputLine::spillTarget() const
{
    // Messages name the folder: the temporary file's own name means nothing to the user.
    return QStringLiteral("a temporary file in ") + quotedPath(spillFolder());
}

void OutputLine::spill()
{
    const QString target = spillTarget();
    if (!m_spill) {
        m_spill = std::make_unique<QTemporaryFile>(spillFolder() + QStringLiteral("/zentavo-XXXXXX.tmp"));
        if (!m_spill->open())
            throw FileError(cannotWrite(target, m_spill->errorString()));
    }
    writeAll(*m_spill, m_bytes, target);
    flushAll(*m_spill, target);
    m_bytes.resize(0); // keeps its room for what comes next
}

void OutputLine::writeTo(QIODevice& device, const QString& target) const
{
    if (m_spill) {
        if (!m_spill->seek(0))
            throw FileError(QStringLiteral("Cannot read %1: %2").arg(spillTarget(), m_spill->errorString()));
        QByteArray block;
        while (!m_spill->atEnd()) {
            block = m_spill->read(copyBlock);
            if (block.isEmpty())
                throw FileError(QStringLiteral("Cannot read %1: %2").arg(spillTarget(), m_spill->errorString()));
            writeAll(device, block, target);
        }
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
