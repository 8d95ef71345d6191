/*
 * Tests that drive the real list window through its controls, looked up by object name, to check
 * every way of filling, emptying and reordering the list and the marks it shows after a run. Each
 * test starts one window with start(); m_platform stands in for the dialogs. It takes queued
 * folder, file and save choices and answers, records the dialogs and message boxes shown, and
 * calls onYield while a scan or run gives way, so a test can click other controls in
 * mid-operation. Expected item lists are paths relative to the test's folder m_dir, as listedNames
 * reports them, while itemMark indices count from 1.
 */
#include "TestFiles.h"
#include "WindowTest.h"

#include "app/Form1.h"
#include "app/StartUp.h"
#include "filelist/SampleFiles.h"

#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Every way of filling and editing the list, in the real window on the offscreen platform.
class TestListWindow : public WindowTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void addAllFilesOfFolder();
    void busyScanRefusesRemovalButNotAdding();
    void busyWhileRunOrScanUnderWay_data();
    void busyWhileRunOrScanUnderWay();
    void dropsOfFilesAndFolders();
    void dropOfTextIsRefused();
    void removesAndClears();
    void reordersByDragging();
    void marksRelatedTablesAndWideLists();
    void marksWhatBecameOfEachFile();
    void marksRecordsFoundInsideAnObject();
    void filesFromTheCommandLine();
    void sampleFiles();
    void dragScrollsNearTheEdges();
    void dragPastTheEdgeKeepsTheOrder_data();
    void dragPastTheEdgeKeepsTheOrder();

private:
    // Each test calls this once, after init; the program folder is "program" under m_dir, which is
    // where reordersByDragging puts drag.ico and sampleFiles puts Samples.
    Form1& start() { return startWindow(path("program"), "help@zentavo.test"); }
    // The list is found by its object name, so renaming that control in the form breaks every test
    // here.
    FileListView* list() const { return control<FileListView>("ListView1"); }
    QStringList items() const { return listedNames(); }
    QString path(const QString& name) const { return m_dir->filePath(name); }
};

// QtTest calls init before and cleanup after every test function, so each one starts from what
// prepare sets up and leaves through finish.
void TestListWindow::init()
{
    prepare();
}

void TestListWindow::cleanup()
{
    finish();
}

void TestListWindow::addAllFilesOfFolder()
{
    // The tree mixes in an upper-case extension, a name starting with "~", a text file and a
    // subfolder, to show what a folder scan keeps.
    makeTree(path("data"), { "a.json", "b.JSON", "notes.txt", "~a.json", "sub/c.json" });
    start();
    // Three dialog answers, used one per click of PushButton9 in this order; the second is the
    // cancelled choice.
    m_platform->folderChoices << path("data") << "" << path("data/sub");
    click("PushButton9");
    // b.JSON is kept, so the extension test ignores case; ~a.json and notes.txt are left out, and
    // sub/c.json shows the scan goes into subfolders.
    QCOMPARE(items(), QStringList({ "data/a.json", "data/b.JSON", "data/sub/c.json" }));
    QCOMPARE(stored(Setting::LastFolder), path("data"));
    click("PushButton9"); // cancelled: nothing changes
    QCOMPARE(stored(Setting::LastFolder), path("data"));
    click("PushButton9");
    // Each folder prompt carries, after " | ", the last stored folder. It is empty on the first
    // click, and it is still data after the cancel because the cancel stored nothing.
    QCOMPARE(m_platform->folderDialogs,
        QStringList({ "Please select folder: | ", "Please select folder: | " + path("data"),
            "Please select folder: | " + path("data") }));
    // The third scan adds data/sub/c.json a second time, so the count goes from 3 to 4: a file
    // already listed is appended again, not merged.
    QCOMPARE(items().size(), 4);
    QVERIFY(!m_form->isBusy());
}

