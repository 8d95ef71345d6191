#include "TestStore.h"

#include "app/Settings.h"
#include "json/Error.h"

#include <QStandardPaths>
#include <QtTest>

// The settings table: where each key is kept, in the store that earlier versions wrote and later ones
// read, and what reading an absent key gives.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void init() { clearStore(); }
    void keysAndDefaults_data();
    void keysAndDefaults();
    void optionKeys();
};

void TestSettings::keysAndDefaults_data()
{
    QTest::addColumn<Setting>("key");
    QTest::addColumn<QString>("stored"); // where the store keeps it
    QTest::addColumn<QString>("absent"); // what reading it gives before it is written
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + "/";
    QTest::newRow("Comma") << Setting::Option1 << "Zentavo/Option1"
                           << "1";
    QTest::newRow("Comma-space") << Setting::Option2 << "Zentavo/Option2"
                                 << "0";
    QTest::newRow("Semicolon") << Setting::Option3 << "Zentavo/Option3"
                               << "0";
    QTest::newRow("Tab") << Setting::Option4 << "Zentavo/Option4"
                         << "0";
    QTest::newRow("Other") << Setting::Option5 << "Zentavo/Option5"
                           << "0";
    QTest::newRow("to this folder") << Setting::Option6 << "Zentavo/Option6"
                                    << "1";
    QTest::newRow("beside the input") << Setting::Option7 << "Zentavo/Option7"
                                      << "0";
    QTest::newRow("output folder") << Setting::Text1 << "Zentavo/Text1" << desktop;
    QTest::newRow("custom delimiter") << Setting::Other << "Zentavo/Other"
                                      << "|";
    QTest::newRow("output folder browsed") << Setting::LastFolderDot << "Zentavo/LastFolderDot"
                                           << "";
    QTest::newRow("Add All folder") << Setting::LastFolder << "Zentavo/LastFolder"
                                    << "";
    QTest::newRow("sample record") << Setting::Snapshot << "Zentavo/Snapshot"
                                   << "";
}

void TestSettings::keysAndDefaults()
{
    QFETCH(Setting, key);
    QFETCH(QString, stored);
    QFETCH(QString, absent);
    QCOMPARE(GetSetting(key), absent);
    QCOMPARE(GetSetting(key, "given"), QStringLiteral("given"));
    SaveSetting(key, "");
    QCOMPARE(GetSetting(key), QString()); // an empty text is a value
    SaveSetting(key, " text as it is ");
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Vendrakel", "Vendrakel");
    QCOMPARE(store.value(stored).toString(), QStringLiteral(" text as it is "));
}

void TestSettings::optionKeys()
{
    QCOMPARE(optionSetting(1), Setting::Option1);
    QCOMPARE(optionSetting(7), Setting::Option7);
    QVERIFY_THROWS_EXCEPTION(RuntimeError, optionSetting(8));
    SaveBooleanSetting(Setting::Option4, true);
    QCOMPARE(GetSetting(Setting::Option4), QStringLiteral("True"));
    QCOMPARE(GetBooleanSetting(Setting::Option4), true);
    QCOMPARE(GetBooleanSetting(Setting::Option2), false); // the table's "0"
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
