#pragma once

#include "CheckAlongside.h"
#include "TableDevices.h"

#include "table/TextEncoding.h"
#include "json/TextWindow.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

class QFile;
class QIODevice;

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace Main {

// The length of every piece but the last.
inline constexpr int32_t pieceLength = 65536;

// The two-line layout's bytes are decoded with the system's encoding; only UTF-8 can be invalid.
#ifdef _WIN32
inline constexpr bool systemEncodingIsUtf8 = false;
#else
inline constexpr bool systemEncodingIsUtf8 = true;
#endif

// The largest text the JSON module's whole-text reader can address with its 32-bit positions.
inline constexpr int64_t maxTextLength = std::numeric_limits<int32_t>::max();

class JsonCheck;

// The text of a file or stream a piece at a time: decoded with the system's encoding, or as UTF-16 after
// a UTF-16 byte-order mark (a leading byte-order mark is dropped, invalid byte sequences become U+FFFD),
// from blocks of at most `blockBytes` bytes, each cut between characters. `check`, when given, is handed
// the bytes as UTF-8 as they are read, and finished at the end. Messages call the input `name`. Throws
// FileError when the input cannot be read.
class FileTextSource : public JSON::TextSource
{
public:
    FileTextSource(QIODevice& device, const QString& name, JsonCheck* check = nullptr, size_t blockBytes = maxPiece);
    size_t readPiece(char16_t* out, TextPlace& start) override;
    // How many bytes of the input were read so far.
    uint64_t bytesRead() const { return m_input.bytesRead(); }
    // How many pieces were given so far.
    uint64_t piecesRead() const { return m_pieces; }

private:
    DeviceInput m_deviceInput;
    Table::Utf8Input m_input;
    JsonCheck* m_check;
    std::optional<CheckAlongside> m_checkAlongside;
    size_t m_blockBytes;
    QStringDecoder m_firstDecoder;
    QStringDecoder m_laterDecoder;
    QStringDecoder* m_decoder;
    QByteArray m_bytes;
    qsizetype m_held = 0; // bytes at the front of m_bytes left over from the last block
    std::vector<QChar> m_decoded;
    TextPlace m_place; // where the next piece starts
    bool m_ended = false;
    uint64_t m_pieces = 0;
};

// The whole text of a file, decoded with the system's encoding, or as UTF-16 after a UTF-16 byte-order
// mark (a leading byte-order mark is dropped, invalid byte sequences become U+FFFD). Throws FileError when the file
// cannot be read, or when its text would be longer than `maxLength` UTF-16 code units (reading stops as soon as it is).
std::u16string readFileText(const QString& path, int64_t maxLength = maxTextLength, JsonCheck* check = nullptr);

// Opens `file` to read the file at `path`. Throws FileError when it cannot be read or is a folder.
void openInputFile(QFile& file, const QString& path);

// The same as readFileText for the rest of what an open device gives; messages call it `name`. `check`,
// when given, is handed the bytes as UTF-8 as they are read, and finished.
std::u16string readText(
    QIODevice& device, const QString& name, int64_t maxLength = maxTextLength, JsonCheck* check = nullptr);

// How much of the front of `bytes` holds whole characters of the system's encoding: all but an
// unfinished last one. Files are decoded a block at a time, each block cut there, because a decoder
// fed part of a character loses the character after it.
qsizetype decodableLength(QByteArrayView bytes);

// The number of pieces of pieceLength code units a text of `length` code units makes.
int64_t pieceCount(int64_t length);

// The file's text as pieces: every piece but the last exactly pieceLength code units; an empty file
// gives none. Throws FileError as readFileText does.
std::vector<std::u16string> ReadFileToStringFSO(const QString& sPath);

} // namespace Main
