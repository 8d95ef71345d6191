/*
 * Drives ConversionRun against a TestHost that records every callback, and checks the outputs on
 * disk in a fresh temporary folder for each test. The host supplies the items, delimiter, layout
 * and save choice. Its onYield hook lets a test change those, move folders, call run() again or
 * throw while a run is under way. The helpers turn what the host heard into text and collect the
 * outputs under a folder, so whole runs can be compared, including runs with one job against runs
 * with several.
 */
#include "FileSizeLimit.h"
#include "TestFiles.h"
#include "TestHost.h"
#include "XlsxReader.h"

#include "conversion/ConversionRun.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

using namespace Main;

namespace {

// Each RunMessage as messageText words it, in the order it was shown.
QStringList messageTexts(const TestHost& host)
{
    QStringList texts;
    for (RunMessage message : host.messages)
        texts << messageText(message);
    return texts;
}

// What a host heard of each file, as text.
QStringList convertedTexts(const TestHost& host)
{
    QStringList texts;
    for (const ConvertedFile& file : host.converted) {
        // recordsFound is optional and is added to the text only when the run gave it.
        QString text = file.inputPath + " -> " + file.outputPath;
        if (file.recordsFound)
            text += " | " + describeRecordsFound(*file.recordsFound);
        for (const FileNote& note : file.notes)
            text += " | " + note.text;
        texts << text;
    }
    return texts;
}

// The outputs under `root` by their relative paths: a CSV's bytes, a workbook's sheet (its other parts
// hold the time it was written).
QMap<QString, QByteArray> outputsUnder(const QString& root)
{
    QMap<QString, QByteArray> outputs;
    // Hidden files are included so that a file whose name starts with a dot is still collected,
    // and subfolders are searched so outputs in "in/" or "out/" count.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // Drops the root and its separator to leave the path relative to root.
        const QString name = file.mid(root.size() + 1);
        if (name.endsWith(".xlsx"))
            outputs.insert(name, XlsxReader(file).member("xl/worksheets/sheet1.xml"));
        else if (!name.endsWith(".json"))
            outputs.insert(name, readBytes(file));
    }
    return outputs;
}

// Formats each report as "location line: description", so a whole report can be compared in one
// QCOMPARE or printed as failure text.
QStringList errorTexts(const TestHost& host)
{
    QStringList texts;
    for (const ErrorReport& report : host.errors)
        texts << QStringLiteral("%1 %2: %3").arg(report.location).arg(report.line).arg(report.description);
    return texts;
}

} // namespace

class TestConversionRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void takenOutputsAsTheWindowTakesThem_data();
    void takenOutputsAsTheWindowTakesThem();
    void emptyListShowsMessage();
    void missingFolderShowsMessage();
    void beyondInputIgnoresFolderText();
    void namesOutputFiles_data();
    void namesOutputFiles();
    void showsProgressAndEndsWithDone();
    void secondPressDuringRunDoesNothing();
    void changesDuringRunTakeEffect();
    void largeFileConvertsWhole();
    void openArrayDoesNotLeakIntoNextFile();
    void problemFilesAreReportedAndSkipped();
    void outputWouldReplaceInput();
    void failedWriteLeavesEarlierFile();
    void fullDiskLeavesEarlierFile_data();
    void fullDiskLeavesEarlierFile();
    void writesTables_data();
    void writesTables();
    void tableNeedsAUsableDelimiter_data();
    void tableNeedsAUsableDelimiter();
    void malformedTableFileIsReportedAndSkipped();
    void doesNotWriteThroughALink_data();
    void doesNotWriteThroughALink();
    void writesWorkbooks();
    void saysWhatIsTrueOfAFile_data();
    void saysWhatIsTrueOfAFile();
    void readsUtf16AsItsUtf8Twin_data();
    void readsUtf16AsItsUtf8Twin();
    void severalAtOnceTellWhatOneAtATimeTells_data();
    void severalAtOnceTellWhatOneAtATimeTells();
    void stopWhileSeveralAreUnderWay();

private:
    // Writes the file inside the temporary folder and returns its full path, which tests add to
    // the host's items.
    QString write(const QString& name, const QByteArray& bytes) { return writeFile(path(name), bytes); }
    QString path(const QString& name) const { return m_dir->filePath(name); }

    // Held by pointer so that each init can replace the folder, and replacing it destroys the
    // previous QTemporaryDir, which removes that folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    TestHost m_host;
};

void TestConversionRun::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The host is a member, so a fresh copy is needed to drop every call recorded and every hook
    // set by the previous test.
    m_host = TestHost();
}

// Two runs in a row, with no items, each end with NoFiles and their own message, and neither
// starts a file or tells any progress.
void TestConversionRun::emptyListShowsMessage()
{
    ConversionRun run(m_host);
    QCOMPARE(run.run().outcome, RunSummary::Outcome::NoFiles);
    QCOMPARE(run.run().outcome, RunSummary::Outcome::NoFiles); // the busy flag was cleared
    QCOMPARE(messageTexts(m_host), QStringList({ "No files added.", "No files added." }));
    QVERIFY(m_host.progress.isEmpty());
    QVERIFY(m_host.started.isEmpty());
}

// With ToFolder and a folder that does not exist, the run stops before any file is written,
// neither in that folder nor beside the input.
void TestConversionRun::missingFolderShowsMessage()
{
    m_host.items << write("a.json", R"({"a":1})");
    m_host.save = SaveChoice::ToFolder;
    m_host.folder = path("nowhere");
    ConversionRun run(m_host);
    QCOMPARE(run.run().outcome, RunSummary::Outcome::NoFolder);
    QCOMPARE(messageTexts(m_host), QStringList({ "Folder does not exist. Please select another folder." }));
    QVERIFY(!QFile::exists(path("nowhere/a.csv")));
    QVERIFY(!QFile::exists(path("a.csv")));
    QVERIFY(!run.isBusy());
}

// TestHost saves beside the input by default, so a folder text naming nowhere is never consulted.
void TestConversionRun::beyondInputIgnoresFolderText()
{
    m_host.items << write("a.json", R"({"a":1})");
    m_host.folder = path("nowhere");
    ConversionRun run(m_host);
    const RunSummary summary = run.run();
    QCOMPARE(summary.outcome, RunSummary::Outcome::Finished);
    QCOMPARE(summary.converted, 1);
    // The two-line layout gives a line of names and a line of values, each value followed by the
    // delimiter and each line ended by CR LF.
    QCOMPARE(readBytes(path("a.csv")), QByteArray("a,\r\n1,\r\n"));
}

