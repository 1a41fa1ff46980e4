/*
 * Routes the session's commands and reads to the link of the chosen interface and sorts the bytes
 * that come back into replies. A request first drains and settles late bytes, then sends; the
 * reply is read afterwards and checked against its expected frame. Links hand received bytes to
 * DeliverReceived, which fills both the session's ReceiveBuffer and a separate store of bytes not
 * yet matched to a reply. A reply that stays incomplete is remembered as owed, so that its late
 * bytes are not taken for the answer to a later request. LinkError in the session state is the
 * shared stop flag: once it is set, sends and reads do nothing.
 */
#include "link/LinkDispatcher.h"

#include <algorithm>

#include "core/HexString.h"
#include "core/SessionCore.h"
#include "link/ReceivedDataList.h"
#include "link/SerialLink.h"

namespace {

// LanBoard shares the slot of Lan, so one link serves both kinds, and installing either replaces
// the other.
std::size_t Slot(InterfaceKind kind) {
    const auto index = static_cast<std::size_t>(kind);
    return kind == InterfaceKind::LanBoard ? static_cast<std::size_t>(InterfaceKind::Lan) : index;
}

}  // namespace

LinkDispatcher::LinkDispatcher(SessionCore& session, ReceivedDataList& received)
    : m_session(session), m_received(received), m_monitor(session, *this) {}

LinkDispatcher::~LinkDispatcher() = default;

// Takes ownership; a link already in the slot is destroyed, so pointers obtained from LinkFor must
// not be kept across this call.
void LinkDispatcher::InstallLink(InterfaceKind kind, std::unique_ptr<Link> link) {
    m_links[Slot(kind)] = std::move(link);
}

// Null when nothing was installed for the kind; callers must check.
Link* LinkDispatcher::LinkFor(InterfaceKind kind) const {
    return m_links[Slot(kind)].get();
}

// Emits only on a real change, so repeated calls with the same value do not notify listeners
// again.
void LinkDispatcher::SetLinkOpen(bool open) {
    if (m_linkOpen == open) {
        return;
    }
    m_linkOpen = open;
    Q_EMIT LinkOpenChanged(open);
}

void LinkDispatcher::ForgetReplies() {
    m_owed.clear();
    m_unjudged.clear();
    m_replyMissed = false;
}

void LinkDispatcher::OpenLink() {
    // A port opened again starts with its input discarded: nothing is owed on it.
    ForgetReplies();
    if (Link* link = LinkFor(m_session.state.Interface)) {
        link->Open();
    }
}

QString LinkDispatcher::Place() const {
    const Link* link = LinkFor(m_session.state.Interface);
    return link != nullptr ? link->Place() : QString();
}

void LinkDispatcher::CloseLink() {
    ForgetReplies();
    if (Link* link = LinkFor(m_session.state.Interface)) {
        link->Close();
    }
}

// Keeps the session state, the panel lamp and the RTS line in step. Without a serial link the cast
// gives null and only the first two change.
void LinkDispatcher::SetDsrOn(bool on) {
    m_session.state.COMDSR = on;
    m_panel.serial.dsrOn = on;
    m_panel.Publish();
    if (auto* serial = dynamic_cast<SerialLink*>(LinkFor(InterfaceKind::Serial))) {
        serial->SetRts(on);
    }
}

// The link is closed and the state already shows the error by the time the warning is raised.
void LinkDispatcher::LinkGone(const QString& message) {
    CloseLink();
    SetLinkOpen(false);
    m_session.state.LinkError = true;
    m_session.Warning(QStringLiteral("Port ERROR!"), message);
}

void LinkDispatcher::RefuseClosedLink() {
    m_session.state.LinkError = true;
    m_session.Warning(QStringLiteral("Port Open"),
                      m_session.Text("ポートが開いていません。", "Port is not opening."));
}

// An interface chosen (in the settings file) whose link this program does not have: nothing
// is sent, and the operation fails rather than looking done.
void LinkDispatcher::RefuseMissingLink() {
    m_session.state.LinkError = true;
    m_session.Warning(QStringLiteral("Port Open"),
                      m_session.Text("選択されたインターフェースは使用できません。",
                                     "The chosen interface is not available."));
}

