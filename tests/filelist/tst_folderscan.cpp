/*
 * Checks folder scanning and file listing against small trees built in a fresh temporary folder
 * for each test. init makes the folder, makeTree fills it, and relative trims the root from
 * returned paths so expected lists stay short. GetSubDirectories2016 takes a list of start folders
 * and appends the folders it finds to that same list. ListFilesInFolder, fileAttributes and
 * collectFolderFiles are checked on plain files, links and hidden names. Every scan gets its hooks
 * from quietHooks, so an error report fails the test instead of showing a box.
 */
#include "PlainList.h"
#include "TestFiles.h"

#include "filelist/AddFolder.h"
#include "filelist/FileAttributes.h"

#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace AddFolder;

namespace {

// Builds hooks whose yield callback counts calls into yields, when one is given, and then passes
// the running count to onYield, so a test can act part way through a scan. The error callback
// turns any report into a test failure. The pointer must stay valid as long as the hooks are used.
ScanHooks quietHooks(int* yields = nullptr, const std::function<void(int)>& onYield = {})
{
    return ScanHooks { [=] {
                          if (yields) {
                              ++*yields;
                              if (onYield)
                                  onYield(*yields);
                          }
                      },
        [](const Main::ErrorReport& report) { QFAIL(qPrintable("error box: " + report.description)); } };
}

} // namespace

class TestFolderScan : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void collectsBreadthFirst();
    void refusesBadNamesAndLoops();
    void dropsFolderThatGoesAway();
    void longPathsAreNotEntered();
    void unreadableStartFolder();
    void isBadFolderName_data();
    void isBadFolderName();
    void listsFilesInFolder();
    void attributes();
    void collectsFolderFiles();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
};

void TestFolderScan::init()
{
    // Each test gets a new folder, so trees from one test do not reach the next; replacing the
    // pointer destroys the old QTemporaryDir, which removes its folder.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // m_root ends in a separator, so root plus a relative name is a full path, and relative can
    // strip it, leaving "" for the root itself.
    m_root = m_dir->path() + "/";
}

void TestFolderScan::collectsBreadthFirst()
{
    makeTree(m_dir->path(), { "b/", "a/x/deeper/", "a/y/", "empty/", "A2/" });
    QStringList folders { m_root };
    int yields = 0;
    GetSubDirectories2016(folders, true, quietHooks(&yields));
    // The order is breadth first. The root's children come first, sorted without regard to case
    // (a, A2, b, empty), then the children of a/, then a/x/deeper/ one level further down.
    QCOMPARE(
        relative(m_root, folders), QStringList({ "", "a/", "A2/", "b/", "empty/", "a/x/", "a/y/", "a/x/deeper/" }));
    QVERIFY(yields >= 2 * 7); // before each folder and each subfolder
    // A start folder without subfolders stays as the only entry.
    QStringList leaf { m_root + "empty/" };
    GetSubDirectories2016(leaf, true, quietHooks());
    QCOMPARE(relative(m_root, leaf), QStringList { "empty/" });
}

void TestFolderScan::refusesBadNamesAndLoops()
{
    makeTree(
        m_dir->path(), { "good/", QString("bad\u0085dash/inner/"), "what?/", ".hidden/", QString::fromUtf8("café/") });
    // A link back to the top, and a second path to a folder already collected.
    QVERIFY(QFile::link(m_dir->path(), m_root + "good/loop"));
    QVERIFY(QFile::link(m_root + "good", m_root + "again"));
    QStringList folders { m_root };
    GetSubDirectories2016(folders, true, quietHooks());
    // again/, the second path to good/, is listed while good/ itself is not, nothing under either
    // is listed, and the link back to the top adds no entries.
    QCOMPARE(relative(m_root, folders), QStringList({ "", ".hidden/", "again/", QString::fromUtf8("café/") }));
}

void TestFolderScan::dropsFolderThatGoesAway()
{
    makeTree(m_dir->path(), { "first/sub/", "second/sub/" });
    QStringList folders { m_root + "first/", m_root + "second/" };
    int yields = 0;
    // The second folder is replaced by a file after the scan has started: it is skipped, not listed.
    GetSubDirectories2016(folders, true, quietHooks(&yields, [&](int number) {
        // The first yield comes before second/ is looked into, so the scan finds a file where a
        // folder was.
        if (number == 1) {
            QVERIFY(QDir(m_root + "second").removeRecursively());
            QFile(m_root + "second").open(QIODevice::WriteOnly);
        }
    }));
    // second/ stays in the list as a start folder, but second/sub/ is never added.
    QCOMPARE(relative(m_root, folders), QStringList({ "first/", "second/", "first/sub/" }));
}

void TestFolderScan::longPathsAreNotEntered()
{
    // A folder whose path reaches 260 characters is collected but not looked into.
    QString deep = m_root;
    QStringList expected { "" };
    // Each step adds 41 characters, so the number of levels depends on the length of the temporary
    // path. expected gets every level, including the first one at or past 260.
    while (deep.size() < 260) {
        deep += QString(40, u'd') + "/";
        expected << deep.mid(m_root.size());
    }
    // below/ lies inside the deepest folder and must not appear in the result.
    QVERIFY(QDir().mkpath(deep + "below/"));
    QStringList folders { m_root };
    GetSubDirectories2016(folders, true, quietHooks());
    QCOMPARE(relative(m_root, folders), expected);
}

