/*
 * Send feeds the engine at once, but its replies stay there until Receive takes them; Open and
 * Close also clear and set the session's LinkError.
 */
#include "harness/EmulatorLink.h"

#include "core/HexString.h"
#include "link/LinkDispatcher.h"
#include "session/Session.h"
#include "sim/Vkm260Engine.h"

void EmulatorLink::Open() {
    m_portOpen = true;
    m_session.state.LinkError = false;
}

void EmulatorLink::Close() {
    m_portOpen = false;
    m_session.state.LinkError = true;
}

void EmulatorLink::Send(const QString& hex) {
    m_sends.append(hex);
    m_engine.Feed(hex::ToBytes(hex));
}

void EmulatorLink::Receive() {
    m_session.links.DeliverReceived(m_letter, hex::FromBytes(m_engine.TakeOutput()));
}
