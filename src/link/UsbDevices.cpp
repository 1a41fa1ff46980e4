/*
 * Walks the sysfs class folders for USB converters and printer class devices and turns what it
 * finds into UsbDevice records. ListUsbDevices follows a class entry up to its USB device folder
 * for the identity strings, adds the device node and either the by-id name or the IEEE 1284 ID,
 * then sorts. Strings read from a device pass through EscapedText before they are stored, so
 * FindUsbDevice compares a choice with escaped text. No state is kept between calls, and a device
 * node is opened just for the ID request.
 */
#include "link/UsbDevices.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

// The kernel's request for the device ID, as usblp defines it (not in the system's headers):
// the length of the caller's buffer is part of the request number.
#ifndef LPIOC_GET_DEVICE_ID
#define LPIOC_GET_DEVICE_ID(len) _IOC(_IOC_READ, 'P', 1, len)
#endif

namespace {

// The most read of a sysfs attribute: longer ones are cut and marked.
constexpr qint64 kAttributeLimit = 256;

// A sysfs attribute's bytes without the line end the kernel adds; at most `limit` bytes read,
// `cut` set when there was more.
QByteArray ReadAttribute(const QString& path, qint64 limit, bool* cut = nullptr) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // One byte more than the limit is asked for, which tells a longer file from one that just
    // fits: with a limit of 256, 255 characters and their line end fit, while 257 bytes read mean
    // a cut.
    QByteArray bytes = file.read(limit + 1);
    const bool more = bytes.size() > limit;
    if (more) {
        bytes.truncate(limit);
    }
    if (cut != nullptr) {
        *cut = more;
    }
    // After a cut the last byte is not the end of the file, so a line end there belongs to the
    // value and stays.
    if (!more && bytes.endsWith('\n')) {
        bytes.chop(1);
    }
    return bytes;
}

// A missing or unreadable attribute gives the same empty string as an empty one. The limit counts
// raw bytes, so the escaped text can be up to four times as long, plus the dots.
QString Attribute(const QString& folder, const char* name) {
    bool cut = false;
    QString text = EscapedText(
        ReadAttribute(folder + QLatin1Char('/') + QLatin1String(name), kAttributeLimit, &cut));
    if (cut) {
        text += QStringLiteral("...");
    }
    return text;
}

// The last part of where the symbolic link `path` points; empty when it is none.
QString LinkTargetName(const QString& path) {
    const QString target = QFileInfo(path).symLinkTarget();
    return target.isEmpty() ? QString() : QFileInfo(target).fileName();
}

// The field of a device ID pair under one of its names.
struct IdField {
    const char* key;
    QString DeviceId1284::*field;
};

// Keys must be upper case, because ParseDeviceIdText raises the ID's keys before comparing. Where
// an ID has two names of one field, the order in the ID decides, not the order here.
constexpr IdField kIdFields[] = {
    {"MFG", &DeviceId1284::manufacturer},    {"MANUFACTURER", &DeviceId1284::manufacturer},
    {"MDL", &DeviceId1284::model},           {"MODEL", &DeviceId1284::model},
    {"SN", &DeviceId1284::serial},           {"SERN", &DeviceId1284::serial},
    {"SERIALNUMBER", &DeviceId1284::serial},
};

// The USB device folder above the kernel's device folder `path`: the nearest one that has
// vendor and product numbers, not above the sysfs root.
QString UsbDeviceFolder(QString path, const QString& sysRoot) {
    // The path handed in is canonical, so the root has to be resolved too, or the prefix test
    // would fail for a root reached through a symbolic link.
    const QString root = QFileInfo(sysRoot).canonicalFilePath();
    // An entry that did not resolve has an empty path, which ends the loop at once.
    while (path.size() > root.size() && path.startsWith(root)) {
        // Hubs further up carry these two files as well, so the walk goes from the bottom up and
        // stops at the first match.
        if (QFileInfo::exists(path + QStringLiteral("/idVendor")) &&
            QFileInfo::exists(path + QStringLiteral("/idProduct"))) {
            return path;
        }
        path = QFileInfo(path).path();
    }
    return {};
}