void TestFolderScan::unreadableStartFolder()
{
    if (geteuid() == 0)
        QSKIP("permission bits do not stop root, so a folder cannot be made unreadable here");
    makeTree(m_dir->path(), { "closed/sub/", "open/" });
    // Leaving only the write bit removes read and search rights, so the folder cannot be listed.
    QFile::setPermissions(m_root + "closed", QFileDevice::WriteOwner);
    QStringList folders { m_root + "closed/", m_root + "open/" };
    GetSubDirectories2016(folders, true, quietHooks());
    // Rights are restored before the comparison, because a failing QCOMPARE returns at once and
    // the temporary folder could then not be removed.
    QFile::setPermissions(m_root + "closed", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // An unreadable start folder is taken out of the list, not just left unentered.
    QCOMPARE(relative(m_root, folders), QStringList { "open/" });
}

void TestFolderScan::isBadFolderName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("bad");
    // Codes up to 159, including the tab and 127, make a name bad, as does a question mark. 160,
    // accented letters and an empty name do not. U+FFFD, the replacement character, counts as bad.
    QTest::newRow("plain") << "data 2021" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("accented") << QString::fromUtf8("Größe") << false;
    QTest::newRow("question mark") << "why?" << true;
    QTest::newRow("control code") << QString("tab\there") << true;
    QTest::newRow("delete") << QString("del\u007F") << true;
    QTest::newRow("code 159") << QString("x\u009F") << true;
    QTest::newRow("code 160") << QString("x\u00A0") << false;
    QTest::newRow("undecodable name") << QString("x\uFFFD") << true;
}

void TestFolderScan::isBadFolderName()
{
    QFETCH(QString, name);
    QFETCH(bool, bad);
    QCOMPARE(IsBadFolderName(name), bad);
}

void TestFolderScan::listsFilesInFolder()
{
    makeTree(m_dir->path(), { "b.JSON", "a.json", "notes.txt", "README", ".hidden.json", "folder.json/", "C.json" });
    // Matching ignores case and includes hidden names. The folder folder.json is left out, and
    // bare names, not paths, come back sorted without regard to case.
    QCOMPARE(ListFilesInFolder(m_dir->path(), "*.json"), QStringList({ ".hidden.json", "a.json", "b.JSON", "C.json" }));
    // "*.*" also matches README, which has no dot. The folder may be given with or without a
    // trailing separator.
    QCOMPARE(ListFilesInFolder(m_root, "*.*"),
        QStringList({ ".hidden.json", "a.json", "b.JSON", "C.json", "notes.txt", "README" }));
    QCOMPARE(ListFilesInFolder(m_root, "*.csv"), QStringList());
    // A missing folder gives an empty list rather than an error.
    QCOMPARE(ListFilesInFolder(m_root + "missing", "*.*"), QStringList());
    QStringList many;
    // 230 names, numbered 000 to 229, check that a long listing comes back whole.
    for (int i = 0; i < 230; ++i)
        many << QStringLiteral("many/%1.json").arg(i, 3, 10, QChar('0'));
    makeTree(m_dir->path(), many);
    QCOMPARE(ListFilesInFolder(m_root + "many", "*.json").size(), 230);
}

void TestFolderScan::attributes()
{
    makeTree(m_dir->path(), { "file.json", ".hidden.json", "folder/", ".hidden/" });
    QVERIFY(QFile::link(m_root + "file.json", m_root + "link.json"));
    // A plain file counts as archive and a leading dot adds hidden. A folder is folder without
    // archive, a link to a file is archive plus reparsePoint, and a missing path gives no value at
    // all.
    QCOMPARE(fileAttributes(m_root + "file.json"), Attribute::archive);
    QCOMPARE(fileAttributes(m_root + ".hidden.json"), Attribute::hidden + Attribute::archive);
    QCOMPARE(fileAttributes(m_root + "folder"), Attribute::folder);
    QCOMPARE(fileAttributes(m_root + ".hidden"), Attribute::folder + Attribute::hidden);
    QCOMPARE(fileAttributes(m_root + "link.json"), Attribute::archive + Attribute::reparsePoint);
    QCOMPARE(fileAttributes(m_root + "missing"), std::nullopt);
    if (geteuid() != 0) {
        // With only the owner read bit left, readOnly joins the other flags.
        QFile::setPermissions(m_root + ".hidden.json", QFileDevice::ReadOwner);
        QCOMPARE(fileAttributes(m_root + ".hidden.json"), Attribute::hidden + Attribute::archive + Attribute::readOnly);
    }
}

void TestFolderScan::collectsFolderFiles()
{
    makeTree(m_dir->path(),
        { "a.json", "b.JSON", "notes.txt", "~a.json", ".h.json", "sub/c.json", QString::fromUtf8("sub/é.json"),
            "sub/~c.json" });
    PlainList list;
    // Files in subfolders are collected too, and names starting with ~ or a dot are skipped.
    // Matching ignores case, so b.JSON is kept and notes.txt is not.
    collectFolderFiles(m_dir->path(), "*.json", list, quietHooks());
    QCOMPARE(relative(m_root, list.items),
        QStringList({ "a.json", "b.JSON", "sub/c.json", QString::fromUtf8("sub/é.json") }));
    PlainList everything;
    // Started at sub, only sub's own files come back, still without sub/~c.json.
    collectFolderFiles(m_root + "sub", "*.*", everything, quietHooks());
    QCOMPARE(relative(m_root, everything.items), QStringList({ "sub/c.json", QString::fromUtf8("sub/é.json") }));
    PlainList fromRoot;
    makeTree(m_dir->path(), { "deep/er/x.json" });
    collectFolderFiles(m_root + "deep/er", "*.json", fromRoot, quietHooks());
    QCOMPARE(fromRoot.items, QStringList { m_root + "deep/er/x.json" }); // one separator between folder and name
}

QTEST_GUILESS_MAIN(TestFolderScan)
#include "tst_folderscan.moc"
