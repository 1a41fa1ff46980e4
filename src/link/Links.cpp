/*
 * Installs the serial, parallel, USB and driver links into one session, in that order.
 */
#include "link/Links.h"

#include "link/DriverLink.h"
#include "link/ParallelLink.h"
#include "link/SerialLink.h"
#include "link/UsbLink.h"

void InstallLinks(Session& session) {
    InstallSerialLink(session);
    InstallParallelLink(session);
    InstallUsbLink(session);
    InstallDriverLink(session);
}