// Fills what the USB device folder and its interface tell of the device at `classEntry`
// (/sys/class/tty/ttyUSB0); false when it is not a USB device.
bool ReadUsbIdentity(const QString& classEntry, const QString& sysRoot, UsbDevice& device) {
    // Resolving the class link gives the real place, such as
    // .../1-1.2/1-1.2:1.0/ttyUSB0/tty/ttyUSB0. The USB folder is then .../1-1.2, the bus port
    // "1-1.2", and the first part after it, "1-1.2:1.0", the interface.
    const QString path = QFileInfo(classEntry).canonicalFilePath();
    const QString usb = UsbDeviceFolder(path, sysRoot);
    if (usb.isEmpty()) {
        return false;
    }
    // The interface is the folder right below the USB device on the way to the class device.
    const QString interface =
        usb + QLatin1Char('/') + path.mid(usb.size() + 1).section(QLatin1Char('/'), 0, 0);
    device.busPort = QFileInfo(usb).fileName();
    // The driver is bound to the interface; the USB device folder's own driver link would name the
    // generic USB driver.
    device.driver = LinkTargetName(interface + QStringLiteral("/driver"));
    device.vendorId = Attribute(usb, "idVendor");
    device.productId = Attribute(usb, "idProduct");
    device.manufacturer = Attribute(usb, "manufacturer");
    device.product = Attribute(usb, "product");
    device.serial = Attribute(usb, "serial");
    return true;
}

// The converter's name in /dev/serial/by-id, which udev makes from its USB strings.
QString ByIdName(const QString& devRoot, const QString& name) {
    const QDir byId(devRoot + QStringLiteral("/serial/by-id"));
    // The entries are links to device nodes, which QDir counts as system files: without
    // QDir::System they would not be listed.
    const QStringList entries =
        byId.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        // Just the last part of the target is compared, so a relative link like ../../ttyUSB0
        // matches. If several links lead to the node, the first in name order is taken.
        if (LinkTargetName(byId.filePath(entry)) == name) {
            return byId.filePath(entry);
        }
    }
    return {};
}

// The number at the end of a kernel name, so that ttyUSB10 comes after ttyUSB2.
std::pair<QString, int> SortKey(const QString& name) {
    // "ttyUSB10" splits into "ttyUSB" and 10. The prefix is compared first, so the ttyACM names
    // come before the ttyUSB ones; a name without digits gets the number 0.
    qsizetype digits = name.size();
    while (digits > 0 && name[digits - 1].isDigit()) {
        --digits;
    }
    return {name.left(digits), name.mid(digits).toInt()};
}

}  // namespace

// A variable that is set but empty counts as unset and leaves the default folder.
UsbRoots UsbRoots::FromEnvironment() {
    UsbRoots roots;
    const QString sys = qEnvironmentVariable("MERIDOSA_SYSFS");
    const QString dev = qEnvironmentVariable("MERIDOSA_DEV");
    if (!sys.isEmpty()) {
        roots.sys = sys;
    }
    if (!dev.isEmpty()) {
        roots.dev = dev;
    }
    return roots;
}

QString EscapedText(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        // Plain char may be signed, so the range tests and the hex output work on the unsigned
        // value: 0xE9 is shown as \xE9.
        const auto byte = static_cast<quint8>(c);
        // Doubling keeps the result unambiguous: a backslash the device really sent cannot be
        // taken for the start of an escape.
        if (byte == '\\') {
            text += QStringLiteral("\\\\");
        } else if (byte >= 0x20 && byte <= 0x7E) {
            text += QLatin1Char(c);
        } else {
            text += QString::asprintf("\\x%02X", unsigned(byte));
        }
    }
    return text;
}

