#include "DesktopPlatform.h"
#include "Form1.h"
#include "StartUp.h"
#include "conversion/HeldSignals.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QScreen>
#include <QTimer>

#include <string_view>

namespace {

void describeCommandLine(QCommandLineParser& parser)
{
    QCoreApplication::setApplicationVersion(QStringLiteral(ZENTAVO_VERSION));
    parser.setApplicationDescription(
        QStringLiteral("Converts JSON files into CSV files in batch. The files given join the list, and the JSON "
                       "files in the folders given and their subfolders."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("FILE"), QStringLiteral("JSON files, or folders of them."), QStringLiteral("[FILE...]"));
}

bool asksForHelpOrVersion(int argc, char* argv[])
{
    for (int at = 1; at < argc; ++at) {
        const std::string_view argument = argv[at];
        if (argument == "-h" || argument == "--help" || argument == "--help-all" || argument == "-?" || argument == "-v"
            || argument == "--version")
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    Main::stopCleanlyOnSignals();
    // Help and the version are answered without a display, where the window's application cannot start.
    if (asksForHelpOrVersion(argc, argv)) {
        QCoreApplication console(argc, argv);
        QCommandLineParser parser;
        describeCommandLine(parser);
        parser.process(console); // prints, and ends the program
    }

    QApplication app(argc, argv);
    // Ties the window to the installed desktop entry, for its icon and name in docks and task bars.
    QGuiApplication::setDesktopFileName(QStringLiteral(ZENTAVO_DESKTOP_ID));
    QCommandLineParser parser;
    describeCommandLine(parser);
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
        QTimer::singleShot(0, &window, [&window, files] { window.controller().openFiles(files); });
    return app.exec();
}
