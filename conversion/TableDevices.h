#pragma once

#include "table/TableStreams.h"

#include <QString>

#include <memory>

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

// Scratch files in `folder` (the system's temporary folder when empty), removed when dropped. Failures
// name the folder.
Table::ScratchFactory temporaryScratch(const QString& folder);

} // namespace Main
