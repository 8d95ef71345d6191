/*
 * Tests the main window through the WindowTest fixture on the offscreen platform. Each test starts
 * the window against a temporary directory, works its controls by object name, and then checks
 * three things: the settings store, the widgets, and what the recording platform captured (message
 * boxes, dialog requests, pauses and yields). Answers for folder, file and save dialogs are queued
 * on the platform before the click that asks for them, and each click takes the next one. Calling
 * start again stands for a restart that reads what the previous window stored. The last tests
 * build a DesktopPlatform directly to check event throttling and how message boxes are placed and
 * formatted.
 */
#include "TestFiles.h"
#include "WindowTest.h"

#include "app/DesktopPlatform.h"
#include "app/Form1.h"
#include "app/Settings.h"
#include "app/StartUp.h"
#include "json/Error.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Support address passed to every window start; several expected message texts end with it, so
// changing it means changing those strings as well.
const QString supportAddress = QStringLiteral("help@zentavo.test");

} // namespace

// Drives the real main window on the offscreen platform.
class TestForm1 : public WindowTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firstStartWithEmptyStore();
    void restoresTheStore_data();
    void restoresTheStore();
    void optionClicksWriteTheStore();
    void clickOnSelectedOptionWritesTheStore_data();
    void clickOnSelectedOptionWritesTheStore();
    void textChangesWriteTheStore();
    void emptyDelimiterCheck();
    void browseForOutputFolder_data();
    void browseForOutputFolder();
    void helpMessage();
    void keysPressAFocusedButton_data();
    void keysPressAFocusedButton();
    void everyCaptionHasItsOwnAltLetter();
    void addFilesDialog();
    void wholeRun();
    void layoutCheckBoxes();
    void runWritesTheTable();
    void workbookCheckBox();
    void separateTablesCheckBox();
    void combineCheckBox();
    void runMessages();
    void progressShowsFileNamesAsTheyAre();
    void hoverPointers();
    void startUpHelpers();
    void skinAndTabOrder();
    void desktopYieldsAtMostEvery50Ms();
    void boxBeforeTheWindowShowsIsCentred();
    void boxTextIsPlain();
    void unwritableStoreIsReported();

private:
    // Starts a window on the temporary directory and returns it. A second call in the same test
    // stands for a restart that must restore what the first window stored.
    Form1& start() { return startWindow(m_dir->path(), supportAddress); }
};

void TestForm1::init()
{
    // QtTest calls init before every test function and every data row, so prepare runs once per
    // row.
    prepare();
}

void TestForm1::cleanup()
{
    // QtTest calls cleanup after every test function and data row, even when a check has failed.
    finish();
}

// With nothing stored, the window must come up with its default title and size, the desktop folder
// and a delimiter of its own, and Option1 and Option6 chosen.
void TestForm1::firstStartWithEmptyStore()
{
    Form1& form = start();
    QCOMPARE(form.windowTitle(), QStringLiteral("Zentavo"));
    QCOMPARE(form.size(), QSize(536, 592));
    const QString desktop = GetDesktopFolder(); // the desktop folder if it exists, else home
    QCOMPARE(control<QLineEdit>("Text1")->text(), desktop);
    QCOMPARE(control<QLineEdit>("Text2")->text(), QStringLiteral("|"));
    QList<bool> selected;
    // Options are numbered 1 to 7; isSelected takes that number, not the object name.
    for (int number = 1; number <= 7; ++number)
        selected << isSelected(number);
    // Only Option1 and Option6 are selected, one in each of the two option groups.
    QCOMPARE(selected, QList<bool>({ true, false, false, false, false, true, false }));
    QVERIFY(control<QGroupBox>("Frame6")->isEnabled());
    // The default folder is written to the store at the first start, not only shown in the box.
    QCOMPARE(stored(Setting::Text1), desktop);
    // The idle caption that a run must put back when it finishes.
    QCOMPARE(control<QProgressBar>("ProgressBar1")->format(), QStringLiteral("Progress Bar"));
    QVERIFY(m_platform->messages.isEmpty());
}

// Each row stores values for some option keys before start. The columns give the seven expected
// selections, whether Frame6 is enabled, and the error texts expected. Keys left out of a row stay
// absent.
void TestForm1::restoresTheStore_data()
{
    QTest::addColumn<QList<Setting>>("keys");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QList<bool>>("selected");
    QTest::addColumn<bool>("folderRowEnabled");
    QTest::addColumn<QStringList>("errors");
    const QList<Setting> options { Setting::Option1, Setting::Option2, Setting::Option3, Setting::Option4,
        Setting::Option5 };
    QTest::newRow("semicolon") << options << QStringList { "False", "False", "True", "False", "False" }
                               << QList<bool> { false, false, true, false, false, true, false } << true
                               << QStringList {};
    QTest::newRow("all five off") << options << QStringList { "False", "False", "False", "False", "False" }
                                  << QList<bool> { false, false, false, false, false, true, false } << true
                                  << QStringList {};
    // Text is read without regard to letter case, and a number counts as true when it is not zero.
    // So "false" clears Option1 and "2" selects Option4.
    QTest::newRow("letter case and numbers")
        << QList<Setting> { Setting::Option1, Setting::Option4 } << QStringList { "false", "2" }
        << QList<bool> { false, false, false, true, false, true, false } << true << QStringList {};
    // Option7 chosen in the second group disables Frame6, the folder row.
    QTest::newRow("beside the input") << QList<Setting> { Setting::Option6, Setting::Option7 }
                                      << QStringList { "False", "True" }
                                      << QList<bool> { true, false, false, false, false, false, true } << false
                                      << QStringList {};
    // The bad value for Option1 raises one error box, yet the steps for Option2 and Option3 still
    // run, so Option3 ends up selected.
    QTest::newRow("not a boolean fails its own step")
        << QList<Setting> { Setting::Option1, Setting::Option2, Setting::Option3 }
        << QStringList { "maybe", "False", "True" } << QList<bool> { false, false, true, false, false, true, false }
        << true
        << QStringList { "Type mismatch\r\nin Zentavo2021/08/31.Form1.Form_Load at line 11\r\rPlease email "
                         "screenshot of this message to help@zentavo.test" };
}

