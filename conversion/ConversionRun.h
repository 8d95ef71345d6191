#pragma once

#include "ConversionHost.h"
#include "CsvTarget.h"
#include "FileText.h"

#include <QString>

#include <cstdint>
#include <string>

namespace Main {

// The CSV file for an input: its name without the last extension, plus ".csv", in the chosen folder.
QString outputPathFor(const QString& inputPath, SaveChoice choice, const QString& folderText);

// The conversion of every listed file into a CSV file, driven by a host. One run at a time: a run
// started while another yields does nothing.
class ConversionRun
{
public:
    explicit ConversionRun(ConversionHost& host);

    RunSummary run();
    bool isBusy() const { return m_busy; }

    // Texts longer than this are reported as too large (the reader's positions are 32-bit).
    void setMaxTextLength(int64_t length) { m_maxTextLength = length; }

private:
    ErrorTrap trapFor(const QString& location);
    bool convertFile(int number, int fileCount, const QString& delimiter, const CsvOptions& options);
    // Opens the CSV and starts it with the byte-order mark when asked.
    bool openOutput(ErrorTrap& trap, CsvTarget& output, const CsvOptions& options);
    void commitOutput(CsvTarget& output);
    // The two layouts, from reading the input to the finished CSV; false when the file failed.
    bool convertTwoLines(ErrorTrap& trap, const FileSource& source, CsvTarget& output, const QString& spillFolder,
        const QString& delimiter, const CsvOptions& options, QList<FileNote>& notes);
    bool convertTable(ErrorTrap& trap, const FileSource& source, CsvTarget& output, const QString& spillFolder,
        const QString& delimiter, const CsvOptions& options, ConvertedFile& converted);

    ConversionHost& m_host;
    bool m_busy = false;
    int64_t m_maxTextLength = maxTextLength;
};

} // namespace Main
