#pragma once

#include "table/TableStreams.h"

#include <QString>

#include <memory>

class QFileDevice;
class QIODevice;
class QTemporaryFile;

namespace Main {

// The table layout's streams over Qt's devices. Failures are FileErrors naming what failed, with the
// system's reason.

class DeviceInput : public Table::InputBytes
{
public:
    // `name`: what messages call the input.
    DeviceInput(QIODevice& device, QString name);
    size_t read(char* into, size_t capacity) override;

private:
    QIODevice& m_device;
    QString m_name;
};

class DeviceOutput : public Table::OutputBytes
{
public:
    // `target`: what messages call the output (see writeAll).
    DeviceOutput(QIODevice& device, QString target);
    void write(std::string_view bytes) override;

private:
    QIODevice& m_device;
    QString m_target;
};

// A file open for reading and writing, which a table may read back and start again from where it stood
// when this was made (after a byte-order mark).
class FileOutput : public Table::RewritableOutput
{
public:
    FileOutput(QFileDevice& file, QString target);
    void write(std::string_view bytes) override;
    size_t readAt(uint64_t offset, char* into, size_t capacity) override;
    void restart() override;

private:
    QFileDevice& m_file;
    QString m_target;
    qint64 m_start;
    qint64 m_handedToDisk; // up to where the system was asked to start writing to the disk
};

// What a table is written to on `device`: a file open for reading too, or any device.
std::unique_ptr<Table::OutputBytes> tableOutput(QIODevice& device, const QString& target);

// Scratch files in `folder` (the system's temporary folder when empty), removed when dropped. Failures
// name the folder.
Table::ScratchFactory temporaryScratch(const QString& folder);

} // namespace Main
