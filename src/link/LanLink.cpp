/*
 * Talks to a LAN printer over three TCP paths: a send connection for commands and print data, a
 * receive connection for replies, and a listening port on which the printer delivers scanner data.
 * List takes over the chosen printer and prepares the shared command frame; after it, SendLan
 * connects, asks for the state, sends the job in frames, ends it and closes the send connection.
 * The methods wait in place while events run, and the socket slots set the flags in the session
 * state that end those waits. Flags can therefore change during a wait, a message or a DoEvents
 * call.
 */
#include "link/LanLink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QHostInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <utility>

#include "core/HexString.h"
#include "core/SessionCore.h"
#include "link/LinkDispatcher.h"
#include "link/ReceivedDataList.h"

namespace {

constexpr int kPollMs = 10;
constexpr int kConnectWaitMs = 7000;
constexpr int kDataPendingWaitMs = 5000;
constexpr qsizetype kScanSplitDigits = 50;
// Numbers of the link's own operations, apart from the session's.
constexpr quint64 kOwnOperation = quint64(1) << 63;

QString Dotted(const std::array<quint8, 4>& address) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address[0])
        .arg(address[1])
        .arg(address[2])
        .arg(address[3]);
}

template <std::size_t N, typename T>
QString MacText(const std::array<T, N>& mac) {
    QStringList parts;
    for (std::size_t i = 0; i < 6; ++i) {
        parts << hex::FromByte(quint8(mac[i]));
    }
    return parts.join(QLatin1Char('-'));
}

// The local address the system would send from to reach `remote`: a UDP socket connected to it
// asks the routing table without sending anything.
QHostAddress RouteSource(const QHostAddress& remote) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return {};
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9);
    to.sin_addr.s_addr = htonl(remote.toIPv4Address());
    sockaddr_in from{};
    socklen_t length = sizeof from;
    QHostAddress source;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&from), &length) == 0) {
        source = QHostAddress(ntohl(from.sin_addr.s_addr));
    }
    ::close(fd);
    return source;
}

// The send connection is bound to a fixed local port and opened again for every job, so its
// close must not leave the same four ports waiting in TIME_WAIT: it ends with a reset.
void CloseWithoutTimeWait(QTcpSocket& socket) {
    if (socket.state() == QAbstractSocket::ConnectedState) {
        // Linger on with a time of zero: closing then sends a reset and throws away what is still
        // unsent. Call this only once the data has left or no longer matters.
        const linger noLinger{1, 0};
        ::setsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &noLinger,
                     sizeof noLinger);
    }
    socket.abort();
}

}  // namespace

// "List", "Sig." and a send outside a long operation of the session are operations of their
// own.
class LanLink::OwnOperation {
public:
    // Only the outermost call outside a session operation takes a number; a nested one, or one
    // within a session operation, shares the notes of what is already running. That keeps a
    // failure from being reported again for each command.
    explicit OwnOperation(LanLink& link)
        : m_link(link), m_started(link.m_ownOperation == 0 && link.m_session.Operation() == 0) {
        if (m_started) {
            m_link.m_ownOperation = kOwnOperation | ++m_link.m_ownOperations;
        }
    }
    ~OwnOperation() {
        if (m_started) {
            m_link.m_ownOperation = 0;
        }
    }
    OwnOperation(const OwnOperation&) = delete;
    OwnOperation& operator=(const OwnOperation&) = delete;

private:
    LanLink& m_link;
    bool m_started;
};

// The two sockets and the server are children of this object and go with it. Their signals arrive
// in the same thread, so the slots run while a wait or DoEvents handles events, often in the
// middle of SendLan or List.
LanLink::LanLink(SessionCore& session, LinkDispatcher& links, ReceivedDataList& received)
    : m_session(session),
      m_links(links),
      m_received(received),
      m_send(new QTcpSocket(this)),
      m_receive(new QTcpSocket(this)),
      m_scanner(new QTcpServer(this)) {
    connect(m_send, &QTcpSocket::connected, this, &LanLink::SendConnected);
    connect(m_send, &QTcpSocket::bytesWritten, this, &LanLink::SendBytesWritten);
    connect(m_send, &QTcpSocket::disconnected, this, &LanLink::SendClosed);
    connect(m_send, &QTcpSocket::errorOccurred, this, &LanLink::SendFailed);
    connect(m_send, &QTcpSocket::readyRead, this, &LanLink::SendPortData);
    connect(m_receive, &QTcpSocket::connected, this, &LanLink::ReceiveConnected);
    connect(m_receive, &QTcpSocket::disconnected, this, &LanLink::ReceiveClosed);
    connect(m_receive, &QTcpSocket::errorOccurred, this, &LanLink::ReceiveFailed);
    connect(m_receive, &QTcpSocket::readyRead, this, &LanLink::ReceiveLan);
    connect(m_scanner, &QTcpServer::pendingConnectionAvailable, this, &LanLink::ScannerConnection);
    connect(m_scanner, &QTcpServer::acceptError, this, &LanLink::ScannerFailed);
}

