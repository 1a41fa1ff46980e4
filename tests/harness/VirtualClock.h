#pragma once

#include <vector>

#include "core/Clock.h"

class VirtualTimer;

// A clock whose time passes only when something waits on it: a wait advances time at once,
// firing the clock's timers that fall due on the way and letting pending events run, so a test
// goes through a ten-second registration in milliseconds.
class VirtualClock final : public Clock {
public:
    VirtualClock();
    ~VirtualClock() override;

    [[nodiscard]] qint64 NowMs() const override { return m_now; }
    void WaitMs(int ms) override;
    bool WaitUntil(const std::function<bool()>& done, qint64 timeoutMs, int pollMs) override;
    void DoEvents() override;
    [[nodiscard]] std::unique_ptr<ClockTimer> CreateTimer() override;

    // Advances time by `ms` as a wait would.
    void Advance(qint64 ms) { AdvanceTo(m_now + ms); }

    // A wait without a limit that is still waiting after this much virtual time gives up, so
    // that a test that forgot to close a dialog fails instead of hanging.
    void SetRunawayLimitMs(qint64 ms) { m_runawayLimitMs = ms; }
    [[nodiscard]] bool RanAway() const { return m_ranAway; }

private:
    friend class VirtualTimer;
    void AdvanceTo(qint64 target);
    [[nodiscard]] VirtualTimer* NextDue(qint64 until) const;

    qint64 m_now = 0;
    qint64 m_runawayLimitMs = 10LL * 60 * 1000;
    bool m_ranAway = false;
    std::vector<VirtualTimer*> m_timers;
};
