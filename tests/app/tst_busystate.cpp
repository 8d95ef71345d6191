/*
 * Checks, for each action a user can take, whether the window lets it take effect while a
 * conversion, an Add All folder scan or a drop's scan is yielding, and how closing the window
 * mid-work stops the work. The files are written in init; each test then starts the window and
 * installs an onYield hook on m_platform that acts at a chosen yield. startWork and take drive the
 * window through clicks, keys, mouse moves and drag-and-drop events as a user would. The expected
 * answers come from a hand-written table, which is also compared with
 * WindowController::allowedDuring.
 */
#include "TestFiles.h"
#include "WindowTest.h"

#include "app/Form1.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

using Action = WindowController::Action;
using Work = WindowController::Work;

// What the window allows while other work yields: every action the user can take, during each kind of
// work, in the real window. The answers are written out by hand; the controller's table must agree.
class TestBusyState : public WindowTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void actionDuringWork_data();
    void actionDuringWork();
    void closingStopsWorkInOrder_data();
    void closingStopsWorkInOrder();
    void closingAtTheRunsEndStopsIt_data();
    void closingAtTheRunsEndStopsIt();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    FileListView* list() const { return control<FileListView>("ListView1"); }
    QStringList items() const { return listedNames(); }
    void drop(const QStringList& paths);
    // Starts the work as the user would; a drop drops `dropped`. It runs to its end.
    void startWork(Work work, const QString& dropped);
    // Takes the action as the user would; true when it had its effect.
    bool take(Action action);
};

void TestBusyState::init()
{
    prepare();
    const QByteArray json = R"({"a":1})";
    writeFile(path("a.json"), json);
    writeFile(path("b.json"), json);
    writeFile(path("extra.json"), json);
    writeFile(path("scanned/s.json"), json);
    writeFile(path("dropped/d.json"), json);
    writeFile(path("more/m.json"), json);
    writeFile(path("program/Samples/sample.json"), json);
}

void TestBusyState::cleanup()
{
    finish();
}

void TestBusyState::drop(const QStringList& paths)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    mime.setUrls(urls);
    // A drag-enter goes before the drop, as in a real drag, and both go to the viewport at the
    // same point.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list()->viewport(), &enter);
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list()->viewport(), &dropped);
}

void TestBusyState::startWork(Work work, const QString& dropped)
{
    switch (work) {
    case Work::Converting:
        click("PushButton7");
        break;
    case Work::FolderScan:
        // The folder answer is queued on m_platform before the click, for the scan to take when it
        // asks.
        m_platform->folderChoices << path("scanned");
        click("PushButton9");
        break;
    case Work::DropScan:
        drop({ dropped });
        break;
    }
}

bool TestBusyState::take(Action action)
{
    const QStringList before = items();
    // Centre of a row's rectangle, for mouse events aimed at that row.
    const auto rowCentre = [this](int row) { return list()->visualItemRect(list()->topLevelItem(row)).center(); };
    switch (action) {
    case Action::ClearList:
        click("PushButton4");
        return items().isEmpty();
    case Action::RemoveItem: {
        // Both ways: Delete on the selected item, and a double-click.
        list()->setCurrentItem(list()->topLevelItem(0));
        QTest::keyClick(list(), Qt::Key_Delete);
        // Delete removes the selected first row and a double-click then removes the new first row.
        // Both counts are measured against the size before either, so success means one and then
        // two fewer.
        const bool deleted = items().size() == before.size() - 1;
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(0));
        const bool doubleClicked = items().size() == before.size() - 2;
        // The table has one answer for both ways, so a split answer warns and counts as no effect.
        if (deleted != doubleClicked)
            qWarning("Delete and double-click answered differently");
        return deleted && doubleClicked;
    }
    case Action::ReorderItems:
        QTest::mousePress(list()->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(0));
        QTest::mouseMove(list()->viewport(), rowCentre(1));
        QTest::mouseRelease(list()->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(1));
        // Dragging row 0 onto row 1 must swap the first two names.
        return items().mid(0, 2) == QStringList({ before[1], before[0] });
    case Action::DropFiles:
        drop({ path("extra.json") });
        return items().contains("extra.json");
    case Action::AddFiles:
        m_platform->fileChoices << QStringList { path("extra.json") };
        click("PushButton8");
        return items().contains("extra.json");
    case Action::AddFolder:
        m_platform->folderChoices << path("more");
        click("PushButton9");
        return items().contains("more/m.json");
    case Action::LoadSamples:
        // A No is queued as the platform's answer before the click; the sample under
        // program/Samples must be listed either way.
        m_platform->answers << Platform::Answer::No;
        click("PushButton5");
        return items().contains("program/Samples/sample.json");
    case Action::StartConverting: {
        // Converting took effect only if exactly one new message appeared and it starts with
        // "Done.".
        const auto done = m_platform->messages.size();
        click("PushButton7");
        return m_platform->messages.size() == done + 1 && m_platform->messageTexts().last().startsWith("Done.");
    }
    }
    return false;
}

