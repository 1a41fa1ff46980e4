#pragma once

#include <QString>

// One way to the printer (serial port, parallel port, print queue, LAN). The dispatcher has
// already refused the call when the link is closed or an earlier step failed.
class Link {
public:
    virtual ~Link() = default;

    // Whether the port itself is open (the serial port is checked on every send).
    [[nodiscard]] virtual bool IsPortOpen() const = 0;

    // Sends the bytes of a hex command string; a failure sets LinkError.
    virtual void Send(const QString& hex) = 0;

    // Hands whatever the printer sent to the dispatcher's DeliverReceived.
    virtual void Receive() = 0;
};
