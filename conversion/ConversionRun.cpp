#include "ConversionRun.h"

#include "ConvertText.h"
#include "CsvTarget.h"
#include "FileError.h"
#include "FileJobs.h"
#include "FileWrite.h"
#include "HeldSignals.h"
#include "JsonCheck.h"
#include "OutputClaims.h"
#include "OutputLine.h"
#include "Paths.h"
#include "RelatedFiles.h"
#include "TableDevices.h"
#include "TableReading.h"
#include "WorkFolders.h"
#include "WorkbookTarget.h"

#include "table/CombinedTables.h"
#include "table/GroupedDigits.h"
#include "table/TableBuilder.h"
#include "table/TableLayout.h"
#include "workbook/WorkbookWriter.h"
#include "json/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include <algorithm>
#include <new>
#include <optional>

namespace Main {
namespace {

// The statements of the run, as numbered in error reports.
enum Statement {
    showNoFiles = 3,
    showNoFolder = 4,
    showNoDelimiter = 5,
    showUnusableDelimiter,
    announceFile,
    takeInputPath,
    showFileProgress,
    showFileName,
    yieldOnce,
    pauseHalfASecond,
    workOutOutputPath,
    readInput, // its failures are reported from the reading routine
    openOutputFile,
    convertInput,
    writeOutput,
    announceEnd,
    resetProgress,
    showDone,
};

const QString runLocation = QStringLiteral("Form1.PushButton7_Click");
const QString readLocation = QStringLiteral("Main.ReadFileToStringFSO");

// Each related table as sheets of `writer`, named in `names` as messages give them.
Table::RelatedSink relatedSheets(Workbook::WorkbookWriter& writer, QStringList& names)
{
    return [&writer, &names](const std::string& name) -> Table::RowSink& {
        names << QStringLiteral("sheet \"%1\"").arg(QString::fromStdString(writer.startTable(name)));
        return writer;
    };
}

// The related CSV files' names, as messages give them.
QStringList fileNames(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths)
        names << QFileInfo(path).fileName();
    return names;
}

// Writes the workbook; a failure is the output's, with the system's reason.
void closeWorkbook(Workbook::WorkbookWriter& writer, const QString& target)
{
    try {
        writer.close();
    } catch (const Workbook::WorkbookError& error) {
        throw FileError(cannotWrite(target, QString::fromUtf8(error.what())));
    }
}

// `names`, a few of them by name, then how many more.
QString someNamed(const QStringList& names)
{
    constexpr qsizetype named = 3;
    QStringList shown = names.first(std::min(named, names.size()));
    if (names.size() > named)
        shown << QStringLiteral("%1 more").arg(names.size() - named);
    return shown.join(QStringLiteral(", "));
}

bool isSameFile(const QString& first, const QString& second)
{
#ifdef Q_OS_UNIX
    // Two files are rarely one: their identities tell it with a look at each, where resolving both paths
    // takes a look at every folder on the way, for every file of a batch.
    struct stat firstStatus
    {
    };
    struct stat secondStatus
    {
    };
    if (::stat(QFile::encodeName(first).constData(), &firstStatus) != 0
        || ::stat(QFile::encodeName(second).constData(), &secondStatus) != 0
        || firstStatus.st_dev != secondStatus.st_dev || firstStatus.st_ino != secondStatus.st_ino)
        return false;
#endif
    // One file, or two names of it (hard links, which a CSV written beside replaces harmlessly).
    const QString canonical = QFileInfo(first).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(second).canonicalFilePath();
}

// A statement of one file's conversion. Running out of memory there is that file's failure, named as
// such, and the run goes on with the next file.
template <typename Statement> auto namingFile(const QString& inputPath, Statement&& statement)
{
    return [&inputPath, &statement] {
        try {
            statement();
        } catch (const std::bad_alloc&) {
            throw FileError(QStringLiteral("Cannot convert \"%1\": out of memory").arg(inputPath));
        }
    };
}

} // namespace

