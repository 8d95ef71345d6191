#include "ConversionRun.h"

#include "ConvertText.h"
#include "FileError.h"
#include "FileWrite.h"
#include "Paths.h"

#include "json/Error.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>

#include <algorithm>
#include <new>
#include <optional>

namespace Main {
namespace {

// The statements of the run, as numbered in error reports.
enum Statement {
    showNoFiles = 3,
    showNoFolder = 4,
    announceFile = 7,
    takeInputPath,
    showFileProgress,
    showFileName,
    yieldOnce,
    pauseHalfASecond,
    workOutOutputPath,
    readInput, // its failures are reported from the reading routine
    openOutput,
    convertInput,
    writeOutput,
    announceEnd,
    resetProgress,
    showDone,
};

const QString runLocation = QStringLiteral("Form1.PushButton7_Click");
const QString readLocation = QStringLiteral("Main.ReadFileToStringFSO");

bool isSameFile(const QString& first, const QString& second)
{
    const QString canonical = QFileInfo(first).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(second).canonicalFilePath();
}

QString describeSaveError(const QString& path, const QSaveFile& file)
{
    return cannotWrite(quotedPath(path), file.errorString());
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

// Where one CSV goes: a file, which takes the place of an earlier one only once complete, or a stream.
class CsvTarget
{
public:
    CsvTarget(const QString& path, QIODevice* stream)
        : m_path(path)
        , m_stream(stream)
    {
        if (!stream)
            m_file.emplace(path);
    }
    // Whatever failed, the earlier file of that name stays as it was.
    ~CsvTarget()
    {
        if (m_file && m_file->isOpen())
            m_file->cancelWriting();
    }
    CsvTarget(const CsvTarget&) = delete;
    CsvTarget& operator=(const CsvTarget&) = delete;

    QIODevice& device() { return m_stream ? *m_stream : *m_file; }
    // What messages call it.
    QString target() const { return m_stream ? QStringLiteral("the standard output") : quotedPath(m_path); }

    // Throws FileError.
    void open()
    {
        if (m_file && !m_file->open(QIODevice::WriteOnly))
            throw FileError(describeSaveError(m_path, *m_file));
    }
    // Hands everything to the system and, for a file, puts it in place. Throws FileError.
    void commit()
    {
        // Flushed here, so that a failure is seen with the system's reason before the commit.
        if (auto* file = qobject_cast<QFileDevice*>(&device()))
            flushAll(*file, target());
        if (m_file && !m_file->commit())
            throw FileError(describeSaveError(m_path, *m_file));
    }

private:
    QString m_path;
    QIODevice* m_stream;
    std::optional<QSaveFile> m_file;
};

} // namespace

QString messageText(RunMessage message)
{
    switch (message) {
    case RunMessage::NoFilesAdded:
        return QStringLiteral("No files added.");
    case RunMessage::FolderDoesNotExist:
        return QStringLiteral("Folder does not exist. Please select another folder.");
    case RunMessage::Done:
        return QStringLiteral("Done.");
    }
    return {};
}

QString outputPathFor(const QString& inputPath, SaveChoice choice, const QString& folderText)
{
    const QString name = RemoveExtension(GetFileName(inputPath)) + QStringLiteral(".csv");
    switch (choice) {
    case SaveChoice::ToFolder:
        return CollapseBackslashes(folderText + pathSeparator + name);
    case SaveChoice::BesideInput:
        return CollapseBackslashes(GetFolderPath(inputPath) + pathSeparator + name);
    case SaveChoice::Unset:
        break;
    }
    return CollapseBackslashes(name);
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
    // Also when a stop request unwinds the run.
    const auto idle = qScopeGuard([this] { m_busy = false; });
    ErrorTrap trap = trapFor(runLocation);

    if (m_host.itemCount() == 0) {
        summary.outcome = RunSummary::Outcome::NoFiles;
        trap.at(showNoFiles, [&] { m_host.showMessage(RunMessage::NoFilesAdded); });
    } else if (m_host.saveChoice() != SaveChoice::BesideInput && !FolderExists(m_host.folderText())) {
        summary.outcome = RunSummary::Outcome::NoFolder;
        trap.at(showNoFolder, [&] { m_host.showMessage(RunMessage::FolderDoesNotExist); });
    } else {
        summary.outcome = RunSummary::Outcome::Finished;
        const QString delimiter = m_host.delimiter();
        // The files listed now are the ones converted, even if the list grows meanwhile.
        const int fileCount = m_host.itemCount();
        for (int number = 1; number <= fileCount; ++number) {
            if (convertFile(number, fileCount, delimiter))
                ++summary.converted;
            else
                ++summary.failed;
        }
        trap.at(announceEnd, [&] { m_host.runFinished(summary); });
        trap.at(resetProgress, [&] {
            m_host.runProgressed(0);
            m_host.captionChanged(QStringLiteral("Progress Bar"));
        });
        trap.at(showDone, [&] { m_host.showMessage(RunMessage::Done); });
    }
    return summary;
}

ErrorTrap ConversionRun::trapFor(const QString& location)
{
    return ErrorTrap(location, [this](const ErrorReport& report) { m_host.reportError(report); });
}

bool ConversionRun::convertFile(int number, int fileCount, const QString& delimiter)
{
    ErrorTrap trap = trapFor(runLocation);
    QString inputPath;
    // The item is taken first, so that the start can name it; its statement keeps its number.
    const bool taken = trap.at(takeInputPath, [&] {
        if (number > m_host.itemCount())
            throw RuntimeError(ErrorNumber::SubscriptOutOfRange);
        inputPath = m_host.itemText(number);
    });
    trap.at(announceFile, [&] { m_host.fileStarted(number, fileCount, inputPath); });
    if (!taken)
        return false;
    trap.at(showFileProgress, [&] { m_host.runProgressed(100.0 * number / m_host.itemCount()); });
    trap.at(showFileName, [&] { m_host.captionChanged(QStringLiteral("Processing: ") + GetFileName(inputPath)); });
    trap.at(yieldOnce, [&] { m_host.yield(); });
    trap.at(pauseHalfASecond, [&] { m_host.pause(0.5); });

    const StandardStreams streams = m_host.standardStreams();
    const bool standard = streams.input && streams.output && inputPath == standardStreamItem;
    QString outputPath = standardStreamItem;
    if (!standard && !trap.at(workOutOutputPath, [&] {
            const SaveChoice choice = m_host.saveChoice();
            outputPath
                = outputPathFor(inputPath, choice, choice == SaveChoice::ToFolder ? m_host.folderText() : QString());
            // Writing the CSV over its own input would destroy what it was made from.
            if (isSameFile(outputPath, inputPath))
                throw FileError(QStringLiteral("Cannot convert \"%1\": the CSV file would replace it").arg(inputPath));
        }))
        return false;

    std::optional<std::u16string> text;
    if (!trapFor(readLocation).at(1, namingFile(inputPath, [&] {
            text = standard ? readText(*streams.input, inputPath, m_maxTextLength)
                            : readFileText(inputPath, m_maxTextLength);
        })))
        return false;

    CsvTarget output(outputPath, standard ? streams.output : nullptr);
    if (!trap.at(openOutput, [&] { output.open(); }))
        return false;

    // Long lines go on in temporary files beside the output, on the disk that will hold it anyway.
    const QString spillFolder = standard ? QString() : QFileInfo(outputPath).absolutePath();
    OutputLine header(spillFolder);
    OutputLine data(spillFolder);
    std::optional<ReadComplaint> complaint;
    if (!trap.at(convertInput, namingFile(inputPath, [&] {
            const int64_t pieces = pieceCount(static_cast<int64_t>(text->size()));
            int64_t nextPiece = 0;
            // Yields once for every piece of the text the reading enters, and steps the progress bar.
            const auto pace = [&](int32_t position) {
                const int64_t piece = std::min<int64_t>((position - 1) / pieceLength, pieces - 1);
                if (piece < nextPiece)
                    return;
                m_host.yield();
                m_host.fileProgressed(100.0 * static_cast<double>(piece + 1) / static_cast<double>(pieces));
                nextPiece = piece + 1;
            };
            complaint = convertText(*text,
                std::u16string_view(
                    reinterpret_cast<const char16_t*>(delimiter.utf16()), static_cast<size_t>(delimiter.size())),
                header, data, pace, pieceLength);
            text.reset();
        })))
        return false;

    if (!trap.at(writeOutput, namingFile(inputPath, [&] {
            header.writeTo(output.device(), output.target());
            data.writeTo(output.device(), output.target());
            output.commit();
        })))
        return false;
    m_host.fileConverted(ConvertedFile { inputPath, outputPath, complaint });
    return true;
}

} // namespace Main
