/*
 * Answers printer searches: Start opens the MC link and, if that succeeds, starts a timer whose
 * ticks read the waiting datagrams and reply to each search request.
 */
#include "sim/DiscoveryResponder.h"

#include <array>

#include "lan/DiscoveryProtocol.h"
#include "mcastlink.h"

namespace {
constexpr int kPollMs = 20;
}  // namespace

DiscoveryResponder::DiscoveryResponder(const LanPrinterInfo& printer) : m_printer(printer) {
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &DiscoveryResponder::Poll);
}

DiscoveryResponder::~DiscoveryResponder() {
    // Pairs MC_Close with a successful MC_Open only; without one there is nothing to close.
    if (m_open) {
        MC_Close();
    }
}

bool DiscoveryResponder::Start() {
    m_open = MC_Open() == 0;
    if (m_open) {
        m_poll.start();
    }
    return m_open;
}

void DiscoveryResponder::Poll() {
    std::array<char, MC_DATA_SIZE> buffer{};
    // Built once per tick and reused for each request in that round.
    const QByteArray answer = discovery::BuildAnswer(m_printer);
    // The waiting datagrams; a dropped one (no signature) ends the round, the next tick goes on.
    for (int n = MC_Recv(buffer.data()); n > 0; n = MC_Recv(buffer.data())) {
        if (discovery::IsSearchRequest(QByteArrayView(buffer.data(), n))) {
            MC_Send(answer.constData(), int(answer.size()));
        }
    }
}
