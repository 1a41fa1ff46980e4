/*
 * Send queues the canned reply for each request, nothing for an unknown one; Receive delivers all
 * queued replies in one piece.
 */
#include "harness/CannedLink.h"

#include "link/LinkDispatcher.h"
#include "session/Session.h"

CannedLink::CannedLink(Session& session) : m_session(session) {
    replies.insert(QStringLiteral("1D4901"), QStringLiteral("35"));
}

void CannedLink::Send(const QString& hex) {
    sends.append(hex);
    m_pending += replies.value(hex);
}

void CannedLink::Receive() {
    m_session.links.DeliverReceived(QLatin1Char('R'), m_pending);
    m_pending.clear();
}
