#include "TestFiles.h"
#include "WindowTest.h"

#include "app/Form1.h"

#include <QDir>
#include <QProgressBar>
#include <QtTest>

// What the window tells of a batch: where it is and how to stop it, a mark per file without a box per
// failure in the table layouts, and the closing count with the first file to look at.
class TestRunStory : public WindowTest
{
    Q_OBJECT

private slots:
    void init() { prepare(); }
    void cleanup() { finish(); }
    void failuresAreMarkedAndCounted_data();
    void failuresAreMarkedAndCounted();
    void escapeStopsAfterTheFileUnderWay_data();
    void escapeStopsAfterTheFileUnderWay();
    void captionCountsAndFollowsTheFile();
    void escapeInACombinedRunKeepsWhatWasAdded();

private:
    // Active, as a window the user works in is: its shortcuts take keys.
    Form1& start()
    {
        Form1& form = startWindow(path("program"), "help@zentavo.test");
        form.activateWindow();
        [&] { QVERIFY(QTest::qWaitForWindowActive(&form)); }();
        return form;
    }
    FileListView* list() const { return control<FileListView>("ListView1"); }
    QString path(const QString& name) const { return m_dir->filePath(name); }
    QString caption() const { return control<QProgressBar>("ProgressBar1")->text(); }
    void pressEscape() { QTest::keyClick(list(), Qt::Key_Escape); }
};

void TestRunStory::failuresAreMarkedAndCounted_data()
{
    QTest::addColumn<QString>("layout"); // the check box that chooses it, if any
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QList<ItemMark::Result>>("marks");
    using R = ItemMark::Result;
    // Not strict JSON converts leniently in two lines, with a warning, and fails a table; a missing file
    // fails every layout. Only the two lines show the error box.
    QTest::newRow("two lines") << QString() << QStringList { "Application Error", "Zentavo" }
                               << QList<R> { R::Converted, R::ConvertedWithWarning, R::Failed, R::Converted };
    QTest::newRow("one row per record") << QStringLiteral("Check1") << QStringList { "Zentavo" }
                                        << QList<R> { R::Converted, R::Failed, R::Failed, R::Converted };
    QTest::newRow("workbook") << QStringLiteral("Check3") << QStringList { "Zentavo" }
                              << QList<R> { R::Converted, R::Failed, R::Failed, R::Converted };
}

void TestRunStory::failuresAreMarkedAndCounted()
{
    QFETCH(QString, layout);
    QFETCH(QStringList, boxes);
    QFETCH(QList<ItemMark::Result>, marks);
    start();
    for (const auto& [name, text] : { std::pair { "good.json", R"([{"a":1}])" }, { "loose.json", R"({"a":1,)" },
             { "gone.json", "[]" }, { "last.json", R"({"b":2})" } })
        list()->append(writeFile(path(name), text));
    QVERIFY(QFile::remove(path("gone.json")));
    click("Option7"); // beside each input
    if (!layout.isEmpty())
        click(qPrintable(layout));
    click("PushButton7");

    QStringList titles;
    for (const TestPlatform::Message& message : m_platform->messages)
        titles << message.title;
    QCOMPARE(titles, boxes);
    QList<ItemMark::Result> results;
    for (int index = 1; index <= list()->count(); ++index)
        results << list()->itemMark(index).result;
    QCOMPARE(results, marks);
    // Each failure says why in its tooltip, under the path.
    QVERIFY(list()->topLevelItem(2)->toolTip(0).startsWith(path("gone.json") + "\n"));
    QVERIFY(list()->itemMark(3).detail.contains("gone.json"));
    const QString counts = layout.isEmpty() ? "2 converted, 1 with warnings, 1 failed." : "2 converted, 2 failed.";
    QCOMPARE(m_platform->messageTexts().last(), "Done.\n" + counts);
    // After the box, the first file to look at is selected and in view.
    QCOMPARE(list()->currentItem(), list()->topLevelItem(1));
}

void TestRunStory::escapeStopsAfterTheFileUnderWay_data()
{
    QTest::addColumn<bool>("duringPause"); // Escape in the pause before the first file, not during it
    QTest::addColumn<QString>("firstCsv");
    QTest::addColumn<QString>("counts");
    QTest::newRow("during a file") << false << "a\r\n1\r\n"
                                   << "1 converted, 2 not converted.";
    QTest::newRow("during the pause") << true << "earlier"
                                      << "3 not converted.";
}

