/*
 * Runs the serial link: it opens the port from the session's settings, sends hex strings byte by
 * byte and hands what arrives to the dispatcher. SendSerial() passes each byte to
 * SendSerialByte(), which waits for the handshake and the output queue, and asks the user when a
 * byte fails. LinkError in the session state tells the rest of the program that the link is
 * unusable; opening clears it unless the port fails to open. CheckGone() is the common way to
 * report a lost device, and its callers stop when it returns true. When m_drivenDevice is set,
 * that device is used and opening and closing leave the signal monitor alone.
 */
#include "link/SerialLink.h"

#include <algorithm>

#include "core/HexString.h"
#include "core/SessionCore.h"
#include "link/LinkDispatcher.h"

namespace {

const char* ParityLetter(quint8 parity) {
    switch (parity) {
        case 1:
            return "o";
        case 2:
            return "e";
        default:
            return "n";
    }
}

const char* ParityName(quint8 parity) {
    switch (parity) {
        case 1:
            return "Odd-Parity";
        case 2:
            return "Even-Parity";
        default:
            return "No-Parity";
    }
}

// The setting counts hundreds of bits per second: 96 means 9600.
qint32 BitsPerSecond(const AppState& state) {
    return qint32(state.COMBaud) * 100;
}

}  // namespace

SerialLink::SerialLink(SessionCore& session, LinkDispatcher& links,
                       std::unique_ptr<SerialPortDevice> port)
    : m_session(session), m_links(links), m_port(std::move(port)) {}

SerialLink::~SerialLink() = default;

// For 9600 bps without parity and 8 data bits this gives "9600,n,8,1"; the stop bit is fixed at
// one, as in the port's Open().
QString SerialLink::SettingsText(const AppState& state) {
    return QString::number(BitsPerSecond(state)) + QLatin1Char(',') +
           QLatin1String(ParityLetter(state.COMParity)) + QLatin1Char(',') +
           QString::number(state.COMBitLen) + QStringLiteral(",1");
}

QString SerialLink::ConditionText(const AppState& state) {
    return QLatin1Char(' ') + QString::number(BitsPerSecond(state)) + QStringLiteral("bps     ") +
           QString::number(state.COMBitLen) + QStringLiteral("bits\n ") +
           QLatin1String(ParityName(state.COMParity)) + QStringLiteral("    ") +
           (state.COMCont == 1 ? QStringLiteral("XON/XOFF") : QStringLiteral("DTR/DSR"));
}

// A port number outside the table is moved to its nearest end. Without a mapped device COM1
// becomes /dev/ttyS0, as ttyS numbers start at 0.
QString SerialLink::DevicePath(const AppState& state, int comPort) {
    const int index = std::clamp(comPort, 1, int(state.COMDevice.size())) - 1;
    const QString& mapped = state.COMDevice[static_cast<std::size_t>(index)];
    return mapped.isEmpty() ? QStringLiteral("/dev/ttyS") + QString::number(index) : mapped;
}

QString SerialLink::Device() const {
    return m_drivenDevice.isEmpty() ? DevicePath(m_session.state, m_session.state.COMPort)
                                    : m_drivenDevice;
}

QString SerialLink::Place() const {
    return Device();
}

bool SerialLink::DtrDsrFlow() const {
    return m_session.state.COMCont == 0;
}

void SerialLink::OpenSerial() {
    AppState& state = m_session.state;
    LinkPanel& panel = m_links.Panel();
    state.LinkError = true;
    panel.serial.port = QStringLiteral(" COM") + QString::number(state.COMPort) + QLatin1Char(':');

    SerialLineSettings settings;
    settings.device = Device();
    settings.baudRate = BitsPerSecond(state);
    settings.parity = *ParityLetter(state.COMParity);
    settings.dataBits = state.COMBitLen;
    // DTR/DSR flow control is polled per byte; XON/XOFF is left to the port.
    settings.xonXoff = state.COMCont == 1;
    settings.rts = state.COMDSR;
    panel.serial.condition = ConditionText(state);
    panel.serial.dsrOn = state.COMDSR;

    state.LinkError = false;
    if (m_port->IsOpen()) {
        m_port->Close();
    }
    m_port->Open(settings);
    m_session.WaitMs(200);
    // The buffers are emptied after the wait, so that bytes which came in during those 200 ms are
    // not taken for a reply.
    if (m_port->IsOpen()) {
        m_port->DiscardBuffers();
    } else {
        ReportOpenFailure();
        state.LinkError = true;
    }

    // Both flags start as "off" to agree with the red lamp set below; RefreshSignals() then
    // publishes only when DSR is first seen on.
    state.SerialDsrOff = true;
    state.SerialDsrShown = true;
    // The panel and the signal monitor belong to the ordinary COM port. CloseSerial() makes the
    // same distinction, so keep the two in step.
    if (!m_drivenDevice.isEmpty()) {
        return;
    }
    panel.serial.visible = true;
    panel.serial.dtr = Lamp::Red;
    panel.dipFrameVisible = true;
    panel.deviceNameVisible = false;
    panel.Publish();
    m_links.Monitor().Start();
}

