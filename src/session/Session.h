#pragma once

#include <memory>

#include "core/SessionCore.h"

class LinkDispatcher;
struct ReplyFrame;
class ReceivedDataList;

// What an operation needs, bundled: the shared state, the clock, the user-interaction port and
// the link to the printer. The program builds one with the real clock and dialogs, the
// command-line tool with answers from its flags, tests with a virtual clock and a script.
// The links below take the core part, and the dispatcher and received-data list where they
// use them; the session composes them.
class Session : public SessionCore {
public:
    Session(AppState& state, Clock& clock, UserPort& ui);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

private:
    // Declared before the references below, which are bound to them.
    std::unique_ptr<ReceivedDataList> m_received;
    std::unique_ptr<LinkDispatcher> m_links;

public:
    ReceivedDataList& received;  // the received-data list
    LinkDispatcher& links;

    // The printer conversation.
    void SendCommand(const QString& hex);
    void ReceiveReply();
    // A request whose reply is read, and its reply (see LinkDispatcher).
    void SendRequest(const QString& hex);
    [[nodiscard]] bool ReceiveDueReply(const ReplyFrame& frame);
};
