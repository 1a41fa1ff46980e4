/*
 * Gives operations real time and waits that keep the Qt event loop running. WaitUntil checks its
 * condition between WaitMs sleeps, or hands over to WaitUntilSoon when the poll interval is zero
 * or less. Since events are dispatched inside a wait, callbacks can change state or start another
 * wait before the first one returns.
 */
#include "core/Clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>

namespace {

class RealTimer final : public ClockTimer {
public:
    RealTimer() {
        m_timer.setTimerType(Qt::PreciseTimer);
        // Capturing this is sound because the connection ends with m_timer, a member of the same
        // object.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Fire(); });
    }

    void SetInterval(int ms) override { m_timer.setInterval(ms); }
    [[nodiscard]] int Interval() const override { return m_timer.interval(); }
    void SetSingleShot(bool singleShot) override { m_timer.setSingleShot(singleShot); }
    void Start() override { m_timer.start(); }
    void Stop() override { m_timer.stop(); }
    [[nodiscard]] bool IsActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

}  // namespace

RealClock::RealClock() {
    // Started once, so NowMs counts from construction and only differences between readings
    // matter.
    m_elapsed.start();
}

qint64 RealClock::NowMs() const {
    return m_elapsed.elapsed();
}

void RealClock::WaitMs(int ms) {
    // A zero or negative wait still dispatches the pending events once.
    if (ms <= 0) {
        DoEvents();
        return;
    }
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    loop.exec();
}

bool RealClock::WaitUntil(const std::function<bool()>& done, qint64 timeoutMs, int pollMs) {
    const qint64 start = NowMs();
    if (pollMs <= 0) {
        return WaitUntilSoon(done, timeoutMs);
    }
    while (!done()) {
        const qint64 passed = NowMs() - start;
        if (timeoutMs >= 0 && passed >= timeoutMs) {
            return done();
        }
        // The last step is cut to the time left: a time-out of 250 with a poll of 100 waits 100,
        // 100, then 50.
        const qint64 step = timeoutMs >= 0 ? std::min<qint64>(pollMs, timeoutMs - passed) : pollMs;
        WaitMs(static_cast<int>(step));
    }
    return true;
}

bool RealClock::WaitUntilSoon(const std::function<bool()>& done, qint64 timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    // Look again after 20 us, then back off to 1 ms, sleeping in between so the wait yields.
    std::chrono::microseconds pause(20);
    while (!done()) {
        const qint64 left = timeoutMs - waited.elapsed();
        // With a negative time-out, left is negative too, so the sign test is what keeps the wait
        // unlimited.
        if (timeoutMs >= 0 && left <= 0) {
            return done();
        }
        DoEvents();
        std::this_thread::sleep_for(pause);
        // The pauses run 20, 40, 80, 160, 320, 640 and then 1000 us.
        pause = std::min(pause * 2, std::chrono::microseconds(1000));
    }
    return true;
}

void RealClock::DoEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

std::unique_ptr<ClockTimer> RealClock::CreateTimer() {
    return std::make_unique<RealTimer>();
}
