#pragma once

#include "filelist/Platform.h"

#include <random>

// The platform as the desktop provides it: Qt's message boxes and file dialogs, the desktop services,
// the event loop and the system clock.
class DesktopPlatform : public Platform
{
public:
    DesktopPlatform();

    Answer showMessage(QWidget* owner, const QString& title, const QString& text, Icon icon, Buttons buttons) override;
    QStringList chooseFilesToOpen(QWidget* owner, const QString& title, const QString& filter) override;
    QString chooseFolder(QWidget* owner, const QString& title, const QString& start) override;
    void openUrl(const QUrl& url) override;
    void yield() override;
    void pause(double seconds) override;
    double randomFraction() override;

private:
    std::mt19937 m_random;
};
