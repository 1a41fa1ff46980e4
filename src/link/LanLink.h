#pragma once

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <functional>

#include "link/LanFrames.h"
#include "link/Link.h"
#include "link/LinkPanel.h"

class QTcpServer;
class QTcpSocket;
class LinkDispatcher;
class ReceivedDataList;
class SessionCore;
struct AppState;

// The LAN link: the printer chosen in the discovery dialog, over three TCP connections. Framed
// commands go out on the send connection, which the printer answers with status frames; the
// bytes a command asked for come back on the receive connection; scanner data arrives at the
// POS-server port, where the printer connects to us. Local ports are bound on the address
// that routes to the printer, so a printer on another loopback address can use the same
// port numbers on one machine.
class LanLink final : public QObject, public Link {
    Q_OBJECT
public:
    LanLink(SessionCore& session, LinkDispatcher& links, ReceivedDataList& received);
    ~LanLink() override;

    void Open() override { OpenLan(); }
    void Close() override { CloseLan(); }
    [[nodiscard]] bool IsPortOpen() const override;
    [[nodiscard]] QString Place() const override;
    void Send(const QString& hex) override { SendLan(hex); }
    void Receive() override { ReceiveLan(); }
    // The receive connection's frames are read without a wait of the link's own.
    void ReceiveMore() override { ReceiveLan(); }

    void OpenLan();
    void CloseLan();
    void SendLan(const QString& hex);
    void ReceiveLan();

    // "List": ends the current conversation, lets `chooseprinter` show the discovery dialog
    // (it leaves Cancelled true when nothing was chosen), then connects to the chosen
    // printer and asks for its state.
    void List(const std::function<void()>& choosePrinter);
    // "Sig.": asks the printer for its state.
    void QueryState();

    // Whether "List" opens the POS-server port for scanner data; a program that has nowhere
    // to show scanner data (the command-line tool, several of which may run side by side)
    // leaves the port to others.
    void SetScannerPortUsed(bool used) { m_scannerPortUsed = used; }

    // The printer's address as the chosen record gives it: the wired or the wireless one,
    // or none.
    [[nodiscard]] static QHostAddress PrinterAddress(const AppState& state);
    // The texts of LblLANHost and LblLANPrinter.
    [[nodiscard]] static QString HostText(const AppState& state);
    [[nodiscard]] static QString PrinterText(const AppState& state);

private:
    // What the link has said and tried in the running operation (a long operation of the
    // session, "List", "Sig.", or a send outside both): a printer that is not chosen or takes
    // no connection is reported once, and not waited for again.
    struct OperationNotes {
        quint64 operation = 0;
        bool noPrinterShown = false;
        bool closingShown = false;
        bool connectFailed = false;
    };
    class OwnOperation;
    OperationNotes& Notes();

    bool ConnectLan();
    void ConnectReceive();
    bool SendLanFrame();
    void QueryLanState();
    void SendLanEnd();
    void ShowLanMessage(const QString& text);
    void HideLanMessage();
    void Publish();
    void Paint(Lamp& lamp, bool busy);
    void ResetAfterClose();

    void SendConnected();
    void SendBytesWritten();
    void SendClosed();
    void SendFailed();
    void SendPortData();
    void ReceiveConnected();
    void ReceiveClosed();
    void ReceiveFailed();
    void ScannerConnection();
    void ScannerData();
    void ScannerFailed();
    void DropOtherCode(const QString& title, const lanframe::ScanResult& scan);
    void ReportTooLong(const QString& port, const lanframe::ScanResult& scan);
    void WaitWhileSendBusy();

    // What the failure of one of the two connections shows, and when both connections are
    // dropped: at once when the send connection failed, after the pause that follows the box
    // when the receive connection did.
    struct ConnectionFailure {
        const char* message;  // on the LAN message line
        const char* title;    // of the box
        bool closeAtOnce;
    };
    static constexpr ConnectionFailure kSendFailure{"LAN Port ERROR!", "LAN Error!", true};
    static constexpr ConnectionFailure kReceiveFailure{"LAN Receive Port ERROR!",
                                                       "LAN Receive Port Error!", false};
    // Whether `socket`'s error is the first of its connection attempt (`failed` remembers it)
    // and not the printer's close.
    [[nodiscard]] static bool FirstFailure(const QTcpSocket& socket, bool& failed);
    // Shows the failure with its error `number` and `description`, drops both connections and
    // leaves the link in error.
    void FailConnection(const ConnectionFailure& failure, int number, const QString& description);
    [[nodiscard]] QString PrinterPlace() const;

    SessionCore& m_session;
    LinkDispatcher& m_links;
    ReceivedDataList& m_received;
    QTcpSocket* m_send;
    QTcpSocket* m_receive;
    QTcpServer* m_scanner;
    QPointer<QTcpSocket> m_scannerConnection;
    QHostAddress m_printer;
    lanframe::Scanner m_statusFrames{lanframe::kStatus};
    lanframe::Scanner m_replyFrames{lanframe::kReplyData};
    lanframe::Scanner m_scannerFrames{lanframe::kScannerData};
    bool m_open = false;
    bool m_scannerPortUsed = true;
    bool m_sendFailed = false;     // an error ended the current connection attempt
    bool m_receiveFailed = false;  // likewise for the receive connection
    OperationNotes m_notes;
    quint64 m_ownOperation = 0;
    quint64 m_ownOperations = 0;
};
