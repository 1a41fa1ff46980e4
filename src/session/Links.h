#pragma once

class DriverLink;
class LanLink;
class ParallelLink;
class SerialLink;
class Session;
class UsbLink;

// Puts every link of the program on the system's ports into `session`: the serial ports, the
// parallel ports, and the others the program has.
void InstallLinks(Session& session);

// Puts the serial link on the system's serial ports into `session`.
SerialLink& InstallSerialLink(Session& session);

// Puts the parallel link on the system's parallel ports (ppdev) into `session`.
ParallelLink& InstallParallelLink(Session& session);

// Puts the USB link into `session`.
UsbLink& InstallUsbLink(Session& session);

// Puts the print-queue link on the system's CUPS queues into `session`.
DriverLink& InstallDriverLink(Session& session);

// Puts the LAN link into `session` for both LAN interfaces; the window keeps the pointer for
// its "List" and "Sig." buttons.
LanLink& InstallLanLink(Session& session);
