#include "harness/EmulatorLink.h"

#include "core/HexString.h"
#include "link/LinkDispatcher.h"
#include "sim/Vkm260Engine.h"

void EmulatorLink::Send(const QString& hex) {
    m_sends.append(hex);
    m_engine.Feed(hex::ToBytes(hex));
}

void EmulatorLink::Receive() {
    m_dispatcher.DeliverReceived(m_letter, hex::FromBytes(m_engine.TakeOutput()));
}
