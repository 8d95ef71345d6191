#pragma once

#include <QString>
#include <QTemporaryFile>

#include <memory>

class QIODevice;

namespace Main {

// Where one workbook goes: a file, which takes the place of an earlier one only once complete, or a
// stream. The workbook writer writes to a file by name: a temporary file beside the workbook (for a
// stream, in the system's temporary folder), renamed into place or copied to the stream by commit().
// Whatever fails before that, an earlier workbook stays as it was and the temporary file goes.
class WorkbookTarget
{
public:
    WorkbookTarget(const QString& path, QIODevice* stream);

    // What messages call it.
    QString target() const;
    const QString& path() const { return m_path; }
    bool toStream() const { return m_stream != nullptr; }
    // Throws FileError; a path that is a symbolic link is refused.
    void open();
    // The file the writer writes to, once open.
    QString temporaryPath() const;
    // Puts the written workbook in place. Throws FileError.
    void commit();

private:
    QString m_path;
    QIODevice* m_stream;
    std::unique_ptr<QTemporaryFile> m_file;
};

} // namespace Main
