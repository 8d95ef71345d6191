#pragma once

#include "ConversionHost.h"
#include "CsvTarget.h"
#include "FileText.h"
#include "WorkFolders.h"

#include "table/TableLayout.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QFile;
class QIODevice;

namespace Main {

class RelatedFiles;

// The output file for an input: its name without the last extension, plus `extension`, in the chosen
// folder.
// `subfolder`: below the output folder (see ConversionHost::itemOutputFolder).
QString outputPathFor(const QString& inputPath, SaveChoice choice, const QString& folderText,
    const QString& extension = QStringLiteral(".csv"), const QString& subfolder = {});

// The extension of the files a layout writes: ".csv", or ".xlsx" for a workbook.
QString outputExtension(CsvLayout layout);

// The conversion of every listed file into a CSV file, driven by a host. One run at a time: a run
// started while another yields does nothing.
class ConversionRun
{
public:
    explicit ConversionRun(ConversionHost& host);

    RunSummary run();
    bool isBusy() const { return m_busy; }

    // Up to this many files are converted at once (default 1): their messages reach the host in list
    // order all the same, without pauses and without each file's own progress (FileJobs).
    void setJobs(int jobs) { m_jobs = jobs; }

private:
    ErrorTrap trapFor(const QString& location);
    // Whether the user asked the run to stop (see ConversionHost::stopAsked); once asked, it stays so.
    bool stopping();
    bool convertFile(int number, int fileCount, const QString& delimiter, const CsvOptions& options);
    // Takes item `number`, announcing it; none when that failed.
    std::optional<QString> takeFile(ErrorTrap& trap, int number, int fileCount);
    // Every file's records into the one table options.combineInto names.
    void combineFiles(int fileCount, const QString& delimiter, const CsvOptions& options, RunSummary& summary);
    // Opens the CSV and starts it with the byte-order mark when asked.
    bool openOutput(ErrorTrap& trap, CsvTarget& output, const CsvOptions& options);
    // Puts a CSV or a workbook in place, once claimed.
    template <typename Target> void commitOutput(Target& output);
    // Claims the outputs of the file under way for it (see OutputClaims); throws FileError where another
    // input has one.
    void claimOutputs(const QStringList& outputs);
    // The run's own folder in `outputFolder` (the system's temporary folder when empty), for what is not
    // an output yet. Throws FileError.
    QString workFolder(const QString& outputFolder);
    // The CSV and its related tables, as one set.
    void commitOutput(CsvTarget& output, RelatedFiles* related);
    // The two layouts, from reading the input to the finished CSV; false when the file failed.
    bool convertTwoLines(ErrorTrap& trap, const FileSource& source, CsvTarget& output, const QString& spillFolder,
        const QString& delimiter, const CsvOptions& options, QList<FileNote>& notes);
    bool convertTable(ErrorTrap& trap, const FileSource& source, CsvTarget& output, const QString& spillFolder,
        const QString& delimiter, const CsvOptions& options, ConvertedFile& converted);
    bool convertWorkbook(ErrorTrap& trap, const FileSource& source, QIODevice* outputStream, const QString& outputPath,
        const QString& spillFolder, const CsvOptions& options, ConvertedFile& converted);
    // The input of the table layouts: the stream, or `file` opened; null when it cannot be read.
    QIODevice* openTableInput(const FileSource& source, QFile& file);
    // Reads the records of `input` and has `write` make the table of them; what the table found goes to
    // `converted`. Throws FileError naming the input. `canWiden`: the output could take more columns.
    using TableWriter = std::function<Table::TableSummary(
        Table::InputBytes&, const Table::TableOptions&, const Table::ProgressFunction&)>;
    void readRecords(QIODevice& input, const QString& inputPath, const Table::TableOptions& table,
        ConvertedFile& converted, const TableWriter& write, bool canWiden = true);

    ConversionHost& m_host;
    bool m_busy = false;
    bool m_stopped = false; // the user asked the run to stop
    class OutputClaims* m_claims = nullptr; // the run's
    WorkFolders* m_workFolders = nullptr; // the run's
    std::unique_ptr<WorkFolders> m_ownWorkFolders;
    int m_fileNumber = 0; // under way
    QString m_inputPath;
    int m_jobs = 1;
};

} // namespace Main