void TestForm1::restoresTheStore()
{
    QFETCH(QList<Setting>, keys);
    QFETCH(QStringList, values);
    QFETCH(QList<bool>, selected);
    QFETCH(bool, folderRowEnabled);
    QFETCH(QStringList, errors);
    // keys and values are parallel lists; entry i of one goes with entry i of the other.
    for (qsizetype i = 0; i < keys.size(); ++i)
        storeValue(keys[i], values[i]);
    storeValue(Setting::Text1, "");
    // The spaces around the delimiter must come back untrimmed, as checked below.
    storeValue(Setting::Other, " ; ");
    start();
    QList<bool> shown;
    for (int number = 1; number <= 7; ++number)
        shown << isSelected(number);
    QCOMPARE(shown, selected);
    QCOMPARE(control<QGroupBox>("Frame6")->isEnabled(), folderRowEnabled);
    QCOMPARE(control<QLineEdit>("Text1")->text(), QString()); // the desktop only stands in for an absent key
    QCOMPARE(control<QLineEdit>("Text2")->text(), QStringLiteral(" ; "));
    QCOMPARE(m_platform->messageTexts(), errors);
    // Every error raised while restoring uses the warning icon and the "Application Error" title.
    // For rows with no errors the loop does nothing.
    for (const auto& message : m_platform->messages) {
        QCOMPARE(message.title, QStringLiteral("Application Error"));
        QCOMPARE(message.icon, Platform::Icon::Warning);
    }
}

// A click in either option group writes every key of that group, with exactly one of them "True".
// Frame6 follows only the second group.
void TestForm1::optionClicksWriteTheStore()
{
    start();
    click("Option4");
    QCOMPARE(QStringList({ stored(Setting::Option1), stored(Setting::Option2), stored(Setting::Option3),
                 stored(Setting::Option4), stored(Setting::Option5) }),
        QStringList({ "False", "False", "False", "True", "False" }));
    click("Option7");
    QCOMPARE(QStringList({ stored(Setting::Option6), stored(Setting::Option7) }), QStringList({ "False", "True" }));
    QVERIFY(!control<QGroupBox>("Frame6")->isEnabled());
    // Option3 belongs to the first group, so it leaves Frame6 disabled while Option7 is still
    // chosen.
    click("Option3");
    QVERIFY(!control<QGroupBox>("Frame6")->isEnabled());
    QCOMPARE(stored(Setting::Option3), QStringLiteral("True"));
    click("Option3"); // a selected option stays selected
    QVERIFY(isSelected(3));
    click("Option6");
    QVERIFY(control<QGroupBox>("Frame6")->isEnabled());
    QCOMPARE(QStringList({ stored(Setting::Option6), stored(Setting::Option7) }), QStringList({ "True", "False" }));
}

void TestForm1::clickOnSelectedOptionWritesTheStore_data()
{
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QList<Setting>>("keys");
    QTest::addColumn<QStringList>("written");
    QTest::newRow("delimiter") << "Option1"
                               << QList<Setting> { Setting::Option1, Setting::Option2, Setting::Option3,
                                      Setting::Option4, Setting::Option5 }
                               << QStringList { "True", "False", "False", "False", "False" };
    QTest::newRow("save") << "Option6" << QList<Setting> { Setting::Option6, Setting::Option7 }
                          << QStringList { "True", "False" };
}

void TestForm1::clickOnSelectedOptionWritesTheStore()
{
    // A bad stored value does not stop the window; a click on the option, already selected, mends it.
    QFETCH(QString, clicked);
    QFETCH(QList<Setting>, keys);
    QFETCH(QStringList, written);
    start();
    // Checks the precondition: the clicked option is a default, so the click lands on a button
    // that is already checked.
    QVERIFY(control<QAbstractButton>(qPrintable(clicked))->isChecked());
    // The store is spoiled after start, so the window still shows the option as chosen. Only a
    // click that rewrites the whole group can bring back the expected values.
    for (Setting key : keys)
        storeValue(key, "maybe");
    click(qPrintable(clicked));
    QStringList stored;
    for (Setting key : keys)
        stored << ::stored(key);
    QCOMPARE(stored, written);
}

