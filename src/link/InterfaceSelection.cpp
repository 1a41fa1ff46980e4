/*
 * Carries out the open, close, settings and minimize commands on the link, through a
 * LinkDispatcher and the session's state. Two things are kept apart: the open mark set with
 * SetLinkOpen, and the port work done by OpenLink and CloseLink. The settings dialog and
 * minimizing close the port but leave the mark alone, and the mark later decides whether the port
 * is opened again.
 */
#include "link/InterfaceSelection.h"

#include "core/SessionCore.h"
#include "link/DriverLink.h"
#include "link/LinkDispatcher.h"

void InterfaceSelection::CloseSignal() {
    m_session.SetBusyPointer(true);
    m_links.CloseLink();
    m_links.SetLinkOpen(false);
    m_session.SetBusyPointer(false);
}

void InterfaceSelection::OpenSignal() {
    m_session.SetBusyPointer(true);
    m_closedWhileMinimized = false;
    m_links.OpenLink();
    m_session.state.ReceiveBuffer.clear();
    m_links.SetLinkOpen(true);
    m_session.SetBusyPointer(false);
}

void InterfaceSelection::SetInterface(const Dialog& dialog,
                                      const std::function<void()>& clearModelInfo) {
    AppState& state = m_session.state;
    const bool open = m_links.IsLinkOpen();
    if (open) {
        m_links.CloseLink();
    }
    // Counts as cancelled until the dialog returns a value; a cancelled dialog still reopens the
    // link below, on the settings it had.
    state.Cancelled = true;
    if (const std::optional<InterfaceSettings> chosen = dialog(InterfaceSettings::From(state))) {
        chosen->ApplyTo(state);
        state.Cancelled = false;
    }
    if (m_links.IsLinkOpen()) {
        m_links.OpenLink();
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
    // A second minimize before the restore finds the flag set and does not close the link twice.
    if (m_session.state.StartingUp || !m_links.IsLinkOpen() || m_closedWhileMinimized) {
        return;
    }
    m_links.CloseLink();
    m_closedWhileMinimized = true;
}

void InterfaceSelection::Restored() {
    if (m_session.state.StartingUp || !m_closedWhileMinimized) {
        return;
    }
    m_closedWhileMinimized = false;
    if (m_links.IsLinkOpen()) {
        m_links.OpenLink();
    }
}

bool InterfaceSelection::ParallelItemsEnabled() const {
    if (m_session.state.Interface != InterfaceKind::Parallel || !m_links.IsLinkOpen()) {
        return false;
    }
    const Link* link = m_links.LinkFor(InterfaceKind::Parallel);
    return link != nullptr && link->IsPortOpen();
}
