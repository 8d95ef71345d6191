/*
 * Tests the context menu of Form1's file list: which actions it enables after a conversion and
 * before one, what each action does, opening it from the keyboard, the message shown when the
 * desktop cannot open a file, the preview dialog, and that a right-click starts no drag. Each test
 * starts a fresh window and adds JSON files written into a test directory. Most tests then drive
 * the menu through chooseFromMenu, which queues a timer before opening the menu so it can inspect
 * the popup and pick an action. Effects are checked against what the test platform recorded:
 * opened URLs, copied texts, messages and the list's file names.
 */
#include "TestFiles.h"
#include "WindowTest.h"

#include "app/Form1.h"

#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>

// A list item's own menu, opened by a right-click or from the keyboard, with the desktop's open call and
// the clipboard recorded by the test platform.
class TestItemMenu : public WindowTest
{
    Q_OBJECT

private slots:
    // QtTest runs init before every test function and cleanup after it, so each test gets its own
    // window and state.
    void init() { prepare(); }
    void cleanup() { finish(); }
    void actionsAfterARun_data();
    void actionsAfterARun();
    void beforeARun();
    void keyboardOpensTheCurrentItemsMenu_data();
    void keyboardOpensTheCurrentItemsMenu();
    void desktopWithoutAProgramIsSaid();
    void previewShowsWhatTheOptionsWouldWrite_data();
    void previewShowsWhatTheOptionsWouldWrite();
    void aRightClickDoesNotDrag();

private:
    Form1& start() { return startWindow(path("program"), "help@zentavo.test"); }
    FileListView* list() const { return control<FileListView>("ListView1"); }
    QString path(const QString& name) const { return m_dir->filePath(name); }

    struct MenuSeen
    {
        QStringList enabled; // the texts of the actions that can be chosen
        // Set only if a QMenu was the active popup when the timer fired; it stays false if `open`
        // showed no menu.
        bool opened = false;
        QString current; // the list's current item while the menu is open
    };
    // Runs `open` (which opens a menu), then chooses the action `choice` (none: closes the menu).
    MenuSeen chooseFromMenu(const std::function<void()>& open, const QString& choice)
    {
        // `seen` is captured by reference, so the timer must run before this function returns.
        // That holds only if the opened menu runs its own event loop inside `open`.
        MenuSeen seen;
        // A zero timer fires only once an event loop runs, so queueing it before `open` lets it
        // find the menu while the menu is showing.
        QTimer::singleShot(0, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            seen.opened = true;
            seen.current = list()->currentItem() ? list()->currentItem()->text(0) : QString();
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->isEnabled() && !action->isSeparator())
                    seen.enabled << action->text();
                if (action->text() == choice)
                    chosen = action;
            }
            // The menu is closed before the action is triggered, so whatever the action shows or
            // changes happens with the popup gone.
            menu->close();
            if (chosen)
                chosen->trigger();
        });
        open();
        return seen;
    }
    MenuSeen rightClick(int row, const QString& choice)
    {
        return chooseFromMenu(
            [&] {
                // `row` counts from 1, so rightClick(2, …) targets topLevelItem(1), the second
                // file added.
                const QPoint at = list()->visualItemRect(list()->topLevelItem(row - 1)).center();
                QContextMenuEvent event(
                    QContextMenuEvent::Mouse, at, list()->viewport()->mapToGlobal(at), Qt::NoModifier);
                QApplication::sendEvent(list()->viewport(), &event);
            },
            choice);
    }
    // Clicks Option7 and then PushButton7, so each input gets an output beside it, such as b.csv
    // for b.json. Clearing the messages afterwards leaves only those the menu causes.
    void convertBesideInputs()
    {
        click("Option7");
        click("PushButton7");
        m_platform->messages.clear();
    }
};

void TestItemMenu::actionsAfterARun_data()
{
    QTest::addColumn<QString>("choice");
    QTest::newRow("open output") << "&Open output";
    QTest::newRow("show in folder") << "Show in &folder";
    QTest::newRow("copy message") << "&Copy message";
    QTest::newRow("remove from list") << "&Remove from list";
}

