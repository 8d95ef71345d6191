#pragma once

#include "conversion/ConversionHost.h"

#include <QHash>
#include <QStringList>

#include <cstdio>

// `text` with its control characters written as ls writes them in file names (\n, \t, \033), so that a
// name can neither steer the terminal nor split a message across lines.
QString escapeControls(const QString& text);

// The conversion host of the command-line converter: the files and options come from the command line,
// progress goes to standard error when it is a terminal, and every problem is one line on standard error.
// There is no pause and no event loop to yield to.
class ConsoleHost : public Main::ConversionHost
{
public:
    // A file to convert: its path as the user gave it (a file found in a folder argument: the folder as given
    // and the path below it), or "-"; and, for a file found in a folder, where below the output folder its
    // output goes (the folder's name and the path below it: "DIR/a/b").
    struct Input
    {
        QString path;
        QString outputFolder;
    };
    struct Options
    {
        QList<Input> files;
        QString delimiter;
        Main::CsvOptions csv;
        QString outputFolder; // empty: each CSV beside its input
        bool showProgress = false;
        bool quiet = false; // no warnings (errors are always shown)
        int jobs = 1; // files converted at once; with more than one, progress counts the files done
        Main::StandardStreams standardStreams; // for the item "-"
    };

    ConsoleHost(Options options, std::FILE* errors);

    int itemCount() const override;
    QString itemText(int index) const override;
    QString delimiter() const override { return m_options.delimiter; }
    Main::CsvOptions csvOptions() const override { return m_options.csv; }
    Main::SaveChoice saveChoice() const override;
    QString folderText() const override { return m_options.outputFolder; }
    QString itemOutputFolder(int index) const override { return m_options.files.at(index - 1).outputFolder; }
    Main::StandardStreams standardStreams() override { return m_options.standardStreams; }

    void fileStarted(int number, int count, const QString& inputPath) override;
    // The terminal line says "file n of k" already.
    void runProgressed(double) override { }
    void fileProgressed(double percent) override;
    void filesDone(int done, int count) override;
    void captionChanged(const QString&) override { }
    void fileConverted(const Main::ConvertedFile& file) override;
    void reportError(const Main::ErrorReport& report) override;
    void runFinished(const Main::RunSummary&) override { clearProgress(); }
    void showMessage(Main::RunMessage message) override;
    void yield() override { }
    void pause(double) override { }

    // A line on standard error; a warning is left out when quiet.
    void printLine(const QString& text);
    void warn(const QString& text);

private:
    QString hintFor(Main::FileNote::Kind kind) const;
    void drawProgress(const QString& line);
    void clearProgress();

    Options m_options;
    std::FILE* m_errors;
    // The progress line: which file and how far into it, and how long the line was when drawn.
    int m_fileNumber = 0;
    int m_fileCount = 0;
    QString m_fileName;
    int m_drawnLength = 0;
};
