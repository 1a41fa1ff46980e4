// Waits on the real clock and on the tests' virtual clock.
#include <sys/resource.h>
#include <QtTest>

#include "core/Clock.h"
#include "harness/VirtualClock.h"

namespace {

// Adds the user and system time of the whole process, all threads included. The microseconds are
// summed before the division, so 600 of each count as 1 ms instead of 0.
qint64 ProcessCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

}  // namespace

class TestClock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void realWaitKeepsTimersRunningWithoutSpinning();
    void realWaitUntilEndsEarlyOrAtTimeOut();
    void virtualWaitCostsNoRealTime();
    void virtualTimersFireInOrderAndNestedWaitsKeepTimeMonotonic();
    void virtualWaitUntil();
};

void TestClock::realWaitKeepsTimersRunningWithoutSpinning() {
    RealClock clock;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(10);

    const qint64 cpuBefore = ProcessCpuMs();
    const qint64 start = clock.NowMs();
    clock.WaitMs(500);
    const qint64 wall = clock.NowMs() - start;
    const qint64 cpu = ProcessCpuMs() - cpuBefore;

    QVERIFY2(wall >= 500, qPrintable(QStringLiteral("waited %1 ms").arg(wall)));
    // The 10 ms timer could tick about 50 times in 500 ms. Asking for 20 leaves room for a loaded
    // machine, yet a wait that blocked the event loop would give 0.
    QVERIFY2(ticks >= 20, qPrintable(QStringLiteral("%1 timer ticks").arg(ticks)));
    // A spinning wait would burn about its whole wall time.
    QVERIFY2(cpu < wall / 4, qPrintable(QStringLiteral("%1 ms CPU in %2 ms").arg(cpu).arg(wall)));
}

void TestClock::realWaitUntilEndsEarlyOrAtTimeOut() {
    RealClock clock;
    bool flag = false;
    QTimer::singleShot(30, [&flag] { flag = true; });
    // The flag is set only by the event loop, about 30 ms in, so this succeeds only if the wait
    // processes events between its checks.
    QVERIFY(clock.WaitUntil([&flag] { return flag; }, 2000, 5));

    const qint64 start = clock.NowMs();
    QVERIFY(!clock.WaitUntil([] { return false; }, 60, 10));
    QVERIFY(clock.NowMs() - start >= 60);
}

void TestClock::virtualWaitCostsNoRealTime() {
    VirtualClock clock;
    QElapsedTimer wall;
    wall.start();
    clock.WaitMs(10000);
    QCOMPARE(clock.NowMs(), qint64(10000));
    QVERIFY(wall.elapsed() < 1000);

    // Posted events run during the wait.
    bool ran = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&ran] { ran = true; }, Qt::QueuedConnection);
    clock.WaitMs(0);
    QVERIFY(ran);
}

void TestClock::virtualTimersFireInOrderAndNestedWaitsKeepTimeMonotonic() {
    VirtualClock clock;
    QStringList log;
    auto periodic = clock.CreateTimer();
    periodic->SetInterval(200);
    periodic->SetCallback([&] { log << QStringLiteral("tick %1").arg(clock.NowMs()); });
    periodic->Start();

    auto once = clock.CreateTimer();
    once->SetSingleShot(true);
    once->SetInterval(300);
    once->SetCallback([&] {
        log << QStringLiteral("once %1").arg(clock.NowMs());
        // A wait inside a tick runs the other timers; its own timer does not re-enter.
        clock.WaitMs(250);
        log << QStringLiteral("once done %1").arg(clock.NowMs());
    });
    once->Start();

    clock.WaitMs(700);
    // The wait of 250 starts inside the callback at 300, so the tick at 400 falls within it and
    // the callback resumes at 550. The outer wait goes on from there, not from 300, which gives
    // the tick at 600 and an end at exactly 700.
    QCOMPARE(log, QStringList({"tick 200", "once 300", "tick 400", "once done 550", "tick 600"}));
    QCOMPARE(clock.NowMs(), qint64(700));
    QVERIFY(!once->IsActive());

    periodic->Stop();
    clock.WaitMs(1000);
    // Going from 700 to 1700 would have added ticks at 800, 1000, 1200, 1400 and 1600 had the
    // timer still been running.
    QCOMPARE(log.size(), 5);
}

void TestClock::virtualWaitUntil() {
    VirtualClock clock;
    auto timer = clock.CreateTimer();
    bool flag = false;
    timer->SetSingleShot(true);
    timer->SetInterval(1234);
    timer->SetCallback([&flag] { flag = true; });
    timer->Start();
    QVERIFY(clock.WaitUntil([&flag] { return flag; }, -1, 50));
    // A limit of -1 means none. The flag turns true at 1234, and the check that sees it comes less
    // than one 50 ms step later.
    QVERIFY(clock.NowMs() >= 1234 && clock.NowMs() < 1234 + 50);

    const qint64 start = clock.NowMs();
    QVERIFY(!clock.WaitUntil([] { return false; }, 7000, 100));
    QCOMPARE(clock.NowMs() - start, qint64(7000));

    clock.SetRunawayLimitMs(5000);
    // Without a limit this condition would keep the wait going for ever; the runaway limit ends it
    // with false.
    QVERIFY(!clock.WaitUntil([] { return false; }, -1, 100));
    QVERIFY(clock.RanAway());
}

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