LanLink::~LanLink() = default;

bool LanLink::IsPortOpen() const {
    return m_open;
}

QString LanLink::Place() const {
    return PrinterAddress(m_session.state).toString();
}

QHostAddress LanLink::PrinterAddress(const AppState& state) {
    const LanPrinterInfo& printer = state.SelectedLanPrinter;
    // Only the quotient counts: 4 to 7 choose the wired address, 8 to 11 the wireless one. Other
    // values give a null address, which ConnectLan takes as no printer to connect to.
    switch (printer.LanInUse / 4) {
        case 1:
            return QHostAddress(Dotted(printer.WireAddress));
        case 2:
            return QHostAddress(Dotted(printer.WirelessAddress));
        default:
            return {};
    }
}

QString LanLink::HostText(const AppState& state) {
    std::array<quint8, 4> ip{};
    for (std::size_t i = 0; i < 4; ++i) {
        ip[i] = quint8(state.HostIpAddress[i]);
    }
    if (state.ManagementMode) {
        return QStringLiteral("IP = ") + Dotted(ip) + QStringLiteral("\r\nMac= ") +
               MacText(state.HostMacAddress);
    }
    return QStringLiteral("Host\r\nIP = ") + Dotted(ip);
}

QString LanLink::PrinterText(const AppState& state) {
    const LanPrinterInfo& printer = state.SelectedLanPrinter;
    const QHostAddress address = PrinterAddress(state);
    const QString ip = address.isNull() ? QString() : address.toString();
    if (state.ManagementMode) {
        return QStringLiteral("IP = ") + ip + QStringLiteral("\r\nMac= ") + MacText(printer.Mac);
    }
    const int inUse = printer.LanInUse / 4;
    const QString kind = inUse == 1   ? QStringLiteral("Wire")
                         : inUse == 2 ? QStringLiteral("Wireless")
                                      : QStringLiteral("No LAN");
    return QStringLiteral("Printer  (") + kind + QStringLiteral(")\r\nIP = ") + ip;
}

LanLink::OperationNotes& LanLink::Notes() {
    // The notes last for one operation and are replaced when the number changes. Outside an
    // operation the number is 0 and each call starts with empty notes, so nothing is held back as
    // already said.
    const quint64 operation = m_ownOperation != 0 ? m_ownOperation : m_session.Operation();
    if (operation == 0 || operation != m_notes.operation) {
        m_notes = OperationNotes{operation};
    }
    return m_notes;
}

QString LanLink::PrinterPlace() const {
    return m_printer.toString() + m_session.Text(" ポート ", " port ") +
           QString::number(m_session.state.LANSendPortNumber);
}

void LanLink::Publish() {
    m_links.Panel().Publish();
}

void LanLink::Paint(Lamp& lamp, bool busy) {
    lamp = busy ? Lamp::Red : Lamp::Green;
}

void LanLink::ShowLanMessage(const QString& text) {
    m_links.Panel().lan.message = text;
    Publish();
    m_session.DoEvents();
}

void LanLink::HideLanMessage() {
    m_links.Panel().lan.message.clear();
    Publish();
}

