#pragma once

#include "table/TableStreams.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <string>

class QTemporaryFile;

namespace Main {

// Where the related table of list `name` ("items.parts") of the CSV at `csvPath` goes: beside it, the
// name put in before ".csv" ("orders.items.parts.csv"). A "/", "\" or control character in the name becomes
// "_"; a file name longer than 255 bytes is cut, keeping ".csv".
QString relatedCsvPath(const QString& csvPath, const std::string& name);

// The related tables of one CSV, each written to a temporary file in the run's folder beside it, then put in
// place together:
// synced to the disk first, so that none is put in place before all are whole. Whatever fails before
// commit(), earlier files of those names stay as they were and the temporary files go.
class RelatedFiles
{
public:
    // `byteOrderMark`: each file starts with the UTF-8 byte-order mark, as the CSV does; `workFolder`: the
    // run's own folder beside the CSV, where they wait (see WorkFolders).
    RelatedFiles(const QString& csvPath, bool byteOrderMark, const QString& workFolder);
    ~RelatedFiles();
    RelatedFiles(const RelatedFiles&) = delete;
    RelatedFiles& operator=(const RelatedFiles&) = delete;

    // A new file for the table of list `name`. Throws FileError.
    Table::OutputBytes& open(const std::string& name);
    // The files' paths, in the order opened.
    QStringList paths() const;
    // Hands every file to the disk. Throws FileError.
    void sync();
    // Puts every file in place. Throws FileError.
    void commit();

private:
    struct File;
    QString m_csvPath;
    bool m_byteOrderMark;
    QString m_workFolder;
    std::deque<std::unique_ptr<File>> m_files;
};

} // namespace Main