DeviceId1284 ParseDeviceIdText(const QByteArray& text) {
    DeviceId1284 id;
    QByteArray bytes = text.left(DeviceId1284::kBufferLimit);
    // The ID ends at its first NUL, where the kernel's buffer was filled with zeros.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0) {
        bytes.truncate(nul);
    }
    id.text = EscapedText(bytes);
    for (const QByteArray& pair : bytes.split(';')) {
        const qsizetype colon = pair.indexOf(':');
        // A part without a colon, or with nothing before it, is no pair and is skipped; the empty
        // part after the last semicolon falls out here too.
        if (colon <= 0) {
            continue;
        }
        const QByteArray key = pair.left(colon).trimmed().toUpper();
        for (const IdField& field : kIdFields) {
            // The first non-empty value of a field wins; a later pair with the same key or a
            // synonym is ignored, while an empty value leaves the field open for one.
            if (key != field.key || !(id.*field.field).isEmpty()) {
                continue;
            }
            // The split is at the first colon, so later ones stay part of the value.
            QByteArray value = pair.mid(colon + 1).trimmed();
            // The limit counts raw bytes; escaping and the dots are added afterwards and can make
            // the shown field longer.
            if (value.size() > DeviceId1284::kFieldLimit) {
                value.truncate(DeviceId1284::kFieldLimit);
                id.problem = QStringLiteral("a field longer than %1 characters was cut")
                                 .arg(DeviceId1284::kFieldLimit);
                id.*field.field = EscapedText(value) + QStringLiteral("...");
            } else {
                id.*field.field = EscapedText(value);
            }
        }
    }
    return id;
}

DeviceId1284 ParseDeviceId(const QByteArray& raw) {
    // Too short to hold the prefix: a single byte is shown and reported, an empty reply is simply
    // an empty ID without a problem.
    if (raw.size() < 2) {
        DeviceId1284 id;
        id.text = EscapedText(raw);
        if (!raw.isEmpty()) {
            id.problem = QStringLiteral("no length prefix");
        }
        return id;
    }
    // The length counts its own two bytes: 0x00 0x33 is 51, so 49 bytes of ID follow. A first byte
    // of 0x20 or more would mean at least 8192, while the ioctl buffer holds 1024.
    const int length = (int(quint8(raw[0])) << 8) | int(quint8(raw[1]));
    // A printer that leaves the prefix out starts with the ID itself: "MF" read as a length
    // would be far beyond what was read.
    if (quint8(raw[0]) >= 0x20) {
        DeviceId1284 id = ParseDeviceIdText(raw);
        // Set after parsing, so it replaces a note about a cut field.
        id.problem = QStringLiteral("no length prefix");
        return id;
    }
    // Below 2 the length could not even cover itself. In both cases the prefix is dropped and
    // everything after it parsed, so that the fields are still shown beside the problem.
    if (length > raw.size() || length < 2) {
        DeviceId1284 id = ParseDeviceIdText(raw.mid(2));
        id.problem = QStringLiteral("length prefix %1 does not fit the %2 bytes read")
                         .arg(length)
                         .arg(raw.size());
        return id;
    }
    DeviceId1284 id = ParseDeviceIdText(raw.mid(2, length - 2));
    return id;
}

// Whatever is returned here gets looked up again by FindUsbDevice, so a new form of identity needs
// a matching test there. A converter without a by-id name falls back to its node even if it has a
// serial number.
QString UsbDevice::Identity() const {
    if (kind == UsbDeviceKind::SerialConverter && !byId.isEmpty()) {
        return byId;
    }
    if (kind == UsbDeviceKind::PrinterClass && !serial.isEmpty()) {
        return serial;
    }
    if (kind == UsbDeviceKind::PrinterClass && !deviceId.serial.isEmpty()) {
        return deviceId.serial;
    }
    return node;
}

QString UsbDevice::DisplayName() const {
    if (!product.isEmpty()) {
        return product;
    }
    if (!deviceId.model.isEmpty()) {
        return deviceId.model;
    }
    return vendorId + QLatin1Char(':') + productId;
}

