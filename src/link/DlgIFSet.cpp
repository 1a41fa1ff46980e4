/*
 * Builds the interface dialog, fills it from a copy of the current settings and turns the controls
 * back into settings when "Set" is pressed. The constructor creates the widgets and calls Load
 * last, because Load writes to all of them. Settings values become list indexes in Load, and
 * CmdSetClick applies the opposite conversion, so the two must change together. The USB list is
 * kept in step with m_usbDevices by FillUsbDevices, and CboUSBDeviceClick relies on that to find
 * the device behind an entry. A disabled cancel button is also the mark that reject reads to keep
 * the dialog open.
 */
#include "link/DlgIFSet.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "link/PpdevPortAccess.h"

namespace {

QComboBox* Combo(const char* name, const QStringList& items, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromUtf8(name));
    combo->addItems(items);
    return combo;
}

QLabel* Label(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromUtf8(name));
    return label;
}

// Captions of the dialog's controls in English and in Japanese; the settings' labels keep the
// port texts of the lists.
struct Caption {
    // The object name the constructor gives the button; Load finds the widget by it, so the two
    // spellings must agree.
    const char* name;
    const char* english;
    const char* japanese;
};

constexpr Caption kCaptions[] = {
    {"OptSerialIF", "Serial Interface", "シリアルＩ／Ｆ"},
    {"OptParallelIF", "Parallel Interface", "パラレルＩ／Ｆ"},
    {"OptUSBIF", "USB Interface", "ＵＳＢＩ／Ｆ"},
    {"OptDriverIF", "Windows Driver", "Ｗｉｎｄｏｗｓドライバ"},
    {"OptLANIF", "LAN Interface", "ＬＡＮＩ／Ｆ"},
    {"OptLANIF_LX", "LX-4QB7 LAN I/F", "LX-4QB7 LAN I/F"},
    {"CmdSet", "Set", "設定"},
    {"CmdCancel", "Cancel", "キャンセル"},
};

}  // namespace