void LanLink::OpenLan() {
    AppState& state = m_session.state;
    LinkPanel& panel = m_links.Panel();
    panel.lan.host = HostText(state);
    panel.lan.hostTip = QStringLiteral("Host Name = ") + QHostInfo::localHostName();
    panel.lan.printer.clear();
    panel.lan.printerTip.clear();
    panel.lan.stateEnabled = false;
    state.LanSendReady = false;
    state.LinkError = true;
    state.LanBusy = true;
    state.LanRsBusy = true;
    // No socket is opened yet. With LanNoPrinter set, SendLan refuses a job until List has taken a
    // printer.
    state.LanNoPrinter = true;
    m_open = true;
    ShowLanMessage(QStringLiteral("LAN Open"));
    panel.lan.visible = true;
    panel.deviceNameVisible = false;
    panel.lan.lanBusy = Lamp::Red;
    panel.lan.rsBusy = Lamp::Red;
    panel.dipFrameVisible = true;
    Publish();
    m_links.Monitor().Start();
    m_session.WaitMs(300);
    HideLanMessage();
    panel.lan.listVisible = true;
    Publish();
}

void LanLink::CloseLan() {
    AppState& state = m_session.state;
    LinkPanel& panel = m_links.Panel();
    ShowLanMessage(QStringLiteral("LAN Close"));
    m_links.Monitor().Stop();
    // The sockets are dropped first and the collected bytes after, so half a frame from now cannot
    // be joined to the first bytes of the next connection.
    CloseWithoutTimeWait(*m_send);
    m_receive->abort();
    if (m_scannerConnection) {
        m_scannerConnection->abort();
    }
    m_scanner->close();
    m_statusFrames.Clear();
    m_replyFrames.Clear();
    m_scannerFrames.Clear();
    m_open = false;
    panel.lan.visible = false;
    state.LanSendReady = false;
    state.LinkError = true;
    state.LanBusy = true;
    state.LanRsBusy = true;
    state.LanNoPrinter = true;
    panel.lan.lanBusy = Lamp::Red;
    panel.lan.rsBusy = Lamp::Red;
    panel.lan.sendConnect = Lamp::Red;
    panel.lan.receiveConnect = Lamp::Red;
    Publish();
    m_session.WaitMs(300);
    HideLanMessage();
}

void LanLink::List(const std::function<void()>& choosePrinter) {
    const OwnOperation operation(*this);
    AppState& state = m_session.state;
    LinkPanel& panel = m_links.Panel();
    if (state.LanSendReady) {
        SendLanEnd();
    }
    CloseWithoutTimeWait(*m_send);
    m_receive->abort();
    // The link is as a closed connection leaves it, also when the user cancels the search:
    // the next job connects again instead of waiting for a printer that cannot answer.
    ResetAfterClose();
    HideLanMessage();

    choosePrinter();
    // On cancel LanNoPrinter and m_printer keep their values, so a printer chosen earlier stays in
    // use.
    if (state.Cancelled) {
        return;
    }
    panel.lan.stateEnabled = false;
    state.LinkError = false;
    state.LanSendBusy = false;
    state.LanSendReady = false;
    state.LanNoPrinter = false;
    state.LanDataPending = false;
    m_session.SetBusyPointer(true);
    m_session.WaitMs(1000);

    // Taken over once here; the connections, the messages and the check on scanner peers use this
    // copy until the next List.
    m_printer = PrinterAddress(state);
    if (!m_printer.isNull()) {
        state.LanSendReady = true;
    }
    panel.lan.printer = PrinterText(state);
    panel.lan.printerTip = QStringLiteral("Printer Name = ") + state.SelectedLanPrinter.Name;
    Publish();

    // Scanner data comes from the printer to this port; it listens on the address that
    // reaches the printer.
    m_scanner->close();
    const QHostAddress local = m_printer.isNull() ? QHostAddress() : RouteSource(m_printer);
    if (m_scannerPortUsed && !local.isNull() &&
        !m_scanner->listen(local, state.LANServerPortNumber)) {
        ScannerFailed();
    }

    // Must come before the first frame: only this call writes the signature, and the later
    // commands change just their own bytes.
    lanframe::WriteSelection(state.LanFrame, state.LANReceivePortNumber);

    // The waits below handle user events as well, so the main controls are disabled, or a second
    // job could start inside this one.
    m_session.ui.SetMainEnabled(false);
    ConnectLan();
    if (state.LanSendReady) {
        panel.lan.stateEnabled = true;
        Publish();
    }
    m_session.DoEvents();
    // If the connection failed above, these two try again, but the notes of this operation make
    // ConnectLan return at once.
    QueryLanState();
    SendLanEnd();
    m_session.ui.SetMainEnabled(true);
    m_session.SetBusyPointer(false);
    HideLanMessage();
}

