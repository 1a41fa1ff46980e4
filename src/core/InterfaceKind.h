#pragma once

#include <QtGlobal>

// The link to the printer that the user selected.
enum class InterfaceKind : quint8 {
    Serial = 0,
    Parallel = 1,
    Usb = 2,
    WindowsDriver = 3,
    Lan = 4,
    LanBoard = 5,  // LAN through the optional LX-4QB7 interface board
};
