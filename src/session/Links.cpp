/*
 * Builds each link with the system-backed objects it works through and hands it to the session's
 * dispatcher under its interface kind. Every Install function passes through Install, which moves
 * ownership to the dispatcher and returns a plain reference, so callers don't delete what they
 * get.
 */
#include "session/Links.h"

#include <memory>

#include "link/DriverLink.h"
#include "link/LanLink.h"
#include "link/LinkDispatcher.h"
#include "link/ParallelLink.h"
#include "link/PpdevPortAccess.h"
#include "link/PrintQueues.h"
#include "link/QtSerialPortDevice.h"
#include "link/SerialLink.h"
#include "link/UsbLink.h"
#include "link/UsbPrinterPort.h"
#include "session/Session.h"

namespace {

// Hands `link` to the session's dispatcher for `kind` and returns it.
template <typename L>
L& Install(Session& session, InterfaceKind kind, std::unique_ptr<L> link) {
    // Taken before the move, which leaves `link` null.
    L& installed = *link;
    session.links.InstallLink(kind, std::move(link));
    return installed;
}

}  // namespace

// The LAN link is not among these; a caller that wants it calls InstallLanLink separately.
void InstallLinks(Session& session) {
    InstallSerialLink(session);
    InstallParallelLink(session);
    InstallUsbLink(session);
    InstallDriverLink(session);
}

SerialLink& InstallSerialLink(Session& session) {
    return Install(session, InterfaceKind::Serial,
                   std::make_unique<SerialLink>(session, session.links,
                                                std::make_unique<QtSerialPortDevice>()));
}

ParallelLink& InstallParallelLink(Session& session) {
    return Install(
        session, InterfaceKind::Parallel,
        std::make_unique<ParallelLink>(session, session.links,
                                       std::make_unique<PpdevPortAccess>(session.state.LPTDevice)));
}

// The two IoctlDeviceIdRequest objects are separate because each unique_ptr has one owner: the
// first belongs to the UsblpPort, the second goes to the link.
UsbLink& InstallUsbLink(Session& session) {
    return Install(session, InterfaceKind::Usb,
                   std::make_unique<UsbLink>(
                       session, session.links, UsbRoots::FromEnvironment(),
                       std::make_unique<QtSerialPortDevice>(),
                       std::make_unique<UsblpPort>(std::make_unique<IoctlDeviceIdRequest>()),
                       std::make_unique<IoctlDeviceIdRequest>()));
}

DriverLink& InstallDriverLink(Session& session) {
    return Install(
        session, InterfaceKind::WindowsDriver,
        std::make_unique<DriverLink>(session, session.links, std::make_unique<CupsPrintQueues>()));
}

// Shares `session.received`, the same list the session's dispatcher was built with.
LanLink& InstallLanLink(Session& session) {
    return Install(session, InterfaceKind::Lan,
                   std::make_unique<LanLink>(session, session.links, session.received));
}
