#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QWidget;

// Everything the program does to the outside world that a test must control: message boxes, the file
// and folder dialogs, opening a folder or web address, the event loop, the clock and the random draw.
// The desktop implementation lives with the window; tests answer from queues and record what was asked.
class Platform
{
public:
    enum class Icon {
        None,
        Information,
        Warning, // the exclamation mark
        Question,
    };
    enum class Buttons {
        Ok,
        YesNo,
    };
    enum class Answer {
        Ok,
        Yes,
        No,
    };

    virtual ~Platform() = default;

    // A modal message box; returns the button pressed.
    virtual Answer showMessage(QWidget* owner, const QString& title, const QString& text, Icon icon, Buttons buttons)
        = 0;
    // A modal dialog choosing existing files to open; empty when cancelled.
    virtual QStringList chooseFilesToOpen(QWidget* owner, const QString& title, const QString& filter) = 0;
    // A modal dialog choosing one existing folder, starting at `start`; empty when cancelled.
    virtual QString chooseFolder(QWidget* owner, const QString& title, const QString& start) = 0;
    // A modal dialog choosing a file to write, offering `suggested` (a path); empty when cancelled.
    virtual QString chooseFileToSave(
        QWidget* owner, const QString& title, const QString& suggested, const QString& filter)
        = 0;
    // Opens a web address in the browser, a folder in the file manager, or a file with the desktop's
    // program for it; false when the desktop has none.
    virtual bool openUrl(const QUrl& url) = 0;
    // Puts `text` on the clipboard.
    virtual void copyText(const QString& text) = 0;
    // Processes pending events and returns.
    virtual void yield() = 0;
    // Waits the given seconds while events go on being processed; sooner once `cutShort` returns true.
    virtual void pause(double seconds, const std::function<bool()>& cutShort) = 0;
    // A random fraction in [0, 1).
    virtual double randomFraction() = 0;
};
