/*
 * Tests previewFile, which reads a JSON file with the given CSV options, separator and record
 * limit, and returns a FilePreview holding tables of header and rows, notes, the pointer where
 * records were found and a failure text. Each test writes its input into a fresh temporary
 * directory, previews it and checks the tables and notes against what a conversion would produce.
 * The cases cover records nested under a key, a record limit that stops reading early, related
 * tables, the two-line layout, unreadable or missing files, a progress callback that throws, and a
 * check that previewing leaves no extra files behind.
 */
#include "TestFiles.h"

#include "conversion/FilePreview.h"

#include <QTemporaryDir>
#include <QtTest>

using Main::CsvLayout;
using Main::CsvOptions;
using Main::FilePreview;
using Main::previewFile;

namespace {

// Sets only the layout and the related-table switch, so every other option keeps its default and
// the tests differ in nothing else.
CsvOptions layout(CsvLayout layout, bool listsAsTables = false)
{
    CsvOptions options;
    options.layout = layout;
    options.listsAsTables = listsAsTables;
    return options;
}

} // namespace

// What a file would give, read without writing anything.
class TestFilePreview : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function; emplace destroys the previous directory, which removes it
    // with its files, so writesNothing sees only the file it made itself.
    void init() { m_dir.emplace(); }
    void recordsUnderAKey();
    void theFirstRecordsOnly();
    void relatedTablesEachTheirOwn();
    void twoLinesAsTwoRows();
    void whatCannotBeShown_data();
    void whatCannotBeShown();
    void closingEndsTheReading();
    void writesNothing();

private:
    // Writes the text under the current test's directory and passes on writeFile's result as the
    // path to preview.
    QString file(const QString& name, const QByteArray& text) { return writeFile(m_dir->filePath(name), text); }
    std::optional<QTemporaryDir> m_dir;
};

void TestFilePreview::recordsUnderAKey()
{
    // The top level is an object, so records are looked for inside it and found in the array at
    // /data, not under meta.
    const FilePreview preview = previewFile(
        file("page.json", R"({"meta":{"n":2},"data":[{"a":1},{"a":2,"b":"x"}]})"), layout(CsvLayout::Table), ",", 200);
    QVERIFY(preview.failure.isEmpty());
    QVERIFY(preview.recordsFound);
    QCOMPARE(preview.recordsFound->pointer, QStringLiteral("/data"));
    QCOMPARE(preview.tables.size(), 1);
    // The header joins the keys in the order they are first seen, and the first record, which has
    // no b, gets an empty cell there.
    QCOMPARE(preview.tables[0].header, QStringList({ "a", "b" }));
    QCOMPARE(preview.tables[0].rows, (QList<QStringList> { { "1", "" }, { "2", "x" } }));
    // Two records fall well under the limit of 200, so the table is not marked as cut.
    QVERIFY(!preview.tables[0].cut);
    // A warning the conversion would give, given here too.
    const FilePreview repeated
        = previewFile(file("twice.json", R"([{"a":1,"a":2}])"), layout(CsvLayout::Workbook), ",", 200);
    QCOMPARE(repeated.notes.size(), 1);
    QCOMPARE(repeated.notes[0].text, QStringLiteral("column \"a\" got 2 values in record 1; the later was kept"));
}

void TestFilePreview::theFirstRecordsOnly()
{
    // Columns are those of the records shown; the fault far after them is not read.
    QByteArray lines;
    // Five one-line records in which only record 4 has a late key, followed by a malformed sixth
    // line.
    for (int record = 1; record <= 5; ++record)
        lines += QByteArray(R"({"n":)") + QByteArray::number(record) + (record == 4 ? R"(,"late":1)" : "") + "}\n";
    // With a limit of 3, reading stops after record 3, so the late key never becomes a column and
    // the broken line is never parsed, which is why there is no failure.
    const FilePreview preview = previewFile(file("lines.json", lines + "{oops\n"), layout(CsvLayout::Table), ",", 3);
    QVERIFY2(preview.failure.isEmpty(), qPrintable(preview.failure));
    QCOMPARE(preview.tables[0].header, QStringList({ "n" }));
    QCOMPARE(preview.tables[0].rows, (QList<QStringList> { { "1" }, { "2" }, { "3" } }));
    QVERIFY(preview.tables[0].cut);
}

