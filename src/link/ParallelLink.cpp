/*
 * Drives a printer through the registers of a parallel port: it sends bytes with the strobe
 * handshake and reads replies and the device ID back one nibble at a time. Both reverse reads
 * follow one sequence: negotiate, read bytes only if that gave 0, then terminate in either case so
 * that the port returns to its idle control value. Replies go to the dispatcher, and failures are
 * left in the session's LinkError or shown as messages. The lamps follow the status lines through
 * two sets of flags, as read and as last shown.
 */
#include "link/ParallelLink.h"

#include <algorithm>

#include "core/HexString.h"
#include "core/SessionCore.h"
#include "link/LinkDispatcher.h"

namespace {

// Status register bits.
constexpr quint8 kNotBusy = 0x80;  // 0 while BUSY is high
constexpr quint8 kNotAck = 0x40;   // 0 while nAck is low
constexpr quint8 kPaperEnd = 0x20;
constexpr quint8 kSelect = 0x10;
constexpr quint8 kNotFault = 0x08;  // 0 while nFault is low

constexpr int kNegotiationPolls = 100000;
constexpr int kNibblePolls = 50000;

}  // namespace

ParallelLink::ParallelLink(SessionCore& session, LinkDispatcher& links,
                           std::unique_ptr<ParallelPortAccess> port)
    : m_session(session), m_links(links), m_port(std::move(port)) {}

ParallelLink::~ParallelLink() = default;

QString ParallelLink::Place() const {
    return m_port->DeviceFor(m_session.state.LPTPort);
}

quint16 ParallelLink::PortBase(int lptPort) {
    switch (lptPort) {
        case 2:
            return 0x278;
        case 3:
            return 0x3BC;
        default:
            return 0x378;
    }
}

QString ParallelLink::PortText(int lptPort) const {
    const int port = std::clamp(lptPort, 1, 3);
    return QStringLiteral(" LPT") + QString::number(port) + QStringLiteral(":  ") +
           m_port->DeviceFor(port);
}

void ParallelLink::OpenParallel() {
    AppState& state = m_session.state;
    LinkPanel& panel = m_links.Panel();
    // LinkError is raised first and cleared only after the monitor has started, so the early
    // return for a failed open leaves it set.
    state.LinkError = true;
    if (m_port->IsOpen()) {
        m_port->Close();
    }
    const int lpt = std::clamp(int(state.LPTPort), 1, 3);
    state.LPTBase = PortBase(lpt);
    panel.parallel.port = PortText(lpt);
    const bool opened = m_port->Open(lpt);

    state.LptStatus = LptFlags{};
    state.LptStatusShown = LptFlags{};
    panel.parallel.visible = true;
    panel.parallel.busy = Lamp::Red;
    panel.parallel.paperEnd = Lamp::Red;
    panel.parallel.fault = Lamp::Red;
    panel.parallel.select = Lamp::Red;
    panel.dipFrameVisible = false;
    panel.deviceNameVisible = state.ManagementMode;
    panel.Publish();
    panel.EmptyDeviceName();
    if (!opened) {
        // Nothing of a port that was never opened is read or written: its lamps stay red and
        // every send is refused until an open succeeds.
        ReportOpenFailure(lpt);
        return;
    }
    m_links.Monitor().Start();
    state.LinkError = false;
}

void ParallelLink::ReportOpenFailure(int lptPort) {
    QString detail;
    switch (m_port->OpenError()) {
        case ParallelOpenError::NotFound:
            detail = m_session.Text("デバイスがありません。", "no such device.");
            break;
        case ParallelOpenError::Permission:
            detail =
                m_session.Text("アクセス権がありません。ユーザーを lp グループに加えてください。",
                               "permission denied. The user must be in the group \"lp\".");
            break;
        case ParallelOpenError::Busy:
            detail = m_session.Text("他のプログラムが使用中です。", "in use by another program.");
            break;
        case ParallelOpenError::Other:
        case ParallelOpenError::None:
            detail = m_port->OpenErrorText();
            break;
    }
    m_session.Warning(
        QStringLiteral("Port ERROR!"),
        m_session.Text("パラレルポートが開けませんでした。", "LPT port was not opened.") +
            QStringLiteral("\r\n") + m_port->DeviceFor(lptPort) + QStringLiteral(": ") + detail);
}

