/*
 * Tests the path helpers on plain strings: splitting a path into file name and folder at the last
 * slash, dropping the last extension, collapsing runs of slashes, and checking whether a folder
 * exists on disk. Each table row gives an input and its expected result, and the rows cover empty
 * strings, bare names and trailing separators.
 */
#include "conversion/Paths.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Main;

class TestPaths : public QObject
{
    Q_OBJECT

private slots:
    void takesPathsApart_data();
    void takesPathsApart();
    void removeExtension_data();
    void removeExtension();
    void collapseBackslashes_data();
    void collapseBackslashes();
    void folderExists();
};

void TestPaths::takesPathsApart_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("folderPath");
    // The folder part keeps its trailing slash, so /a/ plus b.c.json gives back the path. A path
    // ending in a slash has an empty file name.
    QTest::newRow("file in folders") << "/a/b.c.json"
                                     << "b.c.json"
                                     << "/a/";
    QTest::newRow("file in root") << "/a.json"
                                  << "a.json"
                                  << "/";
    QTest::newRow("bare name") << "a.json"
                               << "a.json"
                               << "";
    QTest::newRow("trailing separator") << "/data/out/"
                                        << ""
                                        << "/data/out/";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestPaths::takesPathsApart()
{
    QFETCH(QString, path);
    QFETCH(QString, fileName);
    QFETCH(QString, folderPath);
    QCOMPARE(GetFileName(path), fileName);
    QCOMPARE(GetFolderPath(path), folderPath);
}

void TestPaths::removeExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // Only the text from the last dot on goes, and a dot at the very start does not count, so
    // .json stays. The search is not limited to the file name, so /x.y/readme loses everything
    // from the dot.
    QTest::newRow("last extension only") << "b.c.json"
                                         << "b.c";
    QTest::newRow("only dot first") << ".json"
                                    << ".json";
    QTest::newRow("no dot") << "readme"
                            << "readme";
    QTest::newRow("dot second") << "a.json"
                                << "a";
    QTest::newRow("trailing dot") << "notes."
                                  << "notes";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("dot in a folder name counts") << "/x.y/readme"
                                                 << "/x";
}

void TestPaths::removeExtension()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(RemoveExtension(name), expected);
}

void TestPaths::collapseBackslashes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    // A pair of slashes becomes one, while runs of three or four leave two. A leading pair is
    // treated like any other, and backslashes are left as they are.
    QTest::newRow("doubled inside") << "/home//a.csv"
                                    << "/home/a.csv";
    QTest::newRow("three become two") << "/out///a.csv"
                                      << "/out//a.csv";
    QTest::newRow("four become two") << "/out////a.csv"
                                     << "/out//a.csv";
    QTest::newRow("leading pair has no special meaning here") << "//srv/a.csv"
                                                              << "/srv/a.csv";
    QTest::newRow("single separators stay") << "/data/a.csv"
                                            << "/data/a.csv";
    QTest::newRow("bare name") << "a.csv"
                               << "a.csv";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("backslashes are ordinary characters here") << "a\\\\b"
                                                              << "a\\\\b";
}

void TestPaths::collapseBackslashes()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(CollapseBackslashes(path), expected);
}

void TestPaths::folderExists()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath("a.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(FolderExists(dir.path()));
    QVERIFY(FolderExists(dir.path() + "/"));
    // The root and a path with a trailing slash count as folders. A file, a missing path, an empty
    // string and a name holding a NUL do not.
    QVERIFY(FolderExists("/"));
    QVERIFY(!FolderExists(file.fileName()));
    QVERIFY(!FolderExists(dir.filePath("missing")));
    QVERIFY(!FolderExists(""));
    // The length 8 keeps the embedded NUL inside the string instead of ending it there.
    QVERIFY(!FolderExists(QString::fromLatin1("bad\0name", 8)));
}

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
