/*
 * Lists the USB printers and serial converters plugged in, and asks them for their printers'
 * identities. ListUsb only describes the devices; UsbInventory starts this same program once for
 * each chosen device with the info command, then collects the answers in the order of its rows.
 * Both take their devices from Devices and build their JSON from DeviceJson, so a device looks the
 * same in either document. The small functions in between recognize a USB entry, take its ID out
 * and put that ID into the settings.
 */
#include "cli/UsbOption.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <memory>
#include <vector>

#include "cli/ApplyRun.h"
#include "cli/FleetRun.h"
#include "core/AppState.h"
#include "link/UsbDevices.h"

namespace cli {

namespace {

// Lists afresh on each call, so two calls can differ when something is plugged in or out.
// `request` ends with this function; the returned devices must not refer to it.
std::vector<UsbDevice> Devices() {
    IoctlDeviceIdRequest request;
    return ListUsbDevices(UsbRoots::FromEnvironment(), &request);
}

// A default QJsonValue is null, so a text that is not known stays in the document as a key with
// null instead of an empty string.
QJsonValue TextOrNull(const QString& text) {
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

// UsbInventory adds its own keys to this object, and inserting an existing key replaces its value.
// That is why the printer's answers go under "serial_no" and "model_name", beside the "serial" and
// "product" of the USB device.
QJsonObject DeviceJson(const UsbDevice& device) {
    QJsonObject object{
        {QStringLiteral("id"), device.Identity()},
        {QStringLiteral("kind"), device.kind == UsbDeviceKind::PrinterClass
                                     ? QStringLiteral("printer")
                                     : QStringLiteral("serial")},
        {QStringLiteral("node"), device.node},
        {QStringLiteral("present"), device.nodePresent},
        {QStringLiteral("by_id"), TextOrNull(device.byId)},
        {QStringLiteral("driver"), TextOrNull(device.driver)},
        {QStringLiteral("usb_port"), device.busPort},
        {QStringLiteral("vendor_id"), device.vendorId},
        {QStringLiteral("product_id"), device.productId},
        {QStringLiteral("manufacturer"), TextOrNull(device.manufacturer)},
        {QStringLiteral("product"), TextOrNull(device.product)},
        {QStringLiteral("serial"), TextOrNull(device.serial)},
        {QStringLiteral("group"), device.Group()},
    };
    // For a serial converter the key is absent altogether, not null.
    if (device.kind == UsbDeviceKind::PrinterClass) {
        object.insert(
            QStringLiteral("device_id"),
            QJsonObject{{QStringLiteral("text"), device.deviceId.text},
                        {QStringLiteral("manufacturer"), TextOrNull(device.deviceId.manufacturer)},
                        {QStringLiteral("model"), TextOrNull(device.deviceId.model)},
                        {QStringLiteral("serial"), TextOrNull(device.deviceId.serial)},
                        {QStringLiteral("problem"), TextOrNull(device.deviceId.problem)}});
    }
    return object;
}

// One device of the inventory and what its printer said.
struct InventoryRow {
    UsbDevice device;
    QString model;
    QString serialNumber;
    QString firmware;
    // Stays false until the child's answer has been taken over.
    bool read = false;
    QString problem;
};

}  // namespace

bool IsUsbEntry(const QString& device) {
    return device.startsWith(QLatin1String(kUsbPrefix));
}

// Expects an entry that IsUsbEntry accepted; other text would just lose its first characters.
// sizeof counts the closing null: a prefix of four characters has size 5, and the ID starts at
// index 4.
QString UsbEntryId(const QString& device) {
    return device.mid(qsizetype(sizeof(kUsbPrefix) - 1));
}

// Only notes the choice in the settings. Nothing is opened and the ID is not looked up here.
void UseUsbDevice(AppState& state, const QString& id) {
    state.Interface = InterfaceKind::Usb;
    state.USBDevice = id;
}

int ListUsb(bool json, QStringList& output) {
    const std::vector<UsbDevice> devices = Devices();
    if (json) {
        QJsonArray list;
        for (const UsbDevice& device : devices) {
            list.append(DeviceJson(device));
        }
        output.append(QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("schema"), kJsonSchema},
                                      {QStringLiteral("command"), QStringLiteral("usb")},
                                      {QStringLiteral("devices"), list}})
                .toJson(QJsonDocument::Compact)));
        return 0;
    }
    // A negative width pads on the right, so columns are left-aligned. Longer text is not cut and
    // shifts the rest of its line. The rows below must use the same widths as this heading.
    output.append(QStringLiteral("%1 %2 %3 %4 %5 %6")
                      .arg(QStringLiteral("Node"), -16)
                      .arg(QStringLiteral("Kind"), -18)
                      .arg(QStringLiteral("USB ID"), -9)
                      .arg(QStringLiteral("Product"), -26)
                      .arg(QStringLiteral("Serial"), -12)
                      .arg(QStringLiteral("--usb ID")));
    for (const UsbDevice& device : devices) {
        QString line = QStringLiteral("%1 %2 %3 %4 %5 %6")
                           .arg(device.node, -16)
                           .arg(device.KindText(), -18)
                           .arg(device.vendorId + QLatin1Char(':') + device.productId, -9)
                           .arg(device.DisplayName(), -26)
                           .arg(device.serial, -12)
                           .arg(device.Identity());
        if (!device.nodePresent) {
            line += QStringLiteral("  (no device node: ") + device.node + QLatin1Char(')');
        }
        output.append(line);
    }
    // Follows the heading in the text form; the JSON form shows the same case as an empty
    // `devices` array. The result is 0 either way.
    if (devices.empty()) {
        output.append(QStringLiteral("(no USB serial converter or USB printer is plugged in)"));
    }
    return 0;
}