QString UsbDevice::KindText() const {
    if (kind == UsbDeviceKind::PrinterClass) {
        return QStringLiteral("USB printer");
    }
    // The name is tested as well because the driver is empty when its link could not be read.
    if (driver == QLatin1String("cdc_acm") || name.startsWith(QLatin1String("ttyACM"))) {
        return QStringLiteral("USB-serial (CDC)");
    }
    if (driver == QLatin1String("ftdi_sio")) {
        return QStringLiteral("USB-serial (FTDI)");
    }
    return driver.isEmpty() ? QStringLiteral("USB-serial")
                            : QStringLiteral("USB-serial (%1)").arg(driver);
}

QString UsbDevice::Group() const {
    // Fixed by kind, not read from the node; UsbLink puts it into its permission message.
    return kind == UsbDeviceKind::PrinterClass ? QStringLiteral("lp") : QStringLiteral("dialout");
}

bool IsCharacterDevice(const QString& path) {
    // stat follows symbolic links, so a by-id path passes when its target is a character device; a
    // missing path gives false.
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    return ::stat(name.constData(), &info) == 0 && S_ISCHR(info.st_mode);
}

QByteArray IoctlDeviceIdRequest::Request(int fd) {
    // The buffer size must equal the length encoded in the request number. All 1024 bytes are
    // returned, the rest still zero, which is why the parser stops at the first NUL.
    QByteArray buffer(DeviceId1284::kBufferLimit, '\0');
    if (::ioctl(fd, LPIOC_GET_DEVICE_ID(DeviceId1284::kBufferLimit), buffer.data()) < 0) {
        return {};
    }
    return buffer;
}

namespace {

// The device ID asked of the node itself; empty when it cannot be opened.
QByteArray AskDeviceId(const QString& node, DeviceIdRequest& request) {
    const QByteArray name = QFile::encodeName(node);
    // Reading is enough for the request. O_NONBLOCK keeps the open from waiting on the device, and
    // O_CLOEXEC keeps the descriptor out of programs started meanwhile.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    QByteArray id = request.Request(fd);
    ::close(fd);
    return id;
}

}  // namespace

std::vector<UsbDevice> ListUsbDevices(const UsbRoots& roots, DeviceIdRequest* request) {
    std::vector<UsbDevice> devices;
    // The folder is returned with its names because the loops need it to build full paths; a class
    // folder that does not exist gives an empty list.
    const auto classEntries = [&roots](const char* folder) {
        const QDir dir(roots.sys + QStringLiteral("/class/") + QLatin1String(folder));
        return std::make_pair(
            dir, dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot));
    };

    const auto [ttys, ttyNames] = classEntries("tty");
    for (const QString& name : ttyNames) {
        if (!name.startsWith(QLatin1String("ttyUSB")) &&
            !name.startsWith(QLatin1String("ttyACM"))) {
            continue;
        }
        UsbDevice device;
        device.kind = UsbDeviceKind::SerialConverter;
        device.name = name;
        if (!ReadUsbIdentity(ttys.filePath(name), roots.sys, device)) {
            continue;
        }
        device.node = roots.dev + QLatin1Char('/') + name;
        device.byId = ByIdName(roots.dev, name);
        // A device whose node is missing is still listed, with this flag off, so that callers can
        // say so.
        device.nodePresent = IsCharacterDevice(device.node);
        devices.push_back(device);
    }

    // The usbmisc class is shared with other USB drivers, hence the name filter.
    const auto [printers, printerNames] = classEntries("usbmisc");
    for (const QString& name : printerNames) {
        if (!name.startsWith(QLatin1String("lp"))) {
            continue;
        }
        UsbDevice device;
        device.kind = UsbDeviceKind::PrinterClass;
        device.name = name;
        if (!ReadUsbIdentity(printers.filePath(name), roots.sys, device)) {
            continue;
        }
        device.node = roots.dev + QStringLiteral("/usb/") + name;
        device.nodePresent = IsCharacterDevice(device.node);
        // Without a request the node is never opened; UsbLink::RefreshSignals counts on that for
        // its repeated scans.
        const QByteArray asked = device.nodePresent && request != nullptr
                                     ? AskDeviceId(device.node, *request)
                                     : QByteArray();
        if (!asked.isEmpty()) {
            device.deviceId = ParseDeviceId(asked);
        } else {
            // usblp keeps the ID it read when the printer was plugged in, readable by anyone.
            const QString interface =
                QFileInfo(QFileInfo(printers.filePath(name)).canonicalFilePath() +
                          QStringLiteral("/../.."))
                    .canonicalFilePath();
            // The class entry resolves to a path like .../1-1:1.0/usbmisc/lp0, and two levels up
            // is the interface folder holding the attribute. It has no length prefix, so the text
            // parser is used.
            device.deviceId = ParseDeviceIdText(ReadAttribute(
                interface + QStringLiteral("/ieee1284_id"), DeviceId1284::kBufferLimit));
        }
        devices.push_back(device);
    }

    // The kind is compared before the name, which also keeps the ordering consistent across the
    // two groups.
    std::stable_sort(devices.begin(), devices.end(), [](const UsbDevice& a, const UsbDevice& b) {
        if (a.kind != b.kind) {
            return a.kind == UsbDeviceKind::SerialConverter;
        }
        return SortKey(a.name) < SortKey(b.name);
    });
    return devices;
}

