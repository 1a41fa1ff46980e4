#include "link/UsbLink.h"

#include "link/LinkDispatcher.h"
#include "session/Session.h"

void UsbLink::OpenUsb() {
    LinkPanel& panel = m_session.links.Panel();
    panel.usb.caption = m_session.Text("ＵＳＢインターフェース", "USB Interface");
    panel.usb.visible = true;
    // Its ticks read nothing on USB, but the monitor runs as for the other ports.
    m_session.links.Monitor().Start();
    panel.deviceNameVisible = false;
    panel.EmptyDeviceName();
    panel.usb.portShown = true;
    panel.usb.port = Lamp::Red;
    panel.dipFrameVisible = true;
    panel.Publish();
    m_session.state.LinkError = true;
}

void UsbLink::CloseUsb() {
    CloseUsbFrame(m_session);
}

void CloseUsbFrame(Session& session) {
    session.links.Monitor().Stop();
    LinkPanel& panel = session.links.Panel();
    panel.usb.visible = false;
    panel.Publish();
    session.state.LinkError = true;
}

UsbLink& InstallUsbLink(Session& session) {
    auto link = std::make_unique<UsbLink>(session);
    UsbLink& usb = *link;
    session.links.InstallLink(InterfaceKind::Usb, std::move(link));
    return usb;
}
