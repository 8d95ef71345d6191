/*
 * Fits Qt devices to the table layout's byte streams. DeviceInput and DeviceOutput pass bytes
 * straight through. FileOutput adds reading back and restarting within a file open for both.
 * TemporaryScratch gives spill files in a chosen folder, and temporaryScratch makes a fresh one on
 * each call of its factory.
 */
#include "TableDevices.h"

#include "FileError.h"
#include "FileWrite.h"
#include "WorkFolders.h"

#include <QDir>
#include <QTemporaryFile>

namespace Main {
namespace {

// Written in full, rewound, then read from its start; the temporary file is removed when the
// object goes.
class TemporaryScratch : public Table::ScratchFile
{
public:
    explicit TemporaryScratch(const QString& folder)
        : m_file(folder + QStringLiteral("/zentavo-XXXXXX.tmp"))
        // Messages name the folder: the temporary file's own name means nothing to the user.
        , m_target(QStringLiteral("a temporary file in ") + quotedPath(WorkFolders::shown(folder)))
    {
        if (!m_file.open())
            throw FileError(cannotWrite(m_target, m_file.errorString()));
    }
    void write(std::string_view bytes) override
    {
        writeAll(m_file, QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())), m_target);
    }
    void rewind() override
    {
        // Buffered bytes must reach the file before seeking back, or reading would miss the tail.
        flushAll(m_file, m_target);
        if (!m_file.seek(0))
            throw FileError(QStringLiteral("Cannot read %1: %2").arg(m_target, m_file.errorString()));
    }
    size_t read(char* into, size_t capacity) override
    {
        const qint64 got = m_file.read(into, static_cast<qint64>(capacity));
        if (got < 0)
            throw FileError(QStringLiteral("Cannot read %1: %2").arg(m_target, m_file.errorString()));
        return static_cast<size_t>(got);
    }

private:
    QTemporaryFile m_file;
    QString m_target;
};

} // namespace

DeviceInput::DeviceInput(QIODevice& device, QString name)
    : m_device(device)
    , m_name(std::move(name))
{
}

size_t DeviceInput::read(char* into, size_t capacity)
{
    const qint64 got = m_device.read(into, static_cast<qint64>(capacity));
    if (got < 0)
        throw FileError(QStringLiteral("Cannot read \"%1\": %2").arg(m_name, m_device.errorString()));
    return static_cast<size_t>(got);
}

DeviceOutput::DeviceOutput(QIODevice& device, QString target)
    : m_device(device)
    , m_target(std::move(target))
{
}

void DeviceOutput::write(std::string_view bytes)
{
    writeAll(m_device, QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())), m_target);
}

// m_start is the position at construction, so a byte-order mark written before stays outside what
// readAt's offsets count and what restart drops.
FileOutput::FileOutput(QFileDevice& file, QString target)
    : m_file(file)
    , m_target(std::move(target))
    , m_start(file.pos())
    , m_handedToDisk(m_start)
{
}

void FileOutput::write(std::string_view bytes)
{
    writeAll(m_file, QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())), m_target);
    // The disk starts on what is written while the rest is made, so that the sync before the commit
    // finds little left to write.
    constexpr qint64 handOver = 4 << 20;
    const qint64 written = m_file.pos();
    // With the 4 MiB hand-over, writing 5 MiB past the mark flushes, asks the system to start
    // writing those 5 MiB, then moves the mark to the current position.
    if (written - m_handedToDisk >= handOver) {
        flushAll(m_file, m_target);
        startWritingToDisk(m_file, m_handedToDisk, written - m_handedToDisk);
        m_handedToDisk = written;
    }
}

size_t FileOutput::readAt(uint64_t offset, char* into, size_t capacity)
{
    flushAll(m_file, m_target);
    const qint64 end = m_file.pos();
    const auto failed
        = [&] { return FileError(QStringLiteral("Cannot read %1: %2").arg(m_target, m_file.errorString())); };
    // Offsets count from m_start, and the position is put back at the end afterwards so that the
    // next write appends.
    if (!m_file.seek(m_start + static_cast<qint64>(offset)))
        throw failed();
    const qint64 got = m_file.read(into, static_cast<qint64>(capacity));
    if (got < 0 || !m_file.seek(end))
        throw failed();
    return static_cast<size_t>(got);
}

void FileOutput::restart()
{
    flushAll(m_file, m_target);
    // Cuts the file back to m_start and resets the hand-over mark, so later writes are handed over
    // from there.
    if (!m_file.resize(m_start) || !m_file.seek(m_start))
        throw FileError(cannotWrite(m_target, m_file.errorString()));
    m_handedToDisk = m_start;
}

std::unique_ptr<Table::OutputBytes> tableOutput(QIODevice& device, const QString& target)
{
    auto* file = qobject_cast<QFileDevice*>(&device);
    // Only a file also open for reading can be read back; a write-only file or any other device
    // gets the pass-through output.
    if (file && file->isReadable())
        return std::make_unique<FileOutput>(*file, target);
    return std::make_unique<DeviceOutput>(device, target);
}

Table::ScratchFactory temporaryScratch(const QString& folder)
{
    // The folder is fixed when the factory is made; each call opens a new file there or throws.
    const QString where = folder.isEmpty() ? QDir::tempPath() : folder;
    return [where] { return std::make_unique<TemporaryScratch>(where); };
}

} // namespace Main
