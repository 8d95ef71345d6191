/*
 * Tests that Pause waits at least the given seconds while still running events, so a 10 ms timer
 * fires during a 0.2 s pause. Pauses of zero or less return at once, yet they still deliver
 * pending events.
 */
#include "conversion/Pause.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

class TestPause : public QObject
{
    Q_OBJECT

private slots:
    void waitsWhileEventsGoOn();
    void nothingToWaitFor();
};

void TestPause::waitsWhileEventsGoOn()
{
    int fired = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { ++fired; });
    ticker.start(10);
    QElapsedTimer clock;
    clock.start();
    Main::Pause(0.2);
    QVERIFY2(clock.elapsed() >= 200, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(fired >= 2, qPrintable(QString::number(fired)));
}

void TestPause::nothingToWaitFor()
{
    bool ran = false;
    QTimer::singleShot(0, this, [&] { ran = true; });
    Main::Pause(0);
    Main::Pause(-1);
    QVERIFY(ran); // even a pause of nothing lets pending events through once
}

QTEST_GUILESS_MAIN(TestPause)
#include "tst_pause.moc"
