/*
 * Turns a command line into a conversion run. The options are parsed and their combinations
 * checked; each problem ends the command with status 2 and one line on standard error. Nearly
 * every check comes before anything on disk changes: output folders are made, and folder arguments
 * scanned into files, only once the command passes them. The resulting ConsoleHost::Options feed a
 * ConsoleHost, which a Main::ConversionRun drives. The run's summary and any scan errors then
 * decide between status 0 and 1.
 */
#include "ConvertCommand.h"

#include "ConsoleHost.h"

#include "conversion/ConversionRun.h"
#include "conversion/Paths.h"
#include "filelist/AddFolder.h"
#include "table/TableLayout.h"
#include "workbook/WorkbookWriter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cstdio>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
// The Windows runtime names these with a leading underscore; the calls below use the POSIX names
// on every platform.
#define isatty _isatty
#define fileno _fileno
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// These values are returned from runConvertCommand as the process's exit status.
enum ExitStatus {
    allConverted = 0,
    someFailed = 1,
    usageError = 2,
};

QString programName()
{
    return QCoreApplication::applicationName();
}

// What is wrong, and where to read how it is done: the whole help would bury the one line that matters.
int failUsage(const QString& problem)
{
    // The problem is escaped because it may quote a file name or an argument that holds a line
    // break.
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", qPrintable(programName()),
        escapeControls(problem).toLocal8Bit().constData(), qPrintable(programName()));
    return usageError;
}

// What is wrong with the output folder, if anything: one that does not exist yet is made later.
QString outputFolderProblem(const QString& folder)
{
    const QFileInfo info(folder);
    // A path that does not exist passes here and is made by mkpath further on; only an existing
    // path that is not a folder is refused.
    if (info.exists() && !info.isDir())
        return QStringLiteral("the output folder is a file, not a folder: %1").arg(folder);
    return {};
}

// The most files converted at once: more threads than this only wait on one another.
constexpr int maxJobs = 1024;
// The widest table asked for: a row is held as wide as its table, and each column costs memory.
constexpr qlonglong maxColumns = 16 << 20;
// The columns of a workbook's sheet.
constexpr auto workbookColumns = static_cast<qlonglong>(Workbook::SheetLimits().columns);

// What a folder argument's own name adds below the output folder, as cp -r keeps it: its last component
// ("exports" for "data/exports/"); none for "." and "..", nor for the root.
QString folderOwnName(const QString& folder)
{
    // name comes from the absolute path and given from the path as typed. "data/exports/" gives
    // "exports" for both. "." gives the current folder's name as name but "." as given, so the
    // result is empty. For the root, the absolute path's file name is already empty.
    const QString name = QFileInfo(QDir::cleanPath(QDir::current().absoluteFilePath(folder))).fileName();
    const QString given = QFileInfo(QDir::cleanPath(folder)).fileName();
    return given == QStringLiteral(".") || given == QStringLiteral("..") ? QString() : name;
}

// What a file that is not a regular one is, for the warning that skips it.
QString kindOf(const QFileInfo& file)
{
#ifdef Q_OS_UNIX
    // Zero-initialized, so its fields are defined even before stat fills them.
    struct stat status
    {
    };
    // stat follows symbolic links. When it fails, or on other platforms, the generic wording is
    // used.
    if (::stat(QFile::encodeName(file.filePath()).constData(), &status) == 0) {
        if (S_ISFIFO(status.st_mode))
            return QStringLiteral("a FIFO");
        if (S_ISSOCK(status.st_mode))
            return QStringLiteral("a socket");
        if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
            return QStringLiteral("a device");
    }
#endif
    return QStringLiteral("not a regular file");
}