void TestConversionRun::namesOutputFiles_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<SaveChoice>("save");
    QTest::addColumn<QString>("folderText");
    QTest::addColumn<QString>("output");
    // Only the last extension is replaced, so "orders.2021.json" becomes "orders.2021.csv".
    QTest::newRow("beside input, last extension goes") << "in/orders.2021.json" << SaveChoice::BesideInput << ""
                                                       << "in/orders.2021.csv";
    QTest::newRow("beside input, no extension") << "in/readme" << SaveChoice::BesideInput << ""
                                                << "in/readme.csv";
    // A name that is only a dot and an extension has ".csv" appended instead of having anything
    // replaced.
    QTest::newRow("beside input, dot first") << "in/.json" << SaveChoice::BesideInput << ""
                                             << "in/.json.csv";
    QTest::newRow("to folder") << "in/a.json" << SaveChoice::ToFolder << "out"
                               << "out/a.csv";
    QTest::newRow("to folder with trailing separator") << "in/a.json" << SaveChoice::ToFolder << "out/"
                                                       << "out/a.csv";
}

void TestConversionRun::namesOutputFiles()
{
    QFETCH(QString, input);
    QFETCH(SaveChoice, save);
    QFETCH(QString, folderText);
    QFETCH(QString, output);
    // "out" is made for every row, though only the ToFolder rows write into it.
    QVERIFY(QDir(m_dir->path()).mkpath("out"));
    m_host.items << write(input, R"({"a":1})");
    m_host.save = save;
    // An empty folderText in the data means a null folder and not the temporary folder's own path.
    m_host.folder = folderText.isEmpty() ? QString() : path(folderText);
    ConversionRun run(m_host);
    QCOMPARE(run.run().converted, 1);
    QCOMPARE(readBytes(path(output)), QByteArray("a,\r\n1,\r\n"));
    // With Unset and no folder, outputPathFor gives only the output's file name, for example
    // "readme.csv" for "in/readme".
    QCOMPARE(outputPathFor(path(input), SaveChoice::Unset, QString()), QFileInfo(output).fileName());
}

void TestConversionRun::showsProgressAndEndsWithDone()
{
    // The second file is empty and still counts as converted.
    m_host.items << write("one.json", R"({"a":1})") << write("two.json", "");
    ConversionRun run(m_host);
    const RunSummary summary = run.run();
    QCOMPARE(summary.converted, 2);
    QCOMPARE(summary.failed, 0);
    QCOMPARE(messageTexts(m_host), QStringList({ "Done." }));
    QVERIFY(m_host.errors.isEmpty());
    // File 1: its share of the list, then its one piece. File 2 is empty: no pieces.
    QCOMPARE(m_host.progress, QList<double>({ 50, 100, 100, 0 }));
    // Each file sets a caption and the run's end sets it back to "Progress Bar". The final 0 in
    // the progress list comes at the same point, as it does for the one-file run in
    // largeFileConvertsWhole.
    QCOMPARE(m_host.captions, QStringList({ "Processing: one.json", "Processing: two.json", "Progress Bar" }));
    QCOMPARE(m_host.started, QStringList({ "1/2 " + path("one.json"), "2/2 " + path("two.json") }));
    QCOMPARE(m_host.finished.size(), 1);
    QCOMPARE(m_host.finished[0].converted, 2);
    // Running one file at a time, the run pauses half a second after each file.
    QCOMPARE(m_host.pauses, QList<double>({ 0.5, 0.5 }));
    // Each file's start and commit, file 1's piece, and the run's end.
    QCOMPARE(m_host.yields, 2 * 2 + 1 + 1);
    // An empty input still gives a CSV: two empty lines.
    QCOMPARE(readBytes(path("two.csv")), QByteArray("\r\n\r\n"));
    QVERIFY(!run.isBusy());
}

// The hook calls run() again from inside each of the four yields of a one-file run: its start, its
// one piece, its commit and the run's end. Each inner call answers AlreadyRunning and shows
// nothing, so only the outer "Done." is shown.
void TestConversionRun::secondPressDuringRunDoesNothing()
{
    m_host.items << write("a.json", R"({"a":1})");
    ConversionRun run(m_host);
    QList<RunSummary::Outcome> inner;
    m_host.onYield = [&](int) {
        QVERIFY(run.isBusy());
        inner << run.run().outcome;
    };
    QCOMPARE(run.run().outcome, RunSummary::Outcome::Finished);
    QCOMPARE(inner, QList<RunSummary::Outcome>(4, RunSummary::Outcome::AlreadyRunning));
    QCOMPARE(messageTexts(m_host), QStringList({ "Done." }));
}

void TestConversionRun::changesDuringRunTakeEffect()
{
    QVERIFY(QDir(m_dir->path()).mkpath("first"));
    QVERIFY(QDir(m_dir->path()).mkpath("second"));
    m_host.items << write("a.json", R"({"a":1})") << write("b.json", R"({"b":2})");
    m_host.save = SaveChoice::ToFolder;
    m_host.folder = path("first");
    // While file 1 is read (its second yield), the folder text changes and a file is added: the next
    // file goes to the new folder, and the added file waits for the next run.
    m_host.onYield = [&](int number) {
        // The second yield comes while file 1 is being read, after the yield at its start.
        if (number == 2) {
            m_host.folder = path("second");
            // c.json is never written to disk; it is enough that the run does not try to convert
            // it.
            m_host.items << path("c.json");
        }
    };
    ConversionRun run(m_host);
    QCOMPARE(run.run().converted, 2);
    QCOMPARE(readBytes(path("first/a.csv")), QByteArray("a,\r\n1,\r\n"));
    QCOMPARE(readBytes(path("second/b.csv")), QByteArray("b,\r\n2,\r\n"));
    QVERIFY(m_host.errors.isEmpty());
    QCOMPARE(m_host.progress.first(), 50.0);
    // The run's progress uses the item count as it is now: file 2 of 3 items gives 200/3, about
    // 66.67, and not 100.
    QCOMPARE(m_host.progress.at(2), 200.0 / 3); // file 2 of what is now three items
}

