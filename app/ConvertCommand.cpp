#include "ConvertCommand.h"

#include "ConsoleHost.h"

#include "conversion/ConversionRun.h"
#include "conversion/Paths.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

enum ExitStatus {
    allConverted = 0,
    someFailed = 1,
    usageError = 2,
};

int failUsage(const QCommandLineParser& parser, const QString& problem)
{
    std::fprintf(stderr, "%s: %s\n\n%s", qPrintable(QCoreApplication::applicationName()), qPrintable(problem),
                 qPrintable(parser.helpText()));
    return usageError;
}

} // namespace

int runConvertCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Converts JSON files into CSV files: member names go to a header line, values to a data line."
                       "\nEach CSV file is named after its input file, with the extension \".csv\"."));
    const QCommandLineOption delimiterOption(QStringLiteral("delimiter"),
                                             QStringLiteral("The text placed after every field (default \",\")."),
                                             QStringLiteral("TEXT"), QStringLiteral(","));
    const QCommandLineOption outputOption(QStringLiteral("output-dir"),
                                          QStringLiteral("Write every CSV file into DIR (default: beside its input)."),
                                          QStringLiteral("DIR"));
    parser.addOption(delimiterOption);
    parser.addOption(outputOption);
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The JSON files to convert."),
                                 QStringLiteral("FILE..."));

    if (!parser.parse(arguments))
        return failUsage(parser, parser.errorText());
    if (parser.isSet(helpOption)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return allConverted;
    }
    if (parser.isSet(versionOption)) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        return allConverted;
    }

    ConsoleHost::Options options;
    for (const QString& file : parser.positionalArguments())
        options.files << QFileInfo(file).absoluteFilePath();
    if (options.files.isEmpty())
        return failUsage(parser, QStringLiteral("no input files"));
    options.delimiter = parser.value(delimiterOption);
    if (parser.isSet(outputOption)) {
        options.outputFolder = parser.value(outputOption);
        if (!Main::FolderExists(options.outputFolder))
            return failUsage(parser, QStringLiteral("the output folder does not exist: %1").arg(options.outputFolder));
    }
    options.showProgress = isatty(fileno(stderr)) != 0;

    ConsoleHost host(options, stderr);
    Main::ConversionRun run(host);
    const Main::RunSummary summary = run.run();
    return summary.outcome == Main::RunSummary::Outcome::Finished && summary.failed == 0 ? allConverted : someFailed;
}
