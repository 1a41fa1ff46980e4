/*
 * Acts as the printer end of a parallel port: a state machine whose phase moves only on control
 * writes, while status reads count down BUSY and the ACK pulse. A data write just sets the lines;
 * the next strobe pulse or negotiation request gives the byte its meaning. Replies pass from the
 * engine into m_reply, and from there into m_transfer when a nibble-mode transfer starts. Outside
 * compatibility mode the status read is the held m_status, so each handshake step must set it
 * along with the phase.
 */
#include "sim/ParallelPeripheral.h"

#include "sim/Vkm260Engine.h"

namespace {

// Control register bits as the host writes them (set = line low for 0, 1 and 3).
constexpr quint8 kStrobe = 0x01;
constexpr quint8 kAutoFeed = 0x02;
constexpr quint8 kNotInit = 0x04;
constexpr quint8 kSelectIn = 0x08;

// Status register bits.
constexpr quint8 kNotBusy = 0x80;
constexpr quint8 kNotAck = 0x40;
constexpr quint8 kPaperEnd = 0x20;
constexpr quint8 kSelect = 0x10;
constexpr quint8 kNotFault = 0x08;

}  // namespace

ParallelPeripheral::ParallelPeripheral(Vkm260Engine& engine) : m_engine(engine) {}

QByteArray ParallelPeripheral::DeviceId() const {
    if (m_deviceId) {
        return *m_deviceId;
    }
    const QByteArray text = "MFG:" + m_engine.Identity().manufacturer +
                            ";MDL:" + m_engine.Identity().modelName +
                            ";CMD:ESC/POS;CLS:PRINTER;DES:Thermal Receipt Printer;";
    // The length counts its own two bytes, so 100 characters of text give 102, sent as 00h 66h.
    const auto length = static_cast<quint16>(text.size() + 2);
    QByteArray id;
    id.append(static_cast<char>(length >> 8));
    id.append(static_cast<char>(length & 0xFF));
    return id + text;
}

void ParallelPeripheral::TakeOutput() {
    if (m_engine.HasOutput()) {
        m_reply += m_engine.TakeOutput();
    }
}

bool ParallelPeripheral::DataAvailable() const {
    return m_position < m_transfer.size();
}

// Shapes half of the current byte as a status value. For A5h the low nibble 5 gives 28h plus the
// BUSY bit 80h, so A8h; the high nibble Ah gives 10h. The nAck bit is left clear, which itself
// tells the host that the nibble is ready.
quint8 ParallelPeripheral::Nibble(bool high) const {
    const auto byte = static_cast<quint8>(m_transfer.at(m_position));
    const quint8 nibble = high ? quint8(byte >> 4) : quint8(byte & 0x0F);
    // Bits 0..2 on nFault, SELECT and PError; bit 3 on BUSY, which the register shows inverted.
    return quint8(((nibble & 0x07) << 3) | ((nibble & 0x08) ? 0 : kNotBusy));
}

quint8 ParallelPeripheral::LineBits() const {
    quint8 status = 0;
    if (!faults.fault) {
        status |= kNotFault;
    }
    if (!faults.offline) {
        status |= kSelect;
    }
    if (faults.paperEnd) {
        status |= kPaperEnd;
    }
    return status;
}

void ParallelPeripheral::WriteData(quint8 value) {
    m_data = value;
}

// Loads the transfer that the extensibility byte asked for. Another value than 00h or 04h leaves
// it empty, and the host sees the lines for no data.
void ParallelPeripheral::BeginReverse() {
    m_transfer.clear();
    m_position = 0;
    const bool deviceId = m_ext == 0x04;
    if (deviceId) {
        m_transfer = DeviceId();
    } else if (m_ext == 0x00 && !faults.noReverseData) {
        TakeOutput();
        // The replies move out of m_reply, so what the engine says during the transfer gathers
        // there for the next one.
        m_transfer = m_reply;
        m_reply.clear();
    }
    // nAck high; PError and nFault low while data is waiting; SELECT (XFlag) high for the
    // device ID, low for nibble mode. Data that is not waiting shows as nFault and PError high.
    m_status = kNotAck | kNotBusy | (deviceId ? kSelect : 0);
    if (!DataAvailable()) {
        m_status |= kNotFault | kPaperEnd;
    }
    m_phase = Phase::ReverseIdle;
}