// The checks before the LinkError test do not return by themselves: they set LinkError, and that
// one test ends the call. An error left by an earlier step therefore also stops the send.
void LinkDispatcher::SendCommand(const QString& hex) {
    AppState& state = m_session.state;
    if (!m_linkOpen) {
        RefuseClosedLink();
    }
    if (state.Interface == InterfaceKind::Serial) {
        const Link* serial = LinkFor(InterfaceKind::Serial);
        if (serial == nullptr || !serial->IsPortOpen()) {
            state.LinkError = true;
            m_session.Warning(
                QStringLiteral("Serial Port"),
                m_session.Text("シリアルポートが開いていません。", "Serial port is not opening."));
        }
    }
    if (state.Interface == InterfaceKind::Parallel) {
        // A parallel port that could not be opened is never written: its registers would read
        // as a ready printer while nothing leaves the computer.
        const Link* parallel = LinkFor(InterfaceKind::Parallel);
        // A missing parallel link passes this check and is reported as an unavailable interface
        // further down.
        if (parallel != nullptr && !parallel->IsPortOpen()) {
            state.LinkError = true;
            m_session.Warning(QStringLiteral("Parallel Port"),
                              m_session.Text("パラレルポートが開いていません。",
                                             "Parallel port is not opening."));
        }
    }
    if (state.LinkError) {
        return;
    }
    Link* link = LinkFor(state.Interface);
    if (link == nullptr) {
        RefuseMissingLink();
        return;
    }
    switch (state.Interface) {
        case InterfaceKind::WindowsDriver:
            // Every print job through the driver starts with CR LF.
            link->Send(QStringLiteral("0D0A") + hex);
            return;
        case InterfaceKind::Serial:
        case InterfaceKind::Parallel:
        case InterfaceKind::Usb:
        case InterfaceKind::Lan:
        case InterfaceKind::LanBoard:
            link->Send(hex);
            return;
    }
}

void LinkDispatcher::Receive() {
    AppState& state = m_session.state;
    if (!m_linkOpen) {
        RefuseClosedLink();
    }
    if (state.Interface == InterfaceKind::WindowsDriver) {
        // A closed link was already reported above, so the driver's own message is not added to
        // it.
        if (state.LinkError) {
            return;
        }
        state.LinkError = true;
        m_session.Warning(
            QStringLiteral("Port Open"),
            m_session.Text("Ｗｉｎｄｏｗｓドライバではデータ受信をサポートしていません。",
                           "Windows driver is not supported to receive data."));
    }
    if (state.LinkError) {
        return;
    }
    Link* link = LinkFor(state.Interface);
    if (link == nullptr) {
        RefuseMissingLink();
        return;
    }
    if (state.Interface == InterfaceKind::Parallel) {
        // The printer needs a moment before the reverse channel is negotiated.
        m_session.WaitMs(200);
    }
    link->Receive();
}

// Reads without an expected frame: new bytes still complete owed replies, but the rest leaves the
// unjudged store and remains only in ReceiveBuffer.
void LinkDispatcher::ReceiveReply() {
    m_replyMissed = false;
    Receive();
    (void)SettleOwedReplies(TakeUnjudged());
}

void LinkDispatcher::KeepUnjudged(const QString& hexText) {
    m_unjudged += hex::ToBytes(hexText);
    // Bytes no reply is read for (a printer that talks while nothing is asked) keep no more
    // than ReceiveBuffer does.
    const qsizetype beyond = m_unjudged.size() - kReceiveBufferLimit / 2;
    // The oldest bytes go first. The limit counts hex digits, two per byte: with a limit of 200
    // digits and 103 bytes held, the first 3 are removed.
    if (beyond > 0) {
        m_unjudged.remove(0, beyond);
    }
}

QByteArray LinkDispatcher::TakeUnjudged() {
    QByteArray bytes;
    bytes.swap(m_unjudged);
    return bytes;
}

// Gives incoming bytes to the owed replies, oldest first, and returns what belongs to none of
// them. For example, if an owed 4-byte frame already has 1 byte and 5 more arrive, 3 complete it
// and the last 2 are returned.
QByteArray LinkDispatcher::SettleOwedReplies(QByteArray bytes) {
    const qint64 now = m_session.clock.NowMs();
    // Each entry gets the same lifetime when queued, so the front one expires first and checking
    // it is enough.
    while (!m_owed.empty() && m_owed.front().untilMs < now) {
        m_owed.pop_front();
    }
    while (!m_owed.empty() && !bytes.isEmpty()) {
        m_replyMissed = false;  // the printer speaks
        OwedReply& owed = m_owed.front();
        const QByteArray all = owed.bytes + bytes;
        const qsizetype length = CompleteFrameLength(owed.frame, all);
        if (length >= 0) {
            bytes = all.mid(length);
            m_owed.pop_front();
        } else if (MatchFrame(owed.frame, all) == FrameMatch::Incomplete) {
            owed.bytes = all;
            return {};
        } else {
            // Not that reply after all: whatever it was, it is given up.
            m_owed.pop_front();
        }
    }
    if (!bytes.isEmpty()) {
        m_replyMissed = false;
    }
    return bytes;
}