void LanLink::QueryState() {
    const OwnOperation operation(*this);
    m_session.state.LinkError = false;
    m_session.SetBusyPointer(true);
    m_session.ui.SetMainEnabled(false);
    QueryLanState();
    SendLanEnd();
    m_session.ui.SetMainEnabled(true);
    m_session.SetBusyPointer(false);
    HideLanMessage();
}

// Afterwards LanSendReady tells whether the send connection stands. An existing connection is
// kept; otherwise the wait lasts until SendConnected sets LanSendReady, SendFailed sets
// m_sendFailed, or 7000 ms have passed.
bool LanLink::ConnectLan() {
    AppState& state = m_session.state;
    ShowLanMessage(QStringLiteral("LAN Connecting"));
    OperationNotes& notes = Notes();
    if (m_printer.isNull()) {
        state.LanSendReady = false;
    } else if (m_send->state() != QAbstractSocket::ConnectedState) {
        // "List" counts the printer as ready as soon as its address is known; here the send
        // connection itself decides.
        state.LanSendReady = false;
        if (notes.connectFailed) {
            // Said once in this operation already; the printer is not waited for again.
            return false;
        }
        // Cleared before the attempt, since FirstFailure reports only while it is false and the
        // wait below ends when it turns true.
        m_sendFailed = false;
        m_send->abort();
        const QHostAddress local = RouteSource(m_printer);
        if (!local.isNull()) {
            m_send->bind(local, state.LANSendPortNumber, QAbstractSocket::ReuseAddressHint);
        }
        m_send->connectToHost(m_printer, state.LANSendPortNumber);
        // An error ends the wait at once: it has been reported and nothing will connect.
        m_session.clock.WaitUntil([&] { return state.LanSendReady || m_sendFailed; },
                                  kConnectWaitMs, kPollMs);
        // Noted for an error and a timeout alike. SendFailed has already reported an error, so
        // only the timeout is reported below.
        if (!state.LanSendReady) {
            notes.connectFailed = true;
        }
        if (!state.LanSendReady && !m_sendFailed) {
            // A printer that drops the connection request neither refuses nor answers: the
            // attempt is given up here, so that it cannot report anything minutes later.
            m_send->abort();
            FailConnection(kSendFailure, int(QAbstractSocket::SocketTimeoutError),
                           m_session
                               .Text("プリンター %1 から %2 秒以内に応答がありません",
                                     "No answer from the printer at %1 within %2 seconds")
                               .arg(PrinterPlace())
                               .arg(kConnectWaitMs / 1000));
        }
    }
    m_session.WaitMs(500);
    return state.LanSendReady;
}

// Starts the connection and does not wait: ReceiveConnected or ReceiveFailed runs later, while
// SendLan is at its other steps. A connection still standing from an earlier job is used again.
void LanLink::ConnectReceive() {
    if (m_printer.isNull() || m_receive->state() != QAbstractSocket::UnconnectedState) {
        return;
    }
    m_receiveFailed = false;
    const QHostAddress local = RouteSource(m_printer);
    if (!local.isNull()) {
        m_receive->bind(local, m_session.state.LANReceivePortNumber,
                        QAbstractSocket::ReuseAddressHint);
    }
    m_receive->connectToHost(m_printer, m_session.state.LANReceivePortNumber);
}

// Ends when LanSendBusy is cleared or after IFTimeOut seconds, 7 being 7000 ms, without saying
// which; the caller has to look at LanSendBusy again. The product is made in 64 bits so that a
// large timeout does not overflow.
void LanLink::WaitWhileSendBusy() {
    AppState& state = m_session.state;
    m_session.clock.WaitUntil([&] { return !state.LanSendBusy; }, qint64(state.IFTimeOut) * 1000,
                              kPollMs);
    m_session.WaitMs(200);
}