void TestItemMenu::actionsAfterARun()
{
    QFETCH(QString, choice);
    start();
    // Both files are appended before the conversion, so the right-click on row 2 is for b.json and
    // its output b.csv.
    list()->append(writeFile(path("a.json"), R"({"a":1})"));
    list()->append(writeFile(path("b.json"), R"({"b":2})"));
    convertBesideInputs();
    const MenuSeen seen = rightClick(2, choice);
    QVERIFY(seen.opened);
    QCOMPARE(seen.enabled,
        QStringList({ "&Preview\u2026", "&Open output", "Show in &folder", "&Copy message", "&Remove from list" }));
    // The item's first-column text is the full path, while listedNames gives bare file names.
    QCOMPARE(seen.current, path("b.json")); // the item the menu is for
    QList<QUrl> opened;
    QStringList copied;
    QStringList listed { "a.json", "b.json" };
    // Only the chosen action should leave a trace. Open output records b.csv's URL, Show in folder
    // records the directory with a trailing slash, Copy message records the conversion message,
    // and Remove drops b.json, the last name.
    if (choice == "&Open output")
        opened << QUrl::fromLocalFile(path("b.csv"));
    else if (choice == "Show in &folder")
        opened << QUrl::fromLocalFile(m_dir->path() + "/");
    else if (choice == "&Copy message")
        copied << "Converted to " + QDir::toNativeSeparators(path("b.csv"));
    else
        listed.removeLast();
    QCOMPARE(m_platform->openedUrls, opened);
    QCOMPARE(m_platform->copiedTexts, copied);
    QCOMPARE(listedNames(), listed);
    // None of the four actions reports anything when it succeeds.
    QVERIFY(m_platform->messages.isEmpty());
}

void TestItemMenu::beforeARun()
{
    // Nothing converted, no message: only removing. An output that the options would write and that is
    // there already can be opened.
    start();
    list()->append(writeFile(path("a.json"), R"({"a":1})"));
    click("Option7");
    // With no conversion and no a.csv on disk, only Preview and Remove are enabled.
    QCOMPARE(rightClick(1, {}).enabled, QStringList({ "&Preview\u2026", "&Remove from list" }));
    // Writing the file that the options would produce enables Open output and Show in folder. Copy
    // message stays disabled because there is still no message.
    writeFile(path("a.csv"), "a\r\n1\r\n");
    QCOMPARE(rightClick(1, "&Open output").enabled,
        QStringList({ "&Preview\u2026", "&Open output", "Show in &folder", "&Remove from list" }));
    QCOMPARE(m_platform->openedUrls, QList<QUrl>({ QUrl::fromLocalFile(path("a.csv")) }));
    // A workbook is the output once it is chosen.
    click("Check3");
    QCOMPARE(rightClick(1, {}).enabled, QStringList({ "&Preview\u2026", "&Remove from list" }));
}

void TestItemMenu::keyboardOpensTheCurrentItemsMenu_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    QTest::newRow("shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
}

void TestItemMenu::keyboardOpensTheCurrentItemsMenu()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    start();
    list()->append(writeFile(path("a.json"), "{}"));
    list()->append(writeFile(path("b.json"), "{}"));
    // The keyboard opens the menu for the current item, so making a.json current means Remove
    // leaves only b.json.
    list()->setCurrentItem(list()->topLevelItem(0));
    const MenuSeen seen = chooseFromMenu(
        [&] { QTest::keyClick(list(), Qt::Key(key), Qt::KeyboardModifiers(modifiers)); }, "&Remove from list");
    QVERIFY(seen.opened);
    QCOMPARE(listedNames(), QStringList({ "b.json" }));
}

void TestItemMenu::desktopWithoutAProgramIsSaid()
{
    start();
    list()->append(writeFile(path("a.json"), "{}"));
    convertBesideInputs();
    // Makes the platform's open call fail, so the form has to say so instead of opening a.csv.
    m_platform->desktopOpens = false;
    rightClick(1, "&Open output");
    QCOMPARE(m_platform->messageTexts(),
        QStringList(
            { "Cannot open \"" + QDir::toNativeSeparators(path("a.csv")) + "\": the desktop has no program for it." }));
    // So is the sample folder, offered after the samples are added.
    m_platform->answers << Platform::Answer::Yes;
    click("PushButton5");
    // Only the end of the message is checked, since the sample folder's full path is not built
    // here.
    QVERIFY(m_platform->messageTexts().last().endsWith("Samples/\": the desktop has no program for it."));
}

