#include "link/InterfaceSelection.h"

#include "link/DriverLink.h"
#include "link/LinkDispatcher.h"
#include "session/Session.h"

void InterfaceSelection::CloseSignal() {
    m_session.SetBusyPointer(true);
    m_session.links.CloseLink();
    m_session.links.SetLinkOpen(false);
    m_session.SetBusyPointer(false);
}

void InterfaceSelection::OpenSignal() {
    m_session.SetBusyPointer(true);
    m_closedWhileMinimized = false;
    m_session.links.OpenLink();
    m_session.state.ReceiveBuffer.clear();
    m_session.links.SetLinkOpen(true);
    m_session.SetBusyPointer(false);
}

void InterfaceSelection::SetInterface(const Dialog& dialog,
                                      const std::function<void()>& clearModelInfo) {
    AppState& state = m_session.state;
    const bool open = m_session.links.IsLinkOpen();
    if (open) {
        m_session.links.CloseLink();
    }
    state.Cancelled = true;
    if (const std::optional<InterfaceSettings> chosen = dialog(InterfaceSettings::From(state))) {
        chosen->ApplyTo(state);
        state.Cancelled = false;
    }
    if (m_session.links.IsLinkOpen()) {
        m_session.links.OpenLink();
        if (state.Interface == InterfaceKind::WindowsDriver && !state.Cancelled) {
            ShowWindowsDriverNotice(m_session);
        }
    }
    state.ReceiveBuffer.clear();
    if (clearModelInfo) {
        clearModelInfo();
    }
}

void InterfaceSelection::Minimized() {
    if (m_session.state.StartingUp || !m_session.links.IsLinkOpen() || m_closedWhileMinimized) {
        return;
    }
    m_session.links.CloseLink();
    m_closedWhileMinimized = true;
}

void InterfaceSelection::Restored() {
    if (m_session.state.StartingUp || !m_closedWhileMinimized) {
        return;
    }
    m_closedWhileMinimized = false;
    if (m_session.links.IsLinkOpen()) {
        m_session.links.OpenLink();
    }
}

bool InterfaceSelection::ParallelItemsEnabled() const {
    if (m_session.state.Interface != InterfaceKind::Parallel || !m_session.links.IsLinkOpen()) {
        return false;
    }
    const Link* link = m_session.links.LinkFor(InterfaceKind::Parallel);
    return link != nullptr && link->IsPortOpen();
}
