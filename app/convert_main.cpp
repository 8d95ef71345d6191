/*
 * Starts the console converter: signals are handled first, then the arguments go to
 * runConvertCommand, whose result becomes the exit code.
 */
#include "ConvertCommand.h"

#include "conversion/HeldSignals.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    Main::stopCleanlyOnSignals();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zentavo-convert"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZENTAVO_VERSION));
    return runConvertCommand(QCoreApplication::arguments());
}