void ParallelLink::CloseParallel() {
    m_links.Monitor().Stop();
    m_port->Close();
    LinkPanel& panel = m_links.Panel();
    panel.parallel.visible = false;
    panel.Publish();
    m_session.state.LinkError = true;
}

// One register read feeds the four flags, so they belong to the same moment. Only PaperEnd is true
// for a set bit: 0xD8 leaves all four false, while 0x00 gives Busy, Fault and Offline.
void ParallelLink::ReadParallelStatus() {
    const quint8 status = m_port->ReadStatus();
    LptFlags& flags = m_session.state.LptStatus;
    flags.Busy = (status & kNotBusy) == 0;
    flags.PaperEnd = (status & kPaperEnd) != 0;
    flags.Fault = (status & kNotFault) == 0;
    flags.Offline = (status & kSelect) == 0;
}

bool ParallelLink::Busy() {
    return (m_port->ReadStatus() & kNotBusy) == 0;
}

bool ParallelLink::AckActive() {
    return (m_port->ReadStatus() & kNotAck) == 0;
}

bool ParallelLink::Poll(int polls, const std::function<bool(quint8)>& seen) {
    for (int i = 0; i < polls; ++i) {
        if (seen(m_port->ReadStatus())) {
            return true;
        }
    }
    return false;
}

// Each unit of LPTDelay adds 100 to `extra`: 3 with 1000 gives 1300, about 13 us as Pause passes.
// TerminateNibble uses the result as a number of polls instead.
int ParallelLink::DelayPasses(int extra) const {
    return int(m_session.state.LPTDelay) * 100 + extra;
}

void ParallelLink::RefreshSignals() {
    if (!m_port->IsOpen()) {
        return;
    }
    ReadParallelStatus();
    AppState& state = m_session.state;
    LinkPanel::ParallelFrame& frame = m_links.Panel().parallel;
    bool changed = false;
    // A lamp and its shown flag change together, and only on a difference, so an unchanged status
    // causes no redraw. A true flag is the bad state.
    const auto follow = [&changed](bool flag, bool& shown, Lamp& lamp) {
        if (flag != shown) {
            shown = flag;
            lamp = flag ? Lamp::Red : Lamp::Green;
            changed = true;
        }
    };
    follow(state.LptStatus.Busy, state.LptStatusShown.Busy, frame.busy);
    follow(state.LptStatus.PaperEnd, state.LptStatusShown.PaperEnd, frame.paperEnd);
    follow(state.LptStatus.Fault, state.LptStatusShown.Fault, frame.fault);
    follow(state.LptStatus.Offline, state.LptStatusShown.Offline, frame.select);
    if (changed) {
        m_links.Panel().Publish();
    }
}

void ParallelLink::SendResetSignal(int ms) {
    // Only an open port is touched: a closed link's port may belong to another program.
    if (!m_port->IsOpen()) {
        return;
    }
    // The control value is read first so that the second write restores the other lines and the
    // direction bit: from 0xCC the pulse writes 0xC8, then 0xCC again.
    const quint8 control = m_port->ReadControl();
    m_port->WriteControl(control & ~quint8(0x24));  // INIT low, data lines output
    m_session.WaitMs(ms);
    m_port->WriteControl(control | 0x04);
    m_session.WaitMs(1000);
}

