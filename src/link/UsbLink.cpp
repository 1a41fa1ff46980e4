/*
 * Carries the printer's data over the USB device chosen in the settings, through an inner
 * SerialLink for a converter or a UsbPrinterPort for a printer class device. OpenUsb finds the
 * device and keeps it in m_device, whose kind then picks the branch in sending, receiving and
 * signal refresh. While m_watching is set, the monitor's ticks just look for the device and update
 * the condition text; opening it again needs a new OpenUsb. LinkError in the session state is set
 * on failure and cleared at the end of a successful open.
 */
#include "link/UsbLink.h"

#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>

#include "core/HexString.h"
#include "core/SessionCore.h"
#include "link/LinkDispatcher.h"
#include "link/SerialLink.h"
#include "link/SerialPortDevice.h"
#include "link/UsbPrinterPort.h"

namespace {

// How often a wait on the printer class device looks at it again.
constexpr int kPollMs = 5;

}  // namespace

// Members are initialised in the order they are declared, so m_serialPort must stay declared
// before m_serial: after the move, get() would give null. The SerialLink owns the port, and the
// raw pointer is valid as long as it lives.
UsbLink::UsbLink(SessionCore& session, LinkDispatcher& links, UsbRoots roots,
                 std::unique_ptr<SerialPortDevice> serialPort,
                 std::unique_ptr<UsbPrinterPort> printerPort,
                 std::unique_ptr<DeviceIdRequest> idRequest)
    : m_session(session),
      m_links(links),
      m_roots(std::move(roots)),
      m_serialPort(serialPort.get()),
      m_serial(std::make_unique<SerialLink>(session, links, std::move(serialPort))),
      m_printer(std::move(printerPort)),
      m_idRequest(std::move(idRequest)) {}

UsbLink::~UsbLink() = default;

std::vector<UsbDevice> UsbLink::ListDevices() {
    return ListUsbDevices(m_roots, m_idRequest.get());
}

bool UsbLink::Converter() const {
    // Also false when there is no device, so callers check for one, or for an open port, before
    // taking false to mean a printer class device.
    return m_device && m_device->kind == UsbDeviceKind::SerialConverter;
}

bool UsbLink::IsPortOpen() const {
    if (!m_device) {
        return false;
    }
    return Converter() ? m_serialPort->IsOpen() : m_printer->IsOpen();
}

QString UsbLink::Place() const {
    return m_device ? m_device->node : EscapedText(m_session.state.USBDevice.toUtf8());
}

void UsbLink::ShowCondition(const QString& text, bool open) {
    LinkPanel& panel = m_links.Panel();
    panel.usb.condition = text;
    panel.usb.port = open ? Lamp::Green : Lamp::Red;
    panel.Publish();
}

void UsbLink::ReportOpenFailure(const QString& what, const QString& detail) {
    m_session.Warning(
        QStringLiteral("Port ERROR!"),
        m_session.Text("ＵＳＢデバイスが開けませんでした。", "USB device was not opened.") +
            QStringLiteral("\r\n") + what + QStringLiteral(": ") + detail);
}