void TestListWindow::busyScanRefusesRemovalButNotAdding()
{
    makeTree(path("data"), { "one/a.json", "two/b.json" });
    makeTree(m_dir->path(), { "extra.json" });
    Form1& form = start();
    m_platform->folderChoices << path("data");
    m_platform->fileChoices << QStringList { path("extra.json") };
    QList<bool> busy;
    // The hook runs at every yield of the scan; only the first one, numbered 1, tries the three
    // actions while the scan is still under way.
    m_platform->onYield = [&](int number) {
        busy << form.isBusy();
        if (number == 1) {
            click("PushButton8"); // adding by dialog still works
            // A current row is set so that Delete has something it could remove if it were not
            // refused.
            list()->setCurrentItem(list()->topLevelItem(0));
            click("PushButton4"); // clearing does not
            QTest::keyClick(list(), Qt::Key_Delete); // nor removing
        }
    };
    click("PushButton9");
    // The file from the dialog comes first and the scanned files after it, and all scanned files
    // survive the refused clear and delete.
    QCOMPARE(items(), QStringList({ "extra.json", "data/one/a.json", "data/two/b.json" }));
    // A non-empty list proves the scan yielded at least once, and no false in it shows the window
    // reported busy at every yield.
    QVERIFY(!busy.isEmpty() && !busy.contains(false));
    QVERIFY(!form.isBusy());
}

void TestListWindow::busyWhileRunOrScanUnderWay_data()
{
    QTest::addColumn<bool>("scanInsideRun");
    QTest::newRow("a scan ends while a run goes on") << true;
    QTest::newRow("a run ends while a scan goes on") << false;
}

void TestListWindow::busyWhileRunOrScanUnderWay()
{
    // One of the two starts while the other yields and ends first: the window stays busy until both
    // have ended, and refuses to clear the list meanwhile.
    QFETCH(bool, scanInsideRun);
    makeTree(path("data"), { "one/c.json", "two/d.json" });
    // Two small inputs for the run; the scanned folder's files are only listed, never converted,
    // as the "2 converted" message shows.
    const QByteArray json = R"({"a":1})";
    for (const char* name : { "a.json", "b.json" }) {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(json) == json.size());
    }
    Form1& form = start();
    // Option7 writes each CSV beside its input, which is where b.csv is read from below.
    click("Option7");
    list()->append(path("a.json"));
    list()->append(path("b.json"));
    m_platform->folderChoices << path("data");
    bool started = false;
    QList<bool> busyAfterInner;
    // Only the first yield starts the other operation; without the started flag, that inner
    // operation's own yields would start it again and again.
    m_platform->onYield = [&](int) {
        if (started)
            return;
        started = true;
        click(scanInsideRun ? "PushButton9" : "PushButton7");
        // These two values are taken after the inner operation has returned but while the outer
        // one still runs, so both must still be true.
        busyAfterInner << form.isBusy() << (form.cursor().shape() == Qt::WaitCursor);
        // This clear comes while the outer operation is under way, so it must be refused; the four
        // items below prove it was.
        click("PushButton4");
    };
    click(scanInsideRun ? "PushButton7" : "PushButton9");
    QCOMPARE(busyAfterInner, QList<bool>({ true, true }));
    QCOMPARE(items(), QStringList({ "a.json", "b.json", "data/one/c.json", "data/two/d.json" }));
    // In both orders there is a single closing message and it counts only a.json and b.json.
    QCOMPARE(m_platform->messageTexts(), QStringList({ "Done.\n2 converted." }));
    QCOMPARE(readBytes(path("b.csv")), QByteArray("a,\r\n1,\r\n"));
    QVERIFY(!form.isBusy());
    // The wait cursor is removed only once both operations have ended.
    QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);
}