DlgIFSet::DlgIFSet(const InterfaceSettings& current, Context context, QWidget* parent)
    : QDialog(parent), m_current(current), m_context(std::move(context)) {
    setObjectName(QStringLiteral("DlgIFSet"));
    setWindowTitle(QStringLiteral("Set Interface"));
    // CustomizeWindowHint turns off the default window decorations, so only the title and the
    // close button named here are asked for.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* optionsBox = new QGroupBox(this);
    auto* optionsLayout = new QVBoxLayout(optionsBox);
    // Keeps the options exclusive, so checking one unchecks the others.
    m_options = new QButtonGroup(this);
    const auto option = [this, optionsBox, optionsLayout](const char* name) {
        auto* button = new QRadioButton(optionsBox);
        button->setObjectName(QString::fromUtf8(name));
        m_options->addButton(button);
        optionsLayout->addWidget(button);
        return button;
    };
    m_serial = option("OptSerialIF");
    m_parallel = option("OptParallelIF");
    m_usb = option("OptUSBIF");
    m_driver = option("OptDriverIF");
    m_lan = option("OptLANIF");
    m_lanBoard = option("OptLANIF_LX");
    optionsLayout->addStretch(1);
    // The plain LAN link is chosen only through the settings file.
    m_lan->setEnabled(false);

    auto* serialBox = new QGroupBox(QStringLiteral("Serial"), this);
    auto* serialForm = new QFormLayout(serialBox);
    QStringList comEntries = interface_lists::ComPorts();
    // The USB devices are listed once for all COM entries, and only when there is a describer to
    // use them.
    const std::vector<UsbDevice> usbDevices =
        m_context.describeSerialDevice && m_context.listUsbDevices ? m_context.listUsbDevices()
                                                                   : std::vector<UsbDevice>();
    for (int i = 0; i < comEntries.size(); ++i) {
        const QString& mapped = m_context.comDevices[static_cast<std::size_t>(i)];
        // An entry without a mapped device shows the standard serial device of the same position:
        // index 0, the first port, becomes /dev/ttyS0. comDevices has eight places, so the port
        // list must not be longer.
        const QString device =
            mapped.isEmpty() ? QStringLiteral("/dev/ttyS") + QString::number(i) : mapped;
        comEntries[i] += QStringLiteral("  ") + device;
        if (m_context.describeSerialDevice) {
            const QString note = m_context.describeSerialDevice(device, usbDevices);
            if (!note.isEmpty()) {
                comEntries[i] += QStringLiteral("  ") + note;
            }
        }
    }
    m_comPort = Combo("CboCOMPort", comEntries, serialBox);
    m_comBaud = Combo("CboCOMBaud", interface_lists::BaudRates(), serialBox);
    m_comParity = Combo("CboCOMParity", interface_lists::Parities(), serialBox);
    m_comBitLen = Combo("CboCOMBitLen", interface_lists::BitLengths(), serialBox);
    m_comCont = Combo("CboCOMCont", interface_lists::FlowControls(), serialBox);
    serialForm->addRow(QStringLiteral("Port:"), m_comPort);
    serialForm->addRow(QStringLiteral("Baud rate:"), m_comBaud);
    serialForm->addRow(QStringLiteral("Parity:"), m_comParity);
    serialForm->addRow(QStringLiteral("Data bits:"), m_comBitLen);
    serialForm->addRow(QStringLiteral("Flow control:"), m_comCont);

    auto* parallelBox = new QGroupBox(QStringLiteral("Parallel"), this);
    auto* parallelForm = new QFormLayout(parallelBox);
    QStringList lptEntries = interface_lists::LptPorts();
    const PpdevPortAccess lptDevices(m_context.lptDevices);
    for (int i = 0; i < lptEntries.size(); ++i) {
        // DeviceFor takes the port number counted from 1, the list index counts from 0. Only the
        // shown text grows; the settings store the index, not the text.
        lptEntries[i] += QStringLiteral("  ") + lptDevices.DeviceFor(i + 1);
    }
    m_lptPort = Combo("CboLPTPort", lptEntries, parallelBox);
    m_lptDelay = Combo("CboLPTDelay", interface_lists::LptDelays(), parallelBox);
    parallelForm->addRow(QStringLiteral("Port:"), m_lptPort);
    parallelForm->addRow(QStringLiteral("Bidirection delay:"), m_lptDelay);

    auto* driverBox = new QGroupBox(QStringLiteral("Windows Driver"), this);
    auto* driverLayout = new QVBoxLayout(driverBox);
    m_printers = Combo("CboPrinters", {}, driverBox);
    m_driverName = Label("LblDriverName", driverBox);
    m_driverPort = Label("LblDriverPort", driverBox);
    m_driverPort->setTextInteractionFlags(Qt::TextSelectableByMouse);
    driverLayout->addWidget(m_printers);
    driverLayout->addWidget(m_driverName);
    driverLayout->addWidget(m_driverPort);
    // The activated signal comes only from the user's choice, not from code that sets the index,
    // so Load calls CboPrintersClick itself.
    connect(m_printers, &QComboBox::activated, this, &DlgIFSet::CboPrintersClick);

    auto* usbBox = new QGroupBox(QStringLiteral("USB"), this);
    auto* usbLayout = new QVBoxLayout(usbBox);
    auto* usbRow = new QHBoxLayout;
    m_usbDevice = Combo("CboUSBDevice", {}, usbBox);
    m_usbDevice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* refresh = new QPushButton(QStringLiteral("Refresh"), usbBox);
    refresh->setObjectName(QStringLiteral("CmdUSBRefresh"));
    usbRow->addWidget(m_usbDevice, 1);
    usbRow->addWidget(refresh);
    m_usbDetails = Label("LblUSBDevice", usbBox);
    m_usbDetails->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // These strings come from the device. Without this, QLabel would guess the format and could
    // render a name that looks like markup as rich text.
    m_usbDetails->setTextFormat(Qt::PlainText);
    usbLayout->addLayout(usbRow);
    usbLayout->addWidget(m_usbDetails);
    // Unlike activated, this signal also fires when code changes the index, which is why
    // FillUsbDevices blocks it while it rebuilds the list.
    connect(m_usbDevice, &QComboBox::currentIndexChanged, this, &DlgIFSet::CboUSBDeviceClick);
    // Passes the identity of the entry shown now, so a refresh keeps it selected. With an empty
    // list the text is empty, which means no choice.
    connect(refresh, &QPushButton::clicked, this,
            [this] { FillUsbDevices(m_usbDevice->currentData().toString()); });

    auto* timeOutRow = new QHBoxLayout;
    m_timeOut = Combo("CboTimeOut", interface_lists::TimeOuts(), this);
    timeOutRow->addWidget(new QLabel(QStringLiteral("Time out:"), this));
    timeOutRow->addWidget(m_timeOut);
    timeOutRow->addStretch(1);

    m_set = new QPushButton(this);
    m_set->setObjectName(QStringLiteral("CmdSet"));
    m_set->setDefault(true);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("CmdCancel"));
    connect(m_set, &QPushButton::clicked, this, &DlgIFSet::CmdSetClick);
    // reject is virtual, so this ends in DlgIFSet::reject, the same way as Esc.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_set);
    buttons->addWidget(m_cancel);

    auto* grid = new QGridLayout(this);
    grid->addWidget(optionsBox, 0, 0, 4, 1);
    grid->addWidget(serialBox, 0, 1);
    grid->addWidget(parallelBox, 1, 1);
    grid->addWidget(usbBox, 2, 1);
    grid->addWidget(driverBox, 3, 1);
    grid->addLayout(timeOutRow, 4, 0, 1, 2);
    grid->addLayout(buttons, 5, 0, 1, 2);

    Load();
}

