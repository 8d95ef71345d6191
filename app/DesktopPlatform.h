#pragma once

#include "filelist/Platform.h"

#include <QtGlobal>

#include <functional>
#include <optional>
#include <random>

// The platform as the desktop provides it: Qt's message boxes and file dialogs, the desktop services,
// the event loop and the system clock.
class DesktopPlatform : public Platform
{
public:
    // Milliseconds from any fixed start; tests give their own.
    using Clock = std::function<qint64()>;

    explicit DesktopPlatform(Clock clock = {});

    Answer showMessage(QWidget* owner, const QString& title, const QString& text, Icon icon, Buttons buttons) override;
    QStringList chooseFilesToOpen(QWidget* owner, const QString& title, const QString& filter) override;
    QString chooseFolder(QWidget* owner, const QString& title, const QString& start) override;
    QString chooseFileToSave(
        QWidget* owner, const QString& title, const QString& suggested, const QString& filter) override;
    bool openUrl(const QUrl& url) override;
    void copyText(const QString& text) override;
    void yield() override;
    void pause(double seconds, const std::function<bool()>& cutShort) override;
    double randomFraction() override;

protected:
    // Processes the pending events; the yields that fall due call it.
    virtual void processEvents();

private:
    // Long loops yield tens of thousands of times; processing events at most this often keeps the window
    // answering without repainting a growing list at every step.
    static constexpr qint64 yieldIntervalMs = 50;

    std::mt19937 m_random;
    Clock m_clock;
    std::optional<qint64> m_lastEvents; // when events were last processed
};