void TestListWindow::dropsOfFilesAndFolders()
{
    makeTree(path("drop"),
        { "x.json", "picture.png", "tree/y.json", "tree/~skip.json", "tree/deeper/z.txt", "other/w.json" });
    start();
    // The mime data is allocated here and deleted at the end, after both events that point to it
    // have been sent.
    auto* mime = new QMimeData;
    // The URLs mix a direct file of another type, two folders and a file that does not exist.
    mime->setUrls({ QUrl::fromLocalFile(path("drop/x.json")), QUrl::fromLocalFile(path("drop/picture.png")),
        QUrl::fromLocalFile(path("drop/tree")), QUrl::fromLocalFile(path("drop/other")),
        QUrl::fromLocalFile(path("drop/gone.json")) });
    QWidget* target = list()->viewport();
    // The enter event goes first and must be accepted, as a widget gets a drop only after
    // accepting the drag.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // Files named directly stay whatever their type and even if missing (picture.png, gone.json);
    // folders are expanded in place, ~skip.json is left out, and the order follows the URLs.
    QCOMPARE(items(),
        QStringList({ "drop/x.json", "drop/picture.png", "drop/tree/y.json", "drop/tree/deeper/z.txt",
            "drop/other/w.json", "drop/gone.json" }));
    delete mime;
}

void TestListWindow::dropOfTextIsRefused()
{
    start();
    QMimeData mime;
    // Text alone, even if it is JSON, carries no URLs, so both enter and move are refused and
    // nothing is added.
    mime.setText("{\"a\":1}");
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list()->viewport(), &enter);
    QVERIFY(!enter.isAccepted());
    QDragMoveEvent move(QPoint(12, 12), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list()->viewport(), &move);
    QVERIFY(!move.isAccepted());
    QCOMPARE(list()->count(), 0);
}

void TestListWindow::removesAndClears()
{
    Form1& form = start();
    // Delete on an empty list must be harmless.
    QTest::keyClick(list(), Qt::Key_Delete); // an empty list: nothing happens
    for (const char* name : { "a", "b", "c", "d" })
        list()->append(path(name));
    // Row 1 is b, so after Delete the list is a, c, d.
    list()->setCurrentItem(list()->topLevelItem(1));
    QTest::keyClick(list(), Qt::Key_Delete);
    QCOMPARE(items(), QStringList({ "a", "c", "d" }));
    // Row 2 is now d; a double-click on it removes that item just as Delete does.
    const QRect row = list()->visualItemRect(list()->topLevelItem(2));
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QCOMPARE(items(), QStringList({ "a", "c" }));
    // An empty folder is enough to put the window into a scan, within which the callback runs.
    QVERIFY(QDir(m_dir->path()).mkdir("scanned"));
    duringFolderScan(path("scanned"), [&] {
        QVERIFY(form.isBusy());
        // Clearing is refused while the scan is under way, so both items stay; once the scan ends,
        // the same click empties the list.
        click("PushButton4");
        QCOMPARE(list()->count(), 2);
    });
    click("PushButton4");
    QCOMPARE(list()->count(), 0);
}

void TestListWindow::reordersByDragging()
{
    QVERIFY(QDir().mkpath(path("program")));
    // The drag pointer comes from drag.ico in the program folder; the BitmapCursor checked on
    // press relies on it being there.
    QVERIFY(QFile::copy(QStringLiteral(ZENTAVO_DRAG_POINTER), path("program/drag.ico")));
    start();
    // B appears twice so that the later check can drag an item onto another with the same text.
    for (const char* name : { "A", "B", "C", "D", "B" })
        list()->append(path(name));
    QWidget* viewport = list()->viewport();
    const auto centre = [&](int row) { return list()->visualItemRect(list()->topLevelItem(row)).center(); };
    QSignalSpy swaps(list(), &FileListView::itemsSwapped);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, centre(0));
    QCOMPARE(viewport->cursor().shape(), Qt::BitmapCursor); // the drag pointer
    QTest::mouseMove(viewport, centre(1));
    QTest::mouseMove(viewport, centre(2));
    // Swaps are reported as one-based positions. Traced: A B C D B, moving over row 1 swaps 1 and
    // 2 to B A C D B, then over row 2 swaps 2 and 3 to B C A D B.
    QCOMPARE(swaps, (QList<QList<QVariant>> { { 1, 2 }, { 2, 3 } }));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, centre(2));
    QCOMPARE(viewport->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(items(), QStringList({ "B", "C", "A", "D", "B" }));
    // The current item follows the dragged A to where it was dropped.
    QCOMPARE(list()->currentItem(), list()->topLevelItem(2));
    // An item over another with the same text changes nothing.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, centre(0));
    // Row 0 and row 4 both read B, so one move from one to the other swaps nothing.
    QTest::mouseMove(viewport, centre(4));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, centre(4));
    QCOMPARE(items(), QStringList({ "B", "C", "A", "D", "B" }));
    // Without a pressed button, moving over the list moves nothing.
    QTest::mouseMove(viewport, centre(1));
    QCOMPARE(items(), QStringList({ "B", "C", "A", "D", "B" }));
}