void TestItemMenu::previewShowsWhatTheOptionsWouldWrite_data()
{
    QTest::addColumn<QString>("layout"); // the check box that chooses it, if any
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QStringList>("columns"); // of the first tab
    QTest::addColumn<QStringList>("firstRow");
    // Check1 with a key path reads the records under /data. The second record has no "b", yet "b"
    // is still a column, taken from the first record.
    QTest::newRow("records under a key") << "Check1"
                                         << QByteArray(R"({"meta":{"n":2},"data":[{"a":1,"b":"x"},{"a":2}]})")
                                         << "2 records found at /data" << QStringList { "Records" }
                                         << QStringList { "a", "b" } << QStringList { "1", "x" };
    // The test also clicks Check1 before Check4. The nested "items" list gets its own tab, and the
    // main tab gains a "_row" column ahead of "id".
    QTest::newRow("lists as separate tables")
        << "Check4" << QByteArray(R"([{"id":7,"items":[{"sku":"A"}]}])") << "1 record"
        << QStringList { "Records", "items" } << QStringList { "_row", "id" } << QStringList { "1", "7" };
    // With no check box clicked, the object is shown with headers "1" and "2" and the keys in the
    // first row, and no summary.
    QTest::newRow("two lines") << "" << QByteArray(R"({"name":"Ann","age":30})") << "" << QStringList { "Records" }
                               << QStringList { "1", "2" } << QStringList { "name", "age" };
    QTest::newRow("not strict JSON") << "Check1" << QByteArray("[{\"a\":1},\n {\"a\":2,}]")
                                     << "Cannot convert \"IN\": line 2, column 9: expected a member name"
                                     << QStringList {} << QStringList {} << QStringList {};
}

void TestItemMenu::previewShowsWhatTheOptionsWouldWrite()
{
    QFETCH(QString, layout);
    QFETCH(QByteArray, json);
    QFETCH(QString, summary);
    QFETCH(QStringList, tabs);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, firstRow);
    start();
    list()->append(writeFile(path("in.json"), json));
    click("Option7");
    // Check4 is only chosen on top of Check1, so Check1 is clicked first.
    if (layout == "Check4")
        click("Check1");
    if (!layout.isEmpty())
        click(qPrintable(layout));
    rightClick(1, "&Preview\u2026");
    auto* dialog = m_form->findChild<QDialog*>("PreviewDialog");
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Preview \u2014 in.json"));
    QCOMPARE(dialog->findChild<QLabel*>("PreviewSummary")->text(), QString(summary).replace("IN", path("in.json")));
    auto* tables = dialog->findChild<QTabWidget*>("PreviewTables");
    QStringList shownTabs;
    for (int tab = 0; tab < tables->count(); ++tab)
        shownTabs << tables->tabText(tab);
    QCOMPARE(shownTabs, tabs);
    // Columns and the first row are compared only when a table exists; the failing case has none.
    if (!tabs.isEmpty()) {
        const QAbstractItemModel* model = static_cast<QTableView*>(tables->widget(0))->model();
        QStringList shownColumns;
        QStringList shownRow;
        for (int column = 0; column < model->columnCount(); ++column) {
            shownColumns << model->headerData(column, Qt::Horizontal).toString();
            shownRow << model->index(0, column).data().toString();
        }
        QCOMPARE(shownColumns, columns);
        QCOMPARE(shownRow, firstRow);
    }
    // It wrote nothing.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList({ "in.json" }));
    // The dialog's Close button hides the dialog, so it must no longer be visible.
    QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
}

void TestItemMenu::aRightClickDoesNotDrag()
{
    // The menu takes the button's release: moving over the list afterwards must not move items.
    start();
    for (const char* name : { "a.json", "b.json", "c.json" })
        list()->append(writeFile(path(name), "{}"));
    QWidget* viewport = list()->viewport();
    const auto centre = [&](int row) { return list()->visualItemRect(list()->topLevelItem(row)).center(); };
    chooseFromMenu(
        [&] {
            // The press comes before the context menu event, as it would in a real right-click, so
            // the list has seen a button go down.
            QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, centre(0));
            QContextMenuEvent event(
                QContextMenuEvent::Mouse, centre(0), viewport->mapToGlobal(centre(0)), Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        },
        {});
    // The move carries no held buttons and ends over the third row, where a drag would drop the
    // first item.
    QMouseEvent move(QEvent::MouseMove, QPointF(centre(2)), viewport->mapToGlobal(QPointF(centre(2))), Qt::NoButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QCOMPARE(listedNames(), QStringList({ "a.json", "b.json", "c.json" }));
}

// Builds the application object and runs every private slot as a test, with the _data slots
// supplying the rows.
QTEST_MAIN(TestItemMenu)
#include "tst_itemmenu.moc"
