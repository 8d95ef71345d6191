#include "conversion/HeldSignals.h"

#include <QtTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

// Ctrl+C while files are put in place: the stop waits for the last holder, then runs the cleanups and exits
// as shells report a stop.
class TestHeldSignals : public QObject
{
    Q_OBJECT

private slots:
    void aSignalWaitsForTheLastHolder_data();
    void aSignalWaitsForTheLastHolder();
};

void TestHeldSignals::aSignalWaitsForTheLastHolder_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("interrupt") << int(SIGINT);
    QTest::newRow("termination") << int(SIGTERM);
}

void TestHeldSignals::aSignalWaitsForTheLastHolder()
{
#ifdef Q_OS_UNIX
    QFETCH(int, signal);
    int pipe[2];
    QVERIFY(::pipe(pipe) == 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(pipe[0]);
        Main::stopCleanlyOnSignals();
        const int out = pipe[1];
        const Main::StopCleanup cleanup([out] { (void)!::write(out, "c", 1); });
        {
            Main::HeldSignals outer;
            {
                Main::HeldSignals inner;
                ::raise(signal);
            }
            // Still here: the outer holder holds it.
            (void)!::write(pipe[1], "a", 1);
        }
        // The stop ends the process as the outer holder lets go.
        ::pause();
        (void)!::write(pipe[1], "b", 1);
        ::_exit(0);
    }
    ::close(pipe[1]);
    QByteArray shown;
    char written[4];
    for (ssize_t count; (count = ::read(pipe[0], written, sizeof written)) > 0;)
        shown.append(written, static_cast<qsizetype>(count));
    ::close(pipe[0]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // Held, then cleaned up, then ended: never past the pause.
    QCOMPARE(shown, QByteArray("ac"));
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 128 + signal);
#else
    QSKIP("signals are a Unix facility");
#endif
}

QTEST_GUILESS_MAIN(TestHeldSignals)
#include "tst_heldsignals.moc"