QString messageText(RunMessage message)
{
    switch (message) {
    case RunMessage::NoFilesAdded:
        return QStringLiteral("No files added.");
    case RunMessage::FolderDoesNotExist:
        return QStringLiteral("Folder does not exist. Please select another folder.");
    case RunMessage::TableNeedsDelimiter:
        return QStringLiteral("One row per record needs a delimiter.");
    case RunMessage::TableDelimiterUnusable:
        return QStringLiteral("One row per record cannot use a delimiter holding a quote or a line break.");
    case RunMessage::Done:
        return QStringLiteral("Done.");
    case RunMessage::Stopped:
        return QStringLiteral("Stopped.");
    }
    return {};
}

QString ConversionHost::wayOut(WayOut way) const
{
    switch (way) {
    case WayOut::RecordsByName:
        return QStringLiteral("--records '/*' takes each member as a record, with its name");
    case WayOut::MoreColumns:
        return QStringLiteral("--max-columns raises the limit");
    case WayOut::ListsAsTables:
        return QStringLiteral("--arrays tables puts it in a table of its own");
    }
    return {};
}

QString groupedNumber(uint64_t number)
{
    return QString::fromStdString(Table::groupedDigits(number));
}

bool isTableDelimiter(const QString& delimiter)
{
    return !delimiter.isEmpty() && !delimiter.contains(QLatin1Char('"')) && !delimiter.contains(QLatin1Char('\r'))
        && !delimiter.contains(QLatin1Char('\n'));
}

QString describeRecordsFound(const RecordsFound& found)
{
    QString text = QStringLiteral("%1 %2 found at %3")
                       .arg(groupedNumber(found.count),
                           found.count == 1 ? QStringLiteral("record") : QStringLiteral("records"), found.pointer);
    if (found.passedOver.isEmpty())
        return text;
    // The other lists the rule passed over, so that a wrong choice is seen.
    QStringList others;
    for (const RecordsPlace& other : found.passedOver)
        others << QStringLiteral("%1: %2").arg(other.pointer, groupedNumber(other.count));
    return text + QStringLiteral(" (also at %1)").arg(someNamed(others));
}

QString countRelatedTables(const ConvertedFile& file)
{
    const auto count = static_cast<uint64_t>(file.relatedTables.size());
    return QStringLiteral("%1 related %2")
        .arg(groupedNumber(count), count == 1 ? QStringLiteral("table") : QStringLiteral("tables"));
}

QString nameRelatedTables(const ConvertedFile& file)
{
    return someNamed(file.relatedTables);
}

QString outputPathFor(const QString& inputPath, SaveChoice choice, const QString& folderText, const QString& extension,
    const QString& subfolder)
{
    const QString name = RemoveExtension(GetFileName(inputPath)) + extension;
    switch (choice) {
    case SaveChoice::ToFolder:
        return CollapseBackslashes(
            folderText + pathSeparator + (subfolder.isEmpty() ? QString() : subfolder + pathSeparator) + name);
    case SaveChoice::BesideInput:
        // A bare name given relative to the current folder stays so.
        if (GetFolderPath(inputPath).isEmpty())
            return name;
        return CollapseBackslashes(GetFolderPath(inputPath) + pathSeparator + name);
    case SaveChoice::Unset:
        break;
    }
    return CollapseBackslashes(name);
}

QString outputExtension(CsvLayout layout)
{
    return layout == CsvLayout::Workbook ? QStringLiteral(".xlsx") : QStringLiteral(".csv");
}

ConversionRun::ConversionRun(ConversionHost& host)
    : m_host(host)
{
}