void TestBusyState::actionDuringWork_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("work"); // -1: none
    QTest::addColumn<bool>("allowed");
    // Each row gives an action's expected answer when idle and during each kind of work, and
    // becomes four data rows.
    const struct
    {
        const char* name;
        Action action;
        bool idle, converting, folderScan, dropScan;
    } table[] = {
        { "Clear List", Action::ClearList, true, false, false, true },
        { "Delete and double-click", Action::RemoveItem, true, false, false, true },
        { "reorder drag", Action::ReorderItems, true, true, true, true },
        { "drop", Action::DropFiles, true, true, true, true },
        { "Add JSON File(s)", Action::AddFiles, true, true, true, true },
        { "Add All", Action::AddFolder, true, true, true, true },
        { "Load Samples", Action::LoadSamples, true, true, true, true },
        { "Start Converting", Action::StartConverting, true, false, true, true },
    };
    for (const auto& row : table) {
        // Idle rows carry work -1, which the test takes as no work started.
        QTest::addRow("%s, idle", row.name) << row.action << -1 << row.idle;
        QTest::addRow("%s, during a conversion", row.name) << row.action << int(Work::Converting) << row.converting;
        QTest::addRow("%s, during an Add All scan", row.name) << row.action << int(Work::FolderScan) << row.folderScan;
        QTest::addRow("%s, during a drop's scan", row.name) << row.action << int(Work::DropScan) << row.dropScan;
    }
}

void TestBusyState::actionDuringWork()
{
    QFETCH(Action, action);
    QFETCH(int, work);
    QFETCH(bool, allowed);
    startWindow(path("program"), "help@zentavo.test");
    click("Option7");
    // Two listed files give removal and reordering two rows to act on.
    list()->append(path("a.json"));
    list()->append(path("b.json"));
    if (work < 0) {
        QCOMPARE(take(action), allowed);
        return;
    }
    // The controller's own table must give the same answer as the hand-written one.
    QCOMPARE(WindowController::allowedDuring(action, static_cast<Work>(work)), allowed);
    // The action comes at the work's first yield.
    bool taken = false;
    std::optional<bool> tookEffect;
    m_platform->onYield = [&](int) {
        // std::exchange lets the action happen at the first yield only; later yields leave it
        // alone.
        if (!std::exchange(taken, true))
            tookEffect = take(action);
    };
    startWork(static_cast<Work>(work), path("dropped"));
    QVERIFY2(tookEffect.has_value(), "the work did not yield");
    QCOMPARE(*tookEffect, allowed);
    // Whatever the action did, the work must still run to its end and leave the window idle.
    QVERIFY(!m_form->isBusy());
}

void TestBusyState::closingStopsWorkInOrder_data()
{
    QTest::addColumn<int>("work");
    QTest::newRow("a conversion") << int(Work::Converting);
    QTest::newRow("an Add All scan") << int(Work::FolderScan);
    QTest::newRow("a drop's scan") << int(Work::DropScan);
}