bool LanLink::SendLanFrame() {
    AppState& state = m_session.state;
    ShowLanMessage(QStringLiteral("Sending Data..."));
    if (m_send->state() != QAbstractSocket::ConnectedState) {
        // Nothing can leave, and no status will come to end a wait.
        return false;
    }
    WaitWhileSendBusy();
    if (state.LanSendBusy) {
        return false;  // the printer stayed busy: this frame never left
    }
    // Set before events run again, because the slots clear it: SendBytesWritten when the frame has
    // gone out, SendPortData when a status frame says so. Set later, it could overwrite their
    // answer and the wait below would run to its timeout.
    state.LanSendBusy = true;
    const QByteArray frame(reinterpret_cast<const char*>(state.LanFrame.data()),
                           qsizetype(state.LanFrame.size()));
    if (m_send->write(frame) != frame.size()) {
        return false;
    }
    m_session.DoEvents();
    WaitWhileSendBusy();
    return true;
}

// Gives no result of its own: the answer comes as a status frame to SendPortData, which sets
// LanBusy, LanRsBusy and LanSendBusy.
void LanLink::QueryLanState() {
    AppState& state = m_session.state;
    ShowLanMessage(QStringLiteral("Getting LAN State"));
    m_session.WaitMs(500);
    lanframe::WriteStateQuery(state.LanFrame, state.LANReceivePortNumber);
    if (!state.LanSendReady) {
        ConnectLan();
    }
    SendLanFrame();
    m_session.DoEvents();
}

// A send connection that is gone is made again just to deliver the end, unless connecting has
// already failed in this operation.
void LanLink::SendLanEnd() {
    AppState& state = m_session.state;
    ShowLanMessage(QStringLiteral("Sending LAN end data"));
    m_session.WaitMs(500);
    lanframe::WriteEnd(state.LanFrame);
    if (!state.LanSendReady) {
        ConnectLan();
    }
    SendLanFrame();
}

void LanLink::SendLan(const QString& hexText) {
    const OwnOperation operation(*this);
    AppState& state = m_session.state;
    OperationNotes& notes = Notes();
    if (hexText.isEmpty() || state.LanNoPrinter) {
        // Nothing was sent: the operation must not look done, and its further commands say
        // nothing more.
        state.LinkError = state.LinkError || state.LanNoPrinter;
        if (!std::exchange(notes.noPrinterShown, true)) {
            m_session.Information(QStringLiteral("No LAN Printer"),
                                  m_session.Text("ＬＡＮプリンターが指定されていません",
                                                 "LAN Printer is not selected."));
        }
        HideLanMessage();
        return;
    }
    m_session.SetBusyPointer(true);
    m_session.DoEvents();
    m_session.ui.SetMainEnabled(false);
    // Each way out from here on goes through this, or the main controls would stay disabled and
    // the pointer busy.
    const auto finish = [this] {
        HideLanMessage();
        m_session.ui.SetMainEnabled(true);
        m_session.SetBusyPointer(false);
    };

    if (!state.LanSendReady) {
        ConnectLan();
    }
    // The receive connection only to a printer that took the send connection: a request to
    // one that does not answer would stay pending and fail long after the job.
    if (state.LanSendReady) {
        ConnectReceive();
    }
    if (!state.LanSendReady) {
        if (!std::exchange(notes.closingShown, true)) {
            m_session.Information(
                m_session.Text("LAN Port Close", "Print Data"),
                m_session.Text("ＬＡＮポートが開いていません", "LAN Port is closing."));
        }
        // Nothing was sent: the operation must not look done.
        state.LinkError = true;
        finish();
        return;
    }
    // A busy flag left over from before would make the first frame wait, for up to the whole
    // timeout.
    state.LanSendBusy = false;
    state.LinkError = false;
    QueryLanState();
    m_session.DoEvents();
    // A receive connection refused meanwhile has been said and closed the job's connections:
    // the job is a failure, however the send connection fares after it.
    if (m_receiveFailed) {
        state.LinkError = true;
        finish();
        return;
    }
    const auto refuse = [this, &state] {
        state.LinkError = true;
        m_session.Warning(m_session.Text("送信エラー", "Send Error"),
                          m_session.Text("ＬＡＮポートがビジー中またはエラーがあります",
                                         "LAN Port is busy or Error."));
    };
    // Both flags are true after open and after close, and in this link only a status frame clears
    // them, so a printer that has given no status since then counts as busy.
    if (state.LanBusy || state.LanRsBusy) {
        refuse();
        finish();
        return;
    }

    const QByteArray bytes = hex::ToBytes(hexText);
    qsizetype at = 0;
    bool sent = true;
    // 2500 bytes go out as 1000, 1000 and 500; only the first piece carries the receive port, the
    // others zeros.
    for (bool first = true; at < bytes.size() && sent && !state.LinkError; first = false) {
        const QByteArrayView piece = QByteArrayView(bytes).sliced(at).first(
            std::min<qsizetype>(bytes.size() - at, lanframe::kMaxDataPerFrame));
        lanframe::WritePrintData(state.LanFrame, first, state.LANReceivePortNumber, piece);
        // A frame that could not leave (the printer stayed busy, the connection failed), or a
        // printer still busy with a frame while more of the job waits, stops the job, and the
        // job is a failure: the rest of it never reached the printer.
        sent = SendLanFrame();
        at += piece.size();
        // A busy printer matters only while bytes remain: after the last piece, at equals the size
        // and the job counts as sent.
        sent = sent && !(state.LanSendBusy && at < bytes.size());
    }
    if (!sent && !state.LinkError) {
        refuse();
    }
    state.LinkError = state.LinkError || !sent;

    m_session.WaitMs(500);
    // Kept aside because the end frame's finished write clears LinkError in SendBytesWritten, and
    // a new connection clears it in SendConnected; without the copy a failed job would look done.
    const bool failed = state.LinkError || m_receiveFailed;
    SendLanEnd();
    state.LinkError = failed || state.LinkError || m_receiveFailed;
    m_session.clock.WaitUntil([&] { return !state.LanDataPending; }, kDataPendingWaitMs, kPollMs);
    CloseWithoutTimeWait(*m_send);
    if (m_receive->state() != QAbstractSocket::ConnectedState) {
        // A receive connection the printer never took is given up with the job.
        m_receive->abort();
    }
    // SendClosed ignores a close made here, so the flags are reset by hand. A receive connection
    // that stands stays open for later replies and keeps its lamp.
    state.LanBusy = true;
    state.LanRsBusy = true;
    state.LanSendReady = false;
    state.LanSendBusy = false;
    state.LanDataPending = false;
    m_links.Panel().lan.sendConnect = Lamp::Red;
    finish();
}