RunSummary ConversionRun::run()
{
    RunSummary summary;
    if (m_busy)
        return summary;
    m_busy = true;
    m_stopped = false;
    // Also when a stop request unwinds the run.
    const auto idle = qScopeGuard([this] { m_busy = false; });
    ErrorTrap trap = trapFor(runLocation);

    if (m_host.itemCount() == 0) {
        summary.outcome = RunSummary::Outcome::NoFiles;
        trap.at(showNoFiles, [&] { m_host.showMessage(RunMessage::NoFilesAdded); });
        return summary;
    }
    if (m_host.saveChoice() != SaveChoice::BesideInput && !FolderExists(m_host.folderText())) {
        summary.outcome = RunSummary::Outcome::NoFolder;
        trap.at(showNoFolder, [&] { m_host.showMessage(RunMessage::FolderDoesNotExist); });
        return summary;
    }
    const CsvOptions options = m_host.csvOptions();
    const QString delimiter = m_host.delimiter();
    // Without a delimiter, a table's columns run together.
    if (options.layout == CsvLayout::Table && delimiter.isEmpty()) {
        summary.outcome = RunSummary::Outcome::NoDelimiter;
        trap.at(showNoDelimiter, [&] { m_host.showMessage(RunMessage::TableNeedsDelimiter); });
        return summary;
    }
    // Its fields could not be told from its quoting and rows.
    if (options.layout == CsvLayout::Table && !isTableDelimiter(delimiter)) {
        summary.outcome = RunSummary::Outcome::UnusableDelimiter;
        trap.at(showUnusableDelimiter, [&] { m_host.showMessage(RunMessage::TableDelimiterUnusable); });
        return summary;
    }
    summary.outcome = RunSummary::Outcome::Finished;
    // The files listed now are the ones converted, even if the list grows meanwhile.
    const int fileCount = m_host.itemCount();
    OutputClaims claims(
        m_host.refusesTakenOutputs() ? OutputClaims::Rule::RefuseTaken : OutputClaims::Rule::RefuseTakenSets);
    WorkFolders workFolders;
    m_claims = &claims;
    m_workFolders = &workFolders;
    const auto unclaimed = qScopeGuard([this] {
        m_claims = nullptr;
        m_workFolders = nullptr;
    });
    if (options.combineInto) {
        m_claims = nullptr; // one output, written once
        combineFiles(fileCount, delimiter, options, summary);
    } else if (m_jobs > 1 && fileCount > 1) {
        const auto convertOne = [&](ConversionHost& fileHost, int number) {
            ConversionRun file(fileHost);
            file.m_claims = m_claims;
            file.m_workFolders = m_workFolders;
            return file.convertFile(number, fileCount, delimiter, options);
        };
        FileJobs(m_host, m_jobs).run(fileCount, outputExtension(options.layout), convertOne, summary);
    } else {
        for (int number = 1; number <= fileCount && !stopping(); ++number) {
            const bool converted = convertFile(number, fileCount, delimiter, options);
            if (m_stopped)
                break; // asked during the pause: the file was not begun
            ++(converted ? summary.converted : summary.failed);
        }
    }
    if (m_stopped)
        summary.notConverted = fileCount - summary.converted - summary.failed;
    trap.at(announceEnd, [&] {
        // A stop asked for while the last file was committed ends the run here, not after "Done.".
        m_host.yield();
        m_host.runFinished(summary);
    });
    trap.at(resetProgress, [&] {
        m_host.runProgressed(0);
        m_host.captionChanged(QStringLiteral("Progress Bar"));
    });
    trap.at(showDone, [&] { m_host.showMessage(summary.notConverted > 0 ? RunMessage::Stopped : RunMessage::Done); });
    return summary;
}

bool ConversionRun::stopping()
{
    m_stopped = m_stopped || m_host.stopAsked();
    return m_stopped;
}

ErrorTrap ConversionRun::trapFor(const QString& location)
{
    return ErrorTrap(location, [this](const ErrorReport& report) { m_host.reportError(report); });
}

