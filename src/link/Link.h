#pragma once

#include <QString>

// One way to the printer (serial port, parallel port, print queue, LAN). The dispatcher has
// already refused the call when the link is closed or an earlier step failed.
class Link {
public:
    virtual ~Link() = default;

    // Opens the port with the current settings and shows the link's frame; success clears
    // LinkError. Closing hides the frame and sets LinkError.
    virtual void Open() = 0;
    virtual void Close() = 0;

    // Whether the port itself is open (the serial port is checked on every send).
    [[nodiscard]] virtual bool IsPortOpen() const = 0;

    // Sends the bytes of a hex command string; a failure sets LinkError.
    virtual void Send(const QString& hex) = 0;

    // Hands whatever the printer sent to the dispatcher's DeliverReceived, after the link's own
    // waits for it.
    virtual void Receive() = 0;
    // The same at once, without those waits: what has come since. A link that cannot read
    // without them takes nothing here (the dispatcher then relies on Receive alone).
    virtual void ReceiveMore() {}

    // How much longer than the request's own wait a reply of up to `replyBytes` bytes may take
    // to come through this link: where the system hands received bytes on late, a reply not yet
    // whole is read for this long before it counts as not given. 0: no longer.
    [[nodiscard]] virtual int LateAllowanceMs(int /*replyBytes*/) const { return 0; }

    // A tick of the signal monitor: read the lines and repaint the lamps that changed.
    virtual void RefreshSignals() {}

    // Where the printer is for messages: its device, print queue or address.
    [[nodiscard]] virtual QString Place() const { return {}; }

    // The printer's IEEE 1284 device ID, where the link can read one.
    [[nodiscard]] virtual QString ReadDeviceId() { return {}; }

    // Holds the printer's reset line for `ms` milliseconds, where the link has one.
    virtual void SendResetSignal(int /*ms*/) {}
};
