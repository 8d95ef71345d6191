/*
 * Drives the converter executable, named by the ZENTAVO_CONVERT build macro, as a child process
 * over JSON files written into a fresh temporary folder. Each check then compares the child's exit
 * status, standard output, standard error and the files it leaves. init replaces the folder before
 * every test slot, so slots share no files. write and path resolve names inside that folder, and
 * convert runs one child with optional standard input and a hook that runs in the child before the
 * program starts. Unix-only slots use that hook to set file-size or address-space limits, or drive
 * QProcess themselves to attach pseudo-terminals, send signals or race the run from another
 * thread.
 */
#include "FileSizeLimit.h"
#include "TestFiles.h"
#include "XlsxReader.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#endif

// Address-space limits do not mix with AddressSanitizer or ThreadSanitizer, which reserve terabytes up
// front.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZENTAVO_SANITIZER_SHADOW 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Covers compilers that report the sanitizers only through __has_feature, so the address-space
// test is skipped there too.
#define ZENTAVO_SANITIZER_SHADOW 1
#endif
#endif

namespace {

// Collects what one converter run produced; the default values stand for a run that timed out or
// ended by a signal.
struct Outcome
{
    // -1 cannot be a normal exit status, which is 0 to 255, so no expected status ever matches a
    // run that did not exit normally.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

} // namespace

// Runs the real zentavo-convert on real files.
class TestConvertCli : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, so every slot starts in a new, empty folder.
    void init();
    void convertsBesideInputs();
    void convertsIntoOutputFolder();
    void reportsFailedFilesAndGoesOn();
    void usageErrors_data();
    void usageErrors();
    void helpAndVersion();
    void standardInputToStandardOutput();
    void warnsOfWhatIsTrueOfAFile_data();
    void warnsOfWhatIsTrueOfAFile();
    void refusesAnOutputAlreadyTaken();
    void combinesFiles();
    void workFoldersLeaveNothing();
    void linksSwappedInAreNotFollowed();
    void stopsCleanlyOnSignals_data();
    void stopsCleanlyOnSignals();
    void keepsFolderTrees_data();
    void keepsFolderTrees();
    void writesTables();
    void findsRecordsInsideAnObject();
    void warnsOfWhatTheTableChanged();
    void showsProgressOnTerminal_data();
    void showsProgressOnTerminal();
    void convertsFolders();
    void severalAtOnceShowWhatOneAtATimeShows();
    void writesWorkbooks();
    void fullDiskFailsThatFileOnly();
    void outOfMemoryNamesTheFile();
    void writesRelatedTables();
    void relatedTablesAreOneSet();

private:
    // Runs the converter in the test folder; `standardInput` is what it reads from standard input.
    Outcome convert(
        const QStringList& arguments, const std::function<void()>& inChild = {}, const QByteArray& standardInput = {});
    // Puts the bytes at a name inside the test folder and returns the path writeFile gives back;
    // several slots collect these paths as converter arguments.
    QString write(const QString& name, const QByteArray& bytes) { return writeFile(path(name), bytes); }
    // The child runs with this folder as its working directory, so a relative name in the
    // arguments and the path made here reach the same file.
    QString path(const QString& name) const { return m_dir->filePath(name); }

    // Owned here and replaced in init; destroying the previous QTemporaryDir removes its folder
    // and everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestConvertCli::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A folder that could not be made fails the slot at once, before anything is written into it.
    QVERIFY(m_dir->isValid());
}

Outcome TestConvertCli::convert(
    const QStringList& arguments, const std::function<void()>& inChild, const QByteArray& standardInput)
{
    QProcess process;
    // Relative input and output names in the arguments resolve against the test folder.
    process.setWorkingDirectory(m_dir->path());
    // The hook runs in the forked child before the converter starts, so limits it sets bind the
    // converter and not the test process.
    if (inChild)
        process.setChildProcessModifier(inChild);
    process.start(QStringLiteral(ZENTAVO_CONVERT), arguments);
    // The input is written and the channel closed even when empty: the close gives the child end
    // of file, so a run reading "-" ends instead of waiting out the timeout.
    process.write(standardInput);
    process.closeWriteChannel();
    Outcome outcome;
    // A run longer than 60 seconds or one ended by a signal returns the default Outcome, with exit
    // code -1 and empty output.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return outcome;
    outcome.exitCode = process.exitCode();
    // Both channels are read only after exit; QProcess buffers them while the child runs.
    outcome.out = process.readAllStandardOutput();
    outcome.err = process.readAllStandardError();
    return outcome;
}

void TestConvertCli::convertsBesideInputs()
{
    // Two JSON Lines records in the default layout give one line of names and one of values, each
    // field followed by the delimiter: name,age,name,age, then Ann,30,Bob,41, with CRLF endings.
    write("people.json", "{\"name\":\"Ann\",\"age\":30}\n{\"name\":\"Bob\",\"age\":41}\n");
    // Only the last extension is replaced: numbers.v2.json becomes numbers.v2.csv.
    write("numbers.v2.json", R"({"n":2})");
    // One relative name and one absolute path; each CSV lands beside its own input.
    const Outcome outcome = convert({ "people.json", path("numbers.v2.json") });
    QCOMPARE(outcome.exitCode, 0);
    // A clean run prints nothing on either channel.
    QCOMPARE(outcome.out, QByteArray());
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(readBytes(path("people.csv")), QByteArray("name,age,name,age,\r\nAnn,30,Bob,41,\r\n"));
    QCOMPARE(readBytes(path("numbers.v2.csv")), QByteArray("n,\r\n2,\r\n"));
}

void TestConvertCli::convertsIntoOutputFolder()
{
    QVERIFY(QDir(m_dir->path()).mkdir("out"));
    write("a.json", R"({"a":1,"b":"x y"})");
    write("b.json", R"({"c":true})");
    // Once with a three-character delimiter and once with none: the names line is "a | b | " in
    // the first run and "ab" in the second.
    for (const QString& delimiter : { QStringLiteral(" | "), QString() }) {
        const Outcome outcome = convert({ "--delimiter", delimiter, "--output-dir", "out", "a.json", "b.json" });
        QCOMPARE(outcome.exitCode, 0);
        // The space in "x y" needs no quoting in either run.
        QCOMPARE(readBytes(path("out/a.csv")), QString("a%1b%1\r\n1%1x y%1\r\n").arg(delimiter).toUtf8());
        QCOMPARE(readBytes(path("out/b.csv")), QString("c%1\r\ntrue%1\r\n").arg(delimiter).toUtf8());
    }
    // With --output-dir nothing is written beside the input.
    QVERIFY(!QFile::exists(path("a.csv")));
}

void TestConvertCli::reportsFailedFilesAndGoesOn()
{
    write("good.json", R"({"a":1})");
    // self.csv would be converted to self.csv, overwriting its own input, so it is refused and
    // stays as it was.
    write("self.csv", R"({"a":1})");
    // A CSV path that is a symbolic link is not written through.
    write("linked.json", R"({"a":1})");
    write("precious.txt", "keep me");
    // linked.csv points at precious.txt; writing through the link would overwrite that file.
    QVERIFY(QFile::link(path("precious.txt"), path("linked.csv")));
    // The three failing inputs come first; good.json after them must still be converted, and the
    // run exits 1.
    const Outcome outcome = convert({ "missing.json", "self.csv", "linked.json", "good.json" });
    QCOMPARE(outcome.exitCode, 1);
    QCOMPARE(outcome.out, QByteArray());
    // One message per failure, in argument order; trimming drops the final newline so no empty
    // element is counted.
    const QList<QByteArray> lines = outcome.err.trimmed().split('\n');
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[0].startsWith("zentavo-convert: Cannot read \"" + QByteArray("missing.json") + "\""), lines[0]);
    QCOMPARE(
        lines[1], "zentavo-convert: Cannot convert \"" + QByteArray("self.csv") + "\": the CSV file would replace it");
    QCOMPARE(lines[2], "zentavo-convert: Cannot write \"" + QByteArray("linked.csv") + "\": it is a symbolic link");
    QCOMPARE(readBytes(path("precious.txt")), QByteArray("keep me"));
    // A name cannot steer the terminal or split its message.
    const Outcome named = convert({ QString::fromUtf8("red\x1b[31m\nname\xc2\x85\t.json") });
    QCOMPARE(named.exitCode, 1);
    // ESC is shown as \033, the line feed as \n, the tab as \t and each non-ASCII byte in octal,
    // so the message stays on one line.
    QVERIFY2(named.err.startsWith(
                 "zentavo-convert: Cannot read \"" + QByteArray("red\\033[31m\\nname\\302\\205\\t.json") + "\": "),
        named.err);
    QCOMPARE(named.err.count('\n'), 1);
    // The refused input is byte for byte what it was.
    QCOMPARE(readBytes(path("self.csv")), QByteArray(R"({"a":1})"));
    QCOMPARE(readBytes(path("good.csv")), QByteArray("a,\r\n1,\r\n"));
}