void TestConversionRun::largeFileConvertsWhole()
{
    // 19,000 one-member documents, some 255,000 characters: four pieces, values across every boundary.
    QByteArray text;
    QByteArray header;
    QByteArray data;
    for (int i = 0; i < 19000; ++i) {
        text += "{\"key\":" + QByteArray::number(i) + "}\n";
        header += "key | ";
        data += QByteArray::number(i) + " | ";
    }
    // The file must take exactly four pieces of 65,536 bytes. Its size is 19,000 × 9 bytes of
    // braces, key and newline plus 83,890 digits, which is 254,890 bytes.
    QVERIFY(text.size() > 3 * 65536 && text.size() <= 4 * 65536);
    m_host.items << write("large.json", text);
    m_host.delimiterText = " | ";
    ConversionRun run(m_host);
    QCOMPARE(run.run().converted, 1);
    // The two-line layout repeats "key" once per record, and the delimiter follows every value,
    // the last one included.
    QCOMPARE(readBytes(path("large.csv")), header + "\r\n" + data + "\r\n");
    // Progress by the bytes read, a piece of 65,536 at a time.
    const auto size = static_cast<double>(text.size());
    // The run's 100 for its only file comes first, then the file's progress after each piece:
    // 65,536 × k × 100 / 254,890 gives about 25.71, 51.42 and 77.13, then 100 after the fourth
    // piece, then the reset to 0.
    QCOMPARE(m_host.progress, QList<double>({ 100, 6553600 / size, 13107200 / size, 19660800 / size, 100, 0 }));
    QCOMPARE(m_host.yields, 1 + 4 + 2); // the file's start, its pieces, its commit, the run's end
}

void TestConversionRun::openArrayDoesNotLeakIntoNextFile()
{
    m_host.items << write("open.json", R"({"tags":["a:b"]})") << write("plain.json", R"({"k":"v"})");
    ConversionRun run(m_host);
    run.run();
    QCOMPARE(readBytes(path("open.csv")), QByteArray("tags,\r\na,\r\n"));
    // plain.csv holds only its own member, so nothing of open.json's array is carried into the
    // next file.
    QCOMPARE(readBytes(path("plain.csv")), QByteArray("k,\r\nv,\r\n"));
}

void TestConversionRun::problemFilesAreReportedAndSkipped()
{
    // A missing input beside an earlier CSV of its name, a folder in the list, an output path that is
    // a folder, and a good file last: three reports, one each, and the run goes on to "Done.".
    const QString gone = path("gone.json");
    // An earlier CSV beside the missing input must be left as it was.
    write("gone.csv", "earlier");
    QVERIFY(QDir(m_dir->path()).mkpath("listed.json"));
    write("blocked.json", R"({"a":1})");
    // A folder standing at the output path makes the write fail for blocked.json.
    QVERIFY(QDir(m_dir->path()).mkpath("blocked.csv"));
    m_host.items << gone << path("listed.json") << path("blocked.json") << write("good.json", R"({"a":1})");
    ConversionRun run(m_host);
    const RunSummary summary = run.run();
    QCOMPARE(summary.converted, 1);
    QCOMPARE(summary.failed, 3);
    QCOMPARE(m_host.errors.size(), 3);
    // Read failures are reported under Main.ReadFileToStringFSO and write failures under
    // Form1.PushButton7_Click.
    QCOMPARE(m_host.errors[0].location, QStringLiteral("Main.ReadFileToStringFSO"));
    QVERIFY2(
        m_host.errors[0].description.startsWith("Cannot read \"" + gone + "\""), qPrintable(errorTexts(m_host)[0]));
    QCOMPARE(m_host.errors[1].location, QStringLiteral("Main.ReadFileToStringFSO"));
    QCOMPARE(m_host.errors[1].description, "Cannot read \"" + path("listed.json") + "\": it is a folder");
    QCOMPARE(m_host.errors[2].location, QStringLiteral("Form1.PushButton7_Click"));
    QVERIFY2(m_host.errors[2].description.startsWith("Cannot write \"" + path("blocked.csv") + "\""),
        qPrintable(errorTexts(m_host)[2]));
    QCOMPARE(readBytes(path("gone.csv")), QByteArray("earlier"));
    QVERIFY(!QFile::exists(path("listed.csv")));
    QCOMPARE(readBytes(path("good.csv")), QByteArray("a,\r\n1,\r\n"));
    QCOMPARE(messageTexts(m_host), QStringList({ "Done." }));
    // No temporary file is left behind.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files),
        QStringList({ "blocked.json", "gone.csv", "good.csv", "good.json" }));
}

void TestConversionRun::outputWouldReplaceInput()
{
    const QString input = write("data.csv", R"({"a":1})");
    m_host.items << input << write("next.json", R"({"b":2})");
    ConversionRun run(m_host);
    const RunSummary summary = run.run();
    QCOMPARE(summary.failed, 1);
    QCOMPARE(errorTexts(m_host),
        QStringList({ "Form1.PushButton7_Click 13: Cannot convert \"" + input + "\": the CSV file would replace it" }));
    QCOMPARE(readBytes(input), QByteArray(R"({"a":1})"));
    QCOMPARE(readBytes(path("next.csv")), QByteArray("b,\r\n2,\r\n"));
}

void TestConversionRun::failedWriteLeavesEarlierFile()
{
    // While the input is read, its folder moves away: the finished CSV cannot take the place of the
    // earlier one, which stays as it was, and the next file still converts.
    write("in/data.csv", "earlier");
    m_host.items << write("in/data.json", R"({"a":1})") << write("next.json", R"({"b":2})");
    m_host.onYield = [&](int number) {
        // The second yield falls while in/data.json is being read, so the folder moves after the
        // input was opened and before the CSV is put in place.
        if (number == 2)
            QVERIFY(QDir(m_dir->path()).rename("in", "moved"));
    };
    ConversionRun run(m_host);
    const RunSummary summary = run.run();
    QCOMPARE(summary.failed, 1);
    QCOMPARE(summary.converted, 1);
    QCOMPARE(m_host.errors.size(), 1);
    // The report gives 17 as its line.
    QCOMPARE(m_host.errors[0].line, 17);
    QVERIFY2(m_host.errors[0].description.startsWith("Cannot write \"" + path("in/data.csv") + "\""),
        qPrintable(errorTexts(m_host)[0]));
    QCOMPARE(readBytes(path("moved/data.csv")), QByteArray("earlier"));
    // The moved folder holds only its two original files, so no temporary file was left there.
    QCOMPARE(QDir(path("moved")).entryList(QDir::Files), QStringList({ "data.csv", "data.json" }));
    QCOMPARE(readBytes(path("next.csv")), QByteArray("b,\r\n2,\r\n"));
    QCOMPARE(messageTexts(m_host), QStringList({ "Done." }));
}

