#pragma once

#include <QString>
#include <array>

// The computer's own network identity, looked up once at start-up: shown in the LAN frame and
// used by the search's conflict test.

// The MAC address of the first interface (by index) that is up, not loopback and has a
// hardware address: "00-1A-2B-3C-4D-5E", or empty (and `mac` unchanged) when there is none.
QString LookupHostMac(std::array<qint16, 7>& mac);

// The first IPv4 address of the host name that is not 127.0.0.0/8, else the first
// non-loopback IPv4 address of an interface that is up: "192.168.1.20", or empty (and `ip`
// unchanged) when there is none.
QString LookupHostIp(std::array<qint16, 5>& ip);
