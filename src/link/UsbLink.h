#pragma once

#include "link/Link.h"

class LinkDispatcher;
class SessionCore;

// The USB link: a frame in the window and nothing more. It sends and receives nothing and
// cannot be chosen in the interface dialog; it stands for the printers' USB port until the
// tool can drive it.
class UsbLink final : public Link {
public:
    UsbLink(SessionCore& session, LinkDispatcher& links) : m_session(session), m_links(links) {}

    void Open() override { OpenUsb(); }
    void Close() override { CloseUsb(); }
    [[nodiscard]] bool IsPortOpen() const override { return false; }
    void Send(const QString&) override {}
    void Receive() override {}

    void OpenUsb();
    void CloseUsb();

private:
    SessionCore& m_session;
    LinkDispatcher& m_links;
};

// Closes the frame that the USB and the print-queue link share: the signal monitor stops and
// LinkError goes on.
void CloseUsbFrame(SessionCore& session, LinkDispatcher& links);