void UsbLink::OpenUsb() {
    AppState& state = m_session.state;
    LinkPanel& panel = m_links.Panel();
    // Set before anything can fail, so that the early returns below need not do it.
    state.LinkError = true;
    // CloseUsb may hide the frame, stop the monitor or start watching for a lost device, so it has
    // to come before the fields and the panel are set up again.
    if (IsPortOpen()) {
        CloseUsb();
    }
    m_device.reset();
    m_watching = false;
    panel.usb.caption = m_session.Text("ＵＳＢインターフェース", "USB Interface");
    panel.usb.visible = true;
    panel.deviceNameVisible = false;
    panel.EmptyDeviceName();
    panel.usb.portShown = true;
    panel.dipFrameVisible = true;
    // Started before the checks, because a device that is not there now is noticed by the
    // monitor's ticks.
    m_links.Monitor().Start();

    // The escaped form is for display; the lookup gets the setting as stored.
    const QString id = EscapedText(state.USBDevice.toUtf8());
    if (state.USBDevice.isEmpty()) {
        ShowCondition(m_session.Text("デバイスが選ばれていません", "No device chosen"), false);
        ReportOpenFailure(QStringLiteral("USB"),
                          m_session.Text("デバイスが選ばれていません。設定メニューの「インター"
                                         "フェース」で選んでください。",
                                         "no device is chosen. Choose one in Set > "
                                         "\"Interface ...\"."));
        return;
    }
    QString problem;
    const std::vector<UsbDevice> devices = ListDevices();
    const UsbDevice* found = FindUsbDevice(devices, state.USBDevice, &problem);
    if (found == nullptr) {
        // The monitor notices the device once it is plugged in.
        m_watching = true;
        ShowCondition(
            id + QLatin1Char('\n') + m_session.Text("接続されていません", "not connected"), false);
        ReportOpenFailure(id, m_session.Text("接続されていません。", "not connected."));
        return;
    }
    // Copied, since `devices` ends with this call.
    m_device = *found;
    // This refers into m_device, so the failure paths report first and reset m_device afterwards.
    const QString& node = m_device->node;
    ShowCondition(m_device->DisplayName() + QLatin1Char('\n') + node, false);
    const QByteArray path = QFile::encodeName(node);
    // sysfs knows the device but its node is absent, so it is watched for like one that is
    // unplugged.
    if (!QFileInfo::exists(node)) {
        m_watching = true;
        ReportOpenFailure(node, m_session.Text("デバイスがありません。", "no such device."));
        m_device.reset();
        return;
    }
    if (!IsCharacterDevice(node)) {
        ReportOpenFailure(node, m_session.Text("デバイスではありません。",
                                               "not a character device; it is not opened."));
        m_device.reset();
        return;
    }
    const QString permission =
        m_session
            .Text("アクセス権がありません。ユーザーを %1 グループに加えてください。",
                  "permission denied. The user must be in the group \"%1\".")
            .arg(m_device->Group());
    // Tested ahead of opening so that both kinds of device get the message with the group name.
    // Other errors are left for the open itself to report.
    if (::access(path.constData(), R_OK | W_OK) != 0 && errno == EACCES) {
        ReportOpenFailure(node, permission);
        m_device.reset();
        return;
    }

    if (Converter()) {
        m_serial->DriveFor(node);
        m_serial->OpenSerial();  // says itself why a port does not open
        // OpenSerial returns nothing, so the port itself is asked whether it opened; LinkError is
        // set again whatever the call left in it.
        if (!m_serialPort->IsOpen()) {
            state.LinkError = true;
            m_device.reset();
            return;
        }
    } else if (!m_printer->Open(node)) {
        QString detail = m_printer->OpenErrorText();
        switch (m_printer->OpenError()) {
            case UsbOpenError::Permission:
                detail = permission;
                break;
            case UsbOpenError::Busy:
                detail =
                    m_session.Text("他のプログラムが使用中です。", "in use by another program.");
                break;
            case UsbOpenError::NotFound:
                detail = m_session.Text("デバイスがありません。", "no such device.");
                break;
            // These keep the port's own error text.
            case UsbOpenError::NotCharacterDevice:
            case UsbOpenError::Other:
            case UsbOpenError::None:
                break;
        }
        ReportOpenFailure(node, detail);
        m_device.reset();
        return;
    }
    state.LinkError = false;
    ShowCondition(m_device->DisplayName() + QLatin1Char('\n') + node, true);
}

// A closed port never counts as gone, so a second look after closing gives false.
bool UsbLink::DeviceGone() {
    if (!m_device) {
        return false;
    }
    return Converter() ? m_serialPort->IsOpen() && m_serialPort->Gone()
                       : m_printer->IsOpen() && m_printer->Gone();
}

void UsbLink::CloseUsb() {
    // Asked before the ports are closed, since DeviceGone needs an open one.
    const bool gone = DeviceGone();
    if (Converter() && m_serialPort->IsOpen()) {
        m_serial->CloseSerial();
    }
    m_printer->Close();
    // m_device is kept here for its name; with both ports closed IsPortOpen is false all the same.
    if (gone && m_device) {
        // The frame stays with its lamp red, and the monitor keeps looking for the device.
        m_session.state.LinkError = true;
        m_watching = true;
        ShowCondition(m_device->DisplayName() + QLatin1Char('\n') +
                          m_session.Text("取り外されました", "unplugged"),
                      false);
        return;
    }
    m_watching = false;
    m_device.reset();
    CloseUsbFrame(m_session, m_links);
}

void UsbLink::ReportGone() {
    const QString place = Place();
    m_links.LinkGone(
        m_session.Text("ＵＳＢデバイスがなくなりました: ", "The USB device is gone: ") + place +
        m_session.Text("\r\n接続し直してから、表示メニューの「ポートを開く」を選んでください。",
                       "\r\nConnect it again, then choose View > \"Open Interface port\"."));
}

void UsbLink::Send(const QString& hex) {
    if (!IsPortOpen()) {
        m_session.state.LinkError = true;
        m_session.Warning(
            QStringLiteral("USB Port"),
            m_session.Text("ＵＳＢデバイスが開いていません。", "USB device is not opening."));
        return;
    }
    // The serial link takes the hex text as it is, while the printer port needs the bytes
    // themselves.
    if (Converter()) {
        m_serial->SendSerial(hex);
        return;
    }
    SendToPrinter(hex::ToBytes(hex));
}

