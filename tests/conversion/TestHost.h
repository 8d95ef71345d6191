#pragma once

#include "conversion/ConversionHost.h"

#include <QList>
#include <QStringList>

#include <array>
#include <functional>

// A conversion host that records everything the run shows and answers from plain fields. A hook runs
// inside every yield, so a test can act while the run is under way.
class TestHost : public Main::ConversionHost
{
public:
    QStringList items;
    std::array<bool, 8> options {}; // options[1] to options[7]
    QString folder;
    QString delimiter;

    QList<double> progress;
    QStringList progressTexts;
    QList<bool> pointers;
    int yields = 0;
    QList<double> pauses;
    QList<Main::RunMessage> messages;
    QList<Main::ErrorReport> errors;
    QList<Main::ConvertedFile> converted;
    Main::StandardStreams streams; // none unless a test gives them
    std::function<void(int yieldNumber)> onYield;

    void select(int option)
    {
        options[static_cast<size_t>(option)] = true;
    }

    int itemCount() const override { return static_cast<int>(items.size()); }
    QString itemText(int index) const override { return items.at(index - 1); }
    bool isOptionSelected(int number) const override { return options.at(static_cast<size_t>(number)); }
    QString folderText() const override { return folder; }
    QString delimiterText() const override { return delimiter; }

    void setProgress(double percent) override { progress << percent; }
    void setProgressText(const QString& text) override { progressTexts << text; }
    void setBusyPointer(bool busy) override { pointers << busy; }
    void yield() override
    {
        ++yields;
        if (onYield)
            onYield(yields);
    }
    void pause(double seconds) override { pauses << seconds; }
    void showMessage(Main::RunMessage message) override { messages << message; }
    void reportError(const Main::ErrorReport& report) override { errors << report; }
    void fileConverted(const Main::ConvertedFile& file) override { converted << file; }
    Main::StandardStreams standardStreams() override { return streams; }
};