void LanLink::ReceiveLan() {
    // A readyRead can be handled after the socket was dropped; reading is then left out and Add
    // gets no bytes.
    const QByteArray bytes = m_receive->isOpen() ? m_receive->readAll() : QByteArray();
    const lanframe::ScanResult scan = m_replyFrames.Add(bytes);
    for (const QByteArray& data : scan.frames) {
        if (!data.isEmpty()) {
            m_links.DeliverReceived(QLatin1Char('L'), hex::FromBytes(data));
        }
    }
    // The whole frames before the stop have been delivered by now. Bytes without the signature are
    // dropped without a message.
    if (scan.stop == lanframe::Stop::OtherCode) {
        DropOtherCode(QStringLiteral("Data Receive (Rec. Port)"), scan);
    } else if (scan.stop == lanframe::Stop::TooLong) {
        ReportTooLong(QStringLiteral("Rec. Port"), scan);
    }
    m_session.state.LanDataPending = false;
}

void LanLink::DropOtherCode(const QString& title, const lanframe::ScanResult& scan) {
    m_session.Information(title, QString::fromLatin1(lanframe::OtherCodeText(scan.rejected)));
}

void LanLink::ReportTooLong(const QString& port, const lanframe::ScanResult& scan) {
    m_session.Warning(QStringLiteral("Data Receive (") + port + QLatin1Char(')'),
                      m_session.Text("受信データの長さが正しくありません。破棄しました。 len=",
                                     "Received frame too long; its data was dropped. len=") +
                          QString::number(scan.length));
}