void LinkDispatcher::SendRequest(const QString& hex) {
    AppState& state = m_session.state;
    Link* link = LinkFor(state.Interface);
    if (m_linkOpen && !state.LinkError && link != nullptr) {
        const quint8 tag = state.ReplyTag;
        // Late bytes drained here belong to earlier traffic, so they are recorded with tag 0; the
        // tag is restored for the reply to come.
        state.ReplyTag = 0;
        link->ReceiveMore();
        state.ReplyTag = tag;
    }
    // What came since the last reply was read, here or while an operation waited.
    (void)SettleOwedReplies(TakeUnjudged());
    state.ReceiveBuffer.clear();
    SendCommand(hex);
}

// Call after SendRequest. True means a complete frame arrived without a link error; a mismatch or
// an incomplete reply gives false.
bool LinkDispatcher::ReceiveDueReply(const ReplyFrame& frame) {
    AppState& state = m_session.state;
    Receive();
    Link* link = LinkFor(state.Interface);
    if (state.LinkError || link == nullptr) {
        m_unjudged.clear();
        return false;
    }
    Clock& clock = m_session.clock;
    // The bytes since the request, whether a read here or the link's own events (during the
    // request's wait) delivered them.
    QByteArray reply;
    // Each call moves the new bytes into `reply` exactly once, as TakeUnjudged empties the store.
    // A mismatch also counts as finished, since more bytes would not help.
    const auto whole = [&] {
        reply += SettleOwedReplies(TakeUnjudged());
        return MatchFrame(frame, reply) != FrameMatch::Incomplete;
    };
    // After a reply of which nothing came, the extra wait is skipped until the printer is heard
    // again, so a silent printer does not delay every request.
    const int allowance = m_replyMissed ? 0 : link->LateAllowanceMs(frame.LongestBytes());
    constexpr int kPollMs = 5;
    if (!whole() && allowance > 0) {
        clock.WaitUntil(
            [&] {
                // A link that closes or fails during the wait ends it early.
                if (!m_linkOpen || state.LinkError || !link->IsPortOpen()) {
                    return true;
                }
                link->ReceiveMore();
                return whole();
            },
            allowance, kPollMs);
    }
    // Replaces what DeliverReceived collected, so that late bytes of owed replies are not in the
    // buffer the caller reads.
    state.ReceiveBuffer = hex::FromBytes(reply);
    const FrameMatch match = MatchFrame(frame, reply);
    if (match == FrameMatch::Incomplete && !state.LinkError) {
        // If 3 bytes of an 8-byte frame came, they are kept here, and SettleOwedReplies takes the
        // next 5 before anything counts towards a newer reply.
        m_owed.push_back({frame, reply, clock.NowMs() + kOwedReplyMs});
        if (reply.isEmpty()) {
            m_replyMissed = true;
        }
    }
    return match == FrameMatch::Complete && !state.LinkError;
}

// Links call this with hex text, during a read or from their own events. Text beyond the buffer's
// limit is cut off and reported, and the cut part reaches neither the received list nor the
// unjudged store.
void LinkDispatcher::DeliverReceived(QChar letter, const QString& hexText) {
    QString& buffer = m_session.state.ReceiveBuffer;
    qsizetype room = std::max<qsizetype>(0, kReceiveBufferLimit - buffer.size());
    room -= room % 2;  // whole bytes only
    if (hexText.size() <= room) {
        if (!hexText.isEmpty()) {
            m_received.AddBlock(letter, m_session.state.ReplyTag, hexText);
        }
        buffer += hexText;
        KeepUnjudged(hexText);
        return;
    }
    const QString kept = hexText.left(room);
    if (!kept.isEmpty()) {
        m_received.AddBlock(letter, m_session.state.ReplyTag, kept);
    }
    buffer += kept;
    KeepUnjudged(kept);
    const QString limit = QString::number(kReceiveBufferLimit / 2);
    // Rounds an odd digit up to a byte: with 4 of 7 digits kept, (7 - 4 + 1) / 2 reports 2 bytes
    // dropped.
    const QString dropped = QString::number((hexText.size() - kept.size() + 1) / 2);
    m_session.Warning(QStringLiteral("Receive Data"),
                      m_session.Text("受信データが上限の", "Received data exceeded the limit of ") +
                          limit + m_session.Text("バイトを超えました。", " bytes: ") + dropped +
                          m_session.Text("バイトを破棄しました。", " bytes were dropped."));
}