void DlgIFSet::Load() {
    for (const Caption& caption : kCaptions) {
        // QAbstractButton covers both radio and push buttons. A name without a widget is skipped.
        if (auto* widget = findChild<QAbstractButton*>(QString::fromUtf8(caption.name))) {
            widget->setText(
                QString::fromUtf8(m_context.japanese ? caption.japanese : caption.english));
        }
    }
    if (m_context.japanese) {
        QFont font = this->font();
        font.setFamily(m_context.displayFontName);
        setFont(font);
    }
    // Hiding the option does not keep it from being checked: if the settings already name this
    // interface, it is selected below and "Set" keeps it.
    m_lanBoard->setVisible(m_context.managementMode);

    m_printers->clear();
    for (const SystemPrinter& printer : m_context.printers) {
        m_printers->addItem(printer.DeviceName);
    }
    // Either the caller's flag or an empty list rules the driver out. The flag is then set in both
    // cases, for the interface choice below and for NoSystemPrinter. The emptied box has no
    // current text, so SelectedPrinter matches no named queue and "Set" keeps the stored
    // DriverPrinter.
    if (m_context.noSystemPrinter || m_printers->count() == 0) {
        m_printers->clear();
        m_driver->setEnabled(false);
        m_driverName->clear();
        m_driverPort->clear();
        m_context.noSystemPrinter = true;
    } else {
        // The current driver printer stays selected until another is chosen and confirmed.
        const int current = m_printers->findText(m_current.DriverPrinter.DeviceName);
        // A stored queue that is no longer listed gives -1 and falls back to the first entry.
        m_printers->setCurrentIndex(current >= 0 ? current : 0);
        CboPrintersClick();
    }

    // Serial is the starting value, so it is also what stays selected when the stored driver
    // interface has no printer.
    QRadioButton* selected = m_serial;
    switch (m_current.Interface) {
        case InterfaceKind::Serial:
            break;
        case InterfaceKind::Parallel:
            selected = m_parallel;
            break;
        case InterfaceKind::Usb:
            selected = m_usb;
            break;
        case InterfaceKind::WindowsDriver:
            if (m_context.noSystemPrinter) {
                // A driver without printers: another interface must be confirmed.
                m_cancel->setEnabled(false);
            } else {
                selected = m_driver;
            }
            break;
        case InterfaceKind::Lan:
            // A disabled button can still be checked from code, so a stored LAN link survives
            // "Set". Once the user picks another option, this one cannot be clicked again.
            selected = m_lan;
            break;
        case InterfaceKind::LanBoard:
            selected = m_lanBoard;
            break;
    }
    selected->setChecked(true);

    // Stored numbers are clamped before they become indexes, so an odd value in the settings still
    // selects an entry: port 0 becomes 1 and index 0, port 9 becomes 3 and index 2.
    m_lptPort->setCurrentIndex(std::clamp(int(m_current.LPTPort), 1, 3) - 1);
    m_comPort->setCurrentIndex(std::clamp(int(m_current.COMPort), 1, 8) - 1);
    m_comBaud->setCurrentIndex(interface_lists::BaudIndex(m_current.COMBaud));
    m_comParity->setCurrentIndex(std::clamp(int(m_current.COMParity), 0, 2));
    // The list starts at 7 bits: 8 gives index 1, and a stored 5 gives -2, clamped to index 0.
    m_comBitLen->setCurrentIndex(std::clamp(int(m_current.COMBitLen) - 7, 0, 1));
    m_comCont->setCurrentIndex(std::clamp(int(m_current.COMCont), 0, 1));
    m_timeOut->setCurrentIndex(interface_lists::TimeOutIndex(m_current.IFTimeOut));
    m_lptDelay->setCurrentIndex(m_current.LPTDelay);
    FillUsbDevices(m_current.USBDevice);
}

