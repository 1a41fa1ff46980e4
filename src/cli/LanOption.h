#pragma once

#include <QString>
#include <QStringList>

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

class DiscoveryChannel;
class LanSearch;

namespace cli {

// The LAN search as the command line runs it: loaded on its channel, the request sent and
// `waitMs` waited for late answers, then unloaded. False, with `error` saying why, when the
// search could not run: the library missing, its socket not opened or the request not sent; a
// search that ran and found nothing is no error.
bool RunLanSearch(LanSearch& search, Session& session, int waitMs, QString& error);

// "discover": asks the discovery group for printers through `channel` (libmcastlink from the
// program's folder) and lists them as the search dialog's grid does, after waiting `waitMs` for
// late answers. 0 with the list (empty when none answered); 1 when the search could not run,
// with `error` saying why (and, with `json`, the document's `error` too).
int Discover(Session& session, DiscoveryChannel& channel, bool json, int waitMs,
             QStringList& output, QString& error);

}  // namespace cli