void TestConversionRun::fullDiskLeavesEarlierFile_data()
{
    // Where the disk fills up: each row's CSV meets the file size limit in another place. Lines under
    // 128 KiB are held in memory, longer ones go on in a temporary file.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("table");
    QByteArray manyKeys = "{";
    // 10,000 keys from "k00000" to "k09999". The header line then holds 10,000 × 7 bytes, 70,000
    // in all: over the 65,536-byte limit, yet under 128 KiB, so it fails while being written to
    // data.csv.
    for (int i = 0; i < 10000; ++i)
        manyKeys += "\"k" + QByteArray::number(i).rightJustified(5, '0') + "\":1,";
    // Turns the last trailing comma into the closing brace.
    manyKeys.back() = '}';
    QTest::newRow("in the header line") << manyKeys << 64 * 1024 << 17 << "data.csv" << false;
    // A 100 KiB value: the header line is tiny, and the data line alone is over the 64 KiB limit.
    QTest::newRow("in the data line") << "{\"a\":\"" + QByteArray(100 * 1024, 'x') + "\"}" << 64 * 1024 << 17
                                      << "data.csv" << false;
    QTest::newRow("in a spilled temporary file")
        << "{\"a\":\"" + QByteArray(5 << 20, 'x') + "\"}" << (1 << 20) << 16 << "" << false;
    // 300 records give a names line of 600 bytes and a values line of 600 bytes, each under the
    // 1,000-byte limit, but together about 1,204 bytes, so the limit is met only when the file is
    // flushed at the end.
    QTest::newRow("at the final flush") << QByteArray(R"({"a":1})").repeated(300) << 1000 << 17 << "data.csv" << false;
    // Rows held in memory (under 128 KiB), the CSV over the limit.
    QTest::newRow("table, in its rows") << QByteArray("{\"a\":\"" + QByteArray(100, 'x') + "\"}\n").repeated(1000)
                                        << 64 * 1024 << 16 << "data.csv" << true;
    // Rows made before a column came go to a scratch file; rows made with every column, straight to the CSV.
    QTest::newRow("table, rows kept aside")
        << "{\"b\":1}\n" + QByteArray("{\"a\":\"" + QByteArray(1000, 'x') + "\"}\n").repeated(12000) << (4 << 20) << 16
        << "" << true;
    // The same rows without the earlier "b" record are written straight to data.csv, which meets
    // the limit itself.
    QTest::newRow("table, rows written straight")
        << QByteArray("{\"a\":\"" + QByteArray(1000, 'x') + "\"}\n").repeated(12000) << (4 << 20) << 16 << "data.csv"
        << true;
}

void TestConversionRun::fullDiskLeavesEarlierFile()
{
#ifdef Q_OS_UNIX
    QFETCH(QByteArray, json);
    QFETCH(int, limit);
    QFETCH(int, line);
    QFETCH(QString, target);
    QFETCH(bool, table);
    write("data.csv", "earlier");
    m_host.items << write("data.json", json) << write("next.json", R"({"b":2})");
    if (table)
        m_host.csv.layout = CsvLayout::Table;
    ConversionRun run(m_host);
    RunSummary summary;
    {
        // The limit lasts only for this block, so next.json's small output still fits within it
        // and the checks afterwards are not limited.
        const FileSizeLimit full(static_cast<rlim_t>(limit));
        summary = run.run();
    }
    QCOMPARE(summary.failed, 1);
    QCOMPARE(summary.converted, 1);
    const QString named
        = target.isEmpty() ? "a temporary file in \"" + m_dir->path() + "\"" : "\"" + path(target) + "\"";
    QCOMPARE(errorTexts(m_host),
        QStringList(
            { QStringLiteral("Form1.PushButton7_Click %1: Cannot write %2: File too large").arg(line).arg(named) }));
    QCOMPARE(readBytes(path("data.csv")), QByteArray("earlier"));
    // The table layout puts no delimiter after a row's last value, unlike the two-line layout.
    QCOMPARE(readBytes(path("next.csv")), table ? QByteArray("b\r\n2\r\n") : QByteArray("b,\r\n2,\r\n"));
    QCOMPARE(
        QDir(m_dir->path()).entryList(QDir::Files), QStringList({ "data.csv", "data.json", "next.csv", "next.json" }));
    QCOMPARE(messageTexts(m_host), QStringList({ "Done." }));
#else
    QSKIP("the file size limit is a Unix facility");
#endif
}

// Two records, {"a":1,"b":"x, y"} and {"a":2}. In two lines every value of every record goes into
// one row, with the names repeated as "a;b;a;". The table has one header of distinct columns and
// one row per record, and the missing "b" gives an empty cell, "2;". With ";" as the delimiter,
// "x, y" needs no quotes.
void TestConversionRun::writesTables_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<QByteArray>("csv");
    const QByteArray bom = "\xEF\xBB\xBF";
    QTest::newRow("two lines") << int(CsvLayout::TwoLines) << false << QByteArray("a;b;a;\r\n1;x, y;2;\r\n");
    QTest::newRow("two lines, byte-order mark") << int(CsvLayout::TwoLines) << true << bom + "a;b;a;\r\n1;x, y;2;\r\n";
    QTest::newRow("table") << int(CsvLayout::Table) << false << QByteArray("a;b\r\n1;x, y\r\n2;\r\n");
    QTest::newRow("table, byte-order mark") << int(CsvLayout::Table) << true << bom + "a;b\r\n1;x, y\r\n2;\r\n";
}

void TestConversionRun::writesTables()
{
    QFETCH(int, layout);
    QFETCH(bool, bom);
    QFETCH(QByteArray, csv);
    m_host.items << write("in.json", "{\"a\":1,\"b\":\"x, y\"}\n{\"a\":2}\n");
    m_host.delimiterText = ";";
    m_host.csv.layout = static_cast<CsvLayout>(layout);
    m_host.csv.byteOrderMark = bom;
    ConversionRun run(m_host);
    QCOMPARE(run.run().converted, 1);
    QCOMPARE(readBytes(path("in.csv")), csv);
    QVERIFY(m_host.errors.isEmpty());
    QCOMPARE(messageTexts(m_host), QStringList({ "Done." }));
    // The progress ends at 0 in either layout.
    QCOMPARE(m_host.progress.last(), 0.0);
}

// One row per record needs a delimiter that holds no quote, CR or LF. An empty one gives
// NoDelimiter and the others give UnusableDelimiter.
void TestConversionRun::tableNeedsAUsableDelimiter_data()
{
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");
    const int none = static_cast<int>(RunSummary::Outcome::NoDelimiter);
    const int unusable = static_cast<int>(RunSummary::Outcome::UnusableDelimiter);
    const QString holding = "One row per record cannot use a delimiter holding a quote or a line break.";
    QTest::newRow("none") << "" << none << "One row per record needs a delimiter.";
    QTest::newRow("a quote") << "\"" << unusable << holding;
    QTest::newRow("a quote among others") << "|\"|" << unusable << holding;
    QTest::newRow("CR") << "\r" << unusable << holding;
    QTest::newRow("LF") << "a\nb" << unusable << holding;
}