void ParallelLink::SendParallelByte(quint8 byte) {
    m_port->WriteControl(kIdle);
    // The data must be on the lines before STROBE goes low and stay until it is high again, since
    // the printer takes the byte on that pulse.
    m_port->WriteData(byte);
    m_port->WriteControl(kStrobe);
    m_port->Pause(100);
    m_port->WriteControl(kIdle);

    Clock& clock = m_session.clock;
    // Both waits share one deadline. With IFTimeOut 5, a BUSY that lasts 4000 ms leaves 1000 ms
    // for ACK; the clamp keeps an overrun from giving a negative wait.
    const qint64 deadline = clock.NowMs() + qint64(m_session.state.IFTimeOut) * 1000;
    const auto remaining = [&clock, deadline] {
        return std::max<qint64>(0, deadline - clock.NowMs());
    };
    constexpr int kPollAsap = 0;
    clock.WaitUntil([this] { return !Busy(); }, remaining(), kPollAsap);
    clock.WaitUntil([this] { return !AckActive(); }, remaining(), kPollAsap);
    // The clock decides, not the results of the waits. SendParallel sees the flag before the next
    // byte; after the last byte it remains for the caller.
    if (clock.NowMs() >= deadline) {
        m_session.state.LinkError = true;
    }
}

// Sends each byte only after the lines pass a check, asking the user whether to continue when they
// do not. An empty text leaves LinkError and Cancelled as they were.
void ParallelLink::SendParallel(const QString& hex) {
    if (hex.isEmpty()) {
        return;
    }
    if (!m_port->IsOpen()) {
        m_session.state.LinkError = true;
        return;
    }
    AppState& state = m_session.state;
    Clock& clock = m_session.clock;
    const QByteArray bytes = hex::ToBytes(hex);
    const qsizetype n = bytes.size();
    state.LinkError = false;
    state.Cancelled = false;
    for (qsizetype i = 0; i < n; ++i) {
        m_session.DoEvents();
        clock.WaitUntil([this] { return !Busy(); }, qint64(state.IFTimeOut) * 1000, 0);
        for (;;) {
            ReadParallelStatus();
            const LptFlags& lines = state.LptStatus;
            const bool good = !AckActive() && !lines.Busy && !lines.PaperEnd && !lines.Fault &&
                              !lines.Offline && !state.LinkError;
            if (good || state.Cancelled) {
                break;
            }
            QString text;
            if (lines.Busy) {
                text += QStringLiteral("Busy ");
            }
            if (lines.PaperEnd) {
                text += QStringLiteral("PE ");
            }
            if (lines.Fault) {
                text += QStringLiteral("Fault ");
            }
            if (lines.Offline) {
                text += QStringLiteral("Select ");
            }
            if (AckActive()) {
                text += QStringLiteral("Ack ");
            }
            if (state.LinkError) {
                text += QStringLiteral("(Send) ");
            }
            text += QStringLiteral("Signal Error!!\r\n") +
                    m_session.Text("データ送信を継続しますか？", "Continue the communication?");
            // Cleared so that a Yes can pass the next check of the lines. Sending then goes on
            // with byte i; a byte that timed out before it is not repeated.
            state.LinkError = false;
            m_session.DoEvents();
            const MsgAnswer answer =
                m_session.ui.ShowMessage({text, QStringLiteral("Signal ERROR!"),
                                          MsgIcon::Exclamation, MsgButtons::YesNo, MsgAnswer::No});
            // Setting i to n ends the byte loop and Cancelled ends this one: the next pass reads
            // the lines once more, finds it set and breaks, so the current byte is not sent.
            if (answer != MsgAnswer::Yes) {
                i = n;
                state.LinkError = true;
                state.Cancelled = true;
            }
        }
        if (!state.LinkError && !state.Cancelled) {
            SendParallelByte(static_cast<quint8>(bytes[i]));
        }
        if (state.Cancelled) {
            break;
        }
    }
}