// Both text boxes write the store on every change, including a change to empty text.
void TestForm1::textChangesWriteTheStore()
{
    start();
    auto* folder = control<QLineEdit>("Text1");
    folder->clear();
    QCOMPARE(stored(Setting::Text1), QString());
    QStringList seen;
    // Connected after start, so each textChanged entry records what the store holds at that
    // keystroke.
    connect(folder, &QLineEdit::textChanged, this, [&] { seen << stored(Setting::Text1); });
    QTest::keyClicks(folder, "/out");
    // Four keystrokes give four writes, each with the text so far.
    QCOMPARE(seen, QStringList({ "/", "/o", "/ou", "/out" }));
    auto* delimiter = control<QLineEdit>("Text2");
    delimiter->setText(" | ");
    QCOMPARE(stored(Setting::Other), QStringLiteral(" | "));
    delimiter->clear();
    QCOMPARE(stored(Setting::Other), QString());
}

void TestForm1::emptyDelimiterCheck()
{
    Form1& form = start();
    // The window must be active so that the focus changes below reach the delimiter box as real
    // focus events.
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    click("Option1");
    auto* delimiter = control<QLineEdit>("Text2");
    delimiter->setFocus();
    // Backspace removes the one-character default delimiter and leaves the box empty.
    QTest::keyClick(delimiter, Qt::Key_Backspace);
    QCOMPARE(delimiter->text(), QString());
    // Another window taking over is no reason to complain.
    QFocusEvent activation(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(delimiter, &activation);
    QVERIFY(m_platform->messages.isEmpty());
    // Moving on to another control is.
    control<QLineEdit>("Text1")->setFocus(Qt::TabFocusReason);
    QCOMPARE(m_platform->messageTexts(), QStringList { "You forgot to input a value." });
    QCOMPARE(m_platform->messages[0].title, QStringLiteral("Zentavo"));
    QCOMPARE(m_platform->messages[0].icon, Platform::Icon::None);
    // Focus is handed back to the empty box. QTRY lets that happen after the message returns.
    QTRY_VERIFY(delimiter->hasFocus());
    // A text of any length passes.
    QTest::keyClicks(delimiter, " | ");
    control<QLineEdit>("Text1")->setFocus(Qt::TabFocusReason);
    // The count stays at 1: a delimiter of any length passes the check.
    QCOMPARE(m_platform->messages.size(), 1);
}

// lastFolder is the stored LastFolderDot, with an empty value meaning the key is absent. An empty
// answer means the dialog was cancelled. For example, the answer "/data/out" gives "/data/out/" in
// Text1, while the last folder is stored without the separator.
void TestForm1::browseForOutputFolder_data()
{
    QTest::addColumn<QString>("lastFolder");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("folderText");
    QTest::addColumn<QString>("storedLastFolder");
    QTest::newRow("cancelled") << "/before"
                               << ""
                               << "/kept/"
                               << "/before";
    QTest::newRow("a folder gets a separator") << ""
                                               << "/data/out"
                                               << "/data/out/"
                                               << "/data/out";
    QTest::newRow("the root as it is") << "/before"
                                       << "/"
                                       << "/"
                                       << "/";
}

void TestForm1::browseForOutputFolder()
{
    QFETCH(QString, lastFolder);
    QFETCH(QString, answer);
    QFETCH(QString, folderText);
    QFETCH(QString, storedLastFolder);
    if (!lastFolder.isEmpty())
        storeValue(Setting::LastFolderDot, lastFolder);
    storeValue(Setting::Text1, "/kept/");
    start();
    // Queued before the click, because the folder dialog takes the next queued answer.
    m_platform->folderChoices << answer;
    click("PushButton1");
    // The platform records each folder request as its prompt and start folder joined by " | ". The
    // start folder is empty when the key was absent.
    QCOMPARE(m_platform->folderDialogs, QStringList { "Please select folder: | " + lastFolder });
    QCOMPARE(control<QLineEdit>("Text1")->text(), folderText);
    QCOMPARE(stored(Setting::Text1), folderText);
    // Rows with an empty storedLastFolder expect the key to stay unwritten, which the fixture
    // reports as "<absent>".
    QCOMPARE(
        stored(Setting::LastFolderDot), storedLastFolder.isEmpty() ? QStringLiteral("<absent>") : storedLastFolder);
}

void TestForm1::helpMessage()
{
    start();
    click("PushButton2");
    // The help text, with its \r\n pairs and the support address at the end, must match character
    // for character.
    QCOMPARE(m_platform->messageTexts(),
        QStringList { "Some files with complicated structures can not be converted fully and will require manual "
                      "processing later.\r\n\r\nIf you need to make changes to the output format, please email me "
                      "(1) what you have and (2) what you want.\r\n\r\nhelp@zentavo.test" });
    QCOMPARE(m_platform->messages[0].title, QStringLiteral("Zentavo"));
    QCOMPARE(m_platform->messages[0].icon, Platform::Icon::None);
}

// Keys and modifiers are stored as int columns and cast back in the test. Keypad Enter carries
// KeypadModifier, as a real keypad event does.
void TestForm1::keysPressAFocusedButton_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
}

void TestForm1::keysPressAFocusedButton()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Form1& form = start();
    // Shown and active so that the key events go to the focused button.
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto* help = control<QPushButton>("PushButton2");
    help->setFocus(Qt::TabFocusReason);
    QTest::keyClick(help, static_cast<Qt::Key>(key), static_cast<Qt::KeyboardModifiers>(modifiers));
    // QTRY polls the event loop, since the press can lead to the message after keyClick has
    // returned.
    QTRY_COMPARE(m_platform->messages.size(), 1);
    QCOMPARE(m_platform->messages[0].title, QStringLiteral("Zentavo"));
}

