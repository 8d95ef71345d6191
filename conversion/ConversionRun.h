#pragma once

#include "ConversionHost.h"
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
    bool convertFile(int number, int fileCount, const QString& delimiter);

    ConversionHost& m_host;
    bool m_busy = false;
    int64_t m_maxTextLength = maxTextLength;
};

} // namespace Main
