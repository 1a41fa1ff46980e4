#pragma once

#include <functional>
#include <optional>

#include "link/InterfaceSettings.h"

class LinkDispatcher;
class SessionCore;

// What the View menu's open and close items, Set > "&Interface ..." and minimizing the window
// do to the link.
class InterfaceSelection {
public:
    // Shows the interface dialog on the current settings; no value when it was cancelled.
    using Dialog = std::function<std::optional<InterfaceSettings>(const InterfaceSettings&)>;

    InterfaceSelection(SessionCore& session, LinkDispatcher& links)
        : m_session(session), m_links(links) {}

    void CloseSignal();  // "&Close Interface port"
    void OpenSignal();   // "&Open Interface port"
    // "&Interface ...": the link is closed around the dialog and reopened with its choice
    // when it counted as open. `clearModelInfo` empties what the Model Information tab shows
    // of the printer, which may be another one now.
    void SetInterface(const Dialog& dialog, const std::function<void()>& clearModelInfo);

    // The window went to the task bar or came back: the port is let go while minimized so that
    // another program may use it.
    void Minimized();
    void Restored();

    // "Reset Signal" and "Get Device name" act on the parallel port: only while it is open.
    [[nodiscard]] bool ParallelItemsEnabled() const;

private:
    SessionCore& m_session;
    LinkDispatcher& m_links;
    bool m_closedWhileMinimized = false;
};
