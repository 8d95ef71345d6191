#pragma once

#include <QString>
#include <QTemporaryFile>

#include <memory>

class QIODevice;

namespace Main {

// Where one workbook goes: a file, which takes the place of an earlier one only once complete, or a
// stream. The workbook writer writes to a file by name: a temporary file in the run's private work folder
// (beside the workbook, on its disk; none but the owner can put a link there), synced and renamed into
// place or copied to the stream by commit(). Whatever fails before that, an earlier workbook stays as it
// was and the temporary file goes.
class WorkbookTarget
{
public:
    WorkbookTarget(const QString& path, QIODevice* stream, const QString& workFolder);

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
    QString m_workFolder;
    std::unique_ptr<QTemporaryFile> m_file;
};

} // namespace Main