void TestListWindow::marksRecordsFoundInsideAnObject()
{
    start();
    // writeFile returns the path it wrote, so the file is created and listed in one step; the
    // records sit in an array under the object's only member.
    list()->append(writeFile(path("languages.json"), R"({"639-3":[{"a":"x"},{"a":"y"}]})"));
    list()->append(writeFile(path("plain.json"), R"([{"a":"x"}])"));
    click("Option7"); // each CSV beside its input
    click("Check1"); // one row per record
    click("PushButton7");
    const auto native = [&](const char* name) { return QDir::toNativeSeparators(path(name)); };
    // A mark holds a result, a detail with native separators, and the output path in the form
    // path() gives.
    QCOMPARE(list()->itemMark(1),
        (ItemMark { ItemMark::Result::Converted, "Converted 2 records found at /639-3 to " + native("languages.csv"),
            path("languages.csv") }));
    QCOMPARE(list()->itemMark(2),
        (ItemMark { ItemMark::Result::Converted, "Converted to " + native("plain.csv"), path("plain.csv") }));
    QCOMPARE(readBytes(path("languages.csv")), QByteArray("a\r\nx\r\ny\r\n"));
    // What the table changed shows as a warning.
    writeFile(path("plain.json"), R"([{"a":1,"a":2}])");
    click("PushButton7");
    QCOMPARE(list()->itemMark(2),
        (ItemMark { ItemMark::Result::ConvertedWithWarning,
            "Converted to " + native("plain.csv") + ": column \"a\" got 2 values in record 1; the later was kept",
            path("plain.csv") }));
    // In two lines, columns that do not line up point to the layout that keeps them.
    writeFile(path("plain.json"), R"({"at":"10:20"})");
    // Clicking Check1 again switches one row per record off, back to two lines, where this input
    // gives 1 name against 2 values and the warning points to the other layout.
    click("Check1");
    click("PushButton7");
    QCOMPARE(list()->itemMark(2),
        (ItemMark { ItemMark::Result::ConvertedWithWarning,
            "Converted to " + native("plain.csv")
                + ": the columns do not line up (1 names, 2 values); \"One row per record\" keeps each value in its "
                  "column",
            path("plain.csv") }));
}

void TestListWindow::marksRelatedTablesAndWideLists()
{
    start();
    list()->append(writeFile(path("orders.json"), R"([{"id":1,"items":[{"sku":"A"}]}])"));
    // The list gets 51 elements, each with a comma before it but the first: element 1 adds
    // {"n":1}, element 2 adds ,{"n":2}, and so on; the text is closed after the loop.
    QString wide = "[{\"items\":[";
    for (int element = 1; element <= 51; ++element)
        wide += QStringLiteral("%1{\"n\":%2}").arg(element > 1 ? "," : "").arg(element);
    list()->append(writeFile(path("wide.json"), (wide + "]}]").toUtf8()));
    click("Option7"); // each CSV beside its input
    click("Check1"); // one row per record
    click("PushButton7");
    const auto native = [&](const char* name) { return QDir::toNativeSeparators(path(name)); };
    // With everything in one table, the 51 elements become 51 columns, and the warning points to
    // the separate-tables layout.
    QCOMPARE(list()->itemMark(2),
        (ItemMark { ItemMark::Result::ConvertedWithWarning,
            "Converted to " + native("wide.csv")
                + ": the list \"items\" adds 51 columns; \"Lists as separate tables\" puts it in a table of its "
                  "own",
            path("wide.csv") }));
    // Check4 turns on separate tables; then both files convert cleanly, each with one related
    // table named after its input and the list.
    click("Check4");
    click("PushButton7");
    QCOMPARE(list()->itemMark(1),
        (ItemMark { ItemMark::Result::Converted,
            "Converted to " + native("orders.csv") + " and 1 related table (orders.items.csv)", path("orders.csv") }));
    QCOMPARE(list()->itemMark(2),
        (ItemMark { ItemMark::Result::Converted,
            "Converted to " + native("wide.csv") + " and 1 related table (wide.items.csv)", path("wide.csv") }));
}