void UsbLink::SendToPrinter(const QByteArray& bytes) {
    Clock& clock = m_session.clock;
    qsizetype sent = 0;
    // Each round waits up to IFTimeOut seconds and goes on where the last one stopped: if 600 of
    // 1000 bytes were taken in time and the user agrees to continue, the next round starts at byte
    // 600. Empty data does not enter the loop.
    while (sent < bytes.size()) {
        bool failed = false;
        clock.WaitUntil(
            [&] {
                const qint64 written = m_printer->WriteSome(bytes.mid(sent));
                failed = written < 0;
                // A write may take only part of the data, and a negative result means failure; the
                // max keeps that from lowering the count.
                sent += std::max<qint64>(0, written);
                return failed || sent >= bytes.size();
            },
            qint64(m_session.state.IFTimeOut) * 1000, kPollMs);
        // Comes before the test for failure, because writes to an unplugged device fail too and
        // would otherwise be reported as a plain send error.
        if (DeviceGone()) {
            ReportGone();
            return;
        }
        if (failed) {
            m_session.state.LinkError = true;
            m_session.Warning(
                QStringLiteral("Send Error!"),
                m_session.Text("データ送信に失敗しました。", "Failed to data sending.") +
                    QStringLiteral("\r\n") + Place());
            return;
        }
        // Bytes the printer did not take within the time-out: the user decides, as on the
        // serial port.
        if (sent < bytes.size() &&
            !SerialLink::AskToContinue(m_session, SerialLink::kNotSent + SerialLink::kTimeOut)) {
            // The user declined, so the bytes not yet taken are dropped.
            m_session.state.LinkError = true;
            return;
        }
    }
}

void UsbLink::Receive() {
    if (!IsPortOpen()) {
        return;
    }
    if (Converter()) {
        // The serial link's first read includes its wait for slow baud rates; ReceiveMore goes to
        // its other read. A printer class device uses one path for both.
        m_serial->ReceiveSerial();
        return;
    }
    ReceiveMore();
}

void UsbLink::ReceiveMore() {
    if (!IsPortOpen()) {
        return;
    }
    if (Converter()) {
        m_serial->ReceiveMore();
        return;
    }
    // Read before looking for a loss, so that bytes already received are still delivered when the
    // device has gone.
    const QByteArray received = m_printer->ReadAvailable();
    if (!received.isEmpty()) {
        m_links.DeliverReceived(QLatin1Char('U'), hex::FromBytes(received));
    }
    if (DeviceGone()) {
        ReportGone();
    }
}

// For a printer class device the reply's size does not matter: a time-out of 1 s allows 1000 ms,
// one of 2 s or more the full 1500 ms.
int UsbLink::LateAllowanceMs(int replyBytes) const {
    if (Converter()) {
        return m_serial->LateAllowanceMs(replyBytes);
    }
    // A printer class device hands on what the printer sent without the serial line's worker,
    // but a printer busy with a request can still answer late: as long, never past the
    // time-out.
    return int(
        std::min<qint64>(SerialLink::kLateReplyMs, qint64(m_session.state.IFTimeOut) * 1000));
}

void UsbLink::RefreshSignals() {
    if (m_watching) {
        // Looks for the chosen device without opening it, which is the user's to do.
        QString problem;
        // Passing no request keeps this scan, repeated on every tick, from opening printer nodes.
        const std::vector<UsbDevice> devices = ListUsbDevices(m_roots, nullptr);
        const UsbDevice* found = FindUsbDevice(devices, m_session.state.USBDevice, &problem);
        // After an unplug m_device still holds the old name; after a failed open it is empty and
        // the setting is shown instead.
        const QString name = found != nullptr ? found->DisplayName()
                             : m_device       ? m_device->DisplayName()
                                              : EscapedText(m_session.state.USBDevice.toUtf8());
        const QString text = name + QLatin1Char('\n') +
                             (found != nullptr && found->nodePresent
                                  ? m_session.Text("接続されました: 表示メニューの「ポートを開く」",
                                                   "back: View > \"Open Interface port\"")
                                  : m_session.Text("接続されていません", "not connected"));
        // Published just when the text changes, not on every tick.
        if (text != m_links.Panel().usb.condition) {
            ShowCondition(text, false);
        }
        return;
    }
    if (!IsPortOpen()) {
        return;
    }
    if (Converter()) {
        m_serial->RefreshSignals();  // closes the link when the converter has gone
        return;
    }
    // Lets a loss show even while nothing is being sent or received.
    if (DeviceGone()) {
        ReportGone();
    }
}

// Gives the escaped text alone; a problem found in the ID is not passed on.
QString UsbLink::ReadDeviceId() {
    if (!IsPortOpen() || Converter()) {
        return {};
    }
    return ParseDeviceId(m_printer->DeviceId()).text;
}

void CloseUsbFrame(SessionCore& session, LinkDispatcher& links) {
    // With the monitor stopped nothing looks for the device any more, so the unplugged case in
    // CloseUsb returns before it gets here.
    links.Monitor().Stop();
    LinkPanel& panel = links.Panel();
    panel.usb.visible = false;
    panel.Publish();
    session.state.LinkError = true;
}