// Collects each button's mnemonic into a map from letter to object name. A letter used twice fails
// the test and names both buttons.
void TestForm1::everyCaptionHasItsOwnAltLetter()
{
    Form1& form = start();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QMap<QString, QString> letters; // letter → control
    for (QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
        if (button->objectName() == QLatin1String("PushButton1"))
            continue; // "...": no letter to give
        // QKeySequence::mnemonic reads the letter after '&' in the caption and is empty when there
        // is none.
        const QKeySequence mnemonic = QKeySequence::mnemonic(button->text());
        QVERIFY2(!mnemonic.isEmpty(), qPrintable(button->objectName()));
        QVERIFY2(!letters.contains(mnemonic.toString()),
            qPrintable(button->objectName() + " and " + letters.value(mnemonic.toString())));
        letters.insert(mnemonic.toString(), button->objectName());
    }
    // Eighteen buttons besides PushButton1. A new captioned button needs a letter no other button
    // uses, and this count must then change.
    QCOMPARE(letters.size(), 18);
    // Alt and the letter work the control: a check box toggles, an option is chosen, a button is pressed.
    QWidget* list = control<QWidget>("ListView1");
    list->setFocus();
    // (A button pressed by its letter shows the press for a moment first.)
    QTest::keyClick(list, Qt::Key_T, Qt::AltModifier);
    QTRY_VERIFY(control<QAbstractButton>("Option4")->isChecked());
    QTest::keyClick(list, Qt::Key_W, Qt::AltModifier);
    QTRY_VERIFY(control<QAbstractButton>("Check3")->isChecked());
    QTest::keyClick(list, Qt::Key_H, Qt::AltModifier);
    QTRY_COMPARE(m_platform->messages.size(), 1);
}

void TestForm1::addFilesDialog()
{
    start();
    const QString a = m_dir->filePath("a.json");
    // Created empty so that it exists, while missing.json is never created.
    QFile(a).open(QIODevice::WriteOnly);
    const QString missing = m_dir->filePath("missing.json");
    // Three queued answers for three clicks: the file plus a missing one, a cancel, and the same
    // file again.
    m_platform->fileChoices << QStringList { a, missing } << QStringList {} << QStringList { a };
    click("PushButton8");
    click("PushButton8"); // cancelled
    click("PushButton8");
    QCOMPARE(m_platform->fileDialogs.first(),
        QStringLiteral("Add File(s) - Hold Ctrl to select multiple files | JSON Files (*.json)"));
    auto* list = control<FileListView>("ListView1");
    // The existing file is added twice, so a repeat is kept. The missing one is refused with a
    // message, and the cancel adds nothing.
    QCOMPARE(list->count(), 2);
    // Item numbers start at 1.
    QCOMPARE(list->itemText(1), a);
    QCOMPARE(list->itemText(2), a);
    QCOMPARE(m_platform->messageTexts(),
        QStringList { missing + "\r\rwas not added because it has bad characters in the filename." });
}

void TestForm1::wholeRun()
{
    Form1& form = start();
    QVERIFY(QDir(m_dir->path()).mkdir("out"));
    QStringList inputs;
    for (const char* name : { "people.json", "numbers.json" }) {
        inputs << m_dir->filePath(name);
        QFile file(inputs.back());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // An object gives a header and a row. A top-level array of numbers is counted as "with
        // warnings" in the summary below.
        file.write(name == QByteArray("people.json") ? R"({"name":"Ann","age":30})" : "[1,2,3]");
    }
    m_platform->fileChoices << inputs;
    click("PushButton8");
    click("Option2");
    control<QLineEdit>("Text1")->setText(m_dir->filePath("out"));
    QList<bool> busyDuringRun;
    // Called by the platform whenever the run yields; the int argument is not used here.
    m_platform->onYield = [&](int) {
        busyDuringRun << form.isBusy();
        click("PushButton7"); // a second press while the run is under way
    };
    click("PushButton7");
    // With Option2 chosen, each cell is followed by a comma and a space, and rows end in \r\n. For
    // numbers.json the header line is empty.
    QCOMPARE(readBytes(m_dir->filePath("out/people.csv")), QByteArray("name, age, \r\nAnn, 30, \r\n"));
    QCOMPARE(readBytes(m_dir->filePath("out/numbers.csv")), QByteArray("\r\n1, 2, 3, \r\n"));
    // One summary box after both files, so the extra presses made during the run never started a
    // second one.
    QCOMPARE(m_platform->messageTexts(), QStringList { "Done.\n1 converted, 1 with warnings." });
    QCOMPARE(m_platform->messages[0].title, QStringLiteral("Zentavo"));
    // Two half-second pauses for the two input files.
    QCOMPARE(m_platform->pauses, QList<double>({ 0.5, 0.5 }));
    // The window reports busy at every yield and idle once the run ends.
    QVERIFY(!busyDuringRun.isEmpty() && !busyDuringRun.contains(false));
    QVERIFY(!form.isBusy());
    QCOMPARE(control<QProgressBar>("ProgressBar1")->format(), QStringLiteral("Progress Bar"));
    // The bar goes back to its idle caption and zero after the run.
    QCOMPARE(control<QProgressBar>("ProgressBar1")->value(), 0);
}

