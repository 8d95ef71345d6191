#include "DesktopPlatform.h"

#include "conversion/Pause.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTime>

#include <memory>

DesktopPlatform::DesktopPlatform(Clock clock)
    // Seeded from the time of day, as the draw at start-up expects.
    : m_random(static_cast<unsigned>(QTime::currentTime().msecsSinceStartOfDay()))
    , m_clock(std::move(clock))
{
    if (!m_clock) {
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        m_clock = [started] { return started->elapsed(); };
    }
}

Platform::Answer DesktopPlatform::showMessage(
    QWidget* owner, const QString& title, const QString& text, Icon icon, Buttons buttons)
{
    // A box over a window not yet shown (an error during start-up) would sit at the screen's corner,
    // where that window will be; on its own, it is centred on the screen.
    QMessageBox box(owner && owner->isVisible() ? owner : nullptr);
    box.setWindowTitle(title);
    // Texts name files, and a file may be called "<b>x.json": never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    if (buttons == Buttons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return Answer::Ok;
}

QStringList DesktopPlatform::chooseFilesToOpen(QWidget* owner, const QString& title, const QString& filter)
{
    return QFileDialog::getOpenFileNames(owner, title, QString(), filter);
}

QString DesktopPlatform::chooseFolder(QWidget* owner, const QString& title, const QString& start)
{
    return QFileDialog::getExistingDirectory(owner, title, start, QFileDialog::ShowDirsOnly);
}

QString DesktopPlatform::chooseFileToSave(
    QWidget* owner, const QString& title, const QString& suggested, const QString& filter)
{
    return QFileDialog::getSaveFileName(owner, title, suggested, filter);
}

bool DesktopPlatform::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

void DesktopPlatform::copyText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

void DesktopPlatform::yield()
{
    if (m_lastEvents && m_clock() - *m_lastEvents < yieldIntervalMs)
        return;
    processEvents();
    m_lastEvents = m_clock();
}

void DesktopPlatform::processEvents()
{
    QCoreApplication::processEvents();
}

void DesktopPlatform::pause(double seconds, const std::function<bool()>& cutShort)
{
    Main::Pause(seconds, cutShort);
}

double DesktopPlatform::randomFraction()
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_random);
}
