/*
 * Finds the computer's own MAC and IPv4 address, each returned as text and also stored as numbers
 * in the caller's array. Both lookups take the first candidate that passes their tests and write
 * to the array only then, so an empty result means it is unchanged. LookupHostIp prefers what the
 * host name resolves to and turns to the interfaces only when that yields nothing usable.
 */
#include "lan/HostAddress.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QStringList>
#include <algorithm>

#include "core/HexString.h"

QString LookupHostMac(std::array<qint16, 7>& mac) {
    QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    // Sorting by index makes the choice independent of the order in which the system lists the
    // interfaces.
    std::sort(interfaces.begin(), interfaces.end(),
              [](const QNetworkInterface& a, const QNetworkInterface& b) {
                  return a.index() < b.index();
              });
    for (const QNetworkInterface& interface : interfaces) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            flags.testFlag(QNetworkInterface::IsLoopBack)) {
            continue;
        }
        const QStringList parts = interface.hardwareAddress().split(QLatin1Char(':'));
        // An interface without a hardware address gives an empty text, which splits into one part
        // and fails the count, as does an address of another length.
        if (parts.size() != 6 ||
            interface.hardwareAddress() == QLatin1String("00:00:00:00:00:00")) {
            continue;
        }
        QStringList text;
        for (std::size_t i = 0; i < 6; ++i) {
            // Six elements are written; the seventh is left to the caller.
            mac[i] = qint16(parts[qsizetype(i)].toUInt(nullptr, 16));
            text << hex::FromByte(quint8(mac[i]));
        }
        return text.join(QLatin1Char('-'));
    }
    return {};
}

namespace {

QString Store(quint32 address, std::array<qint16, 5>& ip) {
    for (std::size_t i = 0; i < 4; ++i) {
        // Takes the highest byte first, so the address must be in host order: 0xC0A80114 gives
        // 192, 168, 1, 20. The fifth element is not touched.
        ip[i] = qint16((address >> (24 - 8 * i)) & 0xFF);
    }
    return QStringLiteral("%1.%2.%3.%4").arg(ip[0]).arg(ip[1]).arg(ip[2]).arg(ip[3]);
}

bool IsLoopback(quint32 address) {
    return (address >> 24) == 127;
}

}  // namespace

QString LookupHostIp(std::array<qint16, 5>& ip) {
    const QByteArray name = QHostInfo::localHostName().toLocal8Bit();
    addrinfo hints{};
    // With IPv4 alone requested, every entry holds a sockaddr_in and the cast below is valid.
    // Naming one socket type avoids the same address being listed once per type.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (!name.isEmpty() && ::getaddrinfo(name.constData(), nullptr, &hints, &found) == 0) {
        for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
            const quint32 address = ntohl(in->sin_addr.s_addr);
            if (!IsLoopback(address)) {
                ::freeaddrinfo(found);
                return Store(address, ip);
            }
        }
        ::freeaddrinfo(found);
    }
    // Reached when the name is empty, does not resolve, or resolves to loopback addresses alone.
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        if (!interface.flags().testFlag(QNetworkInterface::IsUp)) {
            continue;
        }
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress address = entry.ip();
            if (address.protocol() == QAbstractSocket::IPv4Protocol &&
                !IsLoopback(address.toIPv4Address())) {
                return Store(address.toIPv4Address(), ip);
            }
        }
    }
    return {};
}
