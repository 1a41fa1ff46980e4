#pragma once

#include <QElapsedTimer>
#include <QtGlobal>
#include <functional>
#include <memory>

class QTimer;

// A timer that ticks on a Clock: real time in the program, virtual time in tests.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;

    void SetCallback(std::function<void()> callback) { m_callback = std::move(callback); }
    virtual void SetInterval(int ms) = 0;
    [[nodiscard]] virtual int Interval() const = 0;
    virtual void SetSingleShot(bool singleShot) = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    [[nodiscard]] virtual bool IsActive() const = 0;

protected:
    void Fire() {
        if (m_callback) {
            m_callback();
        }
    }

private:
    std::function<void()> m_callback;
};

// Time as the operations see it. Every wait keeps dispatching window events, so the window
// repaints, timers tick and socket events arrive while an operation waits.
class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds on a clock that never jumps back.
    [[nodiscard]] virtual qint64 NowMs() const = 0;

    // Returns after `ms` milliseconds, dispatching events meanwhile.
    virtual void WaitMs(int ms) = 0;

    // Waits, dispatching events, until `done` holds or `timeoutMs` has passed (a negative
    // time-out waits without limit); `done` is looked at every `pollMs`, or as often as the
    // clock allows when `pollMs` is 0 (for conditions that usually hold within microseconds).
    // Returns `done()`.
    virtual bool WaitUntil(const std::function<bool()>& done, qint64 timeoutMs, int pollMs) = 0;

    // Runs the pending events once and returns.
    virtual void DoEvents() = 0;

    [[nodiscard]] virtual std::unique_ptr<ClockTimer> CreateTimer() = 0;
};

// The program's clock: a monotonic clock; waits run a nested event loop until a timer ends
// them, so they sleep instead of spinning.
class RealClock final : public Clock {
public:
    RealClock();

    [[nodiscard]] qint64 NowMs() const override;
    void WaitMs(int ms) override;
    bool WaitUntil(const std::function<bool()>& done, qint64 timeoutMs, int pollMs) override;
    void DoEvents() override;
    [[nodiscard]] std::unique_ptr<ClockTimer> CreateTimer() override;

private:
    bool WaitUntilSoon(const std::function<bool()>& done, qint64 timeoutMs);

    QElapsedTimer m_elapsed;
};