// Lets --usb stand without a value for inventory, by giving it the value "*" before the line is
// parsed. "inventory --usb --json" becomes "inventory --usb=* --json", and "--usb inventory"
// becomes "--usb=* inventory", so the command is not swallowed as an ID. "--usb ID" and "--usb=ID"
// stay as they are, as do lines without the word inventory.
QStringList WithUsbInventoryValue(QStringList arguments) {
    if (!arguments.contains(QLatin1String("inventory"))) {
        return arguments;
    }
    // Starts at 1 to pass over the program name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const bool last = i + 1 == arguments.size();
        // `last` is tested first, which keeps arguments[i + 1] from being read beyond the end of
        // the list.
        if (arguments[i] == QLatin1String("--usb") &&
            (last || arguments[i + 1].startsWith(QLatin1Char('-')) ||
             arguments[i + 1] == QLatin1String("inventory"))) {
            arguments[i] = QStringLiteral("--usb=*");
        }
    }
    return arguments;
}

// Chooses the devices, starts a child for each, waits for them all and then prints. `id` is one
// device's ID or "*" for all; `lineOptions` is passed on to each child unchanged. The result is 0
// only when each row was read and, for a single ID, the device was found.
int UsbInventory(const QString& id, bool json, const QStringList& lineOptions,
                 QStringList& output) {
    std::vector<InventoryRow> rows;
    const std::vector<UsbDevice> devices = Devices();
    for (const UsbDevice& device : devices) {
        QString problem;
        // The lookup returns a pointer into `devices`, so comparing addresses picks that very
        // element, even if another device has equal texts. `devices` must therefore not change
        // during this loop. An ID that finds nothing leaves `rows` empty.
        if (id == QLatin1String("*") || FindUsbDevice(devices, id, &problem) == &device) {
            rows.push_back(InventoryRow{device, {}, {}, {}, false, {}});
        }
    }
    // Each device by a meridosa-cli of its own, all at once: one device's waits, not all.
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const InventoryRow& row : rows) {
        auto process = std::make_unique<QProcess>();
        // The child gets the device's own ID, never "*", and runs info, not inventory, so it
        // starts no further children of this kind.
        process->start(
            QCoreApplication::applicationFilePath(),
            QStringList{QStringLiteral("info"), QStringLiteral("--usb"), row.device.Identity(),
                        QStringLiteral("--management"), QStringLiteral("--json")} +
                lineOptions);
        processes.push_back(std::move(process));
    }
    // A device asked for that is not there is a printer that did not answer.
    bool everyRead = id == QLatin1String("*") || !rows.empty();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QProcess& process = *processes[i];
        InventoryRow& row = rows[i];
        // Waits for this child while the later ones keep running, so the total is near the slowest
        // child's time, not the sum.
        const AskedIdentity asked = AskedIdentityOf(process, QStringLiteral("no printer answered"));
        row.model = asked.model;
        row.serialNumber = asked.serialNumber;
        row.firmware = asked.firmware;
        row.read = asked.read;
        row.problem = asked.problem;
        // One failure settles the status but does not end the loop: the remaining children are
        // still waited for and their rows filled.
        everyRead = everyRead && row.read;
    }
    if (json) {
        QJsonArray printers;
        for (const InventoryRow& row : rows) {
            QJsonObject object = DeviceJson(row.device);
            object.insert(QStringLiteral("model_name"), TextOrNull(row.model));
            object.insert(QStringLiteral("serial_no"), TextOrNull(row.serialNumber));
            object.insert(QStringLiteral("firmware_version"), TextOrNull(row.firmware));
            object.insert(QStringLiteral("read"), row.read);
            object.insert(QStringLiteral("problem"), TextOrNull(row.problem));
            printers.append(object);
        }
        output.append(QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("schema"), kJsonSchema},
                                      {QStringLiteral("command"), QStringLiteral("inventory")},
                                      {QStringLiteral("printers"), printers},
                                      {QStringLiteral("status"), everyRead ? 0 : 1}})
                .toJson(QJsonDocument::Compact)));
        // The same value as `status` in the document. "*" with nothing plugged in gives 0 and an
        // empty list; an ID that is not there gives 1.
        return everyRead ? 0 : 1;
    }
    // Marks a value that is not known, where the JSON form has null.
    const auto shown = [](const QString& text) {
        return text.isEmpty() ? QStringLiteral("?") : text;
    };
    output.append(QStringLiteral("%1 %2 %3 %4 %5 %6")
                      .arg(QStringLiteral("Node"), -16)
                      .arg(QStringLiteral("Product"), -26)
                      .arg(QStringLiteral("Model"), -16)
                      .arg(QStringLiteral("Serial No."), -12)
                      .arg(QStringLiteral("Firmware"), -10)
                      .arg(QStringLiteral("--usb ID")));
    for (const InventoryRow& row : rows) {
        QString line = QStringLiteral("%1 %2 %3 %4 %5 %6")
                           .arg(row.device.node, -16)
                           .arg(row.device.DisplayName(), -26)
                           .arg(shown(row.model), -16)
                           .arg(shown(row.serialNumber), -12)
                           .arg(shown(row.firmware), -10)
                           .arg(row.device.Identity());
        // The row is printed even without an answer, with the reason behind it, so a silent device
        // does not drop out of the list.
        if (!row.read) {
            line += QStringLiteral("  (") + row.problem + QLatin1Char(')');
        }
        output.append(line);
    }
    return everyRead ? 0 : 1;
}

}  // namespace cli
