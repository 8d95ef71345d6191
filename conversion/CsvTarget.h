#pragma once

#include <QString>
#include <QTemporaryFile>

#include <memory>

class QIODevice;

namespace Main {

// Where one input's JSON comes from: the file at `path`, or a stream standing for it.
struct FileSource
{
    QString path;
    QIODevice* stream = nullptr;
};

// Where one CSV goes: a file, which takes the place of an earlier one only once complete, or a stream.
// Whatever fails before the commit, an earlier file of that name stays as it was. A path that is a
// symbolic link is not written through. The file is written in `workFolder` (on the disk that holds
// `path`) and can be read back while it is written, as a table may rewrite it.
class CsvTarget
{
public:
    CsvTarget(const QString& path, QIODevice* stream, const QString& workFolder);
    ~CsvTarget();
    CsvTarget(const CsvTarget&) = delete;
    CsvTarget& operator=(const CsvTarget&) = delete;

    QIODevice& device() { return m_stream ? *m_stream : *m_file; }
    // What messages call it.
    QString target() const;
    const QString& path() const { return m_path; }
    bool toStream() const { return m_stream != nullptr; }

    // Throws FileError.
    void open();
    // Hands what is buffered to the system, so that a failure to write shows before any commit. Throws
    // FileError.
    void flush();
    // Hands everything to the system and, for a file, puts it in place. Throws FileError.
    void commit();

private:
    QString m_path;
    QIODevice* m_stream;
    QString m_workFolder;
    std::unique_ptr<QTemporaryFile> m_file;
};

} // namespace Main