std::optional<QString> ConversionRun::takeFile(ErrorTrap& trap, int number, int fileCount)
{
    QString inputPath;
    // The item is taken first, so that the start can name it; its statement keeps its number.
    const bool taken = trap.at(takeInputPath, [&] {
        if (number > m_host.itemCount())
            throw RuntimeError(ErrorNumber::SubscriptOutOfRange);
        inputPath = m_host.itemText(number);
    });
    trap.at(announceFile, [&] { m_host.fileStarted(number, fileCount, inputPath); });
    if (!taken)
        return std::nullopt;
    trap.at(showFileProgress, [&] { m_host.runProgressed(100.0 * number / m_host.itemCount()); });
    trap.at(showFileName, [&] { m_host.captionChanged(QStringLiteral("Processing: ") + GetFileName(inputPath)); });
    trap.at(yieldOnce, [&] { m_host.yield(); });
    trap.at(pauseHalfASecond, [&] { m_host.pause(0.5); });
    if (stopping())
        return std::nullopt;
    return inputPath;
}

void ConversionRun::combineFiles(
    int fileCount, const QString& delimiter, const CsvOptions& options, RunSummary& summary)
{
    ErrorTrap trap = trapFor(runLocation);
    const StandardStreams streams = m_host.standardStreams();
    const QString outputPath = *options.combineInto;
    const bool toStream = outputPath == standardStreamItem && streams.output;
    const bool workbook = options.layout == CsvLayout::Workbook;
    // Rows wait in the run's own folder beside the output, on the disk that will hold it.
    QString spillFolder;
    if (!trap.at(workOutOutputPath,
            [&] { spillFolder = workFolder(toStream ? QString() : QFileInfo(outputPath).absolutePath()); }))
        return;
    const Table::ScratchFactory scratch = temporaryScratch(spillFolder);
    const Table::TableOptions table = workbook ? tableOptions(options) : csvTableOptions(options, delimiter);
    Table::CombinedTables combined(
        table, scratch, workbook ? Table::TableBuilder::Rows::Cells : Table::TableBuilder::Rows::Csv);
    for (int number = 1; number <= fileCount && !stopping(); ++number) {
        const std::optional<QString> taken = takeFile(trap, number, fileCount);
        if (m_stopped)
            break; // the files added so far make the table
        if (!taken) {
            ++summary.failed;
            continue;
        }
        const QString& inputPath = *taken;
        const bool standard = streams.input && inputPath == standardStreamItem;
        QFile file;
        QIODevice* input = openTableInput(FileSource { inputPath, standard ? streams.input : nullptr }, file);
        ConvertedFile converted { inputPath, outputPath, std::nullopt, {}, {} };
        const bool added = input && trap.at(convertInput, namingFile(inputPath, [&] {
            try {
                readRecords(
                    *input, inputPath, table, converted,
                    [&](Table::InputBytes& in, const Table::TableOptions&, const Table::ProgressFunction& progress) {
                        return combined.add(in, inputPath.toStdString(), progress);
                    },
                    !workbook);
            } catch (const FileError& error) {
                // The others' table is written all the same.
                throw FileError(QString::fromUtf8(error.what()) + QStringLiteral("; left out of ") + outputPath);
            }
        }));
        if (!added) {
            ++summary.failed;
            continue;
        }
        ++summary.converted;
        m_host.fileConverted(converted);
    }

    ConvertedFile result { outputPath, outputPath, std::nullopt, {}, {} };
    for (const Table::TableWarning& warning : combined.warnings())
        result.notes << FileNote { noteKindOf(warning.kind), QString::fromStdString(warning.text) };
    const bool written = workbook
        ? trap.at(writeOutput,
            namingFile(outputPath,
                [&] {
                    WorkbookTarget output(outputPath, toStream ? streams.output : nullptr, spillFolder);
                    output.open();
                    Workbook::WorkbookWriter writer(QFile::encodeName(output.temporaryPath()).toStdString(),
                        QFile::encodeName(spillFolder).toStdString());
                    writer.setTitle(GetFileName(outputPath).toStdString());
                    combined.finish(writer, relatedSheets(writer, result.relatedTables));
                    closeWorkbook(writer, output.target());
                    commitOutput(output);
                }))
        : trap.at(writeOutput, namingFile(outputPath, [&] {
              CsvTarget output(outputPath, toStream ? streams.output : nullptr, spillFolder);
              output.open();
              if (options.byteOrderMark)
                  writeAll(output.device(), QByteArrayView("\xEF\xBB\xBF"), output.target());
              RelatedFiles related(outputPath, options.byteOrderMark, spillFolder);
              DeviceOutput out(output.device(), output.target());
              combined.finish(out, [&](const std::string& name) -> Table::OutputBytes& { return related.open(name); });
              result.relatedTables = fileNames(related.paths());
              commitOutput(output, &related);
          }));
    if (written && (!result.notes.isEmpty() || !result.relatedTables.isEmpty()))
        m_host.fileConverted(result);
}