// Requests a reverse mode: `ext` 0x00 for nibble mode, 0x04 for the device ID. Returns 0 when data
// is ready, 1 when the printer answered but showed no data in time, and otherwise its four status
// bits plus 3. Those bits form a multiple of 8, so such a code cannot be taken for 0 or 1: status
// 0x58 gives 0x5B.
quint8 ParallelLink::NegotiateNibble(quint8 ext) {
    if (m_port->ReadControl() != kIdle) {
        m_port->WriteControl(kIdle);
        m_session.WaitMs(300);
    }
    m_port->WriteData(ext);
    m_port->Pause(99);
    m_port->WriteControl(kRequest);
    // The printer answers the request: ACK low, PError high, SELECT high, FAULT high.
    if (!Poll(kNegotiationPolls, [](quint8 s) { return (s & 0x78) == 0x38; })) {
        return static_cast<quint8>((m_port->ReadStatus() & 0x78) + 3);
    }
    m_port->Pause(DelayPasses(1000));
    // The extension byte is still on the data lines; this pulse is what makes the printer take it.
    m_port->WriteControl(kRequestStrobe);
    m_port->Pause(49);
    m_port->WriteControl(kHostBusy);
    // ACK high, PError and FAULT low (data available); SELECT low for nibble mode, high for
    // the device ID.
    const quint8 expected = ext == 0x04 ? 0x50 : 0x40;
    return Poll(kNegotiationPolls, [expected](quint8 s) { return (s & 0x78) == expected; }) ? 0 : 1;
}

// Reads bytes as hex text until the printer shows no more data, a handshake step runs out of
// polls, or a limit is reached. The low nibble comes first. A byte that fails halfway is left out
// but those before it are returned, so the caller must judge whether the data is whole.
QString ParallelLink::ReadNibbleBytes(int mode) {
    enum : int { kMore = 0, kFailed = 1, kLast = 2 };
    int limit = 2;
    int count = 0;
    QString result;
    const auto ackActive = [](quint8 s) { return (s & kNotAck) == 0; };
    const auto ackInactive = [](quint8 s) { return (s & kNotAck) != 0; };
    // Status bits 3, 4, 5 and the inverted bit 7 carry the four bits of a nibble.
    const auto nibble = [](quint8 s) {
        return quint8(((s >> 3) & 0x07) | ((s & kNotBusy) ? 0 : 0x08));
    };
    int state = kMore;
    do {
        state = kFailed;
        quint8 byte = 0;
        m_port->Pause(DelayPasses(100));
        m_port->WriteControl(kRequest);
        if (Poll(kNibblePolls, ackActive)) {
            // The nibble holds only while ACK is low, so it is read before kHostBusy lets the
            // printer raise ACK again.
            byte = nibble(m_port->ReadStatus());
            m_port->Pause(DelayPasses(0));
            m_port->WriteControl(kHostBusy);
            if (Poll(kNibblePolls, ackInactive)) {
                m_port->WriteControl(kRequest);
                if (Poll(kNibblePolls, ackActive)) {
                    byte |= quint8(nibble(m_port->ReadStatus()) << 4);
                    m_port->Pause(DelayPasses(0));
                    m_port->WriteControl(kHostBusy);
                    // ACK high with FAULT low: another byte is waiting.
                    state = Poll(kNibblePolls, [](quint8 s) { return (s & 0x48) == 0x40; }) ? kMore
                                                                                            : kLast;
                }
            }
        }
        if (state != kFailed) {
            result += hex::FromBytes(QByteArray(1, static_cast<char>(byte)));
        }
        ++count;
        // In a device ID the second byte is the low half of the length, which counts the length
        // bytes too: 00 1E stops the loop after 30 bytes. kFailed only ends the loop here, as the
        // byte is already in the result. A value of 0 or 1 matches no later count, leaving the
        // other stops to apply.
        if (mode == 4) {
            if (count == 2) {
                limit = byte;
            }
            if (count == limit) {
                state = kFailed;
            }
        }
        if (count >= kReverseByteLimit) {
            state = kFailed;
        }
    } while (state == kMore);
    return result;
}

