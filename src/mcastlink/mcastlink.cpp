#include "mcastlink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#define MC_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kHopLimit = 20;

// One socket for the whole process; calls come from one thread.
int g_socket = -1;
sockaddr_in g_group{};

int SendDatagram(const void* bytes, std::size_t length) {
    if (g_socket < 0) {
        return -1;
    }
    const ssize_t sent = ::sendto(g_socket, bytes, length, 0,
                                  reinterpret_cast<const sockaddr*>(&g_group), sizeof g_group);
    return sent == static_cast<ssize_t>(length) ? 0 : -1;
}

}  // namespace

MC_EXPORT int MC_Open(void) {
    return MC_OpenCustom("224.3.0.1", 5050);
}

MC_EXPORT int MC_OpenCustom(const char* address, unsigned short port) {
    if (address == nullptr) {
        return -1;
    }
    sockaddr_in group{};
    group.sin_family = AF_INET;
    if (::inet_pton(AF_INET, address, &group.sin_addr) != 1) {
        return -1;
    }
    group.sin_port = htons(port);
    // A second open replaces the socket kept so far; the old one is not left behind.
    if (g_socket >= 0) {
        ::close(g_socket);
        g_socket = -1;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) {
        return -1;
    }
    const auto fail = [fd] {
        ::close(fd);
        return -1;
    };
    // Several programs on one computer (the tool and emulated printers) share the port.
    const int on = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        return fail();
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        return fail();
    }
    const unsigned char hops = kHopLimit;
    if (::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &hops, sizeof hops) != 0) {
        return fail();
    }
    // The host hears its own datagrams too; the protocol tells them apart by content.
    const unsigned char loop = 1;
    if (::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop) != 0) {
        return fail();
    }
    ip_mreq membership{};
    membership.imr_multiaddr = group.sin_addr;
    membership.imr_interface.s_addr = htonl(INADDR_ANY);
    // A group that cannot be joined (a unicast address, no route) still leaves a socket that
    // sends; as designed, the join's result does not decide the open.
    (void)::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership);
    g_socket = fd;
    g_group = group;
    return 0;
}

MC_EXPORT int MC_Close(void) {
    if (g_socket < 0) {
        return -1;
    }
    // A UDP socket that never connected reports ENOTCONN on shutdown; that is not a failure.
    if (::shutdown(g_socket, SHUT_RDWR) != 0 && errno != ENOTCONN) {
        return -1;
    }
    const int fd = g_socket;
    g_socket = -1;
    return ::close(fd) == 0 ? 0 : -1;
}

MC_EXPORT int MC_Send(const void* data, int length) {
    std::size_t count = static_cast<unsigned>(length) & 0xFFFFu;
    if (count > MC_DATA_SIZE) {
        count = MC_DATA_SIZE;
    }
    if (data == nullptr && count > 0) {
        return -1;
    }
    unsigned char datagram[MC_DATAGRAM_SIZE] = {};
    std::memcpy(datagram, MC_SIGNATURE, MC_SIGNATURE_LENGTH);
    if (count > 0) {
        std::memcpy(datagram + MC_SIGNATURE_LENGTH, data, count);
    }
    return SendDatagram(datagram, count + MC_SIGNATURE_LENGTH);
}

MC_EXPORT int MC_SendCustom(const void* buffer, int length) {
    std::size_t count = static_cast<unsigned>(length) & 0xFFFFu;
    if (count > MC_DATAGRAM_SIZE) {
        count = MC_DATAGRAM_SIZE;
    }
    if (buffer == nullptr && count > 0) {
        return -1;
    }
    return SendDatagram(buffer, count);
}

MC_EXPORT int MC_RecvCustom(void* buffer) {
    if (g_socket < 0 || buffer == nullptr) {
        return -1;
    }
    // Whatever is at the head of the queue is taken off it, an empty datagram included: asking
    // first how many bytes wait would leave an empty one there forever and silence the group.
    unsigned char datagram[MC_DATAGRAM_SIZE];
    const ssize_t received = ::recv(g_socket, datagram, sizeof datagram, MSG_DONTWAIT);
    if (received < 0) {
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
    }
    std::memcpy(buffer, datagram, static_cast<std::size_t>(received));
    return static_cast<int>(received);
}

MC_EXPORT int MC_Recv(void* buffer) {
    if (buffer == nullptr) {
        return -1;
    }
    unsigned char datagram[MC_DATAGRAM_SIZE];
    const int received = MC_RecvCustom(datagram);
    if (received <= 0) {
        return received;
    }
    // A datagram shorter than the signature cannot carry it: dropped, never measured against
    // the bytes of an earlier one.
    if (received < MC_SIGNATURE_LENGTH ||
        std::memcmp(datagram, MC_SIGNATURE, MC_SIGNATURE_LENGTH) != 0) {
        return 0;
    }
    const int length = received - MC_SIGNATURE_LENGTH;
    std::memcpy(buffer, datagram + MC_SIGNATURE_LENGTH, static_cast<std::size_t>(length));
    return length;
}

MC_EXPORT int MC_Send_VB(const void* data, int length) {
    return MC_Send(data, length);
}

MC_EXPORT int MC_Recv_VB(void* buffer) {
    return MC_Recv(buffer);
}
