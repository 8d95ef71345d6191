/*
 * Tests the file-list helpers against a temporary folder holding two JSON files, one file whose
 * name starts with ~, and a folder named like a JSON file. The rows check which paths count as
 * existing files or as having bad characters, and that list lookup is an exact text match. They
 * also check how chosen files are added or refused through a callback, and what the folder browser
 * returns from a stubbed platform.
 */
#include "PlainList.h"
#include "TestPlatform.h"

#include "filelist/AddFiles.h"
#include "filelist/AddFolder.h"
#include "filelist/Admission.h"

#include <QTemporaryDir>
#include <QtTest>

class TestFileList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void admissionTests_data();
    void admissionTests();
    void listContainsExactText();
    void addsChosenFiles_data();
    void addsChosenFiles();
    void browseForFolder_data();
    void browseForFolder();

private:
    // Filled once in initTestCase and shared by every test; the _data functions build their paths
    // inside it.
    QTemporaryDir m_dir;
};

void TestFileList::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (const char* name : { "a.json", "b.json", "~notes.json" }) {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(m_dir.path()).mkdir("folder.json"));
}

void TestFileList::admissionTests_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("badCharacters");
    QTest::addColumn<bool>("existingFile");
    QTest::newRow("file") << m_dir.filePath("a.json") << false << true;
    QTest::newRow("name starting with ~") << m_dir.filePath("~notes.json") << false << true;
    QTest::newRow("folder") << m_dir.filePath("folder.json") << false << false;
    // A path to nothing is also reported as having bad characters, so the check covers more than
    // the characters of the name.
    QTest::newRow("nothing there") << m_dir.filePath("missing.json") << true << false;
    QTest::newRow("NUL in the name") << m_dir.filePath(QStringLiteral("a\0.json")) << true << false;
    QTest::newRow("empty") << QString() << true << false;
}

void TestFileList::admissionTests()
{
    QFETCH(QString, path);
    QFETCH(bool, badCharacters);
    QFETCH(bool, existingFile);
    QCOMPARE(HasBadCharacters(path), badCharacters);
    QCOMPARE(IsExistingFile(path), existingFile);
}

void TestFileList::listContainsExactText()
{
    PlainList list;
    // The items may hold duplicates. The lookup is sensitive to case and to trailing blanks.
    list.items = { "/a/x.json", "/a/y.json", "/a/x.json" };
    QVERIFY(ListContains(list, "/a/y.json"));
    QVERIFY(ListContains(list, "/a/x.json"));
    QVERIFY(!ListContains(list, "/A/y.json"));
    QVERIFY(!ListContains(list, "/a/y.json "));
    QVERIFY(!ListContains(PlainList(), "/a/y.json"));
}

void TestFileList::addsChosenFiles_data()
{
    const QString a = m_dir.filePath("a.json");
    const QString b = m_dir.filePath("b.json");
    const QString missing = m_dir.filePath("missing.json");
    // A doubled slash is kept as chosen when it is the only file, but when several files are
    // chosen it is cleaned to the plain b.json path.
    const QString doubled = m_dir.path() + "//b.json";
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("refused");
    QTest::newRow("one file, as chosen") << QStringList { doubled } << QStringList {} << QStringList { doubled }
                                         << QStringList {};
    // A file already in the list is added again; no duplicate check is made.
    QTest::newRow("the same file again") << QStringList { a } << QStringList { a } << QStringList { a, a }
                                         << QStringList {};
    QTest::newRow("one file refused") << QStringList { missing } << QStringList {} << QStringList {}
                                      << QStringList { missing };
    QTest::newRow("several, cleaned, one refused")
        << QStringList { a, missing, doubled } << QStringList {} << QStringList { a, b } << QStringList { missing };
    // An empty choice, as from a cancelled dialog, leaves the list unchanged and refuses nothing.
    QTest::newRow("cancelled") << QStringList {} << QStringList { a } << QStringList { a } << QStringList {};
}

void TestFileList::addsChosenFiles()
{
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QStringList, refused);
    PlainList list;
    list.items = before;
    QStringList told;
    // The callback gets each refused path in order, and the test collects them to compare against
    // refused.
    addChosenFiles(chosen, list, [&](const QString& path) { told << path; });
    QCOMPARE(list.items, after);
    QCOMPARE(told, refused);
}

void TestFileList::browseForFolder_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("folder");
    QTest::newRow("cancelled") << ""
                               << "";
    QTest::newRow("a folder") << "/home/ann/data"
                              << "/home/ann/data";
    QTest::newRow("trailing separator dropped") << "/home/ann/data/"
                                                << "/home/ann/data";
    QTest::newRow("the root keeps its separator") << "/"
                                                  << "/";
}

void TestFileList::browseForFolder()
{
    QFETCH(QString, answer);
    QFETCH(QString, folder);
    TestPlatform platform;
    // The stub answers the next folder dialog with the queued text. It records each dialog's
    // prompt and start folder, joined by " | ".
    platform.folderChoices << answer;
    QCOMPARE(AddFolder::BrowseForFolder(platform, nullptr, "Please select folder:", "/start"), folder);
    QCOMPARE(platform.folderDialogs, QStringList { "Please select folder: | /start" });
    // The refusal text puts two CR characters between the path and the reason.
    QCOMPARE(refusalText("/x/a.json"),
        QStringLiteral("/x/a.json\r\rwas not added because it has bad characters in the filename."));
}

QTEST_GUILESS_MAIN(TestFileList)
#include "tst_filelist.moc"