bool ConversionRun::convertFile(int number, int fileCount, const QString& delimiter, const CsvOptions& options)
{
    // Later files' claims wait for this one, however it ends.
    const auto settled = qScopeGuard([&] {
        if (m_claims)
            m_claims->done(number);
    });
    m_fileNumber = number;
    ErrorTrap trap = trapFor(runLocation);
    const std::optional<QString> taken = takeFile(trap, number, fileCount);
    if (!taken)
        return false;
    const QString& inputPath = m_inputPath = *taken;

    const StandardStreams streams = m_host.standardStreams();
    const bool standard = streams.input && streams.output && inputPath == standardStreamItem;
    QString outputPath = standardStreamItem;
    if (!standard && !trap.at(workOutOutputPath, [&] {
            const SaveChoice choice = m_host.saveChoice();
            const QString subfolder = choice == SaveChoice::ToFolder ? m_host.itemOutputFolder(number) : QString();
            outputPath
                = outputPathFor(inputPath, choice, choice == SaveChoice::ToFolder ? m_host.folderText() : QString(),
                    outputExtension(options.layout), subfolder);
            // A folder's tree is made below the output folder as its files come.
            if (!subfolder.isEmpty() && !QDir().mkpath(GetFolderPath(outputPath)))
                throw FileError(cannotWrite(quotedPath(outputPath), QStringLiteral("its folder cannot be made")));
            // Writing the CSV over its own input would destroy what it was made from.
            if (isSameFile(outputPath, inputPath))
                throw FileError(QStringLiteral("Cannot convert \"%1\": the CSV file would replace it").arg(inputPath));
        }))
        return false;

    // Long lines, tables and workbooks under way wait in the run's own folder beside the output, on the
    // disk that will hold it.
    QString spillFolder;
    if (!trap.at(workOutOutputPath,
            [&] { spillFolder = workFolder(standard ? QString() : QFileInfo(outputPath).absolutePath()); }))
        return false;
    const FileSource source { inputPath, standard ? streams.input : nullptr };
    CsvTarget output(outputPath, standard ? streams.output : nullptr, spillFolder);
    ConvertedFile converted { inputPath, outputPath, std::nullopt, {}, {} };
    bool written = false;
    switch (options.layout) {
    case CsvLayout::TwoLines:
        written = convertTwoLines(trap, source, output, spillFolder, delimiter, options, converted.notes);
        break;
    case CsvLayout::Table:
        written = convertTable(trap, source, output, spillFolder, delimiter, options, converted);
        break;
    case CsvLayout::Workbook:
        written = convertWorkbook(
            trap, source, standard ? streams.output : nullptr, outputPath, spillFolder, options, converted);
        break;
    }
    if (!written)
        return false;
    m_host.fileConverted(converted);
    return true;
}

QString ConversionRun::workFolder(const QString& outputFolder)
{
    // A run of its own when there is none (a file converted outside run()).
    if (!m_workFolders) {
        m_ownWorkFolders = std::make_unique<WorkFolders>();
        m_workFolders = m_ownWorkFolders.get();
    }
    return m_workFolders->folderFor(outputFolder);
}

