#pragma once

#include <memory>

class ClockTimer;
class LinkDispatcher;
class SessionCore;

// The interface signal monitor: while a link is open, its lamps are repainted every
// SignalTimer milliseconds.
class SignalMonitor {
public:
    SignalMonitor(SessionCore& session, LinkDispatcher& links);
    ~SignalMonitor();

    void Start();
    void Stop();
    [[nodiscard]] bool IsActive() const;
    void SetInterval(int ms);
    [[nodiscard]] int Interval() const;

    // One tick: the open link reads its lines and repaints the lamps that changed.
    void Tick();

private:
    SessionCore& m_session;
    LinkDispatcher& m_links;
    std::unique_ptr<ClockTimer> m_timer;
};