void LanLink::SendPortData() {
    AppState& state = m_session.state;
    LinkPanel& panel = m_links.Panel();
    ShowLanMessage(QStringLiteral("Port Received data."));
    state.LanDataPending = true;
    const lanframe::ScanResult scan = m_statusFrames.Add(m_send->readAll());
    // Frames are taken in order of arrival, so the last one decides the flags. A sendBusy of false
    // ends WaitWhileSendBusy; true makes it go on. The scan is a local result, so new data handled
    // in DoEvents does not disturb the loop.
    for (const QByteArray& frame : scan.frames) {
        const lanframe::Status status = lanframe::ReadStatus(frame);
        state.LanRsBusy = status.rsBusy;
        state.LanBusy = status.lanBusy;
        state.LanSendBusy = status.sendBusy;
        Paint(panel.lan.rsBusy, status.rsBusy);
        Paint(panel.lan.lanBusy, status.lanBusy);
        Publish();
        m_links.Monitor().Start();
        m_session.DoEvents();
    }
    if (scan.stop == lanframe::Stop::OtherCode) {
        // A rejected piece may end right after byte 15, so missing bytes read as 0. The numbers
        // are decimal: the code 13h of a reply frame appears as 19.
        const auto byteAt = [&scan](int i) {
            return i < scan.rejected.size() ? quint8(scan.rejected[i]) : 0;
        };
        m_session.Information(QStringLiteral("Data Receive (Send Port)"),
                              QStringLiteral("Receive Data (LAN etc.) ") +
                                  QString::number(byteAt(15)) + QLatin1Char(' ') +
                                  QString::number(byteAt(16)));
    }
    state.LanDataPending = false;
}

// Setting LanSendReady ends the wait in ConnectLan. Status bytes of an earlier connection are
// dropped, as half a frame would put the new ones out of step.
void LanLink::SendConnected() {
    AppState& state = m_session.state;
    state.LanSendReady = true;
    state.LanSendBusy = false;
    state.LinkError = false;
    m_statusFrames.Clear();
    m_links.Panel().lan.sendConnect = Lamp::Green;
    Publish();
}

void LanLink::SendBytesWritten() {
    // The signal comes for each part written; only an empty buffer means the whole frame has left
    // the socket's buffer. That is no word from the printer, whose status frame may set
    // LanSendBusy again.
    if (m_send->bytesToWrite() > 0) {
        return;
    }
    ShowLanMessage(QStringLiteral("Data sending was completed."));
    m_session.state.LanSendBusy = false;
    m_session.state.LinkError = false;
}

// Puts the flags as they are without a connection. LanNoPrinter stays, so the next job connects
// again to the same printer; LinkError is left to the caller, as a close need not be a failure.
void LanLink::ResetAfterClose() {
    AppState& state = m_session.state;
    LinkPanel& panel = m_links.Panel();
    state.LanSendBusy = false;
    state.LanBusy = true;
    state.LanRsBusy = true;
    state.LanSendReady = false;
    state.LanDataPending = false;
    panel.lan.sendConnect = Lamp::Red;
    panel.lan.receiveConnect = Lamp::Red;
    Publish();
}

void LanLink::SendClosed() {
    // Our own close (end of a job, "List") also ends here; only the printer's matters.
    if (m_send->error() != QAbstractSocket::RemoteHostClosedError) {
        return;
    }
    // The printer's close does not by itself set LinkError; a job in progress notices it when
    // SendLanFrame finds no connection.
    m_send->abort();
    m_session.WaitMs(200);
    ResetAfterClose();
}

// The printer's close is tested first, so it does not use up the single report.
bool LanLink::FirstFailure(const QTcpSocket& socket, bool& failed) {
    // The close event handles the printer's close. A failed socket can report again while
    // its error is being shown; one report per connection attempt.
    return socket.error() != QAbstractSocket::RemoteHostClosedError && !std::exchange(failed, true);
}

void LanLink::SendFailed() {
    if (!FirstFailure(*m_send, m_sendFailed)) {
        return;
    }
    FailConnection(
        kSendFailure, int(m_send->error()),
        m_send->errorString() + QStringLiteral(" (") + PrinterPlace() + QLatin1Char(')'));
}

// Handles the socket errors of both connections and the connect timeout. A failure of one ends
// both; closeAtOnce only decides whether they are dropped before or after the 500 ms wait.
void LanLink::FailConnection(const ConnectionFailure& failure, int number,
                             const QString& description) {
    ShowLanMessage(QString::fromLatin1(failure.message));
    m_session.Warning(
        QString::fromLatin1(failure.title),
        QLatin1Char(' ') + QString::number(number) + QStringLiteral("  ") + description);
    const auto dropBoth = [this] {
        m_send->abort();
        m_receive->abort();
    };
    if (failure.closeAtOnce) {
        dropBoth();
    }
    m_session.WaitMs(500);
    if (!failure.closeAtOnce) {
        dropBoth();
    }
    ResetAfterClose();
    LinkPanel& panel = m_links.Panel();
    panel.lan.lanBusy = Lamp::Red;
    panel.lan.rsBusy = Lamp::Red;
    Publish();
    // Set after the waits, because a slot that runs during them could clear it.
    m_session.state.LinkError = true;
    HideLanMessage();
}