void ConversionRun::claimOutputs(const QStringList& outputs)
{
    if (!m_claims)
        return;
    const QString refusal = m_claims->claim(m_fileNumber, m_inputPath, outputs, [this] { m_host.yield(); });
    if (!refusal.isEmpty())
        throw FileError(QStringLiteral("%1: not converted: %2").arg(m_inputPath, refusal));
}

template <typename Target> void ConversionRun::commitOutput(Target& output)
{
    if (!output.toStream())
        claimOutputs({ output.path() });
    // A stop asked for while the file was written is seen before an earlier file is replaced.
    m_host.yield();
    // A Ctrl+C waits for the commit, which may name a temporary file on its way into place.
    const HeldSignals held;
    output.commit();
}

void ConversionRun::commitOutput(CsvTarget& output, RelatedFiles* related)
{
    if (related->paths().isEmpty()) {
        commitOutput(output);
        return;
    }
    claimOutputs(QStringList { output.path() } + related->paths());
    m_host.yield();
    // One set: all written and on the disk before any is put in place; the related tables first, so that
    // the table they relate to is never newer than they are. A Ctrl+C waits for the renames.
    output.flush();
    related->sync();
    const HeldSignals held;
    related->commit();
    output.commit();
}

bool ConversionRun::openOutput(ErrorTrap& trap, CsvTarget& output, const CsvOptions& options)
{
    return trap.at(openOutputFile, [&] {
        output.open();
        if (options.byteOrderMark)
            writeAll(output.device(), QByteArrayView("\xEF\xBB\xBF"), output.target());
    });
}

bool ConversionRun::convertTwoLines(ErrorTrap& trap, const FileSource& source, CsvTarget& output,
    const QString& spillFolder, const QString& delimiter, const CsvOptions& options, QList<FileNote>& notes)
{
    QFile file;
    QIODevice* input = openTableInput(source, file);
    if (!input || !openOutput(trap, output, options))
        return false;
    // Both lines, which can be as long as the input, go on in the run's folder beside the output.
    OutputLine header(spillFolder);
    OutputLine data(spillFolder);
    if (!trap.at(convertInput, namingFile(source.path, [&] {
            JsonCheck check(systemEncodingIsUtf8);
            FileTextSource text(*input, source.path, &check);
            JSON::TextWindow window(text);
            const qint64 size = input->isSequential() ? 0 : input->size();
            // Yields once for every piece of the text the reading enters, and steps the progress bar by the
            // bytes read.
            uint64_t piecesSeen = 0;
            const auto pace = [&](int64_t) {
                if (text.piecesRead() == piecesSeen)
                    return;
                piecesSeen = text.piecesRead();
                m_host.yield();
                if (size > 0)
                    m_host.fileProgressed(100.0 * static_cast<double>(text.bytesRead()) / static_cast<double>(size));
            };
            notes = layOutTwoLines(window, check, delimiter, header, data, temporaryScratch(spillFolder), pace,
                JSON::TextSource::maxPiece);
        })))
        return false;
    return trap.at(writeOutput, namingFile(source.path, [&] {
        header.writeTo(output.device(), output.target());
        data.writeTo(output.device(), output.target());
        commitOutput(output);
    }));
}

QIODevice* ConversionRun::openTableInput(const FileSource& source, QFile& file)
{
    if (source.stream)
        return source.stream;
    return trapFor(readLocation).at(1, [&] { openInputFile(file, source.path); }) ? &file : nullptr;
}

