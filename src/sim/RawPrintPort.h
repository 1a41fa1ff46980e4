#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <functional>

class QFile;
class QTcpServer;
class Vkm260Engine;

// The printer's raw print port, as network receipt printers have one: a receipt program's
// plain byte stream goes to the engine as it comes, and the answers to its status requests
// (DLE EOT, GS r) go back on the same connection. Connections are served as they come; each
// gets the answers to its own requests, and each is framed on its own.
class RawPrintPort final : public QObject {
    Q_OBJECT
public:
    // `log`, when given, gets one line of hexadecimal pairs per block received.
    RawPrintPort(Vkm260Engine& engine, QFile* log);
    ~RawPrintPort() override;

    bool Listen(const QHostAddress& address, quint16 port, QString* error);

    void OnMemoryChanged(std::function<void()> handler) { m_memoryChanged = std::move(handler); }
    void OnInputTaken(std::function<void()> handler) { m_inputTaken = std::move(handler); }

private:
    void Accept();

    Vkm260Engine& m_engine;
    QFile* m_log;
    QTcpServer* m_server;
    std::function<void()> m_memoryChanged;
    std::function<void()> m_inputTaken;
};