void TestConvertCli::usageErrors_data()
{
    // Each row pairs arguments with the problem text; usageErrors adds the program prefix and the
    // --help line around it.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("problem");
    QTest::newRow("no files") << QStringList {} << QByteArray("no input files");
    QTest::newRow("unknown option") << QStringList { "--colour", "a.json" } << QByteArray("Unknown option 'colour'.");
    QTest::newRow("help for options not there")
        << QStringList { "--help-all" } << QByteArray("Unknown option 'help-all'.");
    QTest::newRow("delimiter without value")
        << QStringList { "--delimiter" } << QByteArray("Missing value after '--delimiter'.");
    QTest::newRow("output folder is a file") << QStringList { "--output-dir", "a.json", "a.json" }
                                             << QByteArray("the output folder is a file, not a folder: a.json");
    QTest::newRow("key separator without the table") << QStringList { "--key-separator", "/", "a.json" }
                                                     << QByteArray("--key-separator goes with --table or --xlsx");
    QTest::newRow("table without a delimiter") << QStringList { "--table", "--delimiter", "", "a.json" }
                                               << QByteArray("one row per record (--table) needs a delimiter");
    QTest::newRow("table with a quote for a delimiter") << QStringList { "--table", "--delimiter", "\"",
        "a.json" } << QByteArray("one row per record (--table) cannot use a delimiter holding a quote or a line break");
    QTest::newRow("guarding formulas without the table")
        << QStringList { "--guard-formulas", "a.json" } << QByteArray("--guard-formulas goes with --table");
    QTest::newRow("a delimiter with a workbook") << QStringList { "--xlsx", "--delimiter", ";", "a.json" }
                                                 << QByteArray("--delimiter has no meaning with --xlsx");
    QTest::newRow("a byte-order mark with a workbook")
        << QStringList { "--xlsx", "--bom", "a.json" } << QByteArray("--bom has no meaning with --xlsx");
    QTest::newRow("guarded formulas with a workbook") << QStringList { "--xlsx", "--guard-formulas", "a.json" }
                                                      << QByteArray("--guard-formulas has no meaning with --xlsx");
    QTest::newRow("a workbook and a table") << QStringList { "--xlsx", "--table",
        "a.json" } << QByteArray("--xlsx writes one row per record already; leave out --table");
    QTest::newRow("records without the table")
        << QStringList { "--records", "/data", "a.json" } << QByteArray("--records goes with --table or --xlsx");
    QTest::newRow("records at what is not a pointer") << QStringList { "--table", "--records", "data",
        "a.json" } << QByteArray("--records takes a JSON Pointer such as /data/items, \"\" or auto, not: data");
    // --jobs accepts 1 to 1024: 0, a word and 5000 each give the same message, in the spaced,
    // short -j and --jobs=N forms.
    QTest::newRow("no jobs") << QStringList { "--jobs", "0", "a.json" }
                             << QByteArray("--jobs takes a whole number from 1 to 1024, not: 0");
    QTest::newRow("jobs that are not a number")
        << QStringList { "-j", "all", "a.json" } << QByteArray("--jobs takes a whole number from 1 to 1024, not: all");
    QTest::newRow("too many jobs") << QStringList { "--jobs=5000", "a.json" }
                                   << QByteArray("--jobs takes a whole number from 1 to 1024, not: 5000");
    QTest::newRow("a column limit without the table")
        << QStringList { "--max-columns", "10", "a.json" } << QByteArray("--max-columns goes with --table or --xlsx");
    QTest::newRow("no columns") << QStringList { "--table", "--max-columns", "0", "a.json" }
                                << QByteArray("--max-columns takes a whole number from 1 to 16777216, not: 0");
    // 20000 is within the --table limit of 16777216 but over the 16384 columns a sheet can hold.
    QTest::newRow("more columns than a sheet has")
        << QStringList { "--xlsx", "--max-columns", "20000", "a.json" }
        << QByteArray("a workbook's sheet holds at most 16384 columns; --max-columns 20000 goes with --table");
    QTest::newRow("lists without the table")
        << QStringList { "--arrays", "tables", "a.json" } << QByteArray("--arrays goes with --table or --xlsx");
    QTest::newRow("lists some other way") << QStringList { "--table", "--arrays", "rows", "a.json" }
                                          << QByteArray("--arrays takes columns or tables, not: rows");
    // Related tables need files beside the CSV, and standard output has no folder to put them in.
    QTest::newRow("related tables to standard output") << QStringList {
        "--table", "--arrays", "tables", "-"
    } << QByteArray("--arrays tables writes files beside the CSV file; standard output (\"-\") has no place for them");
    QTest::newRow("unwinding without the table")
        << QStringList { "--unwind", "items", "a.json" } << QByteArray("--unwind goes with --table or --xlsx");
    QTest::newRow("unwinding and related tables") << QStringList { "--xlsx", "--unwind", "items", "--arrays", "tables",
        "a.json" } << QByteArray("--unwind makes rows of one list; --arrays tables makes tables of all: choose one");
    QTest::newRow("unwinding nothing") << QStringList { "--table", "--unwind", "", "a.json" }
                                       << QByteArray("--unwind takes the key of a list, such as items");
    QTest::newRow("combining without the table")
        << QStringList { "--combine", "all.csv", "a.json" } << QByteArray("--combine goes with --table or --xlsx");
    QTest::newRow("combining into an output folder") << QStringList { "--table", "--combine", "all.csv", "--output-dir",
        "out", "a.json" } << QByteArray("--combine names the one file written; leave out --output-dir");
    QTest::newRow("combined related tables to standard output") << QStringList {
        "--table", "--arrays", "tables", "--combine", "-", "a.json"
    } << QByteArray("--arrays tables writes files beside the CSV file; standard output (\"-\") has no place for them");
    // Standard input is read once, so naming "-" twice is refused even with a file between the
    // two.
    QTest::newRow("standard input twice")
        << QStringList { "-", "a.json", "-" } << QByteArray("standard input (\"-\") can be read only once");
}

void TestConvertCli::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, problem);
    write("a.json", "{}");
    const Outcome outcome = convert(arguments);
    // Exit status 2 marks a usage error; a run where a file fails exits 1 instead.
    QCOMPARE(outcome.exitCode, 2);
    // Standard error is exactly two lines: the problem, then the pointer to --help.
    QCOMPARE(outcome.err, "zentavo-convert: " + problem + "\nTry 'zentavo-convert --help'.\n");
    QCOMPARE(outcome.out, QByteArray());
    // a.json exists and is valid JSON, so the absence of a.csv shows the run stopped at its
    // arguments before converting anything.
    QVERIFY(!QFile::exists(path("a.csv")));
}

void TestConvertCli::helpAndVersion()
{
    // The long and the short form must print the same essentials.
    for (const char* option : { "--help", "-h" }) {
        const Outcome help = convert({ option });
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.contains("--delimiter <TEXT>"));
        QVERIFY(help.out.contains("--output-dir <DIR>"));
        QVERIFY(help.out.contains("-q, --quiet"));
        QVERIFY(help.out.contains("-j, --jobs <N>"));
        QVERIFY(help.out.contains("[options] FILE|FOLDER..."));
        // --help-all is not offered here, and the usage rows reject it as unknown.
        QVERIFY2(!help.out.contains("--help-all"), help.out);
    }
    const Outcome version = convert({ "--version" });
    QCOMPARE(version.exitCode, 0);
    // ZENTAVO_VERSION is a string literal from the build, joined here, so the line must match it
    // exactly.
    QCOMPARE(version.out, QByteArray("zentavo-convert " ZENTAVO_VERSION "\n"));
}

void TestConvertCli::standardInputToStandardOutput()
{
    // "-" among files: its CSV goes to standard output, the others' to their files.
    write("a.json", R"({"a":1})");
    const Outcome outcome
        = convert({ "--delimiter", ";", "a.json", "-" }, {}, "{\"name\":\"Ann\"}\n{\"name\":\"Bob\"}\n");
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(outcome.out, QByteArray("name;name;\r\nAnn;Bob;\r\n"));
    QCOMPARE(readBytes(path("a.csv")), QByteArray("a;\r\n1;\r\n"));
    // Only a.csv is added to the folder: standard input gets no file of its own.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList({ "a.csv", "a.json" }));
}

