#pragma once

#include <QString>
#include <QStringList>

struct AppState;

// meridosa-cli on USB: the devices listed, one chosen by its identity for any command, and
// the printers behind them asked who they are.
namespace cli {

// apply's printer names for USB devices: "usb:" and the device's identity.
inline constexpr char kUsbPrefix[] = "usb:";

// Whether `device` (an entry of apply's list) names a USB device.
[[nodiscard]] bool IsUsbEntry(const QString& device);
// The identity of a USB entry.
[[nodiscard]] QString UsbEntryId(const QString& device);

// --usb ID: the USB link with the device `id` (a USB serial number, a by-id name or a device
// node), found when the link opens.
void UseUsbDevice(AppState& state, const QString& id);

// "usb": the USB devices that can lead to a printer, one line each after a heading, or with
// `json` one document. 0.
int ListUsb(bool json, QStringList& output);

// The command line with "inventory --usb" given without an ID taken as "--usb *" (every
// device), so that the option keeps its value everywhere else.
[[nodiscard]] QStringList WithUsbInventoryValue(QStringList arguments);

// "inventory --usb": every USB device listed (or, with `id` not "*", the one it names) asked for
// its identity as info --management asks it, each by a meridosa-cli of its own given
// `lineOptions` (the line settings for a converter: --baud=9600 ...); a line a device, or one
// document. 0 when every device answered, 1 when one did not.
int UsbInventory(const QString& id, bool json, const QStringList& lineOptions, QStringList& output);

}  // namespace cli
