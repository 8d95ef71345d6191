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

constexpr qint64 blockSize = 1 << 20;
constexpr qint64 smallestBlock = 4096;

// Decodes into a buffer that is reused from block to block, then appends: growing the text itself to
// decode in place would first fill it with zeros.
void appendDecoded(QStringDecoder& decoder, QByteArrayView bytes, std::vector<QChar>& buffer, std::u16string& text)
{
    const auto needed = static_cast<size_t>(decoder.requiredSpace(bytes.size()));
    if (buffer.size() < needed)
        buffer.resize(needed);
    const QChar* end = decoder.appendToBuffer(buffer.data(), bytes);
    text.append(reinterpret_cast<const char16_t*>(buffer.data()), static_cast<size_t>(end - buffer.data()));
}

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

std::u16string readText(QIODevice& device, const QString& name, int64_t maxLength, JsonCheck* check)
{
    DeviceInput deviceInput(device, name);
    // UTF-16 comes as UTF-8, which the check reads too.
    Table::Utf8Input input(deviceInput);
    const QStringDecoder::Encoding encoding
        = input.encoding() == Table::TextEncoding::Utf8 ? QStringDecoder::System : QStringDecoder::Utf8;
    // Decoding block by block keeps only one block of bytes in memory beside the text. Each run of bytes
    // is decoded on its own: only the first may start with a byte-order mark to drop.
    QStringDecoder firstDecoder(encoding, QStringDecoder::Flag::Stateless);
    QStringDecoder laterDecoder(encoding, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QStringDecoder* decoder = &firstDecoder;
    std::u16string text;
    // A file of known size is read in blocks no larger than it (and one more byte, to see its end): a
    // batch of small files then never asks for megabytes it does not use.
    const qint64 knownSize = device.isSequential() ? 0 : device.size();
    const qint64 block = knownSize > 0 ? std::clamp<qint64>(knownSize + 1, smallestBlock, blockSize) : blockSize;
    // Room for the whole text (when its size is known), plus the most one block can need, so the text
    // never moves while it grows.
    text.reserve(static_cast<size_t>(std::min<qint64>(knownSize, maxLength) + laterDecoder.requiredSpace(block)));
    QByteArray bytes;
    std::vector<QChar> decoded;
    qsizetype held = 0; // bytes at the front of `bytes` left over from the last block
    for (;;) {
        bytes.resize(held + block);
        const auto got = static_cast<qsizetype>(input.read(bytes.data() + held, static_cast<size_t>(block)));
        const qsizetype size = held + got;
        const qsizetype cut = got == 0 ? size : decodableLength(QByteArrayView(bytes.constData(), size));
        if (cut > 0) {
            if (check)
                check->take(std::string_view(bytes.constData(), static_cast<size_t>(cut)));
            appendDecoded(*decoder, QByteArrayView(bytes.constData(), cut), decoded, text);
            decoder = &laterDecoder;
            if (static_cast<int64_t>(text.size()) > maxLength)
                throw FileError(QStringLiteral("Cannot convert \"%1\": the file is too large").arg(name));
        }
        held = size - cut;
        std::memmove(bytes.data(), bytes.constData() + cut, static_cast<size_t>(held));
        if (got == 0) {
            if (check) {
                check->finish();
                if (const auto& bad = input.firstBadUnit())
                    check->noteBadUtf16(*bad);
            }
            return text;
        }
    }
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