void TestConversionRun::tableNeedsAUsableDelimiter()
{
    QFETCH(QString, delimiter);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    m_host.items << write("in.json", "{\"a\":1}");
    m_host.delimiterText = delimiter;
    m_host.csv.layout = CsvLayout::Table;
    ConversionRun run(m_host);
    QCOMPARE(static_cast<int>(run.run().outcome), outcome);
    QCOMPARE(messageTexts(m_host), QStringList({ message }));
    // The check comes before any file is started, so no CSV is made and the run is no longer busy.
    QVERIFY(m_host.started.isEmpty());
    QVERIFY(!QFile::exists(path("in.csv")));
    QVERIFY(!run.isBusy());
}

void TestConversionRun::malformedTableFileIsReportedAndSkipped()
{
    write("bad.csv", "earlier");
    m_host.items << write("bad.json", "{\"a\":1}\n{\"a\":tru}\n") << write("good.json", "[{\"a\":1}]");
    m_host.csv.layout = CsvLayout::Table;
    ConversionRun run(m_host);
    const RunSummary summary = run.run();
    QCOMPARE(summary.failed, 1);
    QCOMPARE(summary.converted, 1);
    QCOMPARE(errorTexts(m_host),
        QStringList({ "Form1.PushButton7_Click 16: Cannot convert \"" + path("bad.json")
            + "\": line 2, column 9: invalid literal" }));
    QCOMPARE(readBytes(path("bad.csv")), QByteArray("earlier"));
    // An array holding one record gives the same single row as a bare record would.
    QCOMPARE(readBytes(path("good.csv")), QByteArray("a\r\n1\r\n"));
    QCOMPARE(
        QDir(m_dir->path()).entryList(QDir::Files), QStringList({ "bad.csv", "bad.json", "good.csv", "good.json" }));
}

namespace {

// `text` in UTF-16 of the byte order given, after its byte-order mark.
QStringList noteTexts(const Main::ConvertedFile& file)
{
    QStringList texts;
    for (const Main::FileNote& note : file.notes)
        texts << note.text;
    return texts;
}

// Starts with the byte-order mark for the chosen order, then writes each UTF-16 code unit as two
// bytes. "{" (0x007B) becomes 7B 00 little-endian and 00 7B big-endian, and a character beyond the
// BMP arrives from QString as two units.
QByteArray utf16(const QByteArray& utf8, bool littleEndian)
{
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar unit : QString::fromUtf8(utf8)) {
        const char low = static_cast<char>(unit.unicode() & 0xFF);
        const char high = static_cast<char>(unit.unicode() >> 8);
        bytes.append(littleEndian ? low : high).append(littleEndian ? high : low);
    }
    return bytes;
}

} // namespace

void TestConversionRun::doesNotWriteThroughALink_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("dangling"); // the link leads nowhere yet
    QTest::newRow("two lines") << static_cast<int>(CsvLayout::TwoLines) << false;
    QTest::newRow("table") << static_cast<int>(CsvLayout::Table) << false;
    QTest::newRow("a link to no file") << static_cast<int>(CsvLayout::TwoLines) << true;
}

void TestConversionRun::doesNotWriteThroughALink()
{
    QFETCH(int, layout);
    QFETCH(bool, dangling);
#ifdef Q_OS_WIN
    QSKIP("Making symbolic links needs rights that Windows users seldom have");
#endif
    // in.csv is made a symbolic link to target, which is either a file holding "keep me" or
    // nothing at all.
    const QString target = dangling ? path("nothing.txt") : write("precious.txt", "keep me");
    QVERIFY(QFile::link(target, path("in.csv")));
    m_host.items << write("in.json", R"({"a":1})") << write("next.json", R"({"b":2})");
    m_host.csv.layout = static_cast<CsvLayout>(layout);
    ConversionRun run(m_host);
    const RunSummary summary = run.run();
    QCOMPARE(summary.failed, 1);
    QCOMPARE(summary.converted, 1);
    QCOMPARE(errorTexts(m_host),
        QStringList({ "Form1.PushButton7_Click 15: Cannot write \"" + path("in.csv") + "\": it is a symbolic link" }));
    // The link itself is left in place, still pointing at the same target.
    QCOMPARE(QFileInfo(path("in.csv")).symLinkTarget(), target);
    if (dangling)
        QVERIFY(!QFileInfo::exists(target));
    else
        QCOMPARE(readBytes(target), QByteArray("keep me"));
    QVERIFY(QFileInfo::exists(path("next.csv")));
}

void TestConversionRun::writesWorkbooks()
{
    // A workbook beside its input; one that cannot be written leaves the earlier one, and no temporary
    // file, and the run goes on.
    write("long.xlsx", "earlier");
    // "00123" must stay text and not become a number. The second file's text is 32,768 characters
    // long, one more than a cell holds.
    m_host.items << write("in.json", R"([{"a":"00123","b":1.5}])")
                 << write("long.json", "{\"a\":\"" + QByteArray(32768, 'x') + "\"}");
    m_host.csv.layout = CsvLayout::Workbook;
    // The workbook layout uses no delimiter, so an empty one must not stop the run.
    m_host.delimiterText.clear(); // plays no part
    ConversionRun run(m_host);
    const RunSummary summary = run.run();
    QCOMPARE(summary.converted, 1);
    QCOMPARE(summary.failed, 1);
    QCOMPARE(m_host.converted.first().outputPath, path("in.xlsx"));
    // Readable as any new file is, though written as a temporary one first.
    QCOMPARE(QFileInfo(path("in.xlsx")).permissions(), QFileInfo(path("in.json")).permissions());
    QCOMPARE(XlsxReader(path("in.xlsx")).rows(),
        (QList<QList<XlsxCell>>({ { { "s", "a" }, { "s", "b" } }, { { "s", "00123" }, { "n", "1.5" } } })));
    QCOMPARE(errorTexts(m_host),
        QStringList({ "Form1.PushButton7_Click 16: Cannot convert \"" + path("long.json")
            + "\": a text of 32,768 characters in record 1, column \"a\" (a cell holds at most 32,767)" }));
    QCOMPARE(readBytes(path("long.xlsx")), QByteArray("earlier"));
    QCOMPARE(
        QDir(m_dir->path()).entryList(QDir::Files), QStringList({ "in.json", "in.xlsx", "long.json", "long.xlsx" }));
#ifdef Q_OS_UNIX
    // A full disk while the workbook is written: the same.
    m_host.errors.clear();
    // Only in.json is run again, while in.xlsx from the first pass is still there.
    m_host.items = QStringList { path("in.json") };
    RunSummary full;
    {
        // 3,000 bytes is too few for the workbook, so writing it fails.
        const FileSizeLimit limit(3000);
        full = run.run();
    }
    QCOMPARE(full.failed, 1);
    QCOMPARE(errorTexts(m_host),
        QStringList({ "Form1.PushButton7_Click 16: Cannot write \"" + path("in.xlsx") + "\": File too large" }));
    // The earlier in.xlsx is still a readable workbook after the failed write.
    QVERIFY(XlsxReader(path("in.xlsx")).isValid());
    QCOMPARE(
        QDir(m_dir->path()).entryList(QDir::Files), QStringList({ "in.json", "in.xlsx", "long.json", "long.xlsx" }));
#endif
}

