#pragma once

#include "ConversionHost.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace Main {

// A table as a preview shows it: its name (empty for the records table or the two lines; a related
// table's list path, "items"), its header (none for the two lines) and its first rows as text.
struct PreviewTable
{
    QString name;
    QStringList header;
    QList<QStringList> rows;
    bool cut = false; // more may follow: the preview ended at its limit of rows (of fields, for the two lines)
};

// What converting a file with the given options would give, read without writing anything.
struct FilePreview
{
    QList<PreviewTable> tables; // the records table first (or the two lines), then each related table
    std::optional<RecordsFound> recordsFound;
    QList<FileNote> notes;
    // Why there is no table: the file cannot be read, or is not strict JSON (with the fault's place).
    QString failure;
};

// Called now and then with the bytes read so far and the file's size; it may throw to end the reading
// (the preview was closed), and the throw goes through.
using PreviewProgress = std::function<void(uint64_t bytesRead, uint64_t size)>;

// The first `records` records of the file at `path` as `options` lay them out (for the two lines, the
// header and data lines split at `delimiter` into two rows; they are read whole). In the table layouts
// an array or values one after another are read only as far as those records; a lone object is read
// whole, as finding its records needs.
FilePreview previewFile(const QString& path, const CsvOptions& options, const QString& delimiter, int records,
    const PreviewProgress& progress = {});

} // namespace Main
