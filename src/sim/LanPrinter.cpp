/*
 * Moves bytes between two TCP connections and the print engine. Input on the send connection is
 * gathered in m_frame, cut into fixed-size command frames, fed to the engine and answered on the
 * same socket. What the engine replies collects in m_output and leaves through Flush once a
 * receive connection is there. Both arriving input and a timer drain the engine, so replies get
 * out whichever of them brings them about.
 */
#include "sim/LanPrinter.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include "sim/Vkm260Engine.h"

namespace {

// The data of a frame starts at byte 21, which leaves 1045 - 21 = 1024 bytes for it.
constexpr int kCommandFrameSize = 1045;
constexpr int kPollMs = 20;

}  // namespace

LanPrinter::LanPrinter(Vkm260Engine& engine, QFile* log)
    : m_engine(engine),
      m_log(log),
      m_sendServer(new QTcpServer(this)),
      m_receiveServer(new QTcpServer(this)) {
    connect(m_sendServer, &QTcpServer::newConnection, this, &LanPrinter::AcceptSend);
    connect(m_receiveServer, &QTcpServer::newConnection, this, &LanPrinter::AcceptReceive);
    // Replies come after restarts and waits of the engine, not only right after input.
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &LanPrinter::WatchRestart);
    m_poll.start();
}

LanPrinter::~LanPrinter() = default;

bool LanPrinter::Listen(const QHostAddress& address, quint16 sendPort, quint16 receivePort,
                        QString* error) {
    // The error text is written only when a port cannot be opened; on success it is left as it
    // was.
    if (!m_sendServer->listen(address, sendPort)) {
        *error = m_sendServer->errorString();
        return false;
    }
    if (!m_receiveServer->listen(address, receivePort)) {
        *error = m_receiveServer->errorString();
        return false;
    }
    return true;
}

void LanPrinter::AcceptSend() {
    while (QTcpSocket* socket = m_sendServer->nextPendingConnection()) {
        // One host at a time, as the printer has one send port.
        if (m_send) {
            m_send->abort();
            m_send->deleteLater();
        }
        m_send = socket;
        // The rest of a frame from the previous connection must go, or the new host's first bytes
        // would be joined to it and every later frame would be cut in the wrong place.
        m_frame.clear();
        m_host = socket->peerAddress();
        connect(socket, &QTcpSocket::readyRead, this, &LanPrinter::SendData);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LanPrinter::AcceptReceive() {
    while (QTcpSocket* socket = m_receiveServer->nextPendingConnection()) {
        if (m_receive) {
            m_receive->abort();
            m_receive->deleteLater();
        }
        m_receive = socket;
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Replies that came while no receive connection was open go out now.
        Flush();
    }
}

void LanPrinter::SendData() {
    if (!m_send) {
        return;
    }
    // TCP keeps no frame boundaries, so a read may bring part of a frame or several. With 2500
    // bytes gathered, two frames (2090 bytes) are taken and 410 bytes wait for the next read.
    m_frame += m_send->readAll();
    QByteArray logged;
    while (m_frame.size() >= kCommandFrameSize) {
        const QByteArray frame = m_frame.left(kCommandFrameSize);
        m_frame.remove(0, kCommandFrameSize);
        if (!frame.startsWith(lanframe::kSignature)) {
            continue;  // not a command frame: ignored, as the printer does
        }
        const auto code = static_cast<quint8>(frame[15]);
        if (code == lanframe::kPrintData) {
            // The length is big-endian: bytes 0x01 and 0x2C give 300. The casts keep bytes from
            // 0x80 up from turning negative where char is signed, and the cap below holds the
            // length to what a frame can carry.
            const int n = (quint8(frame[19]) << 8) | quint8(frame[20]);
            const QByteArray data = frame.mid(21, std::min(n, lanframe::kMaxDataPerFrame));
            if (m_log != nullptr) {
                logged += data.toHex().toUpper() + '\n';
            }
            m_engine.Feed(data);
        }
        // The busy bytes shape only this answer; print data has been fed to the engine whatever
        // they say.
        m_send->write(lanframe::StatusFrame(m_busy.byte16, m_busy.byte17, m_busy.byte18));
        if (code == lanframe::kEnd) {
            DeliverScannerData();
        }
    }
    m_output += m_engine.TakeOutput();
    // The answers first: a log write that a busy disk holds up must not make them late.
    Flush();
    if (!logged.isEmpty()) {
        m_log->write(logged);
        m_log->flush();
    }
    if (m_inputTaken) {
        m_inputTaken();
    }
}

// A restart ends by itself after its time; its new settings are then saved.
void LanPrinter::WatchRestart() {
    m_engine.Restarting();
    if (m_engine.TakeMemoryChanged()) {
        if (m_memoryChanged) {
            m_memoryChanged();
        }
        if (m_inputTaken) {
            m_inputTaken();
        }
    }
    // Picks up replies the engine made without new input, which SendData would not see until the
    // host sent again.
    m_output += m_engine.TakeOutput();
    Flush();
}

void LanPrinter::Flush() {
    // Without a connected receiver the output stays in m_output, in order, and goes out with a
    // later call.
    if (m_output.isEmpty() || !m_receive || m_receive->state() != QAbstractSocket::ConnectedState) {
        return;
    }
    for (qsizetype at = 0; at < m_output.size(); at += lanframe::kMaxDataPerFrame) {
        m_receive->write(lanframe::DataFrame(
            lanframe::kReplyData, QByteArrayView(m_output).sliced(at).first(std::min<qsizetype>(
                                      lanframe::kMaxDataPerFrame, m_output.size() - at))));
    }
    m_output.clear();
}

void LanPrinter::DeliverScannerData() {
    if (m_scanner.isEmpty() || m_host.isNull()) {
        return;
    }
    auto* socket = new QTcpSocket(this);
    const QByteArray frame = lanframe::DataFrame(lanframe::kScannerData, m_scanner);
    m_scanner.clear();
    // The frame is captured by value because the connection is made after this method has
    // returned.
    connect(socket, &QTcpSocket::connected, socket, [socket, frame] {
        socket->write(frame);
        socket->flush();
    });
    // A long frame may leave in several portions, each with its own signal; closing waits until
    // the last has gone.
    connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
        if (socket->bytesToWrite() == 0) {
            socket->disconnectFromHost();
        }
    });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::errorOccurred, socket, &QObject::deleteLater);
    // From the printer's own address, as the host only takes scanner data from there.
    socket->bind(m_sendServer->serverAddress());
    socket->connectToHost(m_host, m_serverPort);
}