void TestForm1::layoutCheckBoxes()
{
    // Off at first; each click stores its state, and the next start restores it.
    start();
    QVERIFY(!control<QAbstractButton>("Check1")->isChecked());
    QVERIFY(!control<QAbstractButton>("Check2")->isChecked());
    click("Check1");
    QCOMPARE(stored(Setting::OneRowPerRecord), QStringLiteral("True"));
    // Check2 stays unwritten until it is clicked itself.
    QCOMPARE(stored(Setting::ExcelBom), QStringLiteral("<absent>"));
    click("Check2");
    // Two clicks leave it off, and the store then holds "False" rather than staying absent.
    click("Check2");
    QCOMPARE(stored(Setting::ExcelBom), QStringLiteral("False"));
    start();
    QVERIFY(control<QAbstractButton>("Check1")->isChecked());
    QVERIFY(!control<QAbstractButton>("Check2")->isChecked());
    // A stored value that is not a boolean: the error box, and the box stays as it was.
    storeValue(Setting::ExcelBom, "maybe");
    start();
    QCOMPARE(m_platform->messageTexts(),
        QStringList({ "Type mismatch\r\nin Zentavo2021/08/31.Form1.Form_Load at line 14\r\rPlease email screenshot of "
                      "this message to help@zentavo.test" }));
    QVERIFY(!control<QAbstractButton>("Check2")->isChecked());
}

void TestForm1::runWritesTheTable()
{
    start();
    const QString input
        = writeFile(m_dir->filePath("people.json"), R"([{"name":"Smith, John","age":30},{"name":"Ann"}])");
    m_platform->fileChoices << QStringList { input };
    click("PushButton8");
    // Option7 writes the output next to the input, so people.csv lands in the temporary directory.
    click("Option7");
    click("Check1");
    click("Check2");
    click("PushButton7");
    QCOMPARE(m_platform->messageTexts(), QStringList { "Done.\n1 converted." });
    QCOMPARE(
        readBytes(m_dir->filePath("people.csv")), QByteArray("\xEF\xBB\xBFname,age\r\n\"Smith, John\",30\r\nAnn,\r\n"));
    // Without a delimiter the run does not start.
    click("Option5");
    control<QLineEdit>("Text2")->clear();
    click("PushButton7");
    QCOMPARE(m_platform->messageTexts().last(), QStringLiteral("One row per record needs a delimiter."));
    QCOMPARE(m_platform->messages.last().title, QStringLiteral("Zentavo"));
    // Nor with one that its quoting could not be told from.
    QTest::keyClicks(control<QLineEdit>("Text2"), "\"");
    click("PushButton7");
    QCOMPARE(m_platform->messageTexts().last(),
        QStringLiteral("One row per record cannot use a delimiter holding a quote or a line break."));
    // The first run's output still starts with the mark, so neither refused run wrote the file.
    QCOMPARE(readBytes(m_dir->filePath("people.csv")).left(3), QByteArray("\xEF\xBB\xBF")); // untouched
}

void TestForm1::workbookCheckBox()
{
    // Stored on every click; while on, the choices a workbook makes show as made and closed.
    start();
    auto* rows = control<QAbstractButton>("Check1");
    auto* bom = control<QAbstractButton>("Check2");
    auto* workbook = control<QAbstractButton>("Check3");
    QVERIFY(!workbook->isChecked());
    QCOMPARE(workbook->text(), QStringLiteral("Excel &workbook (.xlsx)"));
    QCOMPARE(workbook->geometry(), QRect(272, 114, 240, 17)); // 4080, 1710, 3600, 255 twips in its frame
    // Pins the Start button's position, so that adding the new check boxes cannot push it down.
    QCOMPARE(control<QWidget>("PushButton7")->geometry().top(), 523);
    click("Check3");
    QCOMPARE(stored(Setting::ExcelWorkbook), QStringLiteral("True"));
    // With Check3 on, Check1 shows as checked but cannot be changed, and Check2 and Frame2 are
    // disabled.
    QVERIFY(rows->isChecked() && !rows->isEnabled());
    QVERIFY(!bom->isEnabled());
    QVERIFY(!control<QWidget>("Frame2")->isEnabled());
    QCOMPARE(stored(Setting::OneRowPerRecord), QStringLiteral("<absent>")); // shown, not chosen
    // A run writes workbooks, whatever the delimiter box holds.
    click("Option5");
    // With the delimiter box empty, a delimited run would be refused; the workbook run goes ahead
    // regardless.
    control<QLineEdit>("Text2")->clear();
    const QString input = writeFile(m_dir->filePath("people.json"), R"([{"id":"007","age":30}])");
    m_platform->fileChoices << QStringList { input };
    click("PushButton8");
    click("Option7");
    click("PushButton7");
    QCOMPARE(m_platform->messageTexts(), QStringList { "Done.\n1 converted." });
    // An .xlsx file is a zip archive, which starts with "PK".
    QVERIFY(readBytes(m_dir->filePath("people.xlsx")).startsWith("PK"));
    QVERIFY(!QFileInfo::exists(m_dir->filePath("people.csv")));
    // Off again: the others are open, as they were.
    click("Check3");
    QCOMPARE(stored(Setting::ExcelWorkbook), QStringLiteral("False"));
    // Check1 returns to unchecked, because turning Check3 on never stored it.
    QVERIFY(!rows->isChecked() && rows->isEnabled());
    QVERIFY(bom->isEnabled() && control<QWidget>("Frame2")->isEnabled());
    // Restored at the next start, after the other steps; a bad value gets the error box.
    click("Check3");
    start();
    QVERIFY(control<QAbstractButton>("Check3")->isChecked());
    // Check1 is disabled again after the restart, so Check3 is applied after the Check1 step.
    QVERIFY(!control<QAbstractButton>("Check1")->isEnabled());
    storeValue(Setting::ExcelWorkbook, "maybe");
    start();
    // A bad ExcelWorkbook value names yet another step in the type-mismatch text, and the box
    // stays unchecked.
    QCOMPARE(m_platform->messageTexts().last(),
        QStringLiteral("Type mismatch\r\nin Zentavo2021/08/31.Form1.Form_Load at line 15\r\rPlease email screenshot "
                       "of this message to help@zentavo.test"));
    QVERIFY(!control<QAbstractButton>("Check3")->isChecked());
}

