#include "conversion/HeldSignals.h"

#include <QtTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

// Ctrl+C while files are put in place: the signal waits for the last holder, then does what it would have.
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
        {
            Main::HeldSignals outer;
            {
                Main::HeldSignals inner;
                ::raise(signal);
            }
            // Still here: the outer holder holds it.
            (void)!::write(pipe[1], "a", 1);
        }
        // Not reached: the signal ends the process as the outer holder lets go.
        (void)!::write(pipe[1], "b", 1);
        ::_exit(0);
    }
    ::close(pipe[1]);
    char written[4] = {};
    const ssize_t count = ::read(pipe[0], written, sizeof written);
    ::close(pipe[0]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QCOMPARE(QByteArray(written, static_cast<int>(std::max<ssize_t>(count, 0))), QByteArray("a"));
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), signal);
#else
    QSKIP("signals are a Unix facility");
#endif
}

QTEST_GUILESS_MAIN(TestHeldSignals)
#include "tst_heldsignals.moc"
