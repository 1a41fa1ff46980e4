#include "sim/RawPrintPort.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include "sim/Vkm260Engine.h"

RawPrintPort::RawPrintPort(Vkm260Engine& engine, QFile* log)
    : m_engine(engine), m_log(log), m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &RawPrintPort::Accept);
}

RawPrintPort::~RawPrintPort() = default;

bool RawPrintPort::Listen(const QHostAddress& address, quint16 port, QString* error) {
    if (!m_server->listen(address, port)) {
        *error = m_server->errorString();
        return false;
    }
    return true;
}

void RawPrintPort::Accept() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        // Each connection's bytes are framed on their own, apart from the serial line's and the
        // other connections'.
        const int source = m_engine.NewSource();
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, source] {
            m_engine.EndSource(source);
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, source] {
            const QByteArray block = socket->readAll();
            m_engine.Feed(block, source);
            // The answer first: a log write that a busy disk holds up must not make it late.
            if (const QByteArray reply = m_engine.TakeOutput(); !reply.isEmpty()) {
                socket->write(reply);
            }
            if (m_log != nullptr) {
                m_log->write(block.toHex().toUpper() + '\n');
                m_log->flush();
            }
            if (m_engine.TakeMemoryChanged() && m_memoryChanged) {
                m_memoryChanged();
            }
            if (m_inputTaken) {
                m_inputTaken();
            }
        });
    }
}
