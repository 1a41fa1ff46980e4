#include "link/UsbLink.h"

#include "core/SessionCore.h"
#include "link/LinkDispatcher.h"

void UsbLink::OpenUsb() {
    LinkPanel& panel = m_links.Panel();
    panel.usb.caption = m_session.Text("ＵＳＢインターフェース", "USB Interface");
    panel.usb.visible = true;
    // Its ticks read nothing on USB, but the monitor runs as for the other ports.
    m_links.Monitor().Start();
    panel.deviceNameVisible = false;
    panel.EmptyDeviceName();
    panel.usb.portShown = true;
    panel.usb.port = Lamp::Red;
    panel.dipFrameVisible = true;
    panel.Publish();
    m_session.state.LinkError = true;
}

void UsbLink::CloseUsb() {
    CloseUsbFrame(m_session, m_links);
}

void CloseUsbFrame(SessionCore& session, LinkDispatcher& links) {
    links.Monitor().Stop();
    LinkPanel& panel = links.Panel();
    panel.usb.visible = false;
    panel.Publish();
    session.state.LinkError = true;
}
