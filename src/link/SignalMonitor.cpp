/*
 * Runs a timer from the session's clock; each tick looks up the link for the current Interface
 * setting, so a changed setting takes effect at the next tick.
 */
#include "link/SignalMonitor.h"

#include "core/SessionCore.h"
#include "link/LinkDispatcher.h"

SignalMonitor::SignalMonitor(SessionCore& session, LinkDispatcher& links)
    : m_session(session), m_links(links), m_timer(session.clock.CreateTimer()) {
    m_timer->SetInterval(session.state.SignalTimer);
    m_timer->SetCallback([this] { Tick(); });
}

SignalMonitor::~SignalMonitor() = default;

void SignalMonitor::Start() {
    m_timer->Start();
}

void SignalMonitor::Stop() {
    m_timer->Stop();
}

bool SignalMonitor::IsActive() const {
    return m_timer->IsActive();
}

void SignalMonitor::SetInterval(int ms) {
    m_timer->SetInterval(ms);
}

int SignalMonitor::Interval() const {
    return m_timer->Interval();
}

void SignalMonitor::Tick() {
    // LinkFor may give null; the tick then only lets pending events run.
    if (Link* link = m_links.LinkFor(m_session.state.Interface)) {
        link->RefreshSignals();
    }
    m_session.DoEvents();
}
