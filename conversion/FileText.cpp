#include "FileText.h"

#include "FileError.h"
#include "JsonCheck.h"
#include "TableDevices.h"

#include "table/TextEncoding.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <vector>

namespace Main {
namespace {

constexpr size_t blockSize = JSON::TextSource::maxPiece;

} // namespace

qsizetype decodableLength(QByteArrayView bytes)
{
#ifdef Q_OS_WIN
    // The ANSI code pages give no way to tell a trailing byte from the end, but bytes below 0x40 never
    // continue a character, neither in them nor in UTF-8: the bytes up to one of them decode alone.
    for (qsizetype end = bytes.size(); end > 0; --end) {
        if (static_cast<uchar>(bytes[end - 1]) < 0x40)
            return end;
    }
    return 0;
#else
    // UTF-8: only the last three bytes can belong to an unfinished sequence. Bytes that cannot finish
    // one are left in for the decoder to replace.
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, size); ++back) {
        const auto byte = static_cast<uchar>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: its lead is further back
        const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
#endif
}

void openInputFile(QFile& file, const QString& path)
{
    if (QFileInfo(path).isDir())
        throw FileError(QStringLiteral("Cannot read \"%1\": it is a folder").arg(path));
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));
}

std::u16string readFileText(const QString& path, int64_t maxLength, JsonCheck* check)
{
    QFile file;
    openInputFile(file, path);
    return readText(file, path, maxLength, check);
}

FileTextSource::FileTextSource(QIODevice& device, const QString& name, JsonCheck* check, size_t blockBytes)
    : m_deviceInput(device, name)
    , m_input(m_deviceInput)
    , m_check(check)
    , m_blockBytes(std::clamp<size_t>(blockBytes, 1, maxPiece))
    // UTF-16 comes as UTF-8, which the check reads too.
    , m_firstDecoder(m_input.encoding() == Table::TextEncoding::Utf8 ? QStringDecoder::System : QStringDecoder::Utf8,
          QStringDecoder::Flag::Stateless)
    // Each run of bytes is decoded on its own: only the first may start with a byte-order mark to drop.
    , m_laterDecoder(m_input.encoding() == Table::TextEncoding::Utf8 ? QStringDecoder::System : QStringDecoder::Utf8,
          QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom)
    , m_decoder(&m_firstDecoder)
{
    if (m_check)
        m_checkAlongside.emplace(*m_check);
}

size_t FileTextSource::readPiece(char16_t* out, TextPlace& start)
{
    // A block of bytes never decodes to more code units than it has bytes.
    while (!m_ended) {
        const auto wanted = static_cast<qsizetype>(
            std::max<size_t>(m_blockBytes - std::min<size_t>(m_blockBytes, static_cast<size_t>(m_held)), 1));
        m_bytes.resize(m_held + wanted);
        const auto got = static_cast<qsizetype>(m_input.read(m_bytes.data() + m_held, static_cast<size_t>(wanted)));
        const qsizetype size = m_held + got;
        const qsizetype cut = got == 0 ? size : decodableLength(QByteArrayView(m_bytes.constData(), size));
        size_t length = 0;
        if (cut > 0) {
            if (m_checkAlongside)
                m_checkAlongside->take(std::string_view(m_bytes.constData(), static_cast<size_t>(cut)));
            const auto needed = static_cast<size_t>(m_decoder->requiredSpace(cut));
            if (m_decoded.size() < needed)
                m_decoded.resize(needed);
            const QChar* end = m_decoder->appendToBuffer(m_decoded.data(), QByteArrayView(m_bytes.constData(), cut));
            m_decoder = &m_laterDecoder;
            length = static_cast<size_t>(end - m_decoded.data());
            std::memcpy(out, m_decoded.data(), length * sizeof(char16_t));
        }
        m_held = size - cut;
        std::memmove(m_bytes.data(), m_bytes.constData() + cut, static_cast<size_t>(m_held));
        if (got == 0) {
            m_ended = true;
            if (m_checkAlongside) {
                m_checkAlongside->finish();
                if (const auto& bad = m_input.firstBadUnit())
                    m_check->noteBadUtf16(*bad);
            }
        }
        if (length > 0) {
            ++m_pieces;
            start = m_place;
            m_place.advance(std::u16string_view(out, length));
            return length;
        }
    }
    return 0;
}

std::u16string readText(QIODevice& device, const QString& name, int64_t maxLength, JsonCheck* check)
{
    FileTextSource source(device, name, check, blockSize);
    std::u16string text;
    // Room for the whole text when its size is known, so that it never moves while it grows.
    if (!device.isSequential())
        text.reserve(static_cast<size_t>(std::min<qint64>(device.size(), maxLength)));
    std::vector<char16_t> piece(FileTextSource::maxPiece);
    TextPlace place;
    while (const size_t length = source.readPiece(piece.data(), place)) {
        text.append(piece.data(), length);
        if (static_cast<int64_t>(text.size()) > maxLength)
            throw FileError(QStringLiteral("Cannot convert \"%1\": the file is too large").arg(name));
    }
    return text;
}

int64_t pieceCount(int64_t length)
{
    return (length + pieceLength - 1) / pieceLength;
}

std::vector<std::u16string> ReadFileToStringFSO(const QString& sPath)
{
    const std::u16string text = readFileText(sPath);
    std::vector<std::u16string> pieces;
    pieces.reserve(static_cast<size_t>(pieceCount(static_cast<int64_t>(text.size()))));
    for (size_t start = 0; start < text.size(); start += pieceLength)
        pieces.push_back(text.substr(start, pieceLength));
    return pieces;
}

} // namespace Main
