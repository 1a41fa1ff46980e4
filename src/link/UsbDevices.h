#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// The USB devices that can lead to a printer, as the kernel shows them: USB-serial converters
// (/dev/ttyUSB*, /dev/ttyACM* for a CDC device) and USB printer class devices (/dev/usb/lp*,
// the kernel's usblp). Everything is read from the sysfs and device folders given, so that a
// copy of them laid out as the kernel lays them out stands in for the machine's.

// Where the kernel's folders are: "/sys" and "/dev" unless MERIDOSA_SYSFS and MERIDOSA_DEV
// name others (a fixture tree, a training setup).
struct UsbRoots {
    QString sys = QStringLiteral("/sys");
    QString dev = QStringLiteral("/dev");

    [[nodiscard]] static UsbRoots FromEnvironment();
};

enum class UsbDeviceKind { SerialConverter, PrinterClass };

// A printer's IEEE 1284 device ID, its fields as shown: control characters and bytes outside
// printable ASCII escaped (\xNN), each field at most kFieldLimit characters.
struct DeviceId1284 {
    static constexpr int kFieldLimit = 64;
    // The most read of an ID: the size of the kernel's buffer for it.
    static constexpr int kBufferLimit = 1024;

    QString manufacturer;  // MFG or MANUFACTURER
    QString model;         // MDL or MODEL
    QString serial;        // SN, SERN or SERIALNUMBER
    QString text;          // the whole ID as shown
    // What was wrong with it: its length prefix missing or beyond the bytes read, a field cut;
    // empty when it was well formed.
    QString problem;

    [[nodiscard]] bool IsEmpty() const { return text.isEmpty(); }
};

// `raw` as the device ID request returns it: two bytes of length (big-endian, the two
// included), then "KEY:value;" pairs. Never reads beyond `raw`.
[[nodiscard]] DeviceId1284 ParseDeviceId(const QByteArray& raw);

// The same for an ID without its length prefix (the sysfs attribute of usblp).
[[nodiscard]] DeviceId1284 ParseDeviceIdText(const QByteArray& text);

// Bytes shown as text: printable ASCII kept, everything else as \xNN, a backslash doubled.
[[nodiscard]] QString EscapedText(const QByteArray& bytes);

struct UsbDevice {
    UsbDeviceKind kind = UsbDeviceKind::SerialConverter;
    QString name;      // the kernel's name: "ttyUSB0", "ttyACM0", "lp0"
    QString node;      // its device node: "/dev/ttyUSB0", "/dev/usb/lp0"
    QString byId;      // the converter's stable name, "/dev/serial/by-id/usb-..."; may be empty
    QString busPort;   // where it is plugged in: "1-1.2"
    QString driver;    // "ftdi_sio", "cdc_acm", "usblp"
    QString vendorId;  // "0403"
    QString productId;
    // The USB device's own strings, escaped as EscapedText does.
    QString manufacturer;
    QString product;
    QString serial;
    DeviceId1284 deviceId;  // printer class devices only
    // Whether the node is there and a character device.
    bool nodePresent = false;

    // What a choice stores: the by-id name of a converter, the USB serial number of a printer
    // class device; the node where neither exists.
    [[nodiscard]] QString Identity() const;
    // The product as a user knows it: the USB product string, the device ID's model, or the
    // vendor and product numbers.
    [[nodiscard]] QString DisplayName() const;
    // "USB-serial (FTDI)", "USB-serial (CDC)", "USB printer"
    [[nodiscard]] QString KindText() const;
    // The group whose members may open the node.
    [[nodiscard]] QString Group() const;
};

// The IEEE 1284 device ID request of a printer class device (LPIOC_GET_DEVICE_ID).
class DeviceIdRequest {
public:
    virtual ~DeviceIdRequest() = default;
    // The bytes the request on the open node `fd` returned, at most
    // DeviceId1284::kBufferLimit; empty when the device did not answer it.
    [[nodiscard]] virtual QByteArray Request(int fd) = 0;
};

class IoctlDeviceIdRequest final : public DeviceIdRequest {
public:
    [[nodiscard]] QByteArray Request(int fd) override;
};

// Every USB device below `roots` that can lead to a printer, converters first, each kind in
// the order of its names. A printer's device ID is asked of `request` on its node, and read
// from sysfs where the node cannot be opened (no permission, in use) or without a request.
[[nodiscard]] std::vector<UsbDevice> ListUsbDevices(const UsbRoots& roots,
                                                    DeviceIdRequest* request);

// The device `id` names: a by-id name (with or without its folder), a device node or a USB
// serial number (also a printer's device ID serial). Null with `problem` set when none does or
// more than one does.
[[nodiscard]] const UsbDevice* FindUsbDevice(const std::vector<UsbDevice>& devices,
                                             const QString& id, QString* problem);

// What the serial device at `path` is, for the COM list: the USB converter it is (its product
// and kind), "missing" or "not a device"; empty for a device that is there and not USB.
[[nodiscard]] QString SerialDeviceNote(const QString& path, const std::vector<UsbDevice>& usb);

// Whether `path` is a character device (after symbolic links).
[[nodiscard]] bool IsCharacterDevice(const QString& path);
