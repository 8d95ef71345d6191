/*
 * Serves the conversion run as its host on the command line. The run reads the files and options
 * from the held Options through the item accessors, and reports progress, results and errors
 * through the callbacks. Progress is one line on the error stream, redrawn in place after a
 * carriage return. m_drawnLength remembers that line's length, so every message first blanks it
 * and starts on a clean line. Every text written passes through escapeControls.
 */
#include "ConsoleHost.h"

#include "conversion/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cmath>

QString escapeControls(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        // C0 controls, DEL and C1 controls (0x80 to 0x9F) are escaped. The test looks at one
        // UTF-16 unit at a time, so surrogate halves pass through unchanged.
        const bool control = unit < 0x20 || unit == 0x7F || (unit >= 0x80 && unit < 0xA0);
        if (!control) {
            escaped += c;
            continue;
        }
        // BEL to CR have letters of their own; the others are octal, a byte of their UTF-8 at a time.
        if (unit >= 0x07 && unit <= 0x0D) {
            escaped += QLatin1Char('\\');
            // The index counts from 0 at BEL. A line feed, 0x0A, gives index 3, the letter 'n',
            // and is written as a backslash and n.
            escaped += QLatin1Char("abtnvfr"[unit - 0x07]);
            continue;
        }
        // ESC (0x1B) becomes \033, and U+0085, two bytes in UTF-8, becomes \302\205.
        for (const char byte : QString(c).toUtf8())
            escaped += QStringLiteral("\\%1").arg(static_cast<uchar>(byte), 3, 8, QLatin1Char('0'));
    }
    return escaped;
}

ConsoleHost::ConsoleHost(Options options, std::FILE* errors)
    : m_options(std::move(options))
    , m_errors(errors)
{
}

int ConsoleHost::itemCount() const
{
    return static_cast<int>(m_options.files.size());
}

QString ConsoleHost::itemText(int index) const
{
    // Items are numbered from 1, so item 1 is the first file.
    return m_options.files.at(index - 1).path;
}

Main::SaveChoice ConsoleHost::saveChoice() const
{
    return m_options.outputFolder.isEmpty() ? Main::SaveChoice::BesideInput : Main::SaveChoice::ToFolder;
}

void ConsoleHost::fileStarted(int number, int count, const QString& inputPath)
{
    // With several files at once, a file's start is told with its results: the line counts files done.
    if (m_options.jobs > 1 && count > 1)
        return;
    // These are kept so that fileProgressed can redraw the same line with each new percentage.
    m_fileNumber = number;
    m_fileCount = count;
    m_fileName = Main::GetFileName(inputPath);
    fileProgressed(0);
}

void ConsoleHost::fileProgressed(double percent)
{
    // The percentage is floored: 99.9 shows as 99%, so 100% appears only at a whole 100.
    drawProgress(QStringLiteral("file %1 of %2, %3, %4%")
                     .arg(m_fileNumber)
                     .arg(m_fileCount)
                     .arg(m_fileName)
                     .arg(static_cast<int>(std::floor(percent))));
}

void ConsoleHost::filesDone(int done, int count)
{
    drawProgress(QStringLiteral("%1 of %2 files done").arg(done).arg(count));
}

void ConsoleHost::showMessage(Main::RunMessage message)
{
    // The progress line is blanked first so that the message starts at column 0. A Done message
    // prints nothing and only clears the line.
    clearProgress();
    if (message != Main::RunMessage::Done)
        printLine(Main::messageText(message));
}

void ConsoleHost::reportError(const Main::ErrorReport& report)
{
    clearProgress();
    printLine(report.description);
}

// What the user can do about a note, in this command's words.
QString ConsoleHost::hintFor(Main::FileNote::Kind kind) const
{
    switch (kind) {
    case Main::FileNote::Kind::ColumnsApart:
        return QStringLiteral("; --table keeps each value in its column");
    case Main::FileNote::Kind::NamesRunTogether:
        return QStringLiteral(" (another --key-separator keeps both)");
    case Main::FileNote::Kind::WideList:
        return QStringLiteral("; ") + wayOut(Main::WayOut::ListsAsTables);
    case Main::FileNote::Kind::NumberLeftOut:
        return QStringLiteral(" (--table keeps it as written)");
    default:
        return {};
    }
}

void ConsoleHost::fileConverted(const Main::ConvertedFile& file)
{
    // Each of these lines goes through warn, so with quiet none of them is printed.
    if (file.recordsFound)
        warn(QStringLiteral("%1: %2").arg(file.inputPath, Main::describeRecordsFound(*file.recordsFound)));
    for (const Main::FileNote& note : file.notes)
        warn(QStringLiteral("%1: %2%3").arg(file.inputPath, note.text, hintFor(note.kind)));
    if (!file.relatedTables.isEmpty())
        warn(QStringLiteral("%1: %2: %3")
                 .arg(file.inputPath, Main::countRelatedTables(file), Main::nameRelatedTables(file)));
}

void ConsoleHost::drawProgress(const QString& line)
{
    if (!m_options.showProgress)
        return;
    const QByteArray text = escapeControls(line).toLocal8Bit();
    // Spaces cover what a longer line before left behind.
    const int padding = std::max(0, m_drawnLength - static_cast<int>(text.size()));
    // The "%*s" with an empty string writes padding spaces: a 40-byte line redrawn as 30 bytes
    // gets 10. There is no newline, so the next draw returns to the same line.
    std::fprintf(m_errors, "\r%s%*s", text.constData(), padding, "");
    std::fflush(m_errors);
    m_drawnLength = static_cast<int>(text.size());
}

void ConsoleHost::clearProgress()
{
    if (m_drawnLength == 0)
        return;
    // Spaces over the whole drawn line, then a carriage return, leave the cursor at the start of
    // an empty line.
    std::fprintf(m_errors, "\r%*s\r", m_drawnLength, "");
    std::fflush(m_errors);
    m_drawnLength = 0;
}

void ConsoleHost::warn(const QString& text)
{
    if (m_options.quiet)
        return;
    clearProgress();
    printLine(text);
}

void ConsoleHost::printLine(const QString& text)
{
    // Each line is prefixed with the application's name, as "name: text".
    std::fprintf(m_errors, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
        escapeControls(text).toLocal8Bit().constData());
    std::fflush(m_errors);
}
