#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <deque>
#include <memory>

#include "core/InterfaceKind.h"
#include "link/Link.h"
#include "link/LinkPanel.h"
#include "link/ReplyFrame.h"
#include "link/SignalMonitor.h"

class ReceivedDataList;
class SessionCore;

// The one send path and the one receive path to the printer, routed by the selected interface.
class LinkDispatcher final : public QObject {
    Q_OBJECT
public:
    // Lists what the links receive in `received`.
    LinkDispatcher(SessionCore& session, ReceivedDataList& received);
    ~LinkDispatcher() override;

    // The link that serves `kind`; Lan and LanBoard share one.
    void InstallLink(InterfaceKind kind, std::unique_ptr<Link> link);
    [[nodiscard]] Link* LinkFor(InterfaceKind kind) const;

    // Whether the selected link counts as open: the View menu offers "Close" while it is and
    // "Open" while it is not. Sends and receives are refused while it is closed.
    [[nodiscard]] bool IsLinkOpen() const { return m_linkOpen; }
    void SetLinkOpen(bool open);

    // Open or close the link of the selected interface.
    void OpenLink();
    void CloseLink();

    // The "DSR ON" box: kept in COMDSR, it drives the serial port's RTS output.
    void SetDsrOn(bool on);

    // The open port went away: the link is closed, as "&Close Interface port" does, and
    // `message` says so. Every operation then ends at once until the link is opened again.
    void LinkGone(const QString& message);

    // Where the printer of the selected link is, for messages ("/dev/ttyS0"); empty where the
    // link does not say.
    [[nodiscard]] QString Place() const;

    void SendCommand(const QString& hex);
    // Takes in what the printer sent. An operation starts with it (with ReplyTag 0) to clear the
    // line: a printer that let a reply's allowance pass is waited for again from then on.
    void ReceiveReply();

    // Sends a request whose reply is wanted. What the printer sent before it answers no
    // question of this request: it is taken in first (listed with tag 0, and used to finish a
    // reply still owed to an earlier request) and ReceiveBuffer is emptied.
    void SendRequest(const QString& hex);
    // Reads the reply to the request just sent, once the request's own wait is over: until it
    // is whole in `frame`, or until the link's allowance for a late reply has passed (none after
    // a reply of this operation that did not come at all). ReceiveBuffer then holds what came
    // for this request. True when that is exactly one reply in `frame`; anything else is not
    // read: nothing, a part, more than the reply, or bytes of another form. A reply not whole
    // in time is owed: its bytes, when they come, are no later request's reply.
    [[nodiscard]] bool ReceiveDueReply(const ReplyFrame& frame);

    [[nodiscard]] LinkPanel& Panel() { return m_panel; }
    [[nodiscard]] SignalMonitor& Monitor() { return m_monitor; }

    // The most ReceiveBuffer holds, in hex digits: 64 KiB of received bytes, hundreds of times
    // the longest reply the tool asks for. A printer that floods the line cannot make it grow
    // beyond this.
    static constexpr qsizetype kReceiveBufferLimit = 2 * 64 * 1024;

    // Called by the links with what they received: listed under the link's letter and the
    // current reply tag (when not empty) and appended to ReceiveBuffer. What would take the
    // buffer beyond kReceiveBufferLimit is dropped, neither listed nor kept, and a warning
    // says how much.
    void DeliverReceived(QChar letter, const QString& hexText);

    // How long a reply that did not come in time is still looked out for, counted from the
    // end of its wait: bytes that come meanwhile finish it instead of answering a later request.
    static constexpr int kOwedReplyMs = 5000;

Q_SIGNALS:
    void LinkOpenChanged(bool open);

private:
    // A reply owed by the printer: its frame, its bytes so far, until when it is looked out for.
    struct OwedReply {
        ReplyFrame frame;
        QByteArray bytes;
        qint64 untilMs = 0;
    };

    void Receive();
    // Nothing owed, no reply missed.
    void ForgetReplies();
    // The bytes received since the reply logic last looked: kept, and taken.
    void KeepUnjudged(const QString& hexText);
    [[nodiscard]] QByteArray TakeUnjudged();
    // Takes the bytes that finish owed replies off the front of `bytes`.
    [[nodiscard]] QByteArray SettleOwedReplies(QByteArray bytes);
    void RefuseMissingLink();
    void RefuseClosedLink();

    SessionCore& m_session;
    ReceivedDataList& m_received;
    LinkPanel m_panel;
    SignalMonitor m_monitor;
    std::array<std::unique_ptr<Link>, 5> m_links;
    bool m_linkOpen = false;
    std::deque<OwedReply> m_owed;
    QByteArray m_unjudged;       // received, not yet taken as a reply, owed or stray
    bool m_replyMissed = false;  // a reply of this operation did not come at all
};