void TestForm1::separateTablesCheckBox()
{
    // Open only while the output is a table; stored on every click; a run then writes the related tables.
    start();
    auto* tables = control<QAbstractButton>("Check4");
    QCOMPARE(tables->text(), QStringLiteral("Lists as separate ta&bles"));
    QCOMPARE(tables->geometry(), QRect(272, 134, 240, 17)); // 4080, 2010, 3600, 255 twips in its frame
    // Closed and off while neither Check1 nor Check3 is on.
    QVERIFY(!tables->isChecked() && !tables->isEnabled());
    click("Check3");
    QVERIFY(tables->isEnabled());
    click("Check3");
    QVERIFY(!tables->isEnabled());
    click("Check1");
    QVERIFY(tables->isEnabled());
    click("Check4");
    QCOMPARE(stored(Setting::SeparateTables), QStringLiteral("True"));
    // One record holding a list of two objects, to show how a list is split into its own table.
    const QString input = writeFile(m_dir->filePath("orders.json"), R"([{"id":1,"items":[{"sku":"A"},{"sku":"B"}]}])");
    m_platform->fileChoices << QStringList { input };
    click("PushButton8");
    click("Option7");
    click("PushButton7");
    QCOMPARE(m_platform->messageTexts(), QStringList { "Done.\n1 converted." });
    // The main table gets a _row number and keeps id; the items list leaves it.
    QCOMPARE(readBytes(m_dir->filePath("orders.csv")), QByteArray("_row,id\r\n1,1\r\n"));
    // Each item row links back through _parent to its main _row. items.# gives its place in the
    // list: A is 1, B is 2.
    QCOMPARE(readBytes(m_dir->filePath("orders.items.csv")),
        QByteArray("_row,_parent,items.#,sku\r\n1,1,1,A\r\n2,1,2,B\r\n"));
    // Closed with the two lines, where it has no meaning: the run writes no related tables.
    click("Check1");
    // Unchecking Check1 disables Check4 but keeps it checked, so turning Check1 on again brings it
    // back.
    QVERIFY(!tables->isEnabled() && tables->isChecked());
    // Removed so that its absence after the next run shows the run wrote no related tables.
    QVERIFY(QFile::remove(m_dir->filePath("orders.items.csv")));
    click("PushButton7");
    QVERIFY(!QFileInfo::exists(m_dir->filePath("orders.items.csv")));
    // Restored at the next start.
    click("Check1");
    start();
    // After the restart with Check1 still stored on, Check4 is both checked and enabled.
    QVERIFY(control<QAbstractButton>("Check4")->isChecked() && control<QAbstractButton>("Check4")->isEnabled());
}

void TestForm1::combineCheckBox()
{
    // Open only while the output is a table; "Start Converting" then asks where the one table goes,
    // offering the first file's folder name in the output folder; cancelled, nothing runs.
    start();
    auto* combine = control<QAbstractButton>("Check5");
    QCOMPARE(combine->text(), QStringLiteral("Combine &into one file"));
    QCOMPARE(combine->geometry(), QRect(272, 154, 240, 17)); // 4080, 2310, 3600, 255 twips in its frame
    // Disabled while the output is not a table.
    QVERIFY(!combine->isEnabled());
    click("Check1");
    QVERIFY(combine->isEnabled());
    click("Check5");
    QCOMPARE(stored(Setting::CombineFiles), QStringLiteral("True"));
    const QString first = writeFile(m_dir->filePath("pages/p1.json"), R"([{"id":1}])");
    // The second file adds column x, which the first file lacks.
    const QString second = writeFile(m_dir->filePath("pages/p2.json"), R"({"id":2,"x":true})");
    m_platform->fileChoices << QStringList { first, second };
    click("PushButton8");
    click("Option6");
    control<QLineEdit>("Text1")->setText(m_dir->path());
    // An empty save answer means the save dialog was cancelled.
    m_platform->saveChoices << QString();
    click("PushButton7");
    // The offered name is the first input's folder name, "pages", with .csv, placed in the output
    // folder. The record joins caption, path and filter with " | ".
    QCOMPARE(m_platform->saveDialogs,
        QStringList { "Combine into one file | " + m_dir->filePath("pages.csv") + " | CSV files (*.csv)" });
    QVERIFY(m_platform->messageTexts().isEmpty());
    QVERIFY(!QFileInfo::exists(m_dir->filePath("p1.csv")));
    m_platform->saveChoices << m_dir->filePath("all.csv");
    click("PushButton7");
    QCOMPARE(m_platform->messageTexts(), QStringList { "Done.\n2 converted." });
    // The combined table starts with a _file column holding each source path, then the columns of
    // all files. The first file leaves x empty.
    QCOMPARE(readBytes(m_dir->filePath("all.csv")),
        "_file,id,x\r\n" + first.toUtf8() + ",1,\r\n" + second.toUtf8() + ",2,true\r\n");
    // Combining writes only the chosen file, no output per input.
    QVERIFY(!QFileInfo::exists(m_dir->filePath("p1.csv")));
    // Restored at the next start.
    start();
    QVERIFY(control<QAbstractButton>("Check5")->isChecked());
}

