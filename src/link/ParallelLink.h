#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "link/Link.h"
#include "link/ParallelPortAccess.h"
#include "link/ReplyFrame.h"

class LinkDispatcher;
class SessionCore;

// The parallel link: bytes go out one at a time with a strobe pulse and the BUSY/ACK
// handshake, every line checked before each byte; replies come back over the IEEE 1284
// reverse channel in nibble mode. The waits on BUSY and ACK of a send let window events run;
// the short pauses and the polls of the reverse channel do not, and their counts bound every
// wait on a printer that does not answer.
class ParallelLink final : public Link {
public:
    // Control register values.
    static constexpr quint8 kIdle = 0xCC;           // compatibility mode between operations
    static constexpr quint8 kStrobe = 0xCD;         // kIdle with STROBE low
    static constexpr quint8 kRequest = 0xC6;        // negotiation request; host ready for a nibble
    static constexpr quint8 kRequestStrobe = 0xC7;  // kRequest with STROBE low
    static constexpr quint8 kHostBusy = 0xC4;       // SELECT IN high, AUTOFEED high
    static constexpr quint8 kAutoFeed = 0xCE;       // kIdle with AUTOFEED low

    // The most bytes one reverse transfer takes.
    static constexpr int kReverseByteLimit = 201;

    ParallelLink(SessionCore& session, LinkDispatcher& links,
                 std::unique_ptr<ParallelPortAccess> port);
    ~ParallelLink() override;

    void Open() override { OpenParallel(); }
    void Close() override { CloseParallel(); }
    [[nodiscard]] bool IsPortOpen() const override { return m_port->IsOpen(); }
    void Send(const QString& hex) override { SendParallel(hex); }
    void Receive() override { ReceiveParallel(); }
    void RefreshSignals() override;
    // The printer's device ID as text, or an empty text when it was not read whole in its
    // frame (DeviceIdFrame).
    [[nodiscard]] QString ReadDeviceId() override;
    // The device ID's frame: two bytes of length (big-endian, counting themselves), then the
    // text; as long as one reverse transfer at most.
    [[nodiscard]] static ReplyFrame DeviceIdFrame();
    [[nodiscard]] QString Place() const override;
    void SendResetSignal(int ms) override;

    void OpenParallel();
    void CloseParallel();
    void ReadParallelStatus();
    void SendParallel(const QString& hex);
    void SendParallelByte(quint8 byte);
    [[nodiscard]] quint8 NegotiateNibble(quint8 ext);
    [[nodiscard]] QString ReadNibbleBytes(int mode);
    void TerminateNibble();
    void ReceiveParallel();

    // " LPT1:  /dev/parport0" for port 1..3: the device the port is reached through.
    [[nodiscard]] QString PortText(int lptPort) const;
    [[nodiscard]] static quint16 PortBase(int lptPort);

    [[nodiscard]] ParallelPortAccess& Port() { return *m_port; }

private:
    [[nodiscard]] bool Busy();       // BUSY high on a fresh read
    [[nodiscard]] bool AckActive();  // nAck low on a fresh read
    // Reads the status up to `polls` times until `seen` holds; no events run meanwhile.
    [[nodiscard]] bool Poll(int polls, const std::function<bool(quint8)>& seen);
    [[nodiscard]] int DelayPasses(int extra) const;
    void ReportOpenFailure(int lptPort);
    void ShowNegotiationFailure(quint8 code, bool withTag);

    SessionCore& m_session;
    LinkDispatcher& m_links;
    std::unique_ptr<ParallelPortAccess> m_port;
};