void TestConvertCli::warnsOfWhatIsTrueOfAFile_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QByteArray>("warning"); // after "zentavo-convert: FILE: "
    QTest::addColumn<QByteArray>("csv");
    // The CRLF after the object is whitespace, so no warning.
    QTest::newRow("well formed") << QByteArray("{\"a\":1}\r\n") << QByteArray() << QByteArray("a,\r\n1,\r\n");
    QTest::newRow("object not closed")
        << QByteArray("{\"a\":1,\n \"b\":\"x\"")
        << QByteArray("the JSON is malformed at line 2, column 9: the file ends inside a value (converted leniently)")
        << QByteArray("a,b,\r\n1,x,\r\n");
    QTest::newRow("no colon, after a wide character")
        << QByteArray("{\"\xF0\x9F\x98\x80\":1,\r\n\r\n  \"b\" 2}")
        << QByteArray("the JSON is malformed at line 3, column 7: expected ':' (converted leniently)")
        << QByteArray("\xF0\x9F\x98\x80,b,\r\n1,2,\r\n");
    // In the default layout "10:20" splits at its colon into two values under one name; the
    // warning names --table, which keeps each value whole.
    QTest::newRow("columns apart: the option that keeps them")
        << QByteArray(R"({"at":"10:20"})")
        << QByteArray("the columns do not line up (1 names, 2 values); --table keeps each value in its column")
        << QByteArray("at,\r\n10,20,\r\n");
}

void TestConvertCli::warnsOfWhatIsTrueOfAFile()
{
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, warning);
    QFETCH(QByteArray, csv);
    write("in.json", json);
    const Outcome outcome = convert({ "in.json" });
    QCOMPARE(outcome.exitCode, 0);
    // An empty expected warning means standard error must be empty; otherwise it is exactly one
    // line prefixed with the program and file name.
    QCOMPARE(outcome.err,
        warning.isEmpty() ? QByteArray() : "zentavo-convert: " + QByteArray("in.json") + ": " + warning + "\n");
    QCOMPARE(readBytes(path("in.csv")), csv);
    // Quiet: no warnings, but errors still.
    const Outcome quiet = convert({ "--quiet", "in.json", "missing.json" });
    QCOMPARE(quiet.exitCode, 1);
    QVERIFY2(quiet.err.startsWith("zentavo-convert: Cannot read \"" + QByteArray("missing.json") + "\""), quiet.err);
    QCOMPARE(quiet.err.count('\n'), 1);
}

void TestConvertCli::refusesAnOutputAlreadyTaken()
{
    // The first input keeps its output; a later one that would write it fails, also when quiet, and the
    // output folder is made as mkdir -p makes it.
    write("one/a.json", R"({"first":1})");
    write("two/a.json", R"({"second":2})");
    write("b.json", R"({"b":3})");
    // b.json is named twice: its second mention is refused as clashing with its first, though it
    // is the same input.
    const Outcome outcome = convert({ "--output-dir", "out/new", "one/a.json", "b.json", "two/a.json", "b.json" });
    QCOMPARE(outcome.exitCode, 1);
    QCOMPARE(outcome.err,
        "zentavo-convert: two/a.json: not converted: out/new/a.csv is already the output of one/a.json\n"
        "zentavo-convert: b.json: not converted: out/new/b.csv is already the output of b.json\n");
    QCOMPARE(readBytes(path("out/new/a.csv")), QByteArray("first,\r\n1,\r\n"));
    QCOMPARE(readBytes(path("out/new/b.csv")), QByteArray("b,\r\n3,\r\n"));
    // Quiet does not hide a clash: it is an error and still exits 1.
    QCOMPARE(convert({ "--quiet", "--output-dir", "out/new", "one/a.json", "two/a.json" }).exitCode, 1);
    // A related table is an output like any other: one named like another input's is refused.
    write("orders.json", R"([{"items":[{"n":1}]}])");
    write("orders.items.json", R"([{"x":1}])");
    // With one job and with two, orders.json claims orders.items.csv as its related table, so the
    // later input that would write the same name is refused.
    for (const QString jobs : { "1", "2" }) {
        const Outcome related
            = convert({ "--table", "--arrays", "tables", "--jobs", jobs, "orders.json", "orders.items.json" });
        QCOMPARE(related.exitCode, 1);
        QCOMPARE(related.err,
            "zentavo-convert: orders.json: 1 related table: orders.items.csv\n"
            "zentavo-convert: orders.items.json: not converted: orders.items.csv is already the output of "
            "orders.json\n");
        // The related table holds orders.json's list, not orders.items.json's records.
        QCOMPARE(readBytes(path("orders.items.csv")), QByteArray("_row,_parent,items.#,n\r\n1,1,1,1\r\n"));
    }
    // The same for workbooks.
    const Outcome workbooks = convert({ "--xlsx", "--output-dir", "books", "one/a.json", "two/a.json" });
    QCOMPARE(workbooks.exitCode, 1);
    QCOMPARE(workbooks.err,
        "zentavo-convert: two/a.json: not converted: books/a.xlsx is already the output of one/a.json\n");
}

void TestConvertCli::showsProgressOnTerminal_data()
{
    QTest::addColumn<QString>("jobs");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QByteArrayList>("lines");
    // One job: each file's own progress line, redrawn after \r; gone.json shows 0% before it
    // fails.
    QTest::newRow("one at a time") << "1" << QStringList { "a.json", "gone.json" }
                                   << QByteArrayList { "\rfile 1 of 2, a.json, 100%", "\rfile 2 of 2, gone.json, 0%" };
    // Two jobs: a single count of files done replaces the per-file lines.
    QTest::newRow("two at once") << "2" << QStringList { "a.json", "gone.json" }
                                 << QByteArrayList { "\r2 of 2 files done" };
    // One file is converted alone, whatever the jobs: its own progress shows.
    QTest::newRow("one file, several jobs")
        << "4" << QStringList { "a.json" }
        << QByteArrayList { "\rfile 1 of 1, a.json, 0%", "\rfile 1 of 1, a.json, 100%" };
}

void TestConvertCli::showsProgressOnTerminal()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, jobs);
    QFETCH(QStringList, files);
    QFETCH(QByteArrayList, lines);
    // Standard error on a pseudo-terminal: the progress line is drawn and cleared in place.
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(terminal >= 0);
    QVERIFY(grantpt(terminal) == 0 && unlockpt(terminal) == 0);
    const QByteArray terminalName = ptsname(terminal);
    write("a.json", R"({"a":1})");
    QProcess process;
    process.setWorkingDirectory(m_dir->path());
    // Runs in the child: O_NOCTTY keeps the slave from becoming the child's controlling terminal,
    // and dup2 puts it on standard error only.
    process.setChildProcessModifier([terminalName] {
        const int fd = ::open(terminalName.constData(), O_RDWR | O_NOCTTY);
        if (fd >= 0)
            ::dup2(fd, STDERR_FILENO);
    });
    process.start(QStringLiteral(ZENTAVO_CONVERT), QStringList { "--jobs", jobs } + files);
    QVERIFY(process.waitForFinished(60000));
    const bool failing = files.contains("gone.json");
    QCOMPARE(process.exitCode(), failing ? 1 : 0);
    QByteArray shown;
    ::fcntl(terminal, F_SETFL, O_NONBLOCK);
    char buffer[4096];
    for (ssize_t got; (got = ::read(terminal, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, got);
    ::close(terminal);
    for (const QByteArray& line : lines)
        QVERIFY2(shown.contains(line), shown);
    // No progress line may report zero files.
    QVERIFY2(!shown.contains("file 0 of 0"), shown);
    // An error line reaches the terminal only in the rows that include gone.json.
    QCOMPARE(shown.contains("zentavo-convert: Cannot read"), failing);
    QCOMPARE(readBytes(path("a.csv")), QByteArray("a,\r\n1,\r\n"));
#else
    QSKIP("pseudo-terminals are a Unix facility");
#endif
}

void TestConvertCli::writesWorkbooks()
{
    // Beside the input, and to standard output when that is not a terminal.
    write("a.json", R"({"a":"007"})");
    // --records "" takes the whole value as the one record.
    const Outcome file = convert({ "--xlsx", "--records", "", "a.json" });
    QCOMPARE(file.exitCode, 0);
    QCOMPARE(file.err, QByteArray());
    // PK begins every ZIP archive, and an .xlsx workbook is one.
    QVERIFY(readBytes(path("a.xlsx")).startsWith("PK"));
    // A workbook run writes no CSV beside it.
    QVERIFY(!QFileInfo::exists(path("a.csv")));
    const Outcome piped = convert({ "--xlsx", "-" }, {}, R"({"a":"007"})");
    QCOMPARE(piped.exitCode, 0);
    QVERIFY(piped.out.startsWith("PK") && piped.out.size() > 1000);
#ifdef Q_OS_UNIX
    // Standard output on a terminal: refused before anything is read.
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(terminal >= 0);
    QVERIFY(grantpt(terminal) == 0 && unlockpt(terminal) == 0);
    const QByteArray terminalName = ptsname(terminal);
    QProcess process;
    process.setChildProcessModifier([terminalName] {
        const int fd = ::open(terminalName.constData(), O_RDWR | O_NOCTTY);
        if (fd >= 0)
            ::dup2(fd, STDOUT_FILENO);
    });
    process.start(QStringLiteral(ZENTAVO_CONVERT), { "--xlsx", "-" });
    // Standard input is closed at once: the refusal must come without waiting for it.
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(60000));
    ::close(terminal);
    // Refused as a usage problem, so exit 2, with nothing written to the terminal.
    QCOMPARE(process.exitCode(), 2);
    QVERIFY2(process.readAllStandardError().contains("a workbook is not written to a terminal"), "no refusal");
#endif
}