void TestForm1::runMessages()
{
    start();
    click("PushButton7");
    // Pressing Start with an empty list stops at once with this message.
    QCOMPARE(m_platform->messageTexts(), QStringList { "No files added." });
    const QString input = m_dir->filePath("a.json");
    // An empty input file, converted further down.
    QFile(input).open(QIODevice::WriteOnly);
    m_platform->fileChoices << QStringList { input };
    click("PushButton8");
    control<QLineEdit>("Text1")->setText(m_dir->filePath("nowhere"));
    click("PushButton7");
    // A missing output folder is refused before any file is read.
    QCOMPARE(m_platform->messageTexts().last(), QStringLiteral("Folder does not exist. Please select another folder."));
    click("Option7"); // the folder text no longer matters
    click("PushButton7");
    // The empty input gives "with warnings" and a file of two empty lines.
    QCOMPARE(m_platform->messageTexts().last(), QStringLiteral("Done.\n1 with warnings."));
    QCOMPARE(readBytes(m_dir->filePath("a.csv")), QByteArray("\r\n\r\n"));
}

void TestForm1::progressShowsFileNamesAsTheyAre()
{
    // The caption is a format for the bar, in which "%p" would stand for the percentage.
    start();
    // "%p" and "%v" are placeholders in a QProgressBar format. The file name contains them to
    // check they are shown literally.
    const QString input = m_dir->filePath("pct%p %v%.json");
    QFile(input).open(QIODevice::WriteOnly);
    m_platform->fileChoices << QStringList { input };
    click("PushButton8");
    click("Option7");
    QStringList shown;
    m_platform->onYield = [&](int) { shown << control<QProgressBar>("ProgressBar1")->text(); };
    click("PushButton7");
    QVERIFY(!shown.isEmpty());
    // The running caption: the bare file name, its place in the list, and how to stop.
    QCOMPARE(shown.first(), QStringLiteral("Processing: pct%p %v%.json (1 of 1) \u2014 Esc stops"));
    QCOMPARE(control<QProgressBar>("ProgressBar1")->text(), QStringLiteral("Progress Bar"));
}

void TestForm1::hoverPointers()
{
    // A hand cursor beside the program: buttons show it, the background the default pointer.
    QVERIFY(QFile::copy(QStringLiteral(ZENTAVO_HAND_CURSOR), m_dir->filePath("HAND-M.CUR")));
    Form1& form = start();
    const auto pointerOver = [&](const char* name) { return control<QWidget>(name)->cursor(); };
    // Buttons show the hand cursor and frames the arrow.
    QCOMPARE(pointerOver("PushButton7").shape(), Qt::BitmapCursor);
    QCOMPARE(pointerOver("PushButton7").hotSpot(), QPoint(10, 1));
    QCOMPARE(pointerOver("Frame2").shape(), Qt::ArrowCursor);
    QCOMPARE(pointerOver("PushButton1").shape(), Qt::BitmapCursor);
    QCOMPARE(pointerOver("Text1").shape(), Qt::ArrowCursor);
    // While busy, the busy pointer covers the buttons and the text boxes too.
    QVERIFY(QDir(m_dir->path()).mkdir("scanned"));
    // The lambda runs while the window is scanning the folder and busy.
    duringFolderScan(m_dir->filePath("scanned"), [&] {
        QVERIFY(form.isBusy());
        QCOMPARE(pointerOver("PushButton2").shape(), Qt::WaitCursor);
        QCOMPARE(pointerOver("Text2").shape(), Qt::WaitCursor);
        QCOMPARE(form.cursor().shape(), Qt::WaitCursor);
    });
    QVERIFY(!form.isBusy());
    // Once idle, each control goes back to its own cursor.
    QCOMPARE(pointerOver("PushButton8").shape(), Qt::BitmapCursor);
    QCOMPARE(pointerOver("Frame5").shape(), Qt::ArrowCursor);
}

void TestForm1::startUpHelpers()
{
    QCOMPARE(applicationTitleFor("Zentavo"), QStringLiteral("Zentavo"));
    // Titles that are too long come back cut at a word boundary, as both shortened examples show.
    QCOMPARE(applicationTitleFor("Zentavo JSON Converter"), QStringLiteral("Zentavo JSON"));
    QCOMPARE(applicationTitleFor("An exceedingly long product name that keeps going on"),
        QStringLiteral("An exceedingly long product name that"));
    TestPlatform platform;
    platform.randomFractions = { 0.05, 0.06, 0.07 }; // draws 6, 7 and 8
    for (int start = 0; start < 3; ++start)
        OpenHomePageAtRandom(platform, "https://zentavo.test/");
    // Of the three draws, only one opens the page.
    QCOMPARE(platform.openedUrls, QList<QUrl> { QUrl("https://zentavo.test/") });
    platform.randomFractions = { 0.06 };
    // With an empty address nothing opens, even for a draw that can open the page.
    OpenHomePageAtRandom(platform, QString());
    QCOMPARE(platform.openedUrls.size(), 1);
    // Case is ignored, zero is false and any other number is true. Words like "yes" and empty text
    // throw RuntimeError.
    QCOMPARE(booleanFromText("TRUE"), true);
    QCOMPARE(booleanFromText("0"), false);
    QCOMPARE(booleanFromText("-1"), true);
    QVERIFY_THROWS_EXCEPTION(RuntimeError, booleanFromText("yes"));
    QVERIFY_THROWS_EXCEPTION(RuntimeError, booleanFromText(""));
}

