#include "sim/Vkm260Engine.h"

#include "sim/CommandFraming.h"

namespace {

constexpr char kGs = 0x1D;
constexpr char kTextHeader = 0x5F;

// Bytes that no reply format accepts: not one byte, not framed by 5Fh ... 00h.
const QByteArray kGarbage("\x3F\x3F\x3F", 3);

QByteArray Framed(const QByteArray& data) {
    return QByteArray(1, kTextHeader) + data + QByteArray(1, '\0');
}

}  // namespace

Vkm260Engine::Vkm260Engine(Vkm260Identity identity) : m_identity(std::move(identity)) {}

void Vkm260Engine::Feed(QByteArrayView bytes) {
    m_log.append(bytes);
    m_pending.append(bytes);
    qsizetype pos = 0;
    while (pos < m_pending.size() && m_pending.size() - pos >= m_needed) {
        const QByteArrayView rest = QByteArrayView(m_pending).sliced(pos);
        const CommandExtent extent = MeasureCommand(rest);
        if (!extent.complete) {
            m_needed = extent.length;
            break;
        }
        Execute(rest.first(extent.length));
        pos += extent.length;
        m_needed = 1;
    }
    m_pending.remove(0, pos);
}

QByteArray Vkm260Engine::TakeOutput() {
    QByteArray out;
    out.swap(m_output);
    return out;
}

void Vkm260Engine::Reply(const QByteArray& bytes) {
    switch (m_mode) {
        case ReplyMode::Normal:
            m_output.append(bytes);
            break;
        case ReplyMode::Silent:
            break;
        case ReplyMode::Garbage:
            m_output.append(kGarbage);
            break;
    }
}

QByteArray Vkm260Engine::IdentityReply(quint8 n) const {
    switch (n) {
        case 1:
            return QByteArray(1, static_cast<char>(m_identity.modelId));
        case 2:
            return QByteArray(1, static_cast<char>(m_identity.typeId));
        case 3:
            return QByteArray(1, static_cast<char>(m_identity.firmwareId));
        case 65:
            return Framed(m_identity.firmwareVersion);
        case 66:
            return Framed(m_identity.manufacturer);
        case 67:
            return Framed(m_identity.modelName);
        case 68:
            return Framed(m_identity.serialNumber);
        case 69:
            return Framed(m_identity.cgFont.value_or(QByteArray()));
        case 112:
            return Framed(QByteArray(1, static_cast<char>(m_identity.dipSwitches)));
        case 250: {
            const char sum[2] = {static_cast<char>(m_identity.checksum >> 8),
                                 static_cast<char>(m_identity.checksum & 0xFF)};
            return Framed(QByteArray(sum, 2));
        }
        default:
            return {};
    }
}

void Vkm260Engine::Execute(QByteArrayView command) {
    if (command.size() == 3 && command[0] == kGs && command[1] == 'I') {
        const QByteArray reply = IdentityReply(static_cast<quint8>(command[2]));
        if (!reply.isEmpty()) {
            Reply(reply);
        }
    }
}