void TestRunStory::escapeStopsAfterTheFileUnderWay()
{
    QFETCH(bool, duringPause);
    QFETCH(QString, firstCsv);
    QFETCH(QString, counts);
    start();
    for (const char* name : { "one", "two", "three" }) {
        list()->append(writeFile(path(QStringLiteral("%1.json").arg(name)), R"([{"a":1}])"));
        writeFile(path(QStringLiteral("%1.csv").arg(name)), "earlier");
    }
    click("Option7");
    click("Check1");
    bool pressed = false;
    QString captionAfterEscape;
    bool pauseCutShort = false;
    m_platform->onPause = [&](const std::function<bool()>& cutShort) {
        if (duringPause && !pressed) {
            pressed = true;
            pressEscape();
            pauseCutShort = cutShort();
        }
    };
    m_platform->onYield = [&](int) {
        // The first yield after the first pause is within the first file's conversion.
        if (!duringPause && !pressed && m_platform->pauses.size() == 1) {
            pressed = true;
            pressEscape();
            captionAfterEscape = caption();
        }
    };
    click("PushButton7");
    QVERIFY(pressed);
    if (duringPause)
        QVERIFY(pauseCutShort); // the pause ends at once
    else
        QVERIFY2(captionAfterEscape.endsWith(QStringLiteral("\u2014 stopping after this file")),
            qPrintable(captionAfterEscape));
    QCOMPARE(m_platform->pauses.size(), 1); // no later file was begun
    QCOMPARE(readBytes(path("one.csv")), firstCsv.toUtf8());
    QCOMPARE(readBytes(path("two.csv")), QByteArray("earlier"));
    QCOMPARE(readBytes(path("three.csv")), QByteArray("earlier"));
    QCOMPARE(
        list()->itemMark(3), (ItemMark { ItemMark::Result::NotConverted, "Not converted: the run was stopped", {} }));
    QCOMPARE(m_platform->messageTexts(), QStringList { "Stopped.\n" + counts });
    // Nothing of the run is left beside the outputs.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({ "one.csv", "one.json", "three.csv", "three.json", "two.csv", "two.json" }));
    // The next run starts afresh and goes to the end.
    m_platform->onPause = nullptr;
    m_platform->onYield = nullptr;
    click("PushButton7");
    QCOMPARE(m_platform->messageTexts().last(), QStringLiteral("Done.\n3 converted."));
    QCOMPARE(readBytes(path("three.csv")), QByteArray("a\r\n1\r\n"));
}

void TestRunStory::captionCountsAndFollowsTheFile()
{
    start();
    for (int number = 1; number <= 40; ++number)
        list()->append(writeFile(path(QStringLiteral("file-%1.json").arg(number, 2, 10, QLatin1Char('0'))), "{}"));
    click("Option7");
    QStringList captions;
    bool lastInView = false;
    m_platform->onPause = [&](const std::function<bool()>&) {
        captions << caption();
        const int number = int(m_platform->pauses.size());
        const QRect row = list()->visualItemRect(list()->topLevelItem(number - 1));
        lastInView = list()->viewport()->rect().contains(row);
    };
    pressEscape(); // with no run: nothing to stop, and the run below is not stopped by it
    click("PushButton7");
    QCOMPARE(captions.size(), 40);
    QCOMPARE(captions.at(20), QStringLiteral("Processing: file-21.json (21 of 40) \u2014 Esc stops"));
    QVERIFY(lastInView);
    QCOMPARE(caption(), QStringLiteral("Progress Bar"));
}

void TestRunStory::escapeInACombinedRunKeepsWhatWasAdded()
{
    // The one table is of the files added before the stop: their marks say it was written.
    start();
    for (const char* name : { "one", "two", "three" })
        list()->append(writeFile(path(QStringLiteral("%1.json").arg(name)), R"([{"a":1}])"));
    click("Option7");
    click("Check1");
    click("Check5");
    m_platform->saveChoices << path("all.csv");
    m_platform->onPause = [&](const std::function<bool()>&) {
        if (m_platform->pauses.size() == 2)
            pressEscape(); // before the second file
    };
    click("PushButton7");
    QCOMPARE(readBytes(path("all.csv")), "_file,a\r\n" + path("one.json").toUtf8() + ",1\r\n");
    QCOMPARE(list()->itemMark(1).result, ItemMark::Result::Converted);
    QCOMPARE(list()->itemMark(2).result, ItemMark::Result::NotConverted);
    QCOMPARE(list()->itemMark(3).result, ItemMark::Result::NotConverted);
    QCOMPARE(m_platform->messageTexts().last(), QStringLiteral("Stopped.\n1 converted, 2 not converted."));
}

QTEST_MAIN(TestRunStory)
#include "tst_runstory.moc"