void ParallelPeripheral::WriteControl(quint8 value) {
    const quint8 before = m_control;
    m_control = value;
    const bool initLow = (value & kNotInit) == 0;
    if (initLow) {
        // Only the falling edge counts as a reset. Further writes with INIT low change nothing but
        // m_control.
        if ((before & kNotInit) != 0) {
            ++m_resets;
            m_phase = Phase::Compatibility;
            m_busyLeft = 0;
            m_ackLeft = 0;
        }
        return;
    }
    const bool strobeLow = (value & kStrobe) != 0;
    const bool autoFeedLow = (value & kAutoFeed) != 0;
    const bool selectInLow = (value & kSelectIn) != 0;
    switch (m_phase) {
        case Phase::Compatibility:
            if (strobeLow && (before & kStrobe) == 0) {
                m_strobeSeen = true;
            } else if (!strobeLow && m_strobeSeen) {
                // The byte is latched as STROBE returns high.
                m_strobeSeen = false;
                m_engine.Feed(QByteArrayView(reinterpret_cast<const char*>(&m_data), 1));
                // Collected right after the feed, so that a reply to this byte is ready for the
                // next reverse request.
                TakeOutput();
                m_busyLeft = busyReads;
                m_ackLeft = ackReads;
            } else if (!selectInLow && autoFeedLow && !strobeLow && !faults.silentNegotiation) {
                // Negotiation request: answered with nAck low, PError, SELECT and nFault high.
                m_ext = m_data;
                m_status = kNotBusy | kPaperEnd | kSelect | kNotFault;
                m_phase = Phase::NegotiationAnswered;
            }
            break;
        case Phase::NegotiationAnswered:
            // All three lines must be high again before data is offered; a write with only the
            // strobe or AUTOFEED low keeps the phase.
            if (!strobeLow && !autoFeedLow && !selectInLow) {
                BeginReverse();
            } else if (selectInLow) {
                m_phase = Phase::Compatibility;
            }
            break;
        case Phase::ReverseIdle:
        case Phase::LowNibble:
        case Phase::LowNibbleTaken:
        case Phase::HighNibble:
            if (selectInLow) {
                // Termination: BUSY and nFault high, then nAck low until AUTOFEED goes low.
                m_status = kPaperEnd | kNotFault;
                m_phase = Phase::Terminating;
                break;
            }
            if (m_phase == Phase::ReverseIdle && autoFeedLow && DataAvailable()) {
                m_status = Nibble(false);  // nAck low
                m_phase = Phase::LowNibble;
            } else if (m_phase == Phase::LowNibble && !autoFeedLow) {
                // Only nAck is raised; the nibble stays on the other lines.
                m_status |= kNotAck;
                m_phase = Phase::LowNibbleTaken;
            } else if (m_phase == Phase::LowNibbleTaken && autoFeedLow) {
                m_status = Nibble(true);
                m_phase = Phase::HighNibble;
            } else if (m_phase == Phase::HighNibble && !autoFeedLow) {
                // The position moves only once both nibbles are taken, so a byte cut off by
                // termination is later offered again whole.
                ++m_position;
                m_status = kNotAck | kNotBusy | (m_ext == 0x04 ? kSelect : 0);
                if (!DataAvailable()) {
                    m_status |= kNotFault | kPaperEnd;
                }
                m_phase = Phase::ReverseIdle;
            }
            break;
        case Phase::Terminating:
            if (autoFeedLow) {
                m_phase = Phase::Compatibility;
                // What was not sent back is offered again at the next request.
                if (m_ext == 0x00 && DataAvailable()) {
                    m_reply.prepend(m_transfer.mid(m_position));
                }
                m_transfer.clear();
                m_position = 0;
            }
            break;
    }
}

quint8 ParallelPeripheral::ReadStatus() {
    switch (m_phase) {
        case Phase::Compatibility:
            break;
        case Phase::NegotiationAnswered:
        case Phase::ReverseIdle:
        case Phase::LowNibble:
        case Phase::LowNibbleTaken:
        case Phase::HighNibble:
        case Phase::Terminating:
            return m_status;
    }
    // With no faults and the default counts, the reads after a byte give 58h, 58h, 98h (nAck low)
    // and then D8h. During a restart BUSY is shown without using up m_ackLeft, so a pending ACK
    // pulse follows the restart.
    quint8 status = LineBits() | kNotAck | kNotBusy;
    if (m_busyLeft > 0) {
        --m_busyLeft;
        status &= quint8(~kNotBusy);
    } else if (m_engine.Restarting()) {
        status &= quint8(~kNotBusy);
    } else if (m_ackLeft > 0) {
        --m_ackLeft;
        status &= quint8(~kNotAck);
    } else if (faults.stuckAck) {
        status &= quint8(~kNotAck);
    }
    return status;
}