void LanLink::ReceiveConnected() {
    m_replyFrames.Clear();
    m_links.Panel().lan.receiveConnect = Lamp::Green;
    Publish();
}

// Runs for the printer's close and for our own, and counts as no failure: neither LinkError nor
// the send connection is touched, and the next job connects again.
void LanLink::ReceiveClosed() {
    m_receive->abort();
    m_links.Panel().lan.receiveConnect = Lamp::Red;
    Publish();
}

// SendLan reads m_receiveFailed at its checks, so a failure here still marks the job although a
// finished write clears LinkError.
void LanLink::ReceiveFailed() {
    if (!FirstFailure(*m_receive, m_receiveFailed)) {
        return;
    }
    FailConnection(kReceiveFailure, int(m_receive->error()), m_receive->errorString());
}

void LanLink::ScannerConnection() {
    while (QTcpSocket* socket = m_scanner->nextPendingConnection()) {
        // The server is the parent of the sockets it accepts; with the link as parent this one no
        // longer depends on the server object.
        socket->setParent(this);
        // Only the chosen printer delivers scanner data; anyone else is turned away at once.
        if (socket->peerAddress().toIPv4Address() != m_printer.toIPv4Address()) {
            if (m_session.state.ManagementMode) {
                m_received.AddLine(QStringLiteral("SCAN:  refused ") +
                                   socket->peerAddress().toString());
            }
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // One scanner connection counts at a time: a new one from the printer replaces the old,
        // and the collected bytes are cleared so that the two streams do not mix.
        if (m_scannerConnection) {
            m_scannerConnection->abort();
            m_scannerConnection->deleteLater();
        }
        m_scannerFrames.Clear();
        m_scannerConnection = socket;
        connect(socket, &QTcpSocket::readyRead, this, &LanLink::ScannerData);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LanLink::ScannerData() {
    QTcpSocket* socket = m_scannerConnection;
    if (socket == nullptr) {
        return;
    }
    const lanframe::ScanResult scan = m_scannerFrames.Add(socket->readAll());
    for (const QByteArray& data : scan.frames) {
        const QString digits = hex::FromBytes(data);
        const QString readable = QString::fromLatin1(lanframe::ReadableText(data));
        if (digits.isEmpty()) {
            continue;
        }
        const QString tail = QStringLiteral("  (") + readable + QLatin1Char(')');
        // 60 digits become a line of 50 and a second of 10; the readable text follows the last
        // line. At exactly 50 one line is enough.
        if (digits.size() > kScanSplitDigits) {
            m_received.AddLine(QStringLiteral("SCAN:  ") + digits.left(kScanSplitDigits));
            m_received.AddLine(QStringLiteral("     >>  ") + digits.mid(kScanSplitDigits) + tail);
        } else {
            m_received.AddLine(QStringLiteral("SCAN:  ") + digits + tail);
        }
        m_session.DoEvents();
        m_session.Information(QStringLiteral("Scanner Data Receive"),
                              QStringLiteral("Scanner data received.\r\nData= ") + readable);
    }
    if (scan.stop == lanframe::Stop::OtherCode) {
        DropOtherCode(QStringLiteral("Data Receive (Scanner)"), scan);
    } else if (scan.stop == lanframe::Stop::TooLong) {
        ReportTooLong(QStringLiteral("Scanner"), scan);
    }
}

void LanLink::ScannerFailed() {
    ShowLanMessage(QStringLiteral("Scanner Port ERROR!"));
    m_session.Warning(QStringLiteral("Scanner Port Error!"),
                      QLatin1Char(' ') + QString::number(int(m_scanner->serverError())) +
                          QStringLiteral("  ") + m_scanner->errorString());
    // Read before close, which forgets them. After a failed listen in List the address is null and
    // nothing is tried again; after a failed accept the server listens again at the same address
    // and port.
    const QHostAddress address = m_scanner->serverAddress();
    const quint16 port = m_scanner->serverPort();
    m_scanner->close();
    m_session.WaitMs(500);
    if (!address.isNull()) {
        m_scanner->listen(address, port);
    }
    HideLanMessage();
}