void TestConvertCli::fullDiskFailsThatFileOnly()
{
#ifdef Q_OS_UNIX
    // The first CSV would be some 100 KB, its data line held in memory; the disk takes 64 KB per file.
    write("big.json", "{\"a\":\"" + QByteArray(100 * 1024, 'x') + "\"}");
    // An earlier big.csv must survive the failed write unchanged.
    write("big.csv", "earlier");
    write("small.json", R"({"b":2})");
    // limitFileSize runs in the child only, so the test process can still write and read files
    // freely.
    const Outcome outcome = convert({ "big.json", "small.json" }, [] { limitFileSize(64 * 1024); });
    QCOMPARE(outcome.exitCode, 1);
    // The message ends with the system's description of the write error.
    QCOMPARE(outcome.err, "zentavo-convert: Cannot write \"" + QByteArray("big.csv") + "\": File too large\n");
    QCOMPARE(readBytes(path("big.csv")), QByteArray("earlier"));
    QCOMPARE(readBytes(path("small.csv")), QByteArray("b,\r\n2,\r\n"));
    // Listing every file shows that the failed write left no temporary file behind.
    QCOMPARE(
        QDir(m_dir->path()).entryList(QDir::Files), QStringList({ "big.csv", "big.json", "small.csv", "small.json" }));
#else
    QSKIP("the file size limit is a Unix facility");
#endif
}

void TestConvertCli::outOfMemoryNamesTheFile()
{
#if !defined(Q_OS_UNIX)
    QSKIP("the address-space limit is a Unix facility");
#elif defined(ZENTAVO_SANITIZER_SHADOW)
    QSKIP("the sanitizer reserves more address space than the limit allows");
#else
    // A number is held whole: the first file's alone needs more memory than the process may have; the
    // second is small.
    constexpr rlim_t memory = 192 << 20;
    write("huge.json", "{\"a\":" + QByteArray(memory / 2, '1') + "}");
    write("small.json", R"({"b":2})");
    const Outcome outcome = convert({ "huge.json", "small.json" }, [memory] {
        const rlimit limit { memory, memory };
        // RLIMIT_AS caps the child's address space, soft and hard limits alike, so allocations
        // beyond it fail inside the converter.
        setrlimit(RLIMIT_AS, &limit);
    });
    QCOMPARE(outcome.exitCode, 1);
    QCOMPARE(outcome.err, "zentavo-convert: Cannot convert \"" + QByteArray("huge.json") + "\": out of memory\n");
    // The failed file leaves no CSV, and small.json after it still converts.
    QVERIFY(!QFile::exists(path("huge.csv")));
    QCOMPARE(readBytes(path("small.csv")), QByteArray("b,\r\n2,\r\n"));
#endif
}

void TestConvertCli::writesTables()
{
    // tags gives tags/1 and tags/2 with the / separator, who.name becomes who/name, and the comma
    // in the name forces quotes.
    write("records.json", R"([{"id":1,"tags":["a","b"],"who":{"name":"Smith, John"}},{"id":2,"extra":null}])");
    // The second line lacks a value: in table mode the file fails rather than converting
    // leniently.
    write("broken.json", "{\"a\":1}\n{\"a\":}\n");
    write("broken.csv", "earlier");
    const Outcome outcome = convert({ "--table", "--key-separator", "/", "--bom", "records.json", "broken.json" });
    QCOMPARE(outcome.exitCode, 1);
    // In {"a":}, column 6 is the } right after the colon.
    QCOMPARE(outcome.err,
        "zentavo-convert: Cannot convert \"" + QByteArray("broken.json") + "\": line 2, column 6: expected a value\n");
    // BOM bytes first; record 2 fills only id, leaving four empty fields; unlike the default
    // layout, rows end without a trailing delimiter.
    QCOMPARE(readBytes(path("records.csv")),
        QByteArray("\xEF\xBB\xBFid,tags/1,tags/2,who/name,extra\r\n"
                   "1,a,b,\"Smith, John\",\r\n2,,,,\r\n"));
    QCOMPARE(readBytes(path("broken.csv")), QByteArray("earlier"));
    // From standard input to standard output.
    const Outcome piped = convert({ "--table", "--delimiter", ";", "-" }, {}, "{\"a\":1}\n{\"b\":\"x;y\"}\n");
    QCOMPARE(piped.exitCode, 0);
    // Columns are the union a;b, and x;y holds the delimiter, so it is quoted.
    QCOMPARE(piped.out, QByteArray("a;b\r\n1;\r\n;\"x;y\"\r\n"));
}

void TestConvertCli::findsRecordsInsideAnObject()
{
    write("page.json", R"({"count":2,"results":[{"a":1},{"a":2}],"next":null})");
    write("lines.json", "{\"a\":1}\n{\"a\":2}\n");
    const QByteArray table = "a\r\n1\r\n2\r\n";
    // Said on standard error, where the records came from inside an object.
    const Outcome found = convert({ "--table", "page.json", "lines.json" });
    QCOMPARE(found.exitCode, 0);
    QCOMPARE(found.err, "zentavo-convert: " + QByteArray("page.json") + ": 2 records found at /results\n");
    QCOMPARE(readBytes(path("page.csv")), table);
    QCOMPARE(readBytes(path("lines.csv")), table);
    // --quiet hides the found message.
    QCOMPARE(convert({ "--table", "--quiet", "page.json" }).err, QByteArray());
    // Named by the user: nothing to say; a file with nothing there fails and keeps its earlier CSV.
    const Outcome named = convert({ "--table", "--records", "/results", "page.json", "lines.json" });
    QCOMPARE(named.exitCode, 1);
    QCOMPARE(named.err, "zentavo-convert: Cannot convert \"" + QByteArray("lines.json") + "\": nothing at /results\n");
    QCOMPARE(readBytes(path("page.csv")), table);
    QCOMPARE(readBytes(path("lines.csv")), table);
    // The whole value: the rule for values as they are.
    const Outcome whole = convert({ "--table", "--records", "", "page.json" });
    QCOMPARE(whole.err, QByteArray());
    QCOMPARE(readBytes(path("page.csv")), QByteArray("count,results.1.a,results.2.a,next\r\n2,1,2,\r\n"));
    // From standard input.
    const Outcome piped = convert({ "--table", "-" }, {}, R"({"data":{"items":[{"b":true}]}})");
    QCOMPARE(piped.out, QByteArray("b\r\ntrue\r\n"));
    // Standard input is named - in messages.
    QCOMPARE(piped.err, QByteArray("zentavo-convert: -: 1 record found at /data/items\n"));
    // The lists passed over are named; an empty page is a page without records, not a failure.
    write("tweets.json",
        R"({"data":[{"id":1,"text":"Lists as tables"},{"id":2,"text":"of their own"}],)"
        R"("includes":{"users":[{"id":7},{"id":8},{"id":9}]}})");
    write("empty.json", R"({"count":0,"results":[]})");
    // tweets.json holds two lists: /data is taken, and /includes/users is named with its length;
    // empty.json succeeds with an empty list.
    const Outcome passed = convert({ "--table", "tweets.json", "empty.json" });
    QCOMPARE(passed.exitCode, 0);
    QCOMPARE(passed.err,
        "zentavo-convert: " + QByteArray("tweets.json") + ": 2 records found at /data (also at /includes/users: 3)\n"
            + "zentavo-convert: " + QByteArray("empty.json") + ": no records: the list at /results is empty\n");
    // A named pointer to an empty list: success, an empty CSV and a shorter message.
    const Outcome emptyNamed = convert({ "--table", "--records", "/results", "empty.json" });
    QCOMPARE(emptyNamed.exitCode, 0);
    QCOMPARE(emptyNamed.err, "zentavo-convert: " + QByteArray("empty.json") + ": no records\n");
    QCOMPARE(readBytes(path("empty.csv")), QByteArray());
    // Records keyed by ever new names fail at the record over the column limit, keeping the earlier CSV,
    // and the way out works.
    write("users.json", "{\"ann\":{\"age\":30}}\n{\"bob\":{\"age\":40}}\n{\"cy\":{\"age\":50}}\n");
    write("users.csv", "earlier");
    // Each line adds a new top-level key: ann.age and bob.age fill the 2 columns, so record 3's
    // cy.age is the first over.
    const Outcome wide = convert({ "--table", "--max-columns", "2", "users.json" });
    QCOMPARE(wide.exitCode, 1);
    QCOMPARE(wide.err,
        "zentavo-convert: Cannot convert \"" + QByteArray("users.json")
            + "\": record 3 makes more than 2 columns; the first over them is \"cy.age\"; --records '/*' takes "
              "each member as a record, with its name\n");
    QCOMPARE(readBytes(path("users.csv")), QByteArray("earlier"));
    QCOMPARE(convert({ "--table", "--max-columns", "2", "--records", "/*", "users.json" }).exitCode, 0);
    QCOMPARE(readBytes(path("users.csv")), QByteArray("*,age\r\nann,30\r\nbob,40\r\ncy,50\r\n"));
    // A wildcard: each record says what it matched.
    write("countries.json", R"({"FRA":{"data":[{"v":1}]},"DEU":{"data":[{"v":2}]}})");
    QCOMPARE(convert({ "--table", "--records", "/*/data", "countries.json" }).exitCode, 0);
    QCOMPARE(readBytes(path("countries.csv")), QByteArray("*,v\r\nFRA,1\r\nDEU,2\r\n"));
}

