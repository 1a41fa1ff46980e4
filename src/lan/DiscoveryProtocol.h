#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <optional>

#include "core/AppState.h"

// The LAN printer search on the discovery group: the tool's search request and answer
// acknowledgement, and the printers' answers. Offsets count from behind the signature, which
// the multicast library adds and strips.
namespace discovery {

inline constexpr quint8 kAnswer = 0x82;
// The fields the tool reads end at offset 146.
inline constexpr qsizetype kAnswerSize = 146;

[[nodiscard]] QByteArray SearchRequest();
[[nodiscard]] QByteArray AnswerAck(const std::array<quint8, 6>& mac);
[[nodiscard]] bool IsSearchRequest(QByteArrayView payload);

// The printer an answer describes; nothing for a datagram that is not an answer or is too
// short to hold its fields (a short one must not show another printer's data).
[[nodiscard]] std::optional<LanPrinterInfo> ParseAnswer(QByteArrayView payload);
// An answer as the printer sends it.
[[nodiscard]] QByteArray BuildAnswer(const LanPrinterInfo& printer);

// " 192. 168. 0. 10": every number with its leading space, as the grid shows addresses.
[[nodiscard]] QString GridAddress(const std::array<quint8, 4>& address);
// "192.168.0.10".
[[nodiscard]] QString DottedAddress(const std::array<quint8, 4>& address);
// "00-11-62-0A-0B-0C".
[[nodiscard]] QString MacText(const std::array<quint8, 6>& mac);
// A port as the dialog shows it: four digits with leading zeros (80 gives "0080").
[[nodiscard]] QString PortText(quint16 port);
// The three port texts are each exactly four characters, begin with a port number (not 0) and
// differ, as texts (case ignored) and as ports.
[[nodiscard]] bool PortTextsValid(const QString& send, const QString& receive,
                                  const QString& server);
// The leading number of a port text; 0 without one.
[[nodiscard]] quint16 PortValue(const QString& text);

}  // namespace discovery
