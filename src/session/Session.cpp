/*
 * Creates the session's received-data list and dispatcher, and forwards the printer conversation
 * to that dispatcher.
 */
#include "session/Session.h"

#include "link/LinkDispatcher.h"
#include "link/ReceivedDataList.h"

// The list must exist before the dispatcher that takes it; reverse destruction then removes the
// dispatcher first.
Session::Session(AppState& appState, Clock& sessionClock, UserPort& port)
    : SessionCore(appState, sessionClock, port),
      m_received(std::make_unique<ReceivedDataList>()),
      m_links(std::make_unique<LinkDispatcher>(*this, *m_received)),
      received(*m_received),
      links(*m_links) {}

Session::~Session() = default;

void Session::SendCommand(const QString& hex) {
    links.SendCommand(hex);
}

void Session::ReceiveReply() {
    links.ReceiveReply();
}

void Session::SendRequest(const QString& hex) {
    links.SendRequest(hex);
}

bool Session::ReceiveDueReply(const ReplyFrame& frame) {
    return links.ReceiveDueReply(frame);
}