void SerialLink::ReportOpenFailure() {
    const QString device = Device();
    QString detail;
    switch (m_port->OpenError()) {
        case SerialOpenError::NotFound:
            detail = m_session.Text("デバイスがありません。", "no such device.");
            break;
        case SerialOpenError::Permission:
            detail = m_session.Text(
                "アクセス権がありません。ユーザーを dialout グループに加えてください。",
                "permission denied. The user must be in the group \"dialout\".");
            break;
        case SerialOpenError::Busy:
            detail = m_session.Text("他のプログラムが使用中です。", "in use by another program.");
            break;
        // These have no fixed wording here, so the device's own error text is shown.
        case SerialOpenError::Other:
        case SerialOpenError::None:
            detail = m_port->OpenErrorText();
            break;
    }
    m_session.Warning(
        QStringLiteral("Port ERROR!"),
        m_session.Text("シリアルポートが開けませんでした。", "COM port was not opened.") +
            QStringLiteral("\r\n") + device + QStringLiteral(": ") + detail);
}

bool SerialLink::CheckGone() {
    if (!m_port->Gone()) {
        return false;
    }
    const QString device = Device();
    m_links.LinkGone(
        m_session.Text("シリアルポートがなくなりました: ", "The serial port is gone: ") + device +
        m_session.Text("\r\n接続し直してから、表示メニューの「ポートを開く」を選んでください。",
                       "\r\nConnect it again, then choose View > \"Open Interface port\"."));
    return true;
}

// LinkError is set first and the monitor stopped before the port closes, so that no tick of it
// meets a half-closed link.
void SerialLink::CloseSerial() {
    m_session.state.LinkError = true;
    if (m_drivenDevice.isEmpty()) {
        m_links.Monitor().Stop();
    }
    m_port->Close();
    if (m_port->IsOpen()) {
        m_session.Warning(QStringLiteral("Port ERROR!"),
                          m_session.Text("シリアルポートを閉じる事ができませんでした。",
                                         "COM port was not closed."));
    }
    if (m_drivenDevice.isEmpty()) {
        LinkPanel& panel = m_links.Panel();
        panel.serial.visible = false;
        panel.Publish();
    }
}

// `code` is the sum of flags from SendSerialByte(), and each one that is set adds its line to the
// message. No is the default answer.
bool SerialLink::AskToContinue(SessionCore& session, quint8 code) {
    QString text = session.Text("データ送信に失敗しました。", "Failed to data sending.") +
                   QStringLiteral("  Code= ") + QString::number(code) + QStringLiteral("\r\n");
    if (code & kDsrOff) {
        text += QStringLiteral("Signal Busy!\r\n");
    }
    if (code & kNotSent) {
        text += QStringLiteral("Failed to data sending\r\n");
    }
    if (code & kTimeOut) {
        text += QStringLiteral("Time Out\r\n");
    }
    text += session.Text("データ送信を継続しますか?", "Continue the communication?");
    return session.ui.ShowMessage({text, QStringLiteral("Send Error!"), MsgIcon::Exclamation,
                                   MsgButtons::YesNo, MsgAnswer::No}) == MsgAnswer::Yes;
}

quint8 SerialLink::SendSerialByte(quint8 byte) {
    Clock& clock = m_session.clock;
    // One deadline covers all the waits for this byte. With IFTimeOut at 5, a DSR wait of 2
    // seconds leaves 3 for the rest.
    const qint64 deadline = clock.NowMs() + qint64(m_session.state.IFTimeOut) * 1000;
    const auto remaining = [&clock, deadline] {
        return std::max<qint64>(0, deadline - clock.NowMs());
    };
    // A device that failed as gone ends the waits at once; the caller then reports it.
    const auto dsrOn = [this] { return m_port->Dsr() || m_port->FailedAsGone(); };
    const auto sent = [this] { return m_port->BytesToWrite() == 0 || m_port->FailedAsGone(); };
    // The conditions usually hold within microseconds, so they are looked at as often as
    // the clock allows.
    constexpr int kPollAsap = 0;

    quint8 result = 0;
    const bool dsrFlow = DtrDsrFlow();
    if (dsrFlow) {
        clock.WaitUntil(dsrOn, remaining(), kPollAsap);
    }
    m_port->Write(byte);
    bool allSent = clock.WaitUntil(sent, remaining(), kPollAsap);
    // With DTR/DSR flow the byte is done only when the device is ready again, so DSR is looked at
    // once more after the output has drained.
    if (dsrFlow && !m_port->Dsr()) {
        if (!clock.WaitUntil(dsrOn, remaining(), kPollAsap)) {
            result += kDsrOff;
        }
        allSent = sent();  // time has passed since the output was looked at
    }
    // Each flag is added at most once, so the sum can be tested bit by bit in AskToContinue().
    if (!allSent) {
        result += kNotSent;
    }
    if (clock.NowMs() >= deadline) {
        result += kTimeOut;
    }
    return result;
}

