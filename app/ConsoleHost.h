#pragma once

#include "conversion/ConversionHost.h"

#include <QHash>
#include <QStringList>

#include <cstdio>

// The conversion host of the command-line converter: the files and options come from the command line,
// progress goes to standard error when it is a terminal, and every problem is one line on standard error.
// There is no pause and no event loop to yield to.
class ConsoleHost : public Main::ConversionHost
{
public:
    struct Options {
        QStringList files; // absolute paths
        QString delimiter;
        QString outputFolder; // empty: each CSV beside its input
        bool showProgress = false;
        bool quiet = false; // no warnings (errors are always shown)
        Main::StandardStreams standardStreams; // for the item "-"
    };

    ConsoleHost(Options options, std::FILE* errors);

    int itemCount() const override;
    QString itemText(int index) const override;
    bool isOptionSelected(int number) const override;
    QString folderText() const override;
    QString delimiterText() const override;

    void setProgress(double percent) override;
    void setProgressText(const QString& text) override;
    void setBusyPointer(bool) override {}
    void yield() override {}
    void pause(double) override {}
    void showMessage(Main::RunMessage message) override;
    void reportError(const Main::ErrorReport& report) override;
    void fileConverted(const Main::ConvertedFile& file) override;
    Main::StandardStreams standardStreams() override { return m_options.standardStreams; }

private:
    void drawProgress();
    void clearProgress();
    void printLine(const QString& text);
    void warn(const QString& text);

    Options m_options;
    std::FILE* m_errors;
    mutable int m_fileNumber = 0;
    mutable bool m_fileStarting = false;
    double m_percent = 0;
    int m_drawnLength = 0;
    QHash<QString, QString> m_written; // CSV written in this call → the input it came from
};
