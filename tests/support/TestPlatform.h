#pragma once

#include "filelist/Platform.h"

#include <QList>
#include <QStringList>
#include <QTest>

#include <functional>

// The platform for tests: records every message box and dialog, answers them from queues, and fails the
// test when a dialog or question comes with no answer queued. Pauses take no time.
class TestPlatform : public Platform
{
public:
    struct Message
    {
        QString title;
        QString text;
        Icon icon;
        Buttons buttons;
    };

    QList<Message> messages;
    QList<Answer> answers; // for Yes/No questions, in order
    QList<QStringList> fileChoices; // answers of the add-files dialog
    QList<QString> folderChoices; // answers of the folder dialog
    QList<QString> saveChoices; // answers of the save dialog
    QStringList saveDialogs; // "title | suggested | filter" of each save dialog shown
    QStringList fileDialogs; // "title | filter" of each add-files dialog shown
    QStringList folderDialogs; // "title | start" of each folder dialog shown
    QList<QUrl> openedUrls;
    bool desktopOpens = true; // whether the desktop has a program for what is opened
    QStringList copiedTexts;
    QList<double> pauses;
    QList<double> randomFractions; // the draws to give; 0.5 once they run out
    int yields = 0;
    std::function<void(int yieldNumber)> onYield;
    std::function<void(const std::function<bool()>& cutShort)> onPause; // runs while the pause lasts
    std::function<void(const Message&)> onMessage; // runs while the box is "open"

    Answer showMessage(QWidget*, const QString& title, const QString& text, Icon icon, Buttons buttons) override
    {
        messages << Message { title, text, icon, buttons };
        if (onMessage)
            onMessage(messages.back());
        if (buttons == Buttons::Ok)
            return Answer::Ok;
        if (answers.isEmpty()) {
            QTest::qFail(qPrintable("a question came with no answer queued: " + text), __FILE__, __LINE__);
            return Answer::No;
        }
        return answers.takeFirst();
    }

    QStringList chooseFilesToOpen(QWidget*, const QString& title, const QString& filter) override
    {
        fileDialogs << title + " | " + filter;
        if (fileChoices.isEmpty()) {
            QTest::qFail("the file dialog came with no answer queued", __FILE__, __LINE__);
            return {};
        }
        return fileChoices.takeFirst();
    }

    QString chooseFileToSave(QWidget*, const QString& title, const QString& suggested, const QString& filter) override
    {
        saveDialogs << title + " | " + suggested + " | " + filter;
        if (saveChoices.isEmpty()) {
            QTest::qFail("the save dialog came with no answer queued", __FILE__, __LINE__);
            return {};
        }
        return saveChoices.takeFirst();
    }

    QString chooseFolder(QWidget*, const QString& title, const QString& start) override
    {
        folderDialogs << title + " | " + start;
        if (folderChoices.isEmpty()) {
            QTest::qFail("the folder dialog came with no answer queued", __FILE__, __LINE__);
            return {};
        }
        return folderChoices.takeFirst();
    }

    bool openUrl(const QUrl& url) override
    {
        openedUrls << url;
        return desktopOpens;
    }
    void copyText(const QString& text) override { copiedTexts << text; }

    void yield() override
    {
        ++yields;
        if (onYield)
            onYield(yields);
    }

    void pause(double seconds, const std::function<bool()>& cutShort) override
    {
        pauses << seconds;
        if (onPause)
            onPause(cutShort);
    }

    double randomFraction() override { return randomFractions.isEmpty() ? 0.5 : randomFractions.takeFirst(); }

    QStringList messageTexts() const
    {
        QStringList texts;
        for (const Message& message : messages)
            texts << message.text;
        return texts;
    }
};