void TestListWindow::marksWhatBecameOfEachFile()
{
    start();
    const QString good = writeFile(path("good.json"), R"({"a":1})");
    const QString loose = writeFile(path("loose.json"), "{\"a\":1,\n \"b\":\"x\"");
    const QString gone = writeFile(path("gone.json"), "{}");
    for (const QString& file : { good, loose, gone })
        list()->append(file);
    // The file is removed after it was listed, so the run meets a listed path that no longer
    // exists.
    QVERIFY(QFile::remove(gone));
    click("Option7"); // each CSV beside its input
    click("PushButton7");
    const auto native = [&](const char* name) { return QDir::toNativeSeparators(path(name)); };
    QCOMPARE(list()->itemMark(1),
        (ItemMark { ItemMark::Result::Converted, "Converted to " + native("good.csv"), path("good.csv") }));
    QCOMPARE(list()->itemMark(2),
        (ItemMark { ItemMark::Result::ConvertedWithWarning,
            "Converted to " + native("loose.csv")
                + ": the JSON is malformed at line 2, column 9: the file ends inside a value (converted leniently)",
            path("loose.csv") }));
    // A failure shows the reason that its error box gave.
    const ItemMark failed = list()->itemMark(3);
    QCOMPARE(failed.result, ItemMark::Result::Failed);
    QVERIFY(!failed.detail.isEmpty());
    // The failure's detail is the start of the first message box's text, the one its error box
    // showed.
    QVERIFY2(m_platform->messageTexts().first().startsWith(failed.detail), qPrintable(failed.detail));
    for (int row = 0; row < 3; ++row) {
        QVERIFY(!list()->topLevelItem(row)->icon(0).isNull());
        // The path, then what became of it.
        QCOMPARE(
            list()->topLevelItem(row)->toolTip(0), list()->itemText(row + 1) + "\n" + list()->itemMark(row + 1).detail);
    }
    QCOMPARE(items(), QStringList({ "good.json", "loose.json", "gone.json" })); // the paths as they were

    // Reordering moves the marks with their items; adding clears nothing.
    QWidget* viewport = list()->viewport();
    const auto centre = [&](int row) { return list()->visualItemRect(list()->topLevelItem(row)).center(); };
    // Rows 2 and 1 swap with their marks: Failed moves to position 2 and the warning to position
    // 3.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, centre(2));
    QTest::mouseMove(viewport, centre(1));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, centre(1));
    QCOMPARE(items(), QStringList({ "good.json", "gone.json", "loose.json" }));
    QCOMPARE(list()->itemMark(2).result, ItemMark::Result::Failed);
    QCOMPARE(list()->itemMark(3).result, ItemMark::Result::ConvertedWithWarning);
    QVERIFY(list()->topLevelItem(1)->toolTip(0).endsWith(failed.detail));
    list()->append(writeFile(path("new.json"), "[]"));
    // A newly added item has an empty mark, and the marks already shown stay as they were.
    QCOMPARE(list()->itemMark(4), ItemMark());
    QCOMPARE(list()->itemMark(1).result, ItemMark::Result::Converted);

    // A new run starts from no marks: a file that failed before is now converted. While the first file is
    // converted, it is swapped with the third, which the run then never reaches: each mark still lands on
    // its own path, and the file the run did not convert has none.
    writeFile(gone, R"({"a":1})");
    bool dragged = false;
    m_platform->onYield = [&](int) {
        // std::exchange sets the flag and returns its old value, so only the first yield of the
        // run drags.
        if (std::exchange(dragged, true))
            return;
        // A single move from row 0 to row 2 swaps those two rows directly: good, gone, loose, new
        // becomes loose, gone, good, new.
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, centre(0));
        QTest::mouseMove(viewport, centre(2));
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, centre(2));
    };
    click("PushButton7");
    // The hook is cleared so that nothing later in this test drags again.
    m_platform->onYield = nullptr;
    QCOMPARE(items(), QStringList({ "loose.json", "gone.json", "good.json", "new.json" }));
    QCOMPARE(list()->itemMark(1), ItemMark());
    for (const int index : { 2, 3, 4 })
        QCOMPARE(list()->itemMark(index).result, ItemMark::Result::Converted);
}