// Takes a fresh device list and rebuilds the box from it. An empty chosen means no stored choice;
// Qt then makes the first added entry current by itself.
void DlgIFSet::FillUsbDevices(const QString& chosen) {
    m_usbDevices = m_context.listUsbDevices ? m_context.listUsbDevices() : std::vector<UsbDevice>();
    // While the box is being filled it holds fewer entries than m_usbDevices, and the details
    // would come out wrong. With three devices and one entry added, the offset would be 1 - 3 = -2
    // and entry 0 would show device 2. The details are updated once, at the end.
    const QSignalBlocker blocker(m_usbDevice);
    m_usbDevice->clear();
    QString problem;
    // Points into m_usbDevices and is compared by address in the loop below, so the vector must
    // not change in between and the loop must go by reference.
    const UsbDevice* selected =
        chosen.isEmpty() ? nullptr : FindUsbDevice(m_usbDevices, chosen, &problem);
    for (const UsbDevice& device : m_usbDevices) {
        m_usbDevice->addItem(device.DisplayName() + QStringLiteral("  (") + device.KindText() +
                                 QStringLiteral(", ") + device.node + QLatin1Char(')'),
                             device.Identity());
        if (&device == selected) {
            m_usbDevice->setCurrentIndex(m_usbDevice->count() - 1);
        }
    }
    // A stored choice that is not plugged in stays the choice until another is made.
    if (!chosen.isEmpty() && selected == nullptr) {
        // The text is escaped for display, but the entry's data keeps the identity unchanged, so
        // "Set" stores the same choice again. It must stand at index 0, where CboUSBDeviceClick
        // expects the extra entry.
        m_usbDevice->insertItem(
            0, EscapedText(chosen.toUtf8()) + QStringLiteral("  (not connected)"), chosen);
        m_usbDevice->setCurrentIndex(0);
    }
    CboUSBDeviceClick();
}

void DlgIFSet::CboUSBDeviceClick() {
    const int index = m_usbDevice->currentIndex();
    const qsizetype listed = qsizetype(m_usbDevices.size());
    // With two devices and a missing one the box holds three entries, so the offset is 1: entry 0
    // is the missing device and entry 2 is device 1. Without a missing device the offset is 0.
    const qsizetype offset = m_usbDevice->count() - listed;  // the entry of a missing device
    // Catches the entry of the missing device, which has no details to show, and the index -1 of
    // an empty box.
    if (index < offset || index - offset >= listed) {
        m_usbDetails->setText(m_usbDevices.empty() ? QStringLiteral("No USB device is plugged in.")
                                                   : QString());
        return;
    }
    const UsbDevice& device = m_usbDevices[std::size_t(index - offset)];
    QStringList lines{
        QStringLiteral("Manufacturer: ") + device.manufacturer,
        QStringLiteral("Product: ") + device.product,
        QStringLiteral("USB serial: ") + device.serial,
        QStringLiteral("USB ID: ") + device.vendorId + QLatin1Char(':') + device.productId +
            QStringLiteral("  port ") + device.busPort + QStringLiteral("  driver ") +
            device.driver,
    };
    // Only printer class devices get the device ID lines; the others end with the identity.
    if (device.kind == UsbDeviceKind::PrinterClass) {
        lines << QStringLiteral("Device ID: MFG ") + device.deviceId.manufacturer +
                     QStringLiteral(", MDL ") + device.deviceId.model + QStringLiteral(", SN ") +
                     device.deviceId.serial;
        if (!device.deviceId.problem.isEmpty()) {
            lines << QStringLiteral("Device ID: ") + device.deviceId.problem;
        }
    }
    lines << QStringLiteral("Chosen as: ") + device.Identity();
    if (!device.nodePresent) {
        lines << device.node + QStringLiteral(" is missing or not a character device");
    }
    m_usbDetails->setText(lines.join(QLatin1Char('\n')));
}

