#pragma once

#include "conversion/ConversionHost.h"

#include <QList>
#include <QStringList>

#include <functional>

// A conversion host that records everything the run tells it and answers from plain fields. A hook runs
// inside every yield, so a test can act while the run is under way.
class TestHost : public Main::ConversionHost
{
public:
    QStringList items;
    QString delimiterText = QStringLiteral(",");
    Main::SaveChoice save = Main::SaveChoice::BesideInput;
    QString folder;
    Main::CsvOptions csv;
    Main::StandardStreams streams; // none unless a test gives them
    bool refuse = true; // see refusesTakenOutputs()

    QStringList started; // "number/count path" of every file started
    QList<double> progress; // of the run and of its files, in the order told
    QStringList captions;
    QList<Main::ConvertedFile> converted;
    QList<Main::ErrorReport> errors;
    QList<Main::RunSummary> finished;
    QList<Main::RunMessage> messages;
    QStringList done; // "done/count", where several files are converted at once
    int yields = 0;
    QList<double> pauses;
    std::function<void(int yieldNumber)> onYield;

    int itemCount() const override { return static_cast<int>(items.size()); }
    QString itemText(int index) const override { return items.at(index - 1); }
    QString delimiter() const override { return delimiterText; }
    Main::CsvOptions csvOptions() const override { return csv; }
    Main::SaveChoice saveChoice() const override { return save; }
    QString folderText() const override { return folder; }
    Main::StandardStreams standardStreams() override { return streams; }
    bool refusesTakenOutputs() const override { return refuse; }

    void fileStarted(int number, int count, const QString& inputPath) override
    {
        started << QStringLiteral("%1/%2 %3").arg(number).arg(count).arg(inputPath);
    }
    void runProgressed(double percent) override { progress << percent; }
    void fileProgressed(double percent) override { progress << percent; }
    void filesDone(int doneCount, int count) override { done << QStringLiteral("%1/%2").arg(doneCount).arg(count); }
    void captionChanged(const QString& caption) override { captions << caption; }
    void fileConverted(const Main::ConvertedFile& file) override { converted << file; }
    void reportError(const Main::ErrorReport& report) override { errors << report; }
    void runFinished(const Main::RunSummary& summary) override { finished << summary; }
    void showMessage(Main::RunMessage message) override { messages << message; }
    void yield() override
    {
        ++yields;
        if (onYield)
            onYield(yields);
    }
    void pause(double seconds) override { pauses << seconds; }
};