void TestBusyState::closingStopsWorkInOrder()
{
    // The window closes while the work yields: the work ends there, its unfinished output goes, nothing
    // more is done or shown, and the program is told to end.
    QFETCH(int, work);
    QByteArray large;
    for (int i = 0; i < 20000; ++i)
        large += "{\"key\":" + QByteArray::number(i) + "}\n"; // several pieces: yields while the CSV is open
    writeFile(path("out/large.json"), large);
    writeFile(path("out/later.json"), "{}");
    writeFile(path("scanned/deeper/t.json"));
    startWindow(path("program"), "help@zentavo.test");
    click("Option7");
    list()->append(path("out/large.json"));
    list()->append(path("out/later.json"));
    QSignalSpy stopped(&m_form->controller(), &WindowController::stopped);
    int yields = 0;
    m_platform->onYield = [&](int) {
        // The close comes at the second yield, with the work under way.
        if (++yields == 2)
            m_form->close();
    };
    startWork(static_cast<Work>(work), path("scanned"));
    // stopped fires exactly once.
    QCOMPARE(stopped.count(), 1);
    QVERIFY(!m_form->isVisible());
    // Only the two inputs remain in out, hidden files included: no CSV or partial file is left
    // behind.
    QCOMPARE(QDir(path("out")).entryList(QDir::Files | QDir::Hidden), QStringList({ "large.json", "later.json" }));
    // The list keeps exactly its two files, so a scan that was stopped added nothing.
    QCOMPARE(items(), QStringList({ "out/large.json", "out/later.json" }));
    // No message was shown, not even a "Done.".
    QCOMPARE(m_platform->messageTexts(), QStringList());
}

void TestBusyState::closingAtTheRunsEndStopsIt_data()
{
    QTest::addColumn<int>("fromLast"); // the yield the close comes in, counted back from the run's last
    QTest::addColumn<QByteArray>("csv");
    // One yield before the last, the earlier a.csv must survive unchanged; at the last yield, the
    // converted CSV is already in place.
    QTest::newRow("as the last file is committed") << 1 << QByteArray("earlier");
    QTest::newRow("as the run ends, the bar full") << 0 << QByteArray("a,\r\n1,\r\n");
}

void TestBusyState::closingAtTheRunsEndStopsIt()
{
    // A close in a run's last moments still ends the program, and no "Done." shows after it.
    QFETCH(int, fromLast);
    QFETCH(QByteArray, csv);
    writeFile(path("out/a.json"), R"({"a":1})");
    startWindow(path("program"), "help@zentavo.test");
    click("Option7");
    list()->append(path("out/a.json"));
    int total = 0;
    // A first full run counts its yields, so the second run can close at a yield counted back from
    // its last.
    m_platform->onYield = [&](int) { ++total; };
    click("PushButton7");
    QCOMPARE(m_platform->messageTexts(), QStringList({ "Done.\n1 converted." }));
    // Known bytes in an existing a.csv show whether the second run replaced it.
    writeFile(path("out/a.csv"), "earlier");
    QSignalSpy stopped(&m_form->controller(), &WindowController::stopped);
    int yields = 0;
    m_platform->onYield = [&](int) {
        // With 5 yields, fromLast 1 closes at the fourth and fromLast 0 closes at the fifth.
        if (++yields == total - fromLast)
            m_form->close();
    };
    click("PushButton7");
    QCOMPARE(stopped.count(), 1);
    QVERIFY(!m_form->isVisible());
    // Only the first run's message is present, so the second run showed no "Done." of its own.
    QCOMPARE(m_platform->messageTexts(), QStringList({ "Done.\n1 converted." }));
    QCOMPARE(readBytes(path("out/a.csv")), csv);
    // Nothing is left beside a.csv and a.json, hidden files included.
    QCOMPARE(QDir(path("out")).entryList(QDir::Files | QDir::Hidden), QStringList({ "a.csv", "a.json" }));
}

QTEST_MAIN(TestBusyState)
#include "tst_busystate.moc"
