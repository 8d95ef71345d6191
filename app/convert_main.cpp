#include "ConvertCommand.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zentavo-convert"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZENTAVO_VERSION));
    return runConvertCommand(QCoreApplication::arguments());
}
