/*
 * Keeps time as a plain number that moves only inside waits. Timers enter themselves in the
 * clock's list, and AdvanceTo repeatedly takes the earliest one due, moves time to its moment and
 * ticks it, letting Qt events run in between. Handlers may wait in their turn, so the code allows
 * for time having moved on during a tick.
 */
#include "harness/VirtualClock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>

class VirtualTimer final : public ClockTimer {
public:
    explicit VirtualTimer(VirtualClock& clock) : m_clock(clock) {
        m_clock.m_timers.push_back(this);
    }
    // The list holds bare pointers and the caller owns the timer, so it must leave the list here
    // and must not outlive the clock.
    ~VirtualTimer() override { std::erase(m_clock.m_timers, this); }

    void SetInterval(int ms) override {
        m_interval = ms;
        if (m_active) {
            // Counts from now: started at 0 with 100 ms and changed to 50 at time 30, it falls due
            // at 80.
            m_due = m_clock.NowMs() + std::max(ms, 0);
        }
    }
    [[nodiscard]] int Interval() const override { return m_interval; }
    void SetSingleShot(bool singleShot) override { m_singleShot = singleShot; }
    void Start() override {
        m_active = true;
        m_due = m_clock.NowMs() + std::max(m_interval, 0);
    }
    void Stop() override { m_active = false; }
    [[nodiscard]] bool IsActive() const override { return m_active; }

    [[nodiscard]] qint64 Due() const { return m_due; }
    [[nodiscard]] bool Ready() const { return m_active && !m_firing; }

    void Tick() {
        // The state is settled before Fire, so a handler that calls Start or Stop has the last
        // word.
        if (m_singleShot) {
            m_active = false;
        } else {
            // A periodic timer ticks at least 1 ms apart, as a real one does.
            m_due += std::max(m_interval, 1);
        }
        m_firing = true;  // a tick does not run again inside its own handler
        Fire();
        m_firing = false;
    }

private:
    VirtualClock& m_clock;
    int m_interval = 0;
    bool m_singleShot = false;
    bool m_active = false;
    bool m_firing = false;
    qint64 m_due = 0;
};

VirtualClock::VirtualClock() = default;
VirtualClock::~VirtualClock() = default;

void VirtualClock::DoEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

VirtualTimer* VirtualClock::NextDue(qint64 until) const {
    VirtualTimer* next = nullptr;
    for (VirtualTimer* timer : m_timers) {
        // The strict comparison gives equal due times to the timer created first.
        if (timer->Ready() && timer->Due() <= until &&
            (next == nullptr || timer->Due() < next->Due())) {
            next = timer;
        }
    }
    return next;
}

void VirtualClock::AdvanceTo(qint64 target) {
    DoEvents();
    // Searched anew each round, since a handler may start, stop, create or destroy timers.
    while (VirtualTimer* timer = NextDue(target)) {
        // A wait inside an earlier tick may already have moved time past this one.
        m_now = std::max(m_now, timer->Due());
        timer->Tick();
        DoEvents();
    }
    // A nested wait may have passed the target; time must not run backwards.
    m_now = std::max(m_now, target);
    DoEvents();
}

void VirtualClock::WaitMs(int ms) {
    AdvanceTo(m_now + std::max(ms, 0));
}

bool VirtualClock::WaitUntil(const std::function<bool()>& done, qint64 timeoutMs, int pollMs) {
    const qint64 start = m_now;
    pollMs = std::max(pollMs, 1);  // as often as the clock allows: every virtual millisecond
    DoEvents();
    while (!done()) {
        // Checked after done(), so a condition met exactly at the limit still counts as success.
        if (timeoutMs >= 0 && m_now - start >= timeoutMs) {
            return false;
        }
        if (timeoutMs < 0 && m_now - start >= m_runawayLimitMs) {
            m_ranAway = true;
            return false;
        }
        qint64 step = pollMs;
        if (timeoutMs >= 0) {
            // Shortens the last step to end on the limit: 25 ms polled every 10 goes 10, 10, 5.
            step = std::min(step, start + timeoutMs - m_now);
        }
        AdvanceTo(m_now + step);
    }
    return true;
}

std::unique_ptr<ClockTimer> VirtualClock::CreateTimer() {
    return std::make_unique<VirtualTimer>(*this);
}