void TestFilePreview::relatedTablesEachTheirOwn()
{
    // With listsAsTables on, each items array becomes rows of its own table. The first order adds
    // two rows and the empty list of the second order adds none.
    const FilePreview preview
        = previewFile(file("orders.json", R"([{"id":1,"items":[{"sku":"A"},{"sku":"B"}]},{"id":2,"items":[]}])"),
            layout(CsvLayout::Table, true), ",", 200);
    QCOMPARE(preview.tables.size(), 2);
    QCOMPARE(preview.tables[0].header, QStringList({ "_row", "id", "items" }));
    QCOMPARE(preview.tables[1].name, QStringLiteral("items"));
    QCOMPARE(preview.tables[1].header, QStringList({ "_row", "_parent", "items.#", "sku" }));
    QCOMPARE(preview.tables[1].rows.size(), 2);
}

void TestFilePreview::twoLinesAsTwoRows()
{
    const FilePreview preview
        = previewFile(file("person.json", R"({"name":"Ann","at":"10:20"})"), layout(CsvLayout::TwoLines), ", ", 200);
    QVERIFY(preview.failure.isEmpty());
    QCOMPARE(preview.tables.size(), 1);
    QVERIFY(preview.tables[0].header.isEmpty());
    // The second row has three cells against two names, and the note below reports that mismatch.
    QCOMPARE(preview.tables[0].rows, (QList<QStringList> { { "name", "at" }, { "Ann", "10", "20" } }));
    QCOMPARE(preview.notes.size(), 1); // the columns do not line up, as the conversion says
    QCOMPARE(preview.notes[0].kind, Main::FileNote::Kind::ColumnsApart);
}

void TestFilePreview::whatCannotBeShown_data()
{
    QTest::addColumn<QByteArray>("json"); // none: the file is missing
    QTest::addColumn<QString>("failure");
    QTest::newRow("not strict JSON") << QByteArray("[{\"a\":1},\n {\"a\":2,}]")
                                     << "line 2, column 9: expected a member name";
    // The test only checks that the failure contains this text, so the system's message can carry
    // more around it.
    QTest::newRow("missing") << QByteArray() << "No such file or directory";
}

void TestFilePreview::whatCannotBeShown()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, failure);
    // A null QByteArray marks the missing case, which is different from an empty file; gone.json
    // is never written.
    const QString path = json.isNull() ? m_dir->filePath("gone.json") : file("bad.json", json);
    const FilePreview preview = previewFile(path, layout(CsvLayout::Table), ",", 200);
    QVERIFY2(preview.failure.contains(failure), qPrintable(preview.failure));
    QVERIFY(preview.tables.isEmpty());
}

void TestFilePreview::closingEndsTheReading()
{
    // What the progress throws goes through: the preview was closed while a lone object was read.
    QByteArray object = R"({"data":[)";
    // 20000 records inside one top-level object make a file big enough for reading to report
    // progress before it ends.
    for (int record = 0; record < 20000; ++record)
        object += (record ? "," : "") + QByteArray(R"({"a":"a value long enough to fill a few windows"})");
    const QString path = file("object.json", object + "]}");
    struct Closed
    {
    };
    int calls = 0;
    // The callback throws on its first call, and the test expects the exception to leave
    // previewFile unchanged rather than be caught or turned into a failure.
    QVERIFY_THROWS_EXCEPTION(Closed, previewFile(path, layout(CsvLayout::Table), ",", 200, [&](uint64_t, uint64_t) {
        ++calls;
        throw Closed {};
    }));
    // Exactly one call shows that no progress was reported after the throw.
    QCOMPARE(calls, 1);
}

void TestFilePreview::writesNothing()
{
    const QString path = file("a.json", R"([{"a":1}])");
    // Each layout is previewed once. Afterwards the directory must hold no entry, hidden ones
    // included, except the input file.
    for (const CsvLayout shown : { CsvLayout::TwoLines, CsvLayout::Table, CsvLayout::Workbook })
        previewFile(path, layout(shown), ",", 200);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({ "a.json" }));
}

QTEST_GUILESS_MAIN(TestFilePreview)
#include "tst_filepreview.moc"