void TestListWindow::filesFromTheCommandLine()
{
    // Relative names are taken from the working folder; a folder adds its JSON files, as "Add All" does.
    makeTree(path("work"), { "a.json", "tree/b.json", "tree/~skip.json", "tree/deeper/c.json", "tree/notes.txt" });
    const QStringList files
        = filesFromCommandLine({ "a.json", "./tree/../tree", path("work/missing.json") }, path("work"));
    QCOMPARE(files,
        QStringList({ QDir::toNativeSeparators(path("work/a.json")), QDir::toNativeSeparators(path("work/tree")),
            QDir::toNativeSeparators(path("work/missing.json")) }));
    start().controller().openFiles(files);
    // The folder expands to b.json and deeper/c.json without ~skip.json or notes.txt. The missing
    // file is still listed and no message is shown.
    QCOMPARE(
        items(), QStringList({ "work/a.json", "work/tree/b.json", "work/tree/deeper/c.json", "work/missing.json" }));
    QCOMPARE(m_platform->messageTexts(), QStringList());
}

void TestListWindow::sampleFiles()
{
    makeTree(path("program"), { "Samples/flat.json", "Samples/nested.json" });
    start();
    QVERIFY(stored(Setting::Snapshot) != "<absent>");
    // The stored snapshot, unscrambled with sampleKey, is the sample paths joined by "|".
    QCOMPARE(UnscrambleText(stored(Setting::Snapshot), sampleKey, [] {}),
        path("program/Samples/flat.json") + "|" + path("program/Samples/nested.json"));
    // Each PushButton5 click asks the same question and uses one queued answer, No and then Yes.
    m_platform->answers << Platform::Answer::No << Platform::Answer::Yes;
    click("PushButton5");
    click("PushButton5");
    // After two clicks each sample is listed once.
    QCOMPARE(items(), QStringList({ "program/Samples/flat.json", "program/Samples/nested.json" }));
    const QString question = "Would you like this software to open the folder where these sample files are stored (so "
                             "that you can view them before working with them)?";
    QCOMPARE(m_platform->messageTexts(), QStringList({ question, question }));
    QCOMPARE(m_platform->messages[0].buttons, Platform::Buttons::YesNo);
    // Only the Yes answer opens a folder: the Samples folder, with a trailing slash.
    QCOMPARE(m_platform->openedUrls, QList<QUrl> { QUrl::fromLocalFile(path("program/Samples/")) });
    // A record removed while the program runs: nothing is added, the question still comes.
    removeStored(Setting::Snapshot);
    list()->clear();
    m_platform->answers << Platform::Answer::No;
    click("PushButton5");
    QCOMPARE(list()->count(), 0);
    QCOMPARE(m_platform->messages.size(), 3);
}