void ConversionRun::readRecords(QIODevice& input, const QString& inputPath, const Table::TableOptions& table,
    ConvertedFile& converted, const TableWriter& write, bool canWiden)
{
    const qint64 size = input.isSequential() ? 0 : input.size();
    DeviceInput in(input, inputPath);
    // Progress by the bytes read; each window read is a chance to yield.
    const auto progress = [&](uint64_t bytesRead) {
        m_host.yield();
        if (size > 0)
            m_host.fileProgressed(100.0 * static_cast<double>(bytesRead) / static_cast<double>(size));
    };
    try {
        describeTableSummary(write(in, table, progress), converted);
    } catch (const Table::TooManyColumns& error) {
        // Said at once, with the way out the host offers.
        QString text = QStringLiteral("Cannot convert \"%1\": %2").arg(inputPath, QString::fromUtf8(error.what()));
        QString way;
        if (error.cause() == Table::TooManyColumns::Cause::NewNames)
            way = m_host.wayOut(WayOut::RecordsByName);
        else if (error.cause() == Table::TooManyColumns::Cause::Lists
            && table.arrays == Table::TableOptions::Arrays::Columns)
            way = m_host.wayOut(WayOut::ListsAsTables);
        if (way.isEmpty() && canWiden)
            way = m_host.wayOut(WayOut::MoreColumns);
        if (!way.isEmpty())
            text += QStringLiteral("; ") + way;
        throw FileError(text);
    } catch (const std::runtime_error& error) {
        // The input is not a table, or the table not a workbook: the file's failure, in its words.
        if (!dynamic_cast<const Table::TableError*>(&error) && !dynamic_cast<const Workbook::WorkbookError*>(&error))
            throw;
        throw FileError(QStringLiteral("Cannot convert \"%1\": %2").arg(inputPath, QString::fromUtf8(error.what())));
    }
}

bool ConversionRun::convertTable(ErrorTrap& trap, const FileSource& source, CsvTarget& output,
    const QString& spillFolder, const QString& delimiter, const CsvOptions& options, ConvertedFile& converted)
{
    QFile file;
    QIODevice* input = openTableInput(source, file);
    if (!input || !openOutput(trap, output, options))
        return false;
    RelatedFiles related(output.path(), options.byteOrderMark, spillFolder);
    if (!trap.at(convertInput, namingFile(source.path, [&] {
            const std::unique_ptr<Table::OutputBytes> out = tableOutput(output.device(), output.target());
            readRecords(*input, source.path, csvTableOptions(options, delimiter), converted,
                [&](Table::InputBytes& in, const Table::TableOptions& how, const Table::ProgressFunction& progress) {
                    return Table::writeTable(in, *out, how, temporaryScratch(spillFolder), progress,
                        [&](const std::string& name) -> Table::OutputBytes& { return related.open(name); });
                });
        })))
        return false;
    converted.relatedTables = fileNames(related.paths());
    return trap.at(writeOutput, namingFile(source.path, [&] { commitOutput(output, &related); }));
}

bool ConversionRun::convertWorkbook(ErrorTrap& trap, const FileSource& source, QIODevice* outputStream,
    const QString& outputPath, const QString& spillFolder, const CsvOptions& options, ConvertedFile& converted)
{
    QFile file;
    QIODevice* input = openTableInput(source, file);
    if (!input)
        return false;
    WorkbookTarget output(outputPath, outputStream, spillFolder);
    if (!trap.at(openOutputFile, [&] { output.open(); }))
        return false;
    if (!trap.at(convertInput, namingFile(source.path, [&] {
            // The writer's temporary files go beside the workbook, on the disk that will hold it.
            Workbook::WorkbookWriter writer(
                QFile::encodeName(output.temporaryPath()).toStdString(), QFile::encodeName(spillFolder).toStdString());
            writer.setTitle(GetFileName(source.path).toStdString());
            readRecords(
                *input, source.path, tableOptions(options), converted,
                [&](Table::InputBytes& in, const Table::TableOptions& how, const Table::ProgressFunction& progress) {
                    return Table::writeTable(in, writer, how, temporaryScratch(spillFolder), progress,
                        relatedSheets(writer, converted.relatedTables));
                },
                false);
            closeWorkbook(writer, output.target());
        })))
        return false;
    return trap.at(writeOutput, namingFile(source.path, [&] { commitOutput(output); }));
}

} // namespace Main