void TestConvertCli::warnsOfWhatTheTableChanged()
{
    write("run.json", R"({"a.b":1,"a":{"b":2},"c":"x\ud800","f":"=1+2"})");
    write("twice.json", R"({"a":1,"a":2})");
    // An empty file has no records: a note, an empty CSV and no failure.
    write("empty.json", "");
    const QStringList files { "run.json", "twice.json", "empty.json" };
    const Outcome outcome = convert(QStringList { "--table", "--guard-formulas" } + files);
    QCOMPARE(outcome.exitCode, 0);
    const QByteArray program = "zentavo-convert: ";
    // The twice.json warning has no --key-separator hint, since the two keys are equal whatever
    // the separator.
    QCOMPARE(outcome.err,
        program + QByteArray("run.json")
            + ": column \"a.b\" got 2 values in record 1; the later was kept (another --key-separator keeps both)\n"
            + program + QByteArray("run.json") + ": line 1, column 28: a lone surrogate was written as U+FFFD\n"
            + program + QByteArray("twice.json") + ": column \"a\" got 2 values in record 1; the later was kept\n"
            + program + QByteArray("empty.json") + ": no records\n");
    // The lone surrogate becomes EF BF BD, the UTF-8 form of U+FFFD, and --guard-formulas puts an
    // apostrophe before =1+2.
    QCOMPARE(readBytes(path("run.csv")), QByteArray("a.b,c,f\r\n2,x\xEF\xBF\xBD,'=1+2\r\n"));
    QCOMPARE(readBytes(path("empty.csv")), QByteArray());
    QCOMPARE(convert(QStringList { "--table", "--quiet" } + files).err, QByteArray());
}

void TestConvertCli::writesRelatedTables()
{
    // Each list a file beside the CSV, named after its path, and said; a sheet each in a workbook.
    write("orders.json", R"([{"id":1,"items":[{"sku":"A","parts":[{"p":"x"}]}],"a/b":[{"n":1}]},{"id":2}])");
    const Outcome tables = convert({ "--table", "--arrays", "tables", "orders.json" });
    QCOMPARE(tables.exitCode, 0);
    QCOMPARE(tables.err,
        "zentavo-convert: " + QByteArray("orders.json")
            + ": 3 related tables: orders.items.csv, orders.items.parts.csv, orders.a_b.csv\n");
    // The main table keeps only scalar columns plus _row, which related rows cite in _parent.
    QCOMPARE(readBytes(path("orders.csv")), QByteArray("_row,id\r\n1,1\r\n2,2\r\n"));
    QCOMPARE(readBytes(path("orders.items.csv")), QByteArray("_row,_parent,items.#,sku\r\n1,1,1,A\r\n"));
    // parts rows point at items row 1, not at the main table.
    QCOMPARE(readBytes(path("orders.items.parts.csv")), QByteArray("_row,_parent,parts.#,p\r\n1,1,1,x\r\n"));
    QCOMPARE(readBytes(path("orders.a_b.csv")), QByteArray("_row,_parent,a/b.#,n\r\n1,1,1,1\r\n"));
    QCOMPARE(convert({ "--table", "--arrays", "tables", "--quiet", "orders.json" }).err, QByteArray());
    // A byte-order mark starts every file; a name too long for the disk is cut, keeping ".csv".
    const QByteArray longKey(300, 'k');
    write("long.json", "[{\"" + longKey + "\":[{\"n\":1}]}]");
    QCOMPARE(convert({ "--table", "--arrays", "tables", "--bom", "--quiet", "long.json" }).exitCode, 0);
    const QString cut = "long." + QString(longKey).left(255 - 9) + ".csv";
    // The BOM goes into the related table as well as the main CSV.
    QCOMPARE(readBytes(path(cut)).left(3), QByteArray("\xEF\xBB\xBF"));
    QCOMPARE(readBytes(path("long.csv")).left(3), QByteArray("\xEF\xBB\xBF"));

    const Outcome workbook = convert({ "--xlsx", "--arrays", "tables", "orders.json" });
    QCOMPARE(workbook.exitCode, 0);
    QCOMPARE(workbook.err,
        "zentavo-convert: " + QByteArray("orders.json")
            + ": 3 related tables: sheet \"items\", sheet \"items.parts\", sheet \"a_b\"\n");
    const XlsxReader book(path("orders.xlsx"));
    // The main records come first in a sheet named Records, then one sheet per list, named without
    // the file prefix.
    QCOMPARE(book.sheetNames(), QStringList({ "Records", "items", "items.parts", "a_b" }));
    // XlsxCell pairs a cell's type with its value, "s" for text and "n" for numbers, so the
    // numbering columns must be stored as numbers.
    const auto text = [](const char* value) { return XlsxCell { "s", value }; };
    const auto number = [](const char* value) { return XlsxCell { "n", value }; };
    // Sheet 2 is items, with the same columns as the CSV form.
    QCOMPARE(book.rows(2),
        (QList<QList<XlsxCell>> { { text("_row"), text("_parent"), text("items.#"), text("sku") },
            { number("1"), number("1"), number("1"), text("A") } }));
    QCOMPARE(book.rows(4).first(), (QList<XlsxCell> { text("_row"), text("_parent"), text("a/b.#"), text("n") }));

    // A list that makes many columns is named, with the way out, and so is one over the column limit.
    QByteArray wide = R"([{"items":[)";
    for (int item = 1; item <= 51; ++item)
        wide += QByteArray(item > 1 ? "," : "") + R"({"n":1})";
    write("wide.json", wide + "]}]");
    const QByteArray wideFile = "zentavo-convert: " + QByteArray("wide.json");
    QCOMPARE(convert({ "--table", "wide.json" }).err,
        wideFile + ": the list \"items\" adds 51 columns; --arrays tables puts it in a table of its own\n");
    // With a limit of 10, items.1.n to items.10.n fit and items.11.n is the first over.
    QCOMPARE(convert({ "--table", "--max-columns", "10", "wide.json" }).err,
        "zentavo-convert: Cannot convert \"" + QByteArray("wide.json")
            + "\": record 1 makes more than 10 columns; the first over them is \"items.11.n\"; --arrays tables puts "
              "it in a table of its own\n");
    // Moved into a table of its own, the list no longer counts against the main table's limit.
    QCOMPARE(convert({ "--table", "--max-columns", "10", "--arrays", "tables", "wide.json" }).err,
        wideFile + ": 1 related table: wide.items.csv\n");

    // --unwind items gives one row per item: order 1's item makes one row, order 2 without items
    // still gets a row, and parts and a/b stay flattened.
    const Outcome unwound = convert({ "--table", "--unwind", "items", "orders.json" });
    QCOMPARE(unwound.exitCode, 0);
    QCOMPARE(readBytes(path("orders.csv")), QByteArray("id,items.sku,items.parts.1.p,a/b.1.n\r\n1,A,x,1\r\n2,,,\r\n"));
}

