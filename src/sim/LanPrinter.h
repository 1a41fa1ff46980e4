#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "link/LanFrames.h"

class QFile;
class QTcpServer;
class QTcpSocket;
class Vkm260Engine;

// How the emulated LAN printer answers status queries.
struct LanPrinterBusy {
    quint8 byte16 = 0;  // bit 2: RS busy
    quint8 byte17 = 0;  // bit 0: LAN busy
    quint8 byte18 = 0;  // bits 3 to 5: still busy with the last frame
};

// The emulated printer on the LAN: listens on the send and receive ports of one address,
// takes the print data of command frames into the engine, answers every command frame with a
// status frame and returns the engine's replies as data frames on the receive connection.
// Scanner data goes to the POS-server port of the host that sent the last command.
class LanPrinter final : public QObject {
    Q_OBJECT
public:
    LanPrinter(Vkm260Engine& engine, QFile* log);
    ~LanPrinter() override;

    bool Listen(const QHostAddress& address, quint16 sendPort, quint16 receivePort, QString* error);
    void SetBusy(const LanPrinterBusy& busy) { m_busy = busy; }
    // Scanner data delivered once, after the first end frame.
    void SetScannerData(const QByteArray& data, quint16 serverPort) {
        m_scanner = data;
        m_serverPort = serverPort;
    }

    void OnMemoryChanged(std::function<void()> handler) { m_memoryChanged = std::move(handler); }
    void OnInputTaken(std::function<void()> handler) { m_inputTaken = std::move(handler); }

private:
    void AcceptSend();
    void AcceptReceive();
    void SendData();
    void Flush();
    void WatchRestart();
    void DeliverScannerData();

    Vkm260Engine& m_engine;
    QFile* m_log;
    QTcpServer* m_sendServer;
    QTcpServer* m_receiveServer;
    QPointer<QTcpSocket> m_send;
    QPointer<QTcpSocket> m_receive;
    QByteArray m_frame;   // a command frame not yet whole
    QByteArray m_output;  // replies waiting for the receive connection
    LanPrinterBusy m_busy;
    QByteArray m_scanner;
    quint16 m_serverPort = 5054;
    QHostAddress m_host;
    QTimer m_poll;
    std::function<void()> m_memoryChanged;
    std::function<void()> m_inputTaken;
};