QString SerialDeviceNote(const QString& path, const std::vector<UsbDevice>& usb) {
    const QFileInfo info(path);
    // exists() follows links, so a link whose target is gone counts as missing.
    if (!info.exists()) {
        return QStringLiteral("(missing)");
    }
    if (!IsCharacterDevice(path)) {
        return QStringLiteral("(not a device)");
    }
    // Both sides are resolved, so a by-id link and its ttyUSB node are recognised as the same
    // device.
    const QString canonical = info.canonicalFilePath();
    for (const UsbDevice& device : usb) {
        if (device.kind == UsbDeviceKind::SerialConverter &&
            QFileInfo(device.node).canonicalFilePath() == canonical) {
            return device.DisplayName() + QStringLiteral(", ") + device.KindText();
        }
    }
    return {};
}

const UsbDevice* FindUsbDevice(const std::vector<UsbDevice>& devices, const QString& id,
                               QString* problem) {
    // The pointers lead into `devices`, so the result is valid just as long as the caller's vector
    // is unchanged.
    std::vector<const UsbDevice*> found;
    const QString cleaned = id.trimmed();
    for (const UsbDevice& device : devices) {
        // The last test compares the file name below any /serial/by-id/ folder, so a stored path
        // still matches when the device folder in use is a different one.
        const bool byPath =
            cleaned.startsWith(QLatin1Char('/')) &&
            (cleaned == device.byId || cleaned == device.node ||
             (!device.byId.isEmpty() && cleaned.endsWith(QStringLiteral("/serial/by-id/") +
                                                         QFileInfo(device.byId).fileName())));
        const bool byName = !cleaned.isEmpty() && !cleaned.contains(QLatin1Char('/')) &&
                            !device.byId.isEmpty() && cleaned == QFileInfo(device.byId).fileName();
        // Many devices have no serial number; without the check for an empty id, an empty choice
        // would match all of those.
        const bool bySerial =
            !cleaned.isEmpty() && (cleaned == device.serial || cleaned == device.deviceId.serial);
        if (byPath || byName || bySerial) {
            found.push_back(&device);
        }
    }
    // Two devices with the same serial number give no result rather than the first one; `problem`
    // is left untouched on success.
    if (found.size() == 1) {
        return found.front();
    }
    if (problem != nullptr) {
        if (found.empty()) {
            *problem = QStringLiteral("no USB device is %1").arg(EscapedText(cleaned.toUtf8()));
        } else {
            QStringList nodes;
            for (const UsbDevice* device : found) {
                nodes << device->node;
            }
            *problem = QStringLiteral(
                           "%1 names more than one USB device (%2): give its by-id "
                           "name or device node")
                           .arg(EscapedText(cleaned.toUtf8()), nodes.join(QStringLiteral(", ")));
        }
    }
    return nullptr;
}