void TestConversionRun::saysWhatIsTrueOfAFile_data()
{
    // The two-line layout converts every file; what it says of one must be true of its bytes.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QStringList>("notes");
    // Builds the note for JSON that was malformed at the given place and converted leniently.
    const auto malformed = [](const char* place) {
        return QStringList { QStringLiteral("the JSON is malformed at %1 (converted leniently)").arg(place) };
    };
    // Builds the note for a file whose names and values do not line up, given both counts.
    const auto apart = [](int names, int values) {
        return QStringList {
            QStringLiteral("the columns do not line up (%1 names, %2 values)").arg(names).arg(values)
        };
    };
    QTest::newRow("strict, lined up") << QByteArray(R"({"a":1,"b":"x"})") << "," << QStringList();
    // Two values on CR LF lines, one of them an empty array, still line up.
    QTest::newRow("two values, lined up") << QByteArray("{\"a\":1}\r\n{\"b\":[]}") << "," << QStringList();
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"a\":1}") << "," << QStringList();
    // Column 8 is where "b" starts, just after the space where the comma should be.
    QTest::newRow("a comma missing") << QByteArray(R"({"a":1 "b":2})") << ","
                                     << malformed("line 1, column 8: expected ',' or '}'") + apart(1, 3);
    QTest::newRow("a comma too many") << QByteArray(R"({"a":1,"b":2,})") << ","
                                      << malformed("line 1, column 14: expected a member name") + apart(2, 3);
    QTest::newRow("one broken line of JSON Lines")
        << QByteArray("{\"a\":1}\n{\"a\":2\n{\"a\":3}\n") << "," << malformed("line 3, column 1: expected ',' or '}'");
    QTest::newRow("ends inside a value") << QByteArray(R"({"a":1,"b":)") << ","
                                         << malformed("line 1, column 12: the file ends inside a value");
    QTest::newRow("a raw tab in a string, CR LF lines")
        << QByteArray("{\r\n\"a\":\r\n\"x\ty\"}") << ","
        << malformed("line 3, column 3: a control character in a string must be escaped");
    QTest::newRow("a time") << QByteArray(R"({"t":"10:20:30"})") << "," << apart(1, 3);
    QTest::newRow("a URL") << QByteArray(R"({"u":"https://example.org/a"})") << "," << apart(1, 2);
    QTest::newRow("a Windows path") << QByteArray(R"({"p":"C:\\temp\\x"})") << "," << apart(1, 2);
    // Brackets inside a string are text and not structure, so no note is given.
    QTest::newRow("brackets in a value") << QByteArray(R"({"a":"[x]","b":2})") << "," << QStringList();
    QTest::newRow("a value holding the delimiter") << QByteArray(R"({"a":"x;y"})") << ";" << apart(1, 2);
    QTest::newRow("a longer delimiter, lined up") << QByteArray(R"({"a":"x:","b":2})") << "::" << apart(2, 3);
    // The same time value as the "a time" row gives no note when there is no delimiter.
    QTest::newRow("no delimiter: nothing to line up") << QByteArray(R"({"t":"10:20:30"})") << "" << QStringList();
    // Bytes that are not UTF-8 are a fault of the JSON, said once, where they are.
    QTest::newRow("not UTF-8") << QByteArray("{\"a\":\"caf\xE9\"}") << ","
                               << QStringList { "the JSON is malformed at line 1, column 10: invalid UTF-8 (converted "
                                                "leniently)" };
    QTest::newRow("not UTF-8 after a wide character, on line 2")
        << QByteArray("{\"\xF0\x9F\x98\x80\":\n\"\xC3\xA9\xC3\"}") << ","
        << QStringList { "the JSON is malformed at line 2, column 3: invalid UTF-8 (converted leniently)" };
    // Column 7 is the invalid byte, right after the opening quote of the value.
    QTest::newRow("not UTF-8 where a quote was")
        << QByteArray("{\"a\":\"\xFF\" \"b\":1}") << ","
        << QStringList { "the JSON is malformed at line 1, column 7: invalid UTF-8 (converted leniently)" }
            + apart(1, 3);
    // The first fault, the missing ':' at column 6, gives the malformed note. The later invalid
    // byte at column 14 gets a note of its own, naming what it was read as.
    QTest::newRow("malformed before bytes that are not UTF-8")
        << QByteArray("{\"a\" 1, \"b\":\"\xFF\"}") << ","
        << QStringList { "the JSON is malformed at line 1, column 6: expected ':' (converted leniently)",
               "line 1, column 14 is not UTF-8 (read as U+FFFD)" };
    // Column 6 is where the number starts. The number is left out, and the counts that follow are
    // 1 name and 2 values.
    QTest::newRow("a number too large for the layout")
        << QByteArray(R"({"n":1e30,"m":"x"})") << ","
        << QStringList { "line 1, column 6: a number too large for the two-line layout was left out" } + apart(1, 2);
    QTest::newRow("empty") << QByteArray() << "," << QStringList { "no JSON values" };
    QTest::newRow("whitespace only") << QByteArray(" \r\n\t") << "," << QStringList { "no JSON values" };
    // The length 14 is given because the literal holds NUL bytes, which would end it if it were
    // read as a C string. That is 7 characters of 2 bytes each.
    QTest::newRow("UTF-16 without a byte-order mark") << QByteArray("{\0\"\0a\0\"\0:\0"
                                                                    "1\0}\0",
        14) << "," << malformed("line 1, column 2: looks like UTF-16 without a byte-order mark") + apart(1, 3);
    // Offset 14 is after the 2-byte mark and the 6 characters {"a":" before x, so 00 D8 puts a
    // high surrogate with no low one before "x", at column 7.
    QTest::newRow("UTF-16 with a lone surrogate")
        << utf16(R"({"a":"xy"})", true).insert(14, QByteArray("\x00\xD8", 2)) << ","
        << QStringList { "line 1, column 7 is not UTF-16 (read as U+FFFD)" };
}

