/*
 * Reaches the discovery group through four functions looked up by name in a shared library at run
 * time. Open binds them when needed and then joins the group; until it has succeeded, Send and
 * Receive answer -1 without calling the library. Close leaves the group only if it was joined, so
 * the destructor can call it again after an explicit Close.
 */
#include "lan/DiscoveryChannel.h"

#include <QDir>

namespace {
// Room the library's receive needs: the largest datagram less the signature.
constexpr int kReceiveRoom = 2033;
}  // namespace

McastLinkLibrary::McastLinkLibrary(const QString& folder)
    : m_library(QDir(folder).filePath(QLatin1String(kFileName))) {}

McastLinkLibrary::~McastLinkLibrary() {
    Close();
}

bool McastLinkLibrary::Bind() {
    // Only a complete bind is remembered; after a failure the next Open tries again and renews the
    // problem text.
    if (m_bound) {
        return true;
    }
    if (!m_library.load()) {
        m_problem = m_library.errorString();
        return false;
    }
    m_open_ = reinterpret_cast<int (*)()>(m_library.resolve("MC_Open"));
    m_close = reinterpret_cast<int (*)()>(m_library.resolve("MC_Close"));
    m_send = reinterpret_cast<int (*)(const void*, int)>(m_library.resolve("MC_Send_VB"));
    m_recv = reinterpret_cast<int (*)(void*)>(m_library.resolve("MC_Recv_VB"));
    if (m_open_ == nullptr || m_close == nullptr || m_send == nullptr || m_recv == nullptr) {
        m_problem = m_library.fileName() + QStringLiteral(": ") + m_library.errorString();
        return false;
    }
    m_bound = true;
    return true;
}

bool McastLinkLibrary::Open() {
    if (!Bind()) {
        return false;
    }
    m_open = m_open_() == 0;
    return m_open;
}

void McastLinkLibrary::Close() {
    if (m_open) {
        m_close();
        m_open = false;
    }
}

int McastLinkLibrary::Send(QByteArrayView data) {
    return m_open ? m_send(data.data(), int(data.size())) : -1;
}

int McastLinkLibrary::Receive(QByteArray& data) {
    if (!m_open) {
        return -1;
    }
    // The library gets a bare pointer and no size, so the room must exist before the call.
    // Afterwards the array is cut to the length received; 0 and -1 both leave it empty.
    data.resize(kReceiveRoom);
    const int n = m_recv(data.data());
    data.resize(std::max(n, 0));
    return n;
}
