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

    // Hands whatever the printer sent to the dispatcher's DeliverReceived.
    virtual void Receive() = 0;
    // The same for the reply to a request just sent, after the request's own wait: a link whose
    // system can hand bytes on late waits a while longer for a reply not here yet.
    virtual void ReceiveDue() { Receive(); }

    // A tick of the signal monitor: read the lines and repaint the lamps that changed.
    virtual void RefreshSignals() {}

    // Where the printer is for messages: its device, print queue or address.
    [[nodiscard]] virtual QString Place() const { return {}; }

    // The printer's IEEE 1284 device ID, where the link can read one.
    [[nodiscard]] virtual QString ReadDeviceId() { return {}; }

    // Holds the printer's reset line for `ms` milliseconds, where the link has one.
    virtual void SendResetSignal(int /*ms*/) {}
};