// The files to convert, named as the user gave them: each file as given, each folder's JSON files as the
// window's "Add All JSON File(s) In Folder" finds them (below the folder as given), each with the folder
// below the output folder where its output goes. A folder without any, or a file in one that is not a
// regular file (a FIFO would hang the batch), is said in `warnings`; a failing scan statement goes to
// `errors`.
QList<ConsoleHost::Input> inputFiles(const QStringList& arguments, QStringList& warnings, QStringList& errors)
{
    QList<ConsoleHost::Input> files;
    // The first hook does nothing; the second collects each scan error's description into errors.
    const AddFolder::ScanHooks hooks { [] {}, [&](const Main::ErrorReport& report) { errors << report.description; } };
    for (const QString& argument : arguments) {
        // Anything that is not a folder, including a path that does not exist, is kept as given,
        // with no output subfolder.
        if (argument == Main::standardStreamItem || !QFileInfo(argument).isDir()) {
            files << ConsoleHost::Input { argument, {} };
            continue;
        }
        // cleanPath drops a trailing slash but keeps the root's "/", which is why the offset below
        // checks for one.
        const QString folder = QDir::cleanPath(argument);
        const QStringList found = AddFolder::folderFiles(folder, QStringLiteral("*.json"), hooks);
        if (found.isEmpty())
            warnings << QStringLiteral("%1: no JSON files in this folder or its subfolders").arg(argument);
        const QString ownName = folderOwnName(argument);
        for (const QString& path : found) {
            const QFileInfo file(path);
            // QFileInfo::isFile follows links, so a link to a regular file is kept. FIFOs, sockets
            // and devices are warned about and left out.
            if (!file.isFile()) {
                warnings << QStringLiteral("%1: skipped: %2").arg(path, kindOf(file));
                continue;
            }
            // The scan gives the folder as given, then the path below it.
            const QString within
                = QFileInfo(path.mid(folder.endsWith(u'/') ? folder.size() : folder.size() + 1)).path();
            QString outputFolder = ownName;
            // With ownName "exports", "a/b" makes "exports/a/b" and "." leaves "exports". With an
            // empty ownName (argument "."), "a" stays "a", with no leading slash.
            if (within != QStringLiteral("."))
                outputFolder += (outputFolder.isEmpty() ? QString() : QStringLiteral("/")) + within;
            files << ConsoleHost::Input { path, outputFolder };
        }
    }
    return files;
}

} // namespace

int runConvertCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Converts JSON files into CSV files: member names go to a header line, values to a data line"
                       " (a text rule: values are cut at : { } [ ] and commas, and characters that are not ASCII"
                       " written as \\uXXXX); with --table, one row per record."
                       "\nEach CSV file is named after its input file, with the extension \".csv\"; an existing one"
                       " is replaced, unless it is a symbolic link."
                       "\nThe input \"-\" is read from standard input; its CSV goes to standard output."));
    const QCommandLineOption delimiterOption(QStringLiteral("delimiter"),
        QStringLiteral("The text written after every field; with --table, between fields (default \",\")."),
        QStringLiteral("TEXT"), QStringLiteral(","));
    const QCommandLineOption outputOption(QStringLiteral("output-dir"),
        QStringLiteral("Write every CSV file into DIR (default: beside its input)."), QStringLiteral("DIR"));
    const QCommandLineOption tableOption(QStringLiteral("table"),
        QStringLiteral("One row per record: a header of every key (nested ones joined with the key separator), "
                       "fields between delimiters, quoted as RFC 4180 asks. The input must be strict JSON."));
    const QCommandLineOption workbookOption(QStringLiteral("xlsx"),
        QStringLiteral("Write an Excel workbook (.xlsx) in place of a CSV file: one row per record, as --table "
                       "finds them, every cell of its JSON type (text stays text, numbers a cell holds exactly are "
                       "numbers)."));
    const QCommandLineOption keySeparatorOption(QStringLiteral("key-separator"),
        QStringLiteral("With --table or --xlsx: joins the names of nested keys (default \".\")."),
        QStringLiteral("TEXT"), QStringLiteral("."));
    const QCommandLineOption recordsOption(QStringLiteral("records"),
        QStringLiteral("With --table or --xlsx: the records are at POINTER in each top-level value, a JSON Pointer "
                       "(\"/data/items\"; an array there gives a record per element; \"*\" matches every member or "
                       "element, and a leading column says which: \"/*/data\"). \"\" takes each value as it is; "
                       "\"auto\" (the default) finds the records inside a lone object."),
        QStringLiteral("POINTER"), QStringLiteral("auto"));
    const QCommandLineOption maxColumnsOption(QStringLiteral("max-columns"),
        QStringLiteral("With --table or --xlsx: the most columns a table may have (default 16384, a spreadsheet's "
                       "limit, also the most a workbook takes). A file that would have more fails at the record that "
                       "crosses it. Memory grows with N."),
        QStringLiteral("N"));
    const QCommandLineOption arraysOption(QStringLiteral("arrays"),
        QStringLiteral("With --table or --xlsx: where lists of objects inside records go. \"columns\" (the default): "
                       "numbered columns (items.1.sku). \"tables\": a related table for each list (the CSV file "
                       "NAME.items.csv beside NAME.csv, or the sheet \"items\"), every table numbering its rows in "
                       "_row and a list's rows naming their record's in _parent; other arrays become one cell of "
                       "compact JSON."),
        QStringLiteral("columns|tables"), QStringLiteral("columns"));
    const QCommandLineOption unwindOption(QStringLiteral("unwind"),
        QStringLiteral("With --table or --xlsx: a row for each element of the list at KEY (its names joined with "
                       "the key separator: \"items\"), the record's other fields repeated on each; a record whose "
                       "list is empty or missing keeps one row."),
        QStringLiteral("KEY"));
    const QCommandLineOption combineOption(QStringLiteral("combine"),
        QStringLiteral("With --table or --xlsx: the records of every file, in the order given, into one table at OUT "
                       "(\"-\": standard output), its first column _file naming each record's file (after _row with "
                       "--arrays tables). A file that fails is left out; the others' table is written."),
        QStringLiteral("OUT"));
    const QCommandLineOption guardOption(QStringLiteral("guard-formulas"),
        QStringLiteral("With --table: a text field starting with =, +, -, @, a tab or CR is written after a \"'\", "
                       "so that a spreadsheet does not run it as a formula."));
    const QCommandLineOption bomOption(
        QStringLiteral("bom"), QStringLiteral("Start every CSV file with the UTF-8 byte-order mark, for Excel."));
    const QCommandLineOption jobsOption(QStringList { QStringLiteral("j"), QStringLiteral("jobs") },
        QStringLiteral("Convert up to N files at once (default: the number of processors). Files, messages and the "
                       "exit status are those of one file at a time."),
        QStringLiteral("N"));
    const QCommandLineOption quietOption(QStringList { QStringLiteral("q"), QStringLiteral("quiet") },
        QStringLiteral("Print no warnings and no progress; errors are always printed."));
    // Qt's own help option also offers --help-all, for options this program does not have.
    const QCommandLineOption helpOption(QStringList { QStringLiteral("h"), QStringLiteral("help") },
        QStringLiteral("Displays help on commandline options."));
    parser.addOption(delimiterOption);
    parser.addOption(outputOption);
    parser.addOption(tableOption);
    parser.addOption(workbookOption);
    parser.addOption(keySeparatorOption);
    parser.addOption(recordsOption);
    parser.addOption(maxColumnsOption);
    parser.addOption(arraysOption);
    parser.addOption(unwindOption);
    parser.addOption(combineOption);
    parser.addOption(guardOption);
    parser.addOption(bomOption);
    parser.addOption(jobsOption);
    parser.addOption(quietOption);
    parser.addOption(helpOption);
    // addVersionOption adds -v and --version; the version printed is the application's.
    const QCommandLineOption versionOption = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"),
        QStringLiteral("The JSON files to convert, and folders: their *.json files and those of their subfolders "
                       "(\"-\": standard input)."),
        QStringLiteral("FILE|FOLDER..."));

    // parse is used rather than process, so an unknown option goes through failUsage with status 2
    // instead of Qt's own exit.
    if (!parser.parse(arguments))
        return failUsage(parser.errorText());
    // Help is checked before version, so with both only the help is printed. Either one ends with
    // status 0 before any other check.
    if (parser.isSet(helpOption)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return allConverted;
    }
    if (parser.isSet(versionOption)) {
        std::printf("%s %s\n", qPrintable(programName()), qPrintable(QCoreApplication::applicationVersion()));
        return allConverted;
    }

    ConsoleHost::Options options;
    const QStringList inputs = parser.positionalArguments();
    if (inputs.isEmpty())
        return failUsage(QStringLiteral("no input files"));
    // The one standard input cannot be read twice, so a second "-" is refused.
    if (inputs.count(Main::standardStreamItem) > 1)
        return failUsage(QStringLiteral("standard input (\"-\") can be read only once"));
    // Without --jobs, there is one job per processor. "abc" fails toInt, and 0 or 1025 fall
    // outside 1 to maxJobs; each gives a usage error.
    options.jobs = QThread::idealThreadCount();
    if (parser.isSet(jobsOption)) {
        bool isNumber = false;
        options.jobs = parser.value(jobsOption).toInt(&isNumber);
        if (!isNumber || options.jobs < 1 || options.jobs > maxJobs)
            return failUsage(QStringLiteral("--jobs takes a whole number from 1 to %1, not: %2")
                                 .arg(maxJobs)
                                 .arg(parser.value(jobsOption)));
    }
    // When unset, this is the default ",", so the delimiter is empty only when the user gives it
    // empty.
    options.delimiter = parser.value(delimiterOption);
    const bool workbook = parser.isSet(workbookOption);
    // A workbook is a table of records; what shapes a CSV file's text has no meaning there.
    for (const QCommandLineOption* option : { &delimiterOption, &bomOption, &guardOption }) {
        if (workbook && parser.isSet(*option))
            return failUsage(QStringLiteral("--%1 has no meaning with --xlsx").arg(option->names().constLast()));
    }
    if (workbook && parser.isSet(tableOption))
        return failUsage(QStringLiteral("--xlsx writes one row per record already; leave out --table"));
    // records holds for both layouts that write one row per record. The options checked against it
    // below have meaning only there.
    const bool records = workbook || parser.isSet(tableOption);
    // --xlsx gives Workbook; otherwise --table gives Table; otherwise the two-line layout is used.
    options.csv.layout = workbook   ? Main::CsvLayout::Workbook
        : parser.isSet(tableOption) ? Main::CsvLayout::Table
                                    : Main::CsvLayout::TwoLines;
    options.csv.byteOrderMark = parser.isSet(bomOption);
    // When unset, this is the default "."; only an explicit separator without a records layout is
    // refused.
    options.csv.keySeparator = parser.value(keySeparatorOption);
    if (parser.isSet(keySeparatorOption) && !records)
        return failUsage(QStringLiteral("--key-separator goes with --table or --xlsx"));
    if (parser.isSet(recordsOption)) {
        if (!records)
            return failUsage(QStringLiteral("--records goes with --table or --xlsx"));
        const QString pointer = parser.value(recordsOption);
        // "auto" leaves recordsAt as it was. Any other value must pass Table::isRecordsPointer
        // before it is stored.
        if (pointer != QStringLiteral("auto")) {
            if (!Table::isRecordsPointer(pointer.toStdString()))
                return failUsage(
                    QStringLiteral("--records takes a JSON Pointer such as /data/items, \"\" or auto, not: %1")
                        .arg(pointer));
            options.csv.recordsAt = pointer;
        }
    }
    if (parser.isSet(maxColumnsOption)) {
        if (!records)
            return failUsage(QStringLiteral("--max-columns goes with --table or --xlsx"));
        bool isNumber = false;
        // "abc", 0 and anything above maxColumns (16 << 20, that is 16777216) are refused. With
        // --xlsx, the bound is the sheet's column count instead.
        const qlonglong columns = parser.value(maxColumnsOption).toLongLong(&isNumber);
        if (!isNumber || columns < 1 || columns > maxColumns)
            return failUsage(QStringLiteral("--max-columns takes a whole number from 1 to %1, not: %2")
                                 .arg(maxColumns)
                                 .arg(parser.value(maxColumnsOption)));
        if (workbook && columns > workbookColumns)
            return failUsage(
                QStringLiteral("a workbook's sheet holds at most %1 columns; --max-columns %2 goes with --table")
                    .arg(workbookColumns)
                    .arg(columns));
        // When --max-columns is unset, csv.maxColumns keeps the value that Main::CsvOptions starts
        // with.
        options.csv.maxColumns = static_cast<size_t>(columns);
    }
    if (parser.isSet(arraysOption)) {
        if (!records)
            return failUsage(QStringLiteral("--arrays goes with --table or --xlsx"));
        const QString arrays = parser.value(arraysOption);
        if (arrays != QStringLiteral("columns") && arrays != QStringLiteral("tables"))
            return failUsage(QStringLiteral("--arrays takes columns or tables, not: %1").arg(arrays));
        // Only "columns" and "tables" reach here, and "columns" sets listsAsTables to false.
        options.csv.listsAsTables = arrays == QStringLiteral("tables");
    }
    if (parser.isSet(unwindOption)) {
        if (!records)
            return failUsage(QStringLiteral("--unwind goes with --table or --xlsx"));
        // This reads the listsAsTables value set just above, so --arrays must be handled before
        // --unwind.
        if (options.csv.listsAsTables)
            return failUsage(QStringLiteral("--unwind makes rows of one list; --arrays tables makes tables of all: "
                                            "choose one"));
        if (parser.value(unwindOption).isEmpty())
            return failUsage(QStringLiteral("--unwind takes the key of a list, such as items"));
        // An empty key is refused above; the key is stored as typed, with its names joined by the
        // key separator.
        options.csv.unwind = parser.value(unwindOption);
    }
    if (parser.isSet(combineOption)) {
        if (!records)
            return failUsage(QStringLiteral("--combine goes with --table or --xlsx"));
        // The combined table names its own file, so an output folder would have nothing to hold.
        if (parser.isSet(outputOption))
            return failUsage(QStringLiteral("--combine names the one file written; leave out --output-dir"));
        const QString target = parser.value(combineOption);
        if (target.isEmpty())
            return failUsage(QStringLiteral("--combine takes the file to write, such as all.csv"));
        // The target may be "-", which sends the combined table to standard output.
        options.csv.combineInto = target;
    }
    // Where the output is the standard output: the combined table's, or the one of the input "-".
    const bool toStandardOutput = options.csv.combineInto ? *options.csv.combineInto == Main::standardStreamItem
                                                          : inputs.contains(Main::standardStreamItem);
    // Each related table is a file of its own, beside the CSV.
    if (options.csv.listsAsTables && !workbook && toStandardOutput)
        return failUsage(QStringLiteral(
            "--arrays tables writes files beside the CSV file; standard output (\"-\") has no place for them"));
    // This checks only --table: --guard-formulas with --xlsx was refused earlier, and without
    // either layout it is refused here.
    if (parser.isSet(guardOption) && !parser.isSet(tableOption))
        return failUsage(QStringLiteral("--guard-formulas goes with --table"));
    options.csv.guardFormulas = parser.isSet(guardOption);
    // An explicit --delimiter "" gives an empty value, which a table refuses.
    if (parser.isSet(tableOption) && options.delimiter.isEmpty())
        return failUsage(QStringLiteral("one row per record (--table) needs a delimiter"));
    if (parser.isSet(tableOption) && !Main::isTableDelimiter(options.delimiter))
        return failUsage(
            QStringLiteral("one row per record (--table) cannot use a delimiter holding a quote or a line break"));
    if (parser.isSet(outputOption)) {
        options.outputFolder = parser.value(outputOption);
        // The folder is only checked here; it is made after the standard streams are set up.
        if (const QString problem = outputFolderProblem(options.outputFolder); !problem.isEmpty())
            return failUsage(problem);
    }
    options.quiet = parser.isSet(quietOption);
    // Progress is drawn only onto a terminal, because a redirected error stream would collect
    // every carriage-return redraw.
    options.showProgress = !options.quiet && isatty(fileno(stderr)) != 0;

    // These QFile objects outlive run.run() below, which keeps the pointers stored in
    // options.standardStreams valid for the whole run.
    QFile standardInput;
    QFile standardOutput;
    // Both streams are opened whenever either one is involved; otherwise standardStreams keeps its
    // default.
    if (inputs.contains(Main::standardStreamItem) || toStandardOutput) {
#ifdef Q_OS_WIN
        // The bytes as they are: no line-end translation either way.
        _setmode(_fileno(stdin), _O_BINARY);
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        // QFile opens on the existing C streams; a failure is treated as a usage error.
        if (!standardInput.open(stdin, QIODevice::ReadOnly) || !standardOutput.open(stdout, QIODevice::WriteOnly))
            return failUsage(QStringLiteral("the standard streams cannot be opened"));
        // A workbook's bytes would only garble the terminal.
        if (workbook && toStandardOutput && isatty(fileno(stdout)) != 0)
            return failUsage(QStringLiteral("a workbook is not written to a terminal; redirect standard output"));
        options.standardStreams = { &standardInput, &standardOutput };
    }

    // Made as mkdir -p makes it, once the command is known to be sound.
    if (!options.outputFolder.isEmpty() && !QDir().mkpath(options.outputFolder))
        return failUsage(QStringLiteral("the output folder cannot be made: %1").arg(options.outputFolder));
    // For "all.csv" the folder is ".", which mkpath accepts because it exists; for "out/all.csv"
    // it makes "out".
    if (options.csv.combineInto && !toStandardOutput) {
        const QString folder = QFileInfo(*options.csv.combineInto).path();
        if (!QDir().mkpath(folder))
            return failUsage(QStringLiteral("the folder of the combined file cannot be made: %1").arg(folder));
    }
    // Folders are looked into once the command is known to be sound.
    QStringList folderWarnings;
    QStringList scanErrors;
    // Because scanning comes after every check, a usage error never walks a folder tree.
    options.files = inputFiles(inputs, folderWarnings, scanErrors);
    // The host gets a copy of options, which now holds the files.
    ConsoleHost host(options, stderr);
    // Folder warnings go through warn, so --quiet drops them; scan errors go through printLine and
    // are always shown.
    for (const QString& warning : std::as_const(folderWarnings))
        host.warn(warning);
    for (const QString& error : std::as_const(scanErrors))
        host.printLine(error);
    // Only folders without JSON files: nothing to do, and nothing failed.
    if (options.files.isEmpty())
        return scanErrors.isEmpty() ? allConverted : someFailed;
    Main::ConversionRun run(host);
    run.setJobs(options.jobs);
    const Main::RunSummary summary = run.run();
    // A run that did not finish counts as failed even if no file failed. A scan error makes the
    // status 1 even when every file converted.
    const bool allFine = summary.outcome == Main::RunSummary::Outcome::Finished && summary.failed == 0;
    return allFine && scanErrors.isEmpty() ? allConverted : someFailed;
}