// The two-line layout converts every one of these files, and its notes must match the expected
// ones in order.
void TestConversionRun::saysWhatIsTrueOfAFile()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, delimiter);
    QFETCH(QStringList, notes);
    m_host.items << write("in.json", json);
    m_host.delimiterText = delimiter;
    ConversionRun run(m_host);
    QCOMPARE(run.run().converted, 1);
    QCOMPARE(m_host.converted.size(), 1);
    QStringList texts;
    for (const FileNote& note : m_host.converted.first().notes)
        texts << note.text;
    QCOMPARE(texts, notes);
}

void TestConversionRun::readsUtf16AsItsUtf8Twin_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("littleEndian");
    QTest::addColumn<bool>("secondMark"); // a U+FEFF after the byte-order mark: not JSON in either
    QTest::newRow("two lines, little-endian") << static_cast<int>(CsvLayout::TwoLines) << true << false;
    QTest::newRow("two lines, big-endian") << static_cast<int>(CsvLayout::TwoLines) << false << false;
    QTest::newRow("table, little-endian") << static_cast<int>(CsvLayout::Table) << true << false;
    QTest::newRow("table, big-endian") << static_cast<int>(CsvLayout::Table) << false << false;
    QTest::newRow("two lines, a second mark") << static_cast<int>(CsvLayout::TwoLines) << true << true;
    QTest::newRow("table, a second mark") << static_cast<int>(CsvLayout::Table) << false << true;
}

void TestConversionRun::readsUtf16AsItsUtf8Twin()
{
    QFETCH(int, layout);
    QFETCH(bool, littleEndian);
    QFETCH(bool, secondMark);
    // Long enough that blocks are cut inside characters of both encodings.
    QByteArray json = "[";
    // Each record holds characters of two and four bytes in UTF-8; the four-byte one takes two
    // units in UTF-16.
    for (int record = 0; record < 3000; ++record)
        json += "{\"name\":\"Zo\xC3\xAB\",\"mood\":\"\xF0\x9F\x98\x80\",\"n\":" + QByteArray::number(record) + "},\r\n";
    // The last record ends with a three-byte character.
    json += "{\"name\":\"\xE2\x82\xAC\"}]";
    // Each with its byte-order mark, and the second mark in each encoding.
    QByteArray wide = utf16(json, littleEndian);
    if (secondMark) {
        json.prepend("\xEF\xBB\xBF");
        wide.insert(2, littleEndian ? "\xFF\xFE" : "\xFE\xFF");
    }
    m_host.items << write("utf8.json", "\xEF\xBB\xBF" + json) << write("utf16.json", wide);
    m_host.csv.layout = static_cast<CsvLayout>(layout);
    ConversionRun run(m_host);
    const bool table = m_host.csv.layout == CsvLayout::Table;
    QCOMPARE(run.run().converted, table && secondMark ? 0 : 2);
    if (table && secondMark) {
        QCOMPARE(m_host.errors.size(), 2);
        // The two reports are the same apart from the file's name.
        QCOMPARE(
            m_host.errors[1].description, QString(m_host.errors[0].description).replace("utf8.json", "utf16.json"));
        return;
    }
    QVERIFY(!readBytes(path("utf8.csv")).isEmpty());
    QCOMPARE(readBytes(path("utf16.csv")), readBytes(path("utf8.csv")));
    QCOMPARE(noteTexts(m_host.converted.at(1)), noteTexts(m_host.converted.at(0)));
    QCOMPARE(noteTexts(m_host.converted.at(0)).join("").contains("malformed at line 1, column 1"), secondMark);
}

QTEST_GUILESS_MAIN(TestConversionRun)
#include "tst_conversionrun.moc"

void TestConversionRun::severalAtOnceTellWhatOneAtATimeTells_data()
{
    QTest::addColumn<CsvLayout>("layout");
    QTest::addColumn<int>("failures");
    // The missing file; the file that is not strict JSON (read leniently in two lines); the CSV over its
    // input (a workbook's name differs); the later of two files naming one output.
    QTest::newRow("two lines") << CsvLayout::TwoLines << 3;
    QTest::newRow("table") << CsvLayout::Table << 4;
    QTest::newRow("workbook") << CsvLayout::Workbook << 3;
}

