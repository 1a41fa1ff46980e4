#pragma once

#include <QObject>
#include <QTimer>

#include "core/AppState.h"

// The emulated printer's side of the LAN search: joins the discovery group through
// libmcastlink and answers every search request with its name, MAC address, mode and
// addresses. The tool's acknowledgements and other printers' answers are heard and ignored.
class DiscoveryResponder final : public QObject {
    Q_OBJECT
public:
    explicit DiscoveryResponder(const LanPrinterInfo& printer);
    ~DiscoveryResponder() override;

    // False when the group cannot be joined.
    bool Start();

private:
    void Poll();

    LanPrinterInfo m_printer;
    QTimer m_poll;
    bool m_open = false;
};