// Takes the port back to kIdle. Callers run it after a failed negotiation as well, and the
// handshake is skipped when the status does not show the printer answering.
void ParallelLink::TerminateNibble() {
    m_session.WaitMs(100);
    m_port->WriteControl(kIdle);
    m_session.WaitMs(100);
    // The printer answers the termination with BUSY and FAULT high, then ACK low.
    if ((m_port->ReadStatus() & 0x88) == 0x08) {
        if (Poll(DelayPasses(10000), [](quint8 s) { return (s & kNotAck) == 0; })) {
            m_port->WriteControl(kAutoFeed);
        }
        (void)Poll(kNegotiationPolls, [](quint8 s) { return (s & kNotAck) != 0; });
    }
    m_session.WaitMs(100);
    m_port->WriteControl(kIdle);
    m_session.WaitMs(100);
}

void ParallelLink::ShowNegotiationFailure(quint8 code, bool withTag) {
    QString text =
        m_session.Text("ネゴシエーションに失敗しました。  Code=", "Failed to Negitiation.  Code=") +
        QString::number(code, 16).toUpper();
    if (withTag) {
        text += QStringLiteral("   n=") + QString::number(m_session.state.ReplyTag);
    }
    m_session.Warning(QStringLiteral("Negotiation"), text);
}

// Bytes read before a transfer broke off are still delivered; the dispatcher's reply logic decides
// whether they form a reply.
void ParallelLink::ReceiveParallel() {
    AppState& state = m_session.state;
    if (!m_port->IsOpen()) {
        return;
    }
    m_session.WaitMs(500);
    const quint8 code = NegotiateNibble(0x00);
    QString data;
    if (code == 0) {
        data = ReadNibbleBytes(0);
    } else if (state.ManagementMode) {
        // Code 1 means no data and is reported for tags 1 to 254, so clearing the line with tag 0
        // stays quiet. Outside ManagementMode no failed negotiation is reported or raises
        // LinkError.
        if (code == 1 && state.ReplyTag >= 1 && state.ReplyTag <= 254) {
            m_session.Information(QStringLiteral("Receive Data"),
                                  m_session.Text("受信データはありません。", "No receive Data") +
                                      QStringLiteral("   n= ") + QString::number(state.ReplyTag));
        } else if (code != 1) {
            ShowNegotiationFailure(code, true);
            state.LinkError = true;
        }
    }
    TerminateNibble();
    if (!data.isEmpty()) {
        m_links.DeliverReceived(QLatin1Char('P'), data);
    }
}

ReplyFrame ParallelLink::DeviceIdFrame() {
    return ReplyFrame::LengthPrefixed(kReverseByteLimit);
}

QString ParallelLink::ReadDeviceId() {
    // Only an open port is asked: a closed link's port may belong to another program.
    if (!m_port->IsOpen()) {
        return {};
    }
    m_session.WaitMs(500);
    const quint8 code = NegotiateNibble(0x04);
    QString data;
    if (code == 0) {
        data = ReadNibbleBytes(4);
    } else if (m_session.state.ManagementMode) {
        if (code == 1) {
            m_session.Information(QStringLiteral("Receive Data"),
                                  m_session.Text("デバイス名の取得に失敗しました。",
                                                 "Failed to receive Device name."));
        } else {
            ShowNegotiationFailure(code, false);
        }
    }
    TerminateNibble();
    // Only the whole ID in its frame is read: a transfer that ended before its length, a length
    // the transfer cannot hold, or bytes without a length in front are not an ID.
    const QByteArray bytes = hex::ToBytes(data);
    if (MatchFrame(DeviceIdFrame(), bytes) != FrameMatch::Complete || bytes.size() < 3) {
        return {};
    }
    QString id;
    // The text starts behind the two length bytes, and bytes outside printable ASCII become
    // question marks: 00 05 41 42 0A gives "AB?".
    for (qsizetype i = 2; i < bytes.size(); ++i) {
        const auto c = static_cast<quint8>(bytes[i]);
        id += c >= 0x20 && c <= 0x7E ? QChar(c) : QLatin1Char('?');
    }
    return id;
}
