#pragma once

#include <QString>

class Session;

// meridosa-cli on the LAN: the printer given by its address instead of chosen in the search.
namespace cli {

// apply's printer names for LAN printers: "lan:" and the address.
inline constexpr char kLanPrefix[] = "lan:";

// Whether `address` is an IPv4 address a LAN printer can have.
[[nodiscard]] bool IsLanAddress(const QString& address);

// Puts the LAN link into `session`, opens it and chooses the printer at `address` as "List"
// would with it selected: connects and asks for its state. False (LinkError set) when the
// printer could not be reached.
bool OpenLanPrinter(Session& session, const QString& address);

}  // namespace cli