void TestForm1::skinAndTabOrder()
{
    // Without the skin file the window is white; with it, the colour of button faces.
    QCOMPARE(start().palette().color(QPalette::Window), QColor(Qt::white));
    QVERIFY(QDir(m_dir->path()).mkdir("x"));
    // Only whether the file exists matters here, since it is created empty.
    QFile(m_dir->filePath("x/o.cjs")).open(QIODevice::WriteOnly);
    Form1& form = start();
    QCOMPARE(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));
    QStringList order;
    QWidget* widget = control<QWidget>("ListView1");
    // Walks the focus chain once around from ListView1 and records each named widget that Tab can
    // reach.
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) && !widget->objectName().isEmpty())
            order << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != control<QWidget>("ListView1"));
    // The order puts Text2 after Option5 and Text1 after Option6. Reordering widgets or tab links
    // changes this list.
    QCOMPARE(order,
        QStringList({ "ListView1", "PushButton8", "PushButton9", "PushButton4", "PushButton5", "PushButton7",
            "PushButton2", "Option1", "Option2", "Option3", "Option5", "Text2", "Option4", "Option7", "Option6",
            "Text1", "PushButton1", "Check1", "Check2", "Check3", "Check4", "Check5" }));
}

void TestForm1::desktopYieldsAtMostEvery50Ms()
{
    // Counts how often the desktop platform really processes events, on a clock the test moves.
    class CountingPlatform : public DesktopPlatform
    {
    public:
        using DesktopPlatform::DesktopPlatform;
        int processed = 0;

    protected:
        void processEvents() override
        {
            ++processed;
            DesktopPlatform::processEvents();
        }
    };
    // The test's clock, in milliseconds, handed to the platform through the lambda; only the test
    // moves it.
    qint64 now = 1000;
    CountingPlatform platform([&now] { return now; });
    for (int i = 0; i < 10000; ++i)
        platform.yield();
    // On a clock that does not move, only the first of 10000 yields processes events.
    QCOMPARE(platform.processed, 1);
    now += 49;
    platform.yield();
    // 49 ms after the last processing is still too soon.
    QCOMPARE(platform.processed, 1);
    now += 1;
    platform.yield();
    // At exactly 50 ms the next yield processes events again.
    QCOMPARE(platform.processed, 2);
}

void TestForm1::boxBeforeTheWindowShowsIsCentred()
{
    // A box during start-up, before its window shows, stands in the middle of the screen.
    DesktopPlatform platform;
    QWidget hidden;
    QRect shownAt;
    // A zero timer fires inside showMessage's modal loop. It records where the box stands and
    // closes it, so that showMessage returns.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        QVERIFY(box);
        shownAt = box->frameGeometry();
        box->close();
    });
    platform.showMessage(
        &hidden, "Application Error", "A failing start-up step", Platform::Icon::Warning, Platform::Buttons::Ok);
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Allows two pixels for rounding when the box is centred.
    QVERIFY2((shownAt.center() - screenCentre).manhattanLength() <= 2,
        qPrintable(QStringLiteral("box at %1,%2 %3x%4")
                       .arg(shownAt.x())
                       .arg(shownAt.y())
                       .arg(shownAt.width())
                       .arg(shownAt.height())));
}

void TestForm1::boxTextIsPlain()
{
    // A file name that looks like markup shows as it is, and line breaks stay.
    DesktopPlatform platform;
    const QString text = "Cannot read \"/tmp/<b>gone.json\": No such file\nor folder";
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        // QMessageBox puts its text in a child label with this object name.
        const auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        QVERIFY(label);
        shown = label->text();
        format = label->textFormat();
        box->close();
    });
    platform.showMessage(nullptr, "Application Error", text, Platform::Icon::Warning, Platform::Buttons::Ok);
    // Plain text keeps "<b>" from being read as markup; the comparison below checks that the line
    // break survives.
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(shown, text);
}

void TestForm1::unwritableStoreIsReported()
{
    // The folder the store lives in is really a file: the write fails, is reported, and the window goes on.
    const QString blocked = m_dir->filePath("config");
    QFile(blocked).open(QIODevice::WriteOnly);
    start();
    // QSettings::setPath redirects the user-scope native store into the blocked file, so the next
    // write fails.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocked);
    click("Option3");
    // The path is restored before any check, since a failing check ends the test early and would
    // otherwise leave the store redirected.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    QVERIFY(!m_platform->messages.isEmpty());
    QVERIFY2(m_platform->messages.last().text.startsWith("Cannot save the setting \"Option"),
        qPrintable(m_platform->messages.last().text));
    QCOMPARE(m_platform->messages.last().title, QStringLiteral("Application Error"));
    // The option stays selected even though saving it failed.
    QVERIFY(isSelected(3));
}

// QTEST_MAIN creates the application and runs every slot. The moc include is needed because
// TestForm1 is a Q_OBJECT declared in this .cpp file.
QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