void TestListWindow::dragScrollsNearTheEdges()
{
    start();
    for (int i = 0; i < 40; ++i)
        list()->append(path(QStringLiteral("item%1").arg(i, 2, 10, QChar('0'))));
    QWidget* viewport = list()->viewport();
    auto* bar = list()->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    // Dragging the first item down through the rows: in the bottom band, the list scrolls down.
    const int rowHeight = list()->visualItemRect(list()->topLevelItem(0)).height();
    QTest::mousePress(
        viewport, Qt::LeftButton, Qt::NoModifier, list()->visualItemRect(list()->topLevelItem(0)).center());
    for (int step = 1; step < 30; ++step) {
        // At each step the pointer goes onto the row half a row above the bottom of the viewport,
        // inside the band where dragging scrolls.
        QTreeWidgetItem* below = list()->itemAt(QPoint(10, viewport->height() - rowHeight / 2));
        QTest::mouseMove(viewport, list()->visualItemRect(below).center());
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(bar->value() > 0);
    // Scrolling carried the dragged item well past the rows that were first visible.
    QVERIFY(items().indexOf("item00") > 10);
}

void TestListWindow::dragPastTheEdgeKeepsTheOrder_data()
{
    QTest::addColumn<bool>("down");
    QTest::newRow("down into a half-visible row") << true;
    QTest::newRow("up into the top row") << false;
}

void TestListWindow::dragPastTheEdgeKeepsTheOrder()
{
    // A list whose last visible row shows only its top half, as a list of any height may.
    QFETCH(bool, down);
    start();
    QStringList letters;
    for (char letter = 'A'; letter <= 'T'; ++letter) {
        letters << QString(QChar(letter));
        list()->append(path(letters.back()));
    }
    const int rowHeight = list()->visualItemRect(list()->topLevelItem(0)).height();
    QWidget* viewport = list()->viewport();
    // The height outside the viewport is kept and the viewport set to 6.5 rows; with rows 20
    // pixels high it would be 130.
    list()->resize(list()->width(), list()->height() - viewport->height() + rowHeight * 6 + rowHeight / 2);
    QCOMPARE(viewport->height(), rowHeight * 6 + rowHeight / 2);
    // For the upward case the list is scrolled to the end, so T at row 19 is visible to be
    // pressed.
    if (!down)
        list()->scrollToBottom();
    // The item goes row by row to the edge row, and the pointer stays there, a pixel up or down at each
    // move, while the list scrolls.
    const QString dragged = down ? "A" : "T";
    const auto rowCentre = [&](int index) { return list()->visualItemRect(list()->topLevelItem(index)).center().y(); };
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(10, rowCentre(down ? 0 : 19)));
    // Downward, the edge is midway between the sixth full row and the viewport bottom, inside the
    // half-visible row (125 for 20-pixel rows); upward it is the centre of the top row.
    const int edge = down ? (rowHeight * 6 + viewport->height()) / 2 : rowHeight / 2;
    bool atEdge = false;
    for (int move = 0; move < 40; ++move) {
        const auto at = static_cast<int>(items().indexOf(dragged));
        // The next row is clamped to 0..19, so at either end of the list the pointer aims at the
        // row it is already on.
        const int nextRow = rowCentre(std::clamp(at + (down ? 1 : -1), 0, 19));
        // Once set, atEdge stays set, so from then on every move stays at the edge while the list
        // scrolls.
        atEdge = atEdge || (down ? nextRow >= edge : nextRow <= edge);
        // move % 2 alternates between the edge and one pixel above it, so each move is a new
        // position.
        QTest::mouseMove(viewport, QPoint(10, atEdge ? edge - move % 2 : nextRow));
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier);
    // The expected order is the letters with the dragged one moved to the far end it was dragged
    // toward, the others unchanged.
    letters.removeOne(dragged);
    if (down)
        letters.append(dragged);
    else
        letters.prepend(dragged);
    QCOMPARE(items(), letters);
    // The dropped item ends as the current item, at the last or first row.
    QCOMPARE(list()->currentItem(), list()->topLevelItem(down ? 19 : 0));
}

QTEST_MAIN(TestListWindow)
#include "tst_listwindow.moc"
