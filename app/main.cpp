#include "DesktopPlatform.h"
#include "Form1.h"
#include "StartUp.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QScreen>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(ZENTAVO_VERSION));
    // Ties the window to the installed desktop entry, for its icon and name in docks and task bars.
    QGuiApplication::setDesktopFileName(QStringLiteral(ZENTAVO_DESKTOP_ID));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Converts JSON files into CSV files in batch. The files and folders given join the list, "
                       "as if dropped on it."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("FILE"), QStringLiteral("JSON files, or folders of them."), QStringLiteral("[FILE...]"));
    parser.process(app);

    DesktopPlatform platform;
    Form1 window(platform,
        Form1Settings { QCoreApplication::applicationDirPath(), QStringLiteral(ZENTAVO_SUPPORT_ADDRESS),
            QStringLiteral(ZENTAVO_HOME_PAGE) });
    window.setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
        | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    window.Form_Load();
    window.move(window.screen()->availableGeometry().center() - window.rect().center());
    window.show();
    // Once the window shows, so that a folder's scan shows as it goes.
    const QStringList files = filesFromCommandLine(parser.positionalArguments(), QDir::currentPath());
    if (!files.isEmpty())
        QTimer::singleShot(0, &window, [&window, files] { window.controller().dropFiles(files); });
    return app.exec();
}
