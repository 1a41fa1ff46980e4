#include "cli/LanOption.h"

#include <QHostAddress>

#include "core/Session.h"
#include "link/LanLink.h"
#include "link/LinkDispatcher.h"

namespace cli {

bool IsLanAddress(const QString& address) {
    const QHostAddress parsed(address);
    return parsed.protocol() == QAbstractSocket::IPv4Protocol && !parsed.isNull();
}

bool OpenLanPrinter(Session& session, const QString& address) {
    AppState& state = session.state;
    state.Interface = InterfaceKind::Lan;
    LanLink& link = InstallLanLink(session);
    session.links.SetLinkOpen(true);
    session.links.OpenLink();
    const quint32 ip = QHostAddress(address).toIPv4Address();
    LanPrinterInfo printer;
    printer.Mode = 1;
    printer.LanInUse = 4;  // wired
    printer.WireAddress = {quint8(ip >> 24), quint8(ip >> 16), quint8(ip >> 8), quint8(ip)};
    link.List([&state, &printer] {
        state.SelectedLanPrinter = printer;
        state.Cancelled = false;
    });
    if (!state.LanSendReady) {
        state.LinkError = true;
    }
    return !state.LinkError;
}

}  // namespace cli
