/*
 * Finds printers on the LAN and connects to one given by its address. Discover runs a LanSearch
 * through RunLanSearch and turns the rows it left into a text table or one JSON document.
 * OpenLanPrinter needs no search: it builds the printer's entry from the address alone and hands
 * it to the LAN link's List, with the outcome left in the session's AppState. An address should
 * pass IsLanAddress before OpenLanPrinter gets it, since the conversion there reports no error.
 */
#include "cli/LanOption.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>

#include "cli/ApplyRun.h"
#include "lan/DiscoveryChannel.h"
#include "lan/DiscoveryProtocol.h"
#include "lan/LanSearch.h"
#include "link/LanLink.h"
#include "link/LinkDispatcher.h"
#include "session/Links.h"
#include "session/Session.h"

namespace cli {

// IPv6 text such as fe80::1 parses but has the wrong protocol, and a host name does not parse;
// both are refused, and no name is looked up.
bool IsLanAddress(const QString& address) {
    const QHostAddress parsed(address);
    return parsed.protocol() == QAbstractSocket::IPv4Protocol && !parsed.isNull();
}

bool OpenLanPrinter(Session& session, const QString& address) {
    AppState& state = session.state;
    state.Interface = InterfaceKind::Lan;
    LanLink& link = InstallLanLink(session);
    link.SetScannerPortUsed(false);
    session.links.SetLinkOpen(true);
    session.links.OpenLink();
    // toIPv4Address gives 0 for text that is no IPv4 address, which would select 0.0.0.0.
    const quint32 ip = QHostAddress(address).toIPv4Address();
    LanPrinterInfo printer;
    printer.Mode = 1;
    // Discover divides this field by 4 and reads 1 as wire: 4 / 4 = 1.
    printer.LanInUse = 4;  // wired
    printer.WireAddress = {quint8(ip >> 24), quint8(ip >> 16), quint8(ip >> 8), quint8(ip)};
    // The callback refers to the local `printer`, so it must not be kept beyond this function.
    link.List([&state, &printer] {
        state.SelectedLanPrinter = printer;
        state.Cancelled = false;
    });
    // A link that is not ready to send counts as a failure even when LinkError was not set.
    if (!state.LanSendReady) {
        state.LinkError = true;
    }
    return !state.LinkError;
}

}  // namespace cli

namespace cli {

// Success is read off `error`, which is not cleared here: the caller must pass it empty, or a
// search that ran is reported as failed.
bool RunLanSearch(LanSearch& search, Session& session, int waitMs, QString& error) {
    search.Load();
    if (!search.Problem().isEmpty()) {
        error = QStringLiteral("the LAN search library could not be loaded: ") + search.Problem();
    } else if (!search.Joined()) {
        error = QStringLiteral(
            "the LAN search could not run: the discovery socket could not be opened (UDP port "
            "5050 taken by a program that does not share it, or no socket)");
    } else {
        search.Search();
        if (search.RequestSent()) {
            session.WaitMs(waitMs);
        } else {
            error = QStringLiteral(
                "the LAN search could not run: its request could not be sent to the discovery "
                "group");
        }
    }
    search.Unload();
    return error.isEmpty();
}

int Discover(Session& session, DiscoveryChannel& channel, bool json, int waitMs,
             QStringList& output, QString& error) {
    LanSearch search(session, channel);
    if (!RunLanSearch(search, session, waitMs, error)) {
        if (json) {
            output.append(QString::fromUtf8(
                QJsonDocument(QJsonObject{{QStringLiteral("schema"), kJsonSchema},
                                          {QStringLiteral("command"), QStringLiteral("discover")},
                                          {QStringLiteral("printers"), QJsonArray()},
                                          {QStringLiteral("error"), error}})
                    .toJson(QJsonDocument::Compact)));
        }
        return 1;
    }
    // The rows are read after RunLanSearch has unloaded the search, so Unload must leave them in
    // place.
    const std::vector<LanSearch::Row>& rows = search.Rows();
    if (json) {
        QJsonArray printers;
        // Row 0 is the one row without an entry in Found(), so row r pairs with Found()[r - 1].
        // The text table below prints row 0 too.
        for (std::size_t r = 1; r < rows.size(); ++r) {
            const auto& cells = rows[r].cells;
            const LanPrinterInfo& found = search.Found()[r - 1];
            printers.append(QJsonObject{
                {QStringLiteral("row"), cells[0].toInt()},
                {QStringLiteral("name"), cells[1]},
                {QStringLiteral("wireIp"), discovery::DottedAddress(found.WireAddress)},
                {QStringLiteral("wirelessIp"), discovery::DottedAddress(found.WirelessAddress)},
                {QStringLiteral("mac"), cells[4]},
                {QStringLiteral("mode"), cells[5]},
                {QStringLiteral("settingMode"), cells[6] == QLatin1String("1")},
                {QStringLiteral("conflict"), cells[7] == QLatin1String("1")},
                {QStringLiteral("lanInUse"), found.LanInUse / 4 == 1   ? QStringLiteral("wire")
                                             : found.LanInUse / 4 == 2 ? QStringLiteral("wireless")
                                                                       : QStringLiteral("none")},
            });
        }
        output.append(QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("schema"), kJsonSchema},
                                      {QStringLiteral("command"), QStringLiteral("discover")},
                                      {QStringLiteral("printers"), printers}})
                .toJson(QJsonDocument::Compact)));
        return 0;
    }
    // The grid's columns, Flg and Overrap as in management mode.
    static constexpr std::array<int, LanSearch::kColumns> kWidths{3, 24, 18, 18, 18, 10, 4, 7};
    for (const LanSearch::Row& row : rows) {
        QString line;
        for (int c = 0; c < LanSearch::kColumns; ++c) {
            line +=
                row.cells[std::size_t(c)].leftJustified(kWidths[std::size_t(c)]) + QLatin1Char(' ');
        }
        // Drops the padding of the last cells. leftJustified does not cut, so a cell longer than
        // its width pushes the later columns right.
        while (line.endsWith(QLatin1Char(' '))) {
            line.chop(1);
        }
        output.append(line);
    }
    return 0;
}

}  // namespace cli