void TestConversionRun::severalAtOnceTellWhatOneAtATimeTells()
{
    // Large files first, so that small ones after them finish first; two files naming one output, the
    // larger first, at once; the standard streams, a missing file, one that is not strict JSON and one whose CSV
    // would replace it, in the middle.
    QFETCH(CsvLayout, layout);
    QFETCH(int, failures);
    // Builds an array of count records, each with an id, the given key holding "v" followed by id
    // × 7, and a nested object. For example, records(2, "s") gives ids 0 and 1 with "v0" and "v7".
    const auto records = [](int count, const char* key) {
        QByteArray json = "[";
        for (int i = 0; i < count; ++i)
            json += (i ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(i) + R"(,")" + key + R"(":"v)"
                + QByteArray::number(i * 7) + R"(","n":{"x":true}})";
        return json + "]";
    };
    // twice.json and twice.txt both name in/twice.csv once their last extension is replaced, and
    // the larger one comes first.
    QStringList items { write("in/big.json", records(40000, "big")), write("in/twice.json", records(30000, "first")),
        write("in/twice.txt", R"({"second":2})") };
    for (int i = 0; i < 24; ++i) {
        if (i == 5)
            items << standardStreamItem;
        if (i == 9)
            items << path("in/gone.json");
        if (i == 12)
            items << write("in/lenient.json", R"({"a":1 "b":2})");
        if (i == 15)
            items << write("in/self.csv", R"({"a":1})");
        // Files s00 to s23 hold i × 50 records each, so s00 is an empty array.
        items << write(QStringLiteral("in/s%1.json").arg(i, 2, 10, QLatin1Char('0')), records(i * 50, "s"));
    }
    const QByteArray standardJson = records(300, "std");

    // Each run gets new buffers: the standard input reads standardJson, the standard output
    // collects into the given array, and the host gets the same items and layout.
    const auto runWith = [&](int jobs, TestHost& host, QByteArray& standardOutput) {
        QBuffer input;
        input.setData(standardJson);
        input.open(QIODevice::ReadOnly);
        QBuffer output(&standardOutput);
        output.open(QIODevice::WriteOnly);
        host.items = items;
        host.csv.layout = layout;
        host.streams = { &input, &output };
        ConversionRun run(host);
        run.setJobs(jobs);
        return run.run();
    };
    TestHost oneAtATime;
    QByteArray oneOutput;
    const RunSummary oneSummary = runWith(1, oneAtATime, oneOutput);
    const QMap<QString, QByteArray> oneFiles = outputsUnder(m_dir->path());
    // The first run's outputs are removed so the second run writes every one anew. in/self.csv is
    // an input, so it is kept.
    for (const QString& name : oneFiles.keys()) {
        if ((name.endsWith(".csv") || name.endsWith(".xlsx")) && name != "in/self.csv")
            QVERIFY(QFile::remove(path(name)));
    }

    TestHost severalAtOnce;
    QByteArray severalOutput;
    const RunSummary severalSummary = runWith(4, severalAtOnce, severalOutput);
    QCOMPARE(severalSummary.converted, oneSummary.converted);
    QCOMPARE(severalSummary.failed, oneSummary.failed);
    QCOMPARE(oneSummary.failed, failures);
    QCOMPARE(severalAtOnce.started, oneAtATime.started);
    QCOMPARE(severalAtOnce.captions, oneAtATime.captions);
    QCOMPARE(convertedTexts(severalAtOnce), convertedTexts(oneAtATime));
    QCOMPARE(errorTexts(severalAtOnce), errorTexts(oneAtATime));
    QCOMPARE(messageTexts(severalAtOnce), messageTexts(oneAtATime));
    // A workbook's other parts hold the time it was written.
    QTemporaryDir elsewhere;
    const auto shown = [&](const QByteArray& output, const QString& name) {
        return layout == CsvLayout::Workbook
            ? XlsxReader(writeFile(elsewhere.filePath(name), output)).member("xl/worksheets/sheet1.xml")
            : output;
    };
    QCOMPARE(shown(severalOutput, "several.xlsx"), shown(oneOutput, "one.xlsx"));
    // The standard input's last record has id 299, so "v2093" (299 × 7) shows that it reached the
    // standard output in full.
    QVERIFY(shown(oneOutput, "one.xlsx").contains("v2093"));
    // The first of two files naming one output is the one left (the later fails), and no temporary file is.
    const QMap<QString, QByteArray> severalFiles = outputsUnder(m_dir->path());
    QVERIFY(severalFiles.value(layout == CsvLayout::Workbook ? "in/twice.xlsx" : "in/twice.csv").contains("first"));
    QCOMPARE(severalFiles, oneFiles);
    // Without pauses, and counting the files done instead of each file's progress.
    QVERIFY(severalAtOnce.pauses.isEmpty());
    // One at a time, the run pauses once per item; with several jobs it never pauses.
    QCOMPARE(oneAtATime.pauses.size(), items.size());
    QVERIFY(oneAtATime.done.isEmpty());
    // The last count covers every item: 3 + 24 + 4 gives "31/31".
    QCOMPARE(severalAtOnce.done.constLast(), QStringLiteral("%1/%1").arg(items.size()));
}

void TestConversionRun::takenOutputsAsTheWindowTakesThem_data()
{
    QTest::addColumn<int>("jobs");
    QTest::newRow("one at a time") << 1;
    QTest::newRow("several at once") << 3;
}

void TestConversionRun::takenOutputsAsTheWindowTakesThem()
{
    // The later of two files with one output replaces the earlier, as the window always had it; where
    // related tables are involved, on either side, the later is refused instead.
    QFETCH(int, jobs);
    // With refuse off, a later file that takes an earlier file's output replaces it, unless
    // related tables are involved.
    m_host.refuse = false;
    m_host.save = SaveChoice::ToFolder;
    m_host.folder = path("out");
    QVERIFY(QDir().mkpath(m_host.folder));
    m_host.csv.layout = CsvLayout::Table;
    // Lists become related tables: "l" in a b record gives out/b.l.csv, linked to its row through
    // _parent.
    m_host.csv.listsAsTables = true;
    m_host.items = { write("one/a.json", R"({"first":1})"), write("two/a.json", R"({"second":2})"),
        write("one/b.json", R"([{"l":[{"n":1}]}])"), write("two/b.json", R"({"plain":3})"),
        write("one/c.json", R"({"c":5})"), write("two/c.json", R"([{"l":[{"n":6}]}])") };
    ConversionRun run(m_host);
    run.setJobs(jobs);
    const RunSummary summary = run.run();
    QCOMPARE(summary.failed, 2);
    // a: neither file makes related tables, so the second replaces the first.
    QCOMPARE(readBytes(path("out/a.csv")), QByteArray("_row,second\r\n1,2\r\n"));
    QCOMPARE(readBytes(path("out/b.csv")), QByteArray("_row\r\n1\r\n"));
    QCOMPARE(readBytes(path("out/b.l.csv")), QByteArray("_row,_parent,l.#,n\r\n1,1,1,1\r\n"));
    QCOMPARE(readBytes(path("out/c.csv")), QByteArray("_row,c\r\n1,5\r\n"));
    QStringList errors;
    for (const ErrorReport& report : std::as_const(m_host.errors))
        errors << report.description;
    QCOMPARE(errors,
        QStringList({ path("two/b.json") + ": not converted: " + path("out/b.csv") + " is already the output of "
                + path("one/b.json"),
            path("two/c.json") + ": not converted: " + path("out/c.csv") + " is already the output of "
                + path("one/c.json") }));
}

void TestConversionRun::stopWhileSeveralAreUnderWay()
{
    // A stop reaches every file under way before its output is put in place: each output there is whole,
    // no temporary file is left, and the stop goes on up to the one who ran the run.
    QByteArray json = "[";
    for (int i = 0; i < 20000; ++i)
        json += (i ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(i) + R"(,"text":"some words here"})";
    json += "]";
    for (int i = 0; i < 40; ++i)
        m_host.items << write(QStringLiteral("in/f%1.json").arg(i), json);
    m_host.csv.layout = CsvLayout::Table;
    // Every yield throws, so the stop comes while the first files are still being read.
    m_host.onYield = [](int) { throw StopRequested(); };
    ConversionRun run(m_host);
    run.setJobs(3);
    QVERIFY_THROWS_EXCEPTION(StopRequested, run.run());
    QVERIFY(!run.isBusy());
    QVERIFY(m_host.converted.isEmpty());

    const QMap<QString, QByteArray> outputs = outputsUnder(m_dir->path());
    for (auto it = outputs.begin(); it != outputs.end(); ++it) {
        QVERIFY2(it.key().endsWith(".csv"), qPrintable(it.key()));
        // Ending with the last record, 19999, shows that every CSV left in place is whole.
        QVERIFY2(it.value().endsWith("19999,some words here\r\n"), qPrintable(it.key()));
    }
    // Fewer outputs than items show that the stop cut the run short.
    QVERIFY(outputs.size() < m_host.items.size());
}