void DlgIFSet::reject() {
    // A stored print-queue choice without a queue must be replaced by another interface.
    if (!m_cancel->isEnabled()) {
        return;
    }
    QDialog::reject();
}

// Finds the queue by the text shown; if two queues have the same name, the first one is returned.
// The pointer leads into m_context.printers and is null when nothing matches.
const SystemPrinter* DlgIFSet::SelectedPrinter() const {
    const QString name = m_printers->currentText();
    for (const SystemPrinter& printer : m_context.printers) {
        if (printer.DeviceName == name) {
            return &printer;
        }
    }
    return nullptr;
}

void DlgIFSet::CboPrintersClick() {
    if (const SystemPrinter* printer = SelectedPrinter()) {
        m_driverName->setText(QLatin1Char('(') + printer->DriverName + QLatin1Char(')'));
        m_driverPort->setText(printer->Port);
    }
}

void DlgIFSet::CmdSetClick() {
    // Starts from the current settings, so a value that no control changes is carried over.
    InterfaceSettings chosen = m_current;
    if (m_serial->isChecked()) {
        chosen.Interface = InterfaceKind::Serial;
    } else if (m_parallel->isChecked()) {
        chosen.Interface = InterfaceKind::Parallel;
    } else if (m_usb->isChecked()) {
        chosen.Interface = InterfaceKind::Usb;
    } else if (m_lan->isChecked()) {
        chosen.Interface = InterfaceKind::Lan;
    } else if (m_lanBoard->isChecked()) {
        chosen.Interface = InterfaceKind::LanBoard;
    } else {
        // Load has checked one option and the group keeps one checked, so the driver is what
        // remains here.
        chosen.Interface = InterfaceKind::WindowsDriver;
    }
    chosen.LPTPort = static_cast<quint8>(m_lptPort->currentIndex() + 1);
    chosen.LPTDelay = static_cast<quint8>(m_lptDelay->currentIndex());
    chosen.COMPort = static_cast<quint8>(m_comPort->currentIndex() + 1);
    // The row number is used directly as the table index, so the baud list must keep the order of
    // kBaud. The same holds for the time-out list and kTimeOut.
    chosen.COMBaud = interface_lists::kBaud[static_cast<std::size_t>(m_comBaud->currentIndex())];
    chosen.COMParity = static_cast<quint8>(m_comParity->currentIndex());
    chosen.COMBitLen = static_cast<quint8>(m_comBitLen->currentIndex() + 7);
    chosen.COMCont = static_cast<quint8>(m_comCont->currentIndex());
    chosen.IFTimeOut =
        interface_lists::kTimeOut[static_cast<std::size_t>(m_timeOut->currentIndex())];
    // The queue is stored whichever interface is chosen, unlike the USB device below.
    if (const SystemPrinter* printer = SelectedPrinter()) {
        chosen.DriverPrinter = *printer;
    }
    // The USB device shown first is no choice unless the USB link is chosen with it.
    if (m_usb->isChecked() && m_usbDevice->currentIndex() >= 0) {
        chosen.USBDevice = m_usbDevice->currentData().toString();
    }
    // Stored before accept closes the dialog, so the caller finds the result as soon as the dialog
    // has returned.
    m_chosen = chosen;
    accept();
}