void TestConvertCli::relatedTablesAreOneSet()
{
#ifdef Q_OS_UNIX
    // A related table that cannot be written leaves every earlier file as it was, and no temporary file.
    QByteArray many = "[{\"id\":1,\"items\":[";
    for (int item = 0; item < 20000; ++item)
        many += QByteArray(item > 0 ? "," : "") + R"({"sku":"abcdefghij"})";
    write("orders.json", many + "]}]");
    write("orders.csv", "earlier");
    write("orders.items.csv", "earlier items");
    const Outcome full = convert({ "--table", "--arrays", "tables", "orders.json" }, [] { limitFileSize(100 * 1024); });
    QCOMPARE(full.exitCode, 1);
    // The limit is met by the related table's file or by the scratch file its rows go to first.
    QVERIFY2(full.err.contains("File too large"), full.err.constData());
    QCOMPARE(readBytes(path("orders.csv")), QByteArray("earlier"));
    QCOMPARE(readBytes(path("orders.items.csv")), QByteArray("earlier items"));
    // Only the three files remain: no temporary file and no half-written table.
    QCOMPARE(
        QDir(m_dir->path()).entryList(QDir::Files), QStringList({ "orders.csv", "orders.items.csv", "orders.json" }));
    // Without the limit, both are replaced.
    QCOMPARE(convert({ "--table", "--arrays", "tables", "--quiet", "orders.json" }).exitCode, 0);
    QCOMPARE(readBytes(path("orders.csv")), QByteArray("_row,id\r\n1,1\r\n"));
    // The last row is _row 20000, parent 1, position 20000.
    QVERIFY(readBytes(path("orders.items.csv")).endsWith("20000,1,20000,abcdefghij\r\n"));
#else
    QSKIP("the file size limit is a Unix facility");
#endif
}

void TestConvertCli::combinesFiles()
{
    // Pages with and without records, JSON Lines beside arrays, a broken page: one table of all but the
    // broken one, each row naming its file, whatever the jobs.
    write("pages/p1.json", R"({"page":1,"results":[{"id":1,"items":[{"sku":"a"}]},{"id":2}]})");
    write("pages/p2.json", R"({"page":2,"results":[]})");
    write("pages/p3.json", R"({"page":3,"results":[{"id":3,"items":[{"sku":"b"},{"sku":"c"}]}]})");
    write("pages/p4.json", R"({"page":4,"results":[{"id":)");
    write("lines.json", "{\"id\":5,\"note\":\"x\"}\n{\"id\":6}\n");
    const QStringList inputs { "pages", "lines.json" };
    QByteArray first;
    // jobs "" leaves --jobs out, so the default is used; its table must match the one-job run byte
    // for byte.
    for (const QString jobs : { "1", "" }) {
        const Outcome outcome = convert(QStringList { "--table", "--combine", "all.csv" }
            + (jobs.isEmpty() ? QStringList {} : QStringList { "--jobs", jobs }) + inputs);
        QCOMPARE(outcome.exitCode, 1);
        QCOMPARE(outcome.err,
            "zentavo-convert: pages/p1.json: 2 records found at /results\n"
            "zentavo-convert: pages/p2.json: no records: the list at /results is empty\n"
            "zentavo-convert: pages/p3.json: 1 record found at /results\n"
            "zentavo-convert: Cannot convert \"pages/p4.json\": line 1, column 28: the file ends inside a value; left "
            "out of all.csv\n");
        // Columns appear in order of first use: items.2.sku comes only from p3 and note only from
        // lines.json; p2 adds no row and p4 none.
        QCOMPARE(readBytes(path("all.csv")),
            QByteArray("_file,id,items.1.sku,items.2.sku,note\r\npages/p1.json,1,a,,\r\npages/p1.json,2,,,\r\n"
                       "pages/p3.json,3,b,c,\r\nlines.json,5,,,x\r\nlines.json,6,,,\r\n"));
        if (jobs == "1")
            first = readBytes(path("all.csv"));
        else
            QCOMPARE(readBytes(path("all.csv")), first);
    }
    // With related tables: numbered on across the files; committed together.
    const Outcome tables
        = convert(QStringList { "--table", "--arrays", "tables", "--quiet", "--combine", "all.csv" } + inputs);
    QCOMPARE(tables.exitCode, 1);
    QCOMPARE(readBytes(path("all.csv")),
        QByteArray("_row,_file,id,note\r\n1,pages/p1.json,1,\r\n2,pages/p1.json,2,\r\n3,pages/p3.json,3,\r\n"
                   "4,lines.json,5,x\r\n5,lines.json,6,\r\n"));
    QCOMPARE(
        readBytes(path("all.items.csv")), QByteArray("_row,_parent,items.#,sku\r\n1,1,1,a\r\n2,3,1,b\r\n3,3,2,c\r\n"));
    // A data key named like the file column is renamed, and said so.
    write("named.json", R"([{"_file":"mine"}])");
    // The table's own _file column keeps the name, and the data key becomes _file.1.
    const Outcome named = convert({ "--table", "--combine", "n.csv", "named.json" });
    QCOMPARE(named.exitCode, 0);
    QCOMPARE(named.err,
        QByteArray("zentavo-convert: n.csv: the key \"_file\" is written as \"_file.1\": the table makes a column "
                   "\"_file\"\n"));
    QCOMPARE(readBytes(path("n.csv")), QByteArray("_file,_file.1\r\nnamed.json,mine\r\n"));
    // A file that would take the table past its column limit adds nothing, not even a column.
    write("narrow.json", R"([{"a":1}])");
    write("wide.json", R"([{"a":2},{"b":1,"c":2}])");
    // _file and a fill 2 of 3 columns; wide.json would add b and c, making 4, so c is the first
    // over and wide.json adds no row, not even its record with only a.
    const Outcome wide = convert({ "--table", "--max-columns", "3", "--combine", "w.csv", "narrow.json", "wide.json" });
    QCOMPARE(wide.exitCode, 1);
    QCOMPARE(wide.err,
        QByteArray("zentavo-convert: Cannot convert \"wide.json\": the combined table would have more than 3 columns; "
                   "the first over them is \"c\"; --max-columns raises the limit; left out of w.csv\n"));
    QCOMPARE(readBytes(path("w.csv")), QByteArray("_file,a\r\nnarrow.json,1\r\n"));
    // A workbook, read back; to standard output as CSV.
    QCOMPARE(convert(QStringList { "--xlsx", "--quiet", "--combine", "all.xlsx" } + inputs).exitCode, 1);
    const XlsxReader book(path("all.xlsx"));
    QCOMPARE(book.rows(1).size(), 6);
    QCOMPARE(book.rows(1).at(4).first(), (XlsxCell { "s", "lines.json" }));
    // Standard input combined with a file; its rows are tagged - in _file.
    const Outcome piped = convert({ "--table", "--combine", "-", "lines.json", "-" }, {}, R"([{"id":9}])");
    QCOMPARE(piped.exitCode, 0);
    QCOMPARE(piped.out, QByteArray("_file,id,note\r\nlines.json,5,x\r\nlines.json,6,\r\n-,9,\r\n"));
}