void SerialLink::SendSerial(const QString& hex) {
    const QByteArray bytes = hex::ToBytes(hex);
    for (const char c : bytes) {
        const auto byte = static_cast<quint8>(c);
        // Stays on the same byte until its code is 0, the user gives up or the link is lost.
        for (;;) {
            const quint8 code = SendSerialByte(byte);
            // A device that went away shows in a failed write or request, or in a byte not
            // delivered; the hang-up check asks the system, so it is not made per byte. The
            // signal monitor, ticking during the waits, may have closed the link already.
            if (!m_port->IsOpen()) {
                m_session.state.LinkError = true;
                return;
            }
            // A code of 0 does not prove delivery, because a device that failed as gone also ends
            // the waits as if they had succeeded; hence the second test.
            if ((code != 0 || m_port->FailedAsGone()) && CheckGone()) {
                return;
            }
            if (code == 0) {
                break;
            }
            if (!AskToContinue(m_session, code)) {
                m_session.state.LinkError = true;
                return;
            }
        }
    }
    // A hang-up that no write has met yet shows by the end of the string.
    CheckGone();
}

void SerialLink::ReceiveSerial() {
    const qint32 bps = BitsPerSecond(m_session.state);
    int waitMs = 0;
    // Slow lines get extra time for the reply to come in: 200 ms at 2400 bps, 100 ms at 4800 and
    // none at 9600.
    if (bps < 5000) {
        waitMs += 100;
    }
    if (bps < 3000) {
        waitMs += 100;
    }
    if (waitMs > 0) {
        m_session.WaitMs(waitMs);
    }
    // Delivered even when nothing was read, unlike in ReceiveMore(), which passes on only real
    // data.
    m_links.DeliverReceived(QLatin1Char('R'), hex::FromBytes(m_port->ReadAvailable()));
    CheckGone();
}

void SerialLink::ReceiveMore() {
    if (!m_port->IsOpen()) {
        return;
    }
    const QByteArray received = m_port->ReadAvailable();
    if (!received.isEmpty()) {
        m_links.DeliverReceived(QLatin1Char('R'), hex::FromBytes(received));
    }
    // Asked often while a reply is read: the system is asked about a hang-up only after a
    // failure.
    if (m_port->FailedAsGone()) {
        CheckGone();
    }
}

int SerialLink::LateAllowanceMs(int replyBytes) const {
    const AppState& state = m_session.state;
    // A start bit, the data bits, the parity bit where there is one, a stop bit.
    const qint64 bitsPerByte = 2 + state.COMBitLen + (state.COMParity != 0 ? 1 : 0);
    // Keeps the division below from failing when the baud setting is 0.
    const qint64 bps = std::max<qint64>(1, BitsPerSecond(state));
    // Rounded up to whole milliseconds. 100 bytes of 10 bits at 9600 bps take 104.2 ms and count
    // as 105, which is added to kLateReplyMs.
    const qint64 lineMs = (qint64(replyBytes) * bitsPerByte * 1000 + bps - 1) / bps;
    return kLateReplyMs + int(lineMs);
}

void SerialLink::RefreshSignals() {
    // Comes first, because the signals of a lost device mean nothing and the lamp must not be set
    // from them.
    if (CheckGone()) {
        return;
    }
    AppState& state = m_session.state;
    state.SerialDsrOff = !m_port->Dsr();
    // The panel is published only when DSR differs from what the lamp shows, so repeated calls
    // cost no redraw.
    if (state.SerialDsrOff == state.SerialDsrShown) {
        return;
    }
    state.SerialDsrShown = state.SerialDsrOff;
    LinkPanel& panel = m_links.Panel();
    panel.serial.dtr = state.SerialDsrOff ? Lamp::Red : Lamp::Green;
    panel.Publish();
}
