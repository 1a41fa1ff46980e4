#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

class Vkm260Engine;

// The printer's side of a PC parallel port, IEEE 1284: compatibility-mode bytes taken with the
// strobe and answered with BUSY and an ACK pulse, negotiation into nibble mode (extensibility
// byte 00h: the printer's replies; 04h: its device ID), the nibble transfer and the
// termination back to compatibility mode. It is driven by the host's writes to the data and
// control registers and answers through the status register, with the register values of a PC
// port. Time is counted in status reads, so it behaves the same under any clock.
class ParallelPeripheral {
public:
    // Line faults and misbehaviour a test can choose.
    struct Faults {
        bool paperEnd = false;
        bool fault = false;
        bool offline = false;
        bool stuckAck = false;           // nAck stays low after a byte
        bool silentNegotiation = false;  // no answer to a negotiation request
        bool noReverseData = false;      // replies are never offered on the reverse channel
    };

    explicit ParallelPeripheral(Vkm260Engine& engine);

    void WriteData(quint8 value);
    void WriteControl(quint8 value);
    [[nodiscard]] quint8 ReadControl() const { return m_control; }
    [[nodiscard]] quint8 ReadStatus();

    Faults faults;
    // Status reads for which BUSY stays high after a byte, then nAck stays low.
    int busyReads = 2;
    int ackReads = 1;

    // The IEEE 1284 device ID with its two length bytes (big-endian, counting themselves).
    [[nodiscard]] QByteArray DeviceId() const;
    // Another device ID, length bytes included, in place of the printer's own.
    void SetDeviceId(const QByteArray& id) { m_deviceId = id; }
    // Bytes offered on the reverse channel as if the printer had replied them.
    void OfferReply(const QByteArray& bytes) { m_reply += bytes; }
    // Reply bytes waiting for the reverse channel.
    [[nodiscard]] const QByteArray& PendingReply() const { return m_reply; }
    // How many times INIT went low (a reset of the printer).
    [[nodiscard]] int Resets() const { return m_resets; }

private:
    enum class Phase {
        Compatibility,
        NegotiationAnswered,  // request seen, waiting for the strobe of the extensibility byte
        ReverseIdle,          // in a reverse mode, between bytes
        LowNibble,            // low nibble on the lines, nAck low
        LowNibbleTaken,       // host took it, nAck high
        HighNibble,
        Terminating,  // termination answered, waiting for AUTOFEED low
    };

    void TakeOutput();
    void BeginReverse();
    [[nodiscard]] bool DataAvailable() const;
    [[nodiscard]] quint8 Nibble(bool high) const;
    [[nodiscard]] quint8 LineBits() const;

    Vkm260Engine& m_engine;
    quint8 m_data = 0;
    quint8 m_control = 0xCC;
    Phase m_phase = Phase::Compatibility;
    quint8 m_ext = 0;
    int m_busyLeft = 0;
    int m_ackLeft = 0;
    bool m_strobeSeen = false;
    QByteArray m_reply;     // the printer's replies not yet sent back
    QByteArray m_transfer;  // what the current reverse transfer sends
    qsizetype m_position = 0;
    quint8 m_status = 0;  // lines held during the reverse phases
    int m_resets = 0;
    std::optional<QByteArray> m_deviceId;
};