void TestConvertCli::workFoldersLeaveNothing()
{
#ifdef Q_OS_UNIX
    // What is not an output yet waits in the run's own locked folder, gone when the run ends; one left by a
    // killed run goes with the next run there, one another run holds stays.
    QVERIFY(QDir(m_dir->path()).mkpath("out/.zentavo-killed"));
    QVERIFY(QDir(m_dir->path()).mkpath("out/.zentavo-running"));
    write("out/.zentavo-killed/lock", "");
    write("out/.zentavo-killed/book-abc.xlsx", "half a workbook");
    write("out/.zentavo-running/lock", "");
    // The test holds an exclusive flock on this lock as a live run would; LOCK_NB makes the
    // attempt fail instead of wait.
    const int held = ::open(QFile::encodeName(path("out/.zentavo-running/lock")).constData(), O_RDWR);
    QVERIFY(held >= 0 && ::flock(held, LOCK_EX | LOCK_NB) == 0);
    QByteArray rows = "[";
    // Large enough to be under way when killed.
    for (int row = 0; row < 300000; ++row)
        rows += (row ? "," : "") + QByteArray(R"({"n":)") + QByteArray::number(row) + "}";
    write("rows.json", rows + "]");
    // A name as long as a name can be converts to a workbook as to a CSV.
    const QString longName = QString(250, 'n') + ".json";
    write(longName, R"([{"a":1}])");
    const Outcome outcome = convert({ "--xlsx", "--output-dir", "out", "rows.json", longName });
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.err, QByteArray());
    // After the run .zentavo-killed is gone, the held folder stays, and no work folder of this run
    // remains.
    QCOMPARE(QDir(path("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({ ".zentavo-running", QString(250, 'n') + ".xlsx", "rows.xlsx" }));
    // Killed half-way: nothing at a final name, and the next run clears what it left.
    QVERIFY(QFile::remove(path("out/rows.xlsx")));
    QProcess killed;
    killed.setWorkingDirectory(m_dir->path());
    killed.start(QStringLiteral(ZENTAVO_CONVERT), { "--xlsx", "--output-dir", "out", "rows.json" });
    QVERIFY(killed.waitForStarted());
    // About 30 ms in, then SIGKILL, which no handler can catch, so only a later run can clear what
    // this one left.
    QTest::qWait(30);
    ::kill(static_cast<pid_t>(killed.processId()), SIGKILL);
    QVERIFY(killed.waitForFinished());
    QVERIFY(!QFile::exists(path("out/rows.xlsx")));
    // The next run in out clears the killed run's work folder.
    QCOMPARE(convert({ "--xlsx", "--output-dir", "out", longName }).exitCode, 0);
    QCOMPARE(QDir(path("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({ ".zentavo-running", QString(250, 'n') + ".xlsx" }));
    // Once no run holds it, it is a leftover too.
    ::close(held);
    QCOMPARE(convert({ "--xlsx", "--output-dir", "out", longName }).exitCode, 0);
    QCOMPARE(QDir(path("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({ QString(250, 'n') + ".xlsx" }));
#else
    QSKIP("locks and signals as tested here are Unix facilities");
#endif
}

void TestConvertCli::linksSwappedInAreNotFollowed()
{
#ifdef Q_OS_UNIX
    // While workbooks are written, another process keeps putting links to an outside file in place of
    // every file in the output folder: the outside file stays as it was, whatever becomes of the run. The
    // work folder is the owner's alone.
    const QString victim = write("outside/secret.txt", "secret");
    QByteArray rows = "[";
    for (int row = 0; row < 100000; ++row)
        rows += (row ? "," : "") + QByteArray(R"({"n":)") + QByteArray::number(row) + "}";
    for (const char* name : { "in/a.json", "in/b.json", "in/c.json" })
        write(name, rows + "]");
    QVERIFY(QDir(m_dir->path()).mkpath("out"));
    // done is atomic because the swapper polls it from another thread; privateFolder is read only
    // after join, which orders the thread's writes before the read.
    std::atomic<bool> done = false;
    bool privateFolder = true;
    std::thread swapper([&] {
        while (!done) {
            const QFileInfoList entries
                = QDir(path("out")).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            for (const QFileInfo& entry : entries) {
                // Real folders are only inspected: each must be a .zentavo- work folder that group
                // and others cannot read.
                if (entry.isDir() && !entry.isSymLink()) {
                    privateFolder = privateFolder && entry.fileName().startsWith(".zentavo-")
                        && (entry.permissions() & (QFile::ReadGroup | QFile::ReadOther)) == 0;
                    continue;
                }
                // Every other entry, file or link, is replaced by a link to the victim, again and
                // again until the run ends.
                QFile::remove(entry.filePath());
                QFile::link(victim, entry.filePath());
            }
        }
    });
    // The run's result is not checked, since the swapping may make it fail; only the outside file
    // matters.
    convert({ "--xlsx", "--jobs", "1", "--output-dir", "out", "in/a.json", "in/b.json", "in/c.json" });
    done = true;
    swapper.join();
    QCOMPARE(readBytes(victim), QByteArray("secret"));
    QVERIFY(privateFolder);
#else
    QSKIP("links as tested here are a Unix facility");
#endif
}

void TestConvertCli::stopsCleanlyOnSignals_data()
{
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("afterMs");
    // Two signals times two delays times two layouts: eight rows.
    for (const int signal : { SIGINT, SIGTERM }) {
        for (const int after : { 20, 80 }) {
            QTest::addRow("table, signal %d after %d ms", signal, after)
                << QStringList { "--table" } << signal << after;
            QTest::addRow("workbook, signal %d after %d ms", signal, after)
                << QStringList { "--xlsx" } << signal << after;
        }
    }
}

void TestConvertCli::stopsCleanlyOnSignals()
{
#ifdef Q_OS_UNIX
    // A stop leaves the earlier output as it was (or, when it came as the output was put in place, the new
    // one whole) and no file or folder of its own, and exits as shells report a stop: 128 and the signal's
    // number.
    QFETCH(QStringList, layout);
    QFETCH(int, signal);
    QFETCH(int, afterMs);
    QByteArray rows = "[";
    for (int row = 0; row < 400000; ++row)
        rows += (row ? "," : "") + QByteArray(R"({"n":)") + QByteArray::number(row) + R"(,"t":"text"})";
    write("out/rows.json", rows + "]");
    // The earlier output sits where the new one will go, so a stop can be seen to keep it.
    const QString output = layout.contains("--xlsx") ? "out/rows.xlsx" : "out/rows.csv";
    write(output, "earlier");
    QProcess process;
    process.setWorkingDirectory(m_dir->path());
    process.start(QStringLiteral(ZENTAVO_CONVERT), layout + QStringList { "out/rows.json" });
    QVERIFY(process.waitForStarted());
    const auto pid = static_cast<pid_t>(process.processId());
    // The moments count from the run's start, when its work folder is made: a signal before the program
    // has set up its handlers ends it as any program, before it has written anything.
    QDeadlineTimer started(30000);
    // Waits until a .zentavo- work folder appears in out, the run ends, or 30 seconds pass,
    // polling each millisecond.
    while (QDir(path("out")).entryList({ ".zentavo-*" }, QDir::Dirs | QDir::Hidden).isEmpty()
        && process.state() != QProcess::NotRunning && !started.hasExpired())
        QTest::qWait(1);
    QTest::qWait(afterMs);
    ::kill(pid, signal);
    // Done already, perhaps, for the later moments.
    QVERIFY(process.state() == QProcess::NotRunning || process.waitForFinished(60000));
    // Exit 0 means the signal came after the work was done; the row is skipped, not failed.
    if (process.exitCode() == 0)
        QSKIP("the conversion was done before the signal came");
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // 128 plus the signal's number: SIGINT (2) gives 130 and SIGTERM (15) gives 143.
    QCOMPARE(process.exitCode(), 128 + signal);
    // Stopped while it was put in place, the output may be the new one, whole.
    const QByteArray kept = readBytes(path(output));
    if (kept != "earlier") {
        // The new output must be whole: 400001 sheet rows, the header and 400000 records, or a CSV
        // ending in the last record.
        QVERIFY2(layout.contains("--xlsx") ? XlsxReader(path(output)).rows(1).size() == 400001
                                           : kept.endsWith("399999,text\r\n"),
            "neither the earlier output nor the new one whole");
    }
    // Only the output and the input may remain in out: no work folder and no temporary file.
    QStringList left { QFileInfo(output).fileName(), "rows.json" };
    left.sort();
    QCOMPARE(QDir(path("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), left);
#else
    QSKIP("signals are a Unix facility");
#endif
}

void TestConvertCli::keepsFolderTrees_data()
{
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QString>("extension");
    QTest::newRow("two lines") << QStringList {} << ".csv";
    QTest::newRow("table") << QStringList { "--table" } << ".csv";
    QTest::newRow("workbook") << QStringList { "--xlsx" } << ".xlsx";
}

void TestConvertCli::keepsFolderTrees()
{
    // Files of one name in several folders each get their own output, the same whatever the jobs; a FIFO
    // among them is skipped, not waited on.
    QFETCH(QStringList, layout);
    QFETCH(QString, extension);
    // Four files of one name at different depths, each holding its own place value.
    const QStringList inputs { "t/package.json", "t/x/package.json", "t/y/package.json", "t/y/z/package.json" };
    for (qsizetype at = 0; at < inputs.size(); ++at)
        write(inputs[at], QStringLiteral(R"({"at":"place%1"})").arg(at).toUtf8());
#ifdef Q_OS_UNIX
    // A FIFO with a .json name: opening it for reading would block until a writer came.
    QVERIFY(::mkfifo(QFile::encodeName(path("t/x/p.json")).constData(), 0600) == 0);
#endif
    QMap<QString, QByteArray> first;
    for (const QString jobs : { "1", "" }) {
        // out is removed before each run so outputs of the first run cannot pass for the second's.
        QDir(path("out")).removeRecursively();
        const Outcome outcome = convert(layout + (jobs.isEmpty() ? QStringList {} : QStringList { "--jobs", jobs })
            + QStringList { "--output-dir", "out", "t" });
        QCOMPARE(outcome.exitCode, 0);
#ifdef Q_OS_UNIX
        QCOMPARE(outcome.err, QByteArray("zentavo-convert: t/x/p.json: skipped: a FIFO\n"));
#endif
        QMap<QString, QByteArray> written;
        QDirIterator files(path("out"), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            // A workbook's other parts hold the time it was written.
            written.insert(QDir(path("out")).relativeFilePath(file),
                extension == ".xlsx" ? XlsxReader(file).member("xl/worksheets/sheet1.xml") : readBytes(file));
        }
        QStringList expected;
        // chopped(5) drops ".json": t/x/package.json is expected as t/x/package.csv under out,
        // keeping the folder t.
        for (const QString& input : inputs)
            expected << input.chopped(5) + extension;
        QCOMPARE(written.keys(), expected);
        for (qsizetype at = 0; at < inputs.size(); ++at)
            QVERIFY(written.value(inputs[at].chopped(5) + extension).contains("place" + QByteArray::number(at)));
        if (jobs == "1")
            first = written;
        else
            QCOMPARE(written, first);
    }
}

// Builds a main function without a GUI application that runs each private slot, calling init
// before each.
QTEST_GUILESS_MAIN(TestConvertCli)
#include "tst_convertcli.moc"

void TestConvertCli::convertsFolders()
{
    // A folder's JSON files and those of its subfolders, as the window's "Add All" finds them: by name
    // without regard to letter case, level by level; temporary files and other files are left alone.
    const QStringList names { "d/b.json", "d/A.json", "d/notes.txt", "d/~draft.json", "d/sub/c.json",
        "d/sub/deeper/e.json", "d/Sub2/F.JSON", "empty/sub/readme.md" };
    for (const QString& name : names)
        write(name, R"({"a":1)"); // each warns, which names the files in the order converted
    write("single.json", R"({"b":2})");
    // Names are compared without regard to case (A before b), and each level's files come before
    // the next level's: depth 1, then sub/c and Sub2/F, then sub/deeper/e.
    const QList<QByteArray> order { "d/A.json", "d/b.json", "d/sub/c.json", "d/Sub2/F.JSON", "d/sub/deeper/e.json" };
    // The folder keeps its name and its tree below the output folder, as cp -r keeps them; a file named
    // one by one goes straight into it. Files are named as they were given.
    const Outcome intoFolder = convert({ "--output-dir", "out", "empty", "d/", "single.json", "d/b.json" });
    QCOMPARE(intoFolder.exitCode, 0);
    const QByteArray emptyWarning
        = "zentavo-convert: " + QByteArray("empty") + ": no JSON files in this folder or its subfolders\n";
    QByteArray expected = emptyWarning;
    // d/b.json named alone warns once more, last.
    for (const QByteArray& name : order + QList<QByteArray> { "d/b.json" })
        expected += "zentavo-convert: " + name
            + ": the JSON is malformed at line 1, column 7: the file ends inside a value (converted leniently)\n";
    QCOMPARE(intoFolder.err, expected);
    QStringList tree;
    QDirIterator files(path("out"), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        tree << QDir(path("out")).relativeFilePath(files.next());
    tree.sort();
    QCOMPARE(tree,
        QStringList(
            { "b.csv", "d/A.csv", "d/Sub2/F.csv", "d/b.csv", "d/sub/c.csv", "d/sub/deeper/e.csv", "single.csv" }));
    // F.JSON is found despite its upper case, written as F.csv with the same content as any other
    // file here.
    QCOMPARE(readBytes(path("out/d/Sub2/F.csv")), readBytes(path("out/d/A.csv")));

    // Beside: each CSV in its input's folder.
    const Outcome beside = convert({ "--quiet", "d" });
    QCOMPARE(beside.exitCode, 0);
    QCOMPARE(beside.err, QByteArray());
    for (const char* csv : { "d/A.csv", "d/b.csv", "d/sub/c.csv", "d/sub/deeper/e.csv", "d/Sub2/F.csv" })
        QCOMPARE(readBytes(path(csv)), readBytes(path("out/d/A.csv")));
    // notes.txt is not JSON and ~draft.json counts as a temporary file; neither gets a CSV.
    QVERIFY(!QFile::exists(path("d/notes.csv")) && !QFile::exists(path("d/~draft.csv")));

    // Only folders without JSON files: said, and nothing failed.
    const Outcome nothing = convert({ "empty" });
    QCOMPARE(nothing.exitCode, 0);
    QCOMPARE(nothing.err, emptyWarning);
}

void TestConvertCli::severalAtOnceShowWhatOneAtATimeShows()
{
    // Large files first, so that small ones after them finish first; a missing file, one that is not
    // strict JSON and a CSV named twice in the middle: the same CSVs, the same lines in the same order,
    // the same exit status, whatever the number of jobs.
    QByteArray large = "[";
    for (int i = 0; i < 30000; ++i)
        large += (i ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(i) + R"(,"name":"n)"
            + QByteArray::number(i) + R"("})";
    large += "]";
    // The second copy's names start with m instead of n; both would write large.csv, so the second
    // is refused.
    QStringList files { write("one/large.json", large), write("two/large.json", large.replace("\"n", "\"m")) };
    for (int i = 0; i < 60; ++i) {
        // Just before s20, a missing file and one with no comma between its members are inserted.
        if (i == 20)
            files << "gone.json" << write("broken.json", R"({"a":1 "b":2})");
        // again/s07.json would also write s07.csv and comes after s07.json, so it is refused.
        if (i == 30)
            files << write("again/s07.json", R"({"again":true})");
        // s00.json to s59.json, zero-padded by arg; each "N:00" value is split at its colon in the
        // default layout.
        files << write(QStringLiteral("s%1.json").arg(i, 2, 10, QLatin1Char('0')),
            QStringLiteral(R"({"at":"%1:00","n":%1})").arg(i).toUtf8());
    }
    QVERIFY(QDir(m_dir->path()).mkpath("out"));
    for (const QStringList& layout : { QStringList {}, QStringList { "--table" } }) {
        QMap<QString, QByteArray> csvs;
        Outcome oneAtATime;
        for (const QString jobs : { "1", "4", "" }) {
            // out is emptied before each run so a stale CSV cannot satisfy the comparison.
            for (const QString& csv : QDir(path("out")).entryList(QDir::Files))
                QVERIFY(QFile::remove(path("out/" + csv)));
            QStringList arguments = layout;
            if (!jobs.isEmpty())
                arguments << "--jobs" << jobs;
            const Outcome outcome = convert(arguments + QStringList { "--output-dir", "out" } + files);
            QMap<QString, QByteArray> written;
            for (const QString& csv : QDir(path("out")).entryList(QDir::Files))
                written.insert(csv, readBytes(path("out/" + csv)));
            // The one-job run is the reference that later runs must equal exactly.
            if (jobs == "1") {
                oneAtATime = outcome;
                csvs = written;
                QCOMPARE(outcome.exitCode, 1);
                // The first of two inputs with one output keeps it.
                QCOMPARE(written.value("s07.csv"),
                    layout.isEmpty() ? QByteArray("at,n,\r\n7,00,7,\r\n") : QByteArray("at,n\r\n7:00,7\r\n"));
                // large.csv comes from one/large.json, whose names start with n.
                QVERIFY(written.value("large.csv").contains("n29999"));
                // The count of standard error lines fixes how many messages each layout gives.
                QCOMPARE(outcome.err.count('\n'), layout.isEmpty() ? 66 : 4);
                continue;
            }
            // Messages, status and every CSV must match the one-job run, whatever order the jobs
            // finished in.
            QCOMPARE(outcome.err, oneAtATime.err);
            QCOMPARE(outcome.exitCode, oneAtATime.exitCode);
            QCOMPARE(written, csvs);
        }
    }
}
